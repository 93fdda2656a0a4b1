// SPDX-License-Identifier: GPL-3.0-or-later
// The window in English: the English catalogue installed before the window is made, as the
// program does for an English locale; the controls, the info text and the dialogs speak English.

#include "AppTestSupport.h"
#include "app/TFormInfo.h"
#include "app/Translations.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTranslator>

using namespace kavio;

namespace {

// The English catalogue while it lives.
class TEnglish {
 public:
  TEnglish() : Translator(platform::InstallProgramTranslation(*qApp, platform::TUiLanguage::English)) {}
  ~TEnglish() {
    // It is removed from the application before being deleted, so the application never holds a
    // deleted translator.
    QCoreApplication::removeTranslator(Translator);
    delete Translator;
  }
  QTranslator* Translator;
};

class EnglishWindowTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: ConfigHome, English, Dialogs, Form, ViewMail. So the
  // English catalogue is installed before Form builds its texts, and Form exists before its
  // Reporter is passed to ViewMail.
  EnglishWindowTest() : ViewMail(&Form.Reporter()) {
    Form.SetFormViewMail(&ViewMail);
    Form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // Waits up to 5 s for the start-up scan. Tests read controls that the scan fills, such as
    // LabelEmpty.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Form.StartScanDone(); }, 5000));
  }
  // Members are destroyed in reverse order, so ViewMail goes before Form. Form's pointer to it is
  // therefore cleared first.
  ~EnglishWindowTest() override { Form.SetFormViewMail(nullptr); }

  template <typename T = QWidget>
  T* Control(const char* AName) {
    // Searches all descendants by object name. If none is found, the test records a failure naming
    // the control and null is returned.
    T* control = Form.findChild<T*>(QLatin1String(AName));
    EXPECT_NE(control, nullptr) << AName;
    return control;
  }

  test::TConfigHome ConfigHome;
  TEnglish English;  // before the window, as in the program
  test::TDialogRecorder Dialogs;
  app::TFormMain Form;
  extract::TFormViewMail ViewMail;
};

}  // namespace

TEST_F(EnglishWindowTest, ControlsSpeakEnglish) {
  ASSERT_NE(English.Translator, nullptr);
  EXPECT_EQ(Control<QGroupBox>("GroupBox4")->title(), "Source folder");
  EXPECT_EQ(Control<QGroupBox>("GroupBox1")->title(), "Options");
  EXPECT_EQ(Control<QCheckBox>("CheckBoxPreString")->text(), "Prefix file names with &year, month and day");
  EXPECT_EQ(Control<QCheckBox>("CheckBoxAbsender")->text(), "Prefix file names with the &sender");
  EXPECT_EQ(Control<QCheckBox>("CheckBoxBackup")->text(), "Create &backup");
  EXPECT_EQ(Control<QRadioButton>("JvRadioButtonMsg_OxMsg")->text(), "*.&msg (direct)");
  EXPECT_EQ(Control<QPushButton>("ButtonDoIt")->text(), "Apply changes");
  EXPECT_EQ(Control<QGroupBox>("GroupBox2")->title(), "Original file names and times");
  EXPECT_EQ(Control<QToolButton>("SpeedButton1")->toolTip(), "About the program (F1)");
  EXPECT_EQ(Control<QAction>("ActionUndo")->text(), "Undo the last changes in this folder…");
}

TEST_F(EnglishWindowTest, InfoTextInEnglish) {
  // InfoText ends with "\r\n". Chopping it first keeps split from adding an empty 27th entry.
  const QStringList lines = app::TFormInfo::InfoText().chopped(2).split("\r\n");
  ASSERT_EQ(lines.size(), 26);
  EXPECT_EQ(lines[1], "The program edits the file properties of exported  ");
  EXPECT_EQ(lines[19], "e.g. 20141219_171646_EmailBackup.zip ");
  EXPECT_EQ(lines[20], "To do so, turn on the option \"Create backup\". ");
}

TEST_F(EnglishWindowTest, DialogsAndNoticesInEnglish) {
  QTemporaryDir empty;
  // With an empty folder, Apply finds no files, so exactly one information dialog is expected.
  Control<QLineEdit>("JvDirectoryEditSrc")->setText(empty.path());
  Form.ButtonDoItClick();
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Text, "No files were found.\r\nThe operation is cancelled.");
  EXPECT_EQ(Dialogs.Requests[0].Title, "Information");
  // ButtonCaption is checked directly, because the recorder intercepts dialogs before any real
  // button exists.
  EXPECT_EQ(app::ButtonCaption(app::TMsgDlgBtn::Yes), "&Yes");
  // The label is filled after the folder changes rather than at once, so it is polled for up to 5
  // s.
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return Control<QLabel>("LabelEmpty")->text().startsWith("No *.eml files"); }, 5000))
      << Control<QLabel>("LabelEmpty")->text().toStdString();
}

// kavio --help in the user's language, before any window or display.
TEST(EnglishProgram, HelpFollowsTheLocale) {
  // C.UTF-8 gets German help, so German is what a non-English locale gets.
  for (const auto& [lang, expected] :
       {std::pair{"en_US.UTF-8", "Usage: kavio "}, std::pair{"C.UTF-8", "Aufruf: kavio "}}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables would take precedence over LANG. Dropping the display variables also shows
    // that --help needs no display.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY"})
      environment.remove(QString::fromLatin1(name));
    environment.insert("LANG", lang);
    process.setProcessEnvironment(environment);
    process.start(KAVIO_BINARY, {"--help"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).startsWith(expected)) << lang;
  }
}
