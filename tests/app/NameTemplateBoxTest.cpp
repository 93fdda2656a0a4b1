// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "app/TNameTemplateBox.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace kavio;
using app::TNameTemplateBox;

// Each row is typed into the edit, and the checks then require IsValid, the Template pointer, the
// problem text and the visibility of the problem label to agree.
TEST(NameTemplateBoxTest, InvalidTemplatesAreMarkedAtOnce) {
  struct TCase {
    const char* Name;
    QString Text;
    QString Problem;  // a part of the reason; empty: valid
  };
  const TCase cases[] = {
      {"valid", "{datum:yyyy-MM-dd_HHmm}_{betreff}", ""},
      {"unknown_placeholder", "{datum}_{subject}", "Unbekannter Platzhalter {subject}"},
      {"unbalanced", "{datum_{name}", "ohne schließende"},
      {"slash", "{datum}/{name}", "Schrägstrich"},
  };
  TNameTemplateBox box;
  // The box must be in use, because an unused box reports valid whatever the field holds.
  box.SetUsed(true);
  QSignalSpy validity(&box, &TNameTemplateBox::ValidityChanged);
  for (const auto& c : cases) {
    box.EditNameTemplate->setText(c.Text);  // as typed: checked at once, without a pause
    EXPECT_EQ(box.IsValid(), c.Problem.isEmpty()) << c.Name;
    EXPECT_EQ(box.Template() != nullptr, c.Problem.isEmpty()) << c.Name;
    // For a valid row the expected part is empty and every text contains it, so this line checks
    // nothing there.
    EXPECT_TRUE(box.Problem().contains(c.Problem)) << c.Name << ": " << box.Problem().toStdString();
    EXPECT_EQ(box.LabelTemplateProblem->isVisibleTo(&box), !c.Problem.isEmpty()) << c.Name;
  }
  // The first row is valid and the other three are not, so validity changes exactly once across
  // the table.
  EXPECT_EQ(validity.count(), 1);  // valid -> not valid, and never back in this table
  // Not used: the two options apply, whatever the field holds.
  box.SetUsed(false);
  EXPECT_TRUE(box.IsValid());
  EXPECT_EQ(box.Template(), nullptr);
  EXPECT_FALSE(box.EditNameTemplate->isVisibleTo(&box));
}

TEST(NameTemplateBoxTest, ReachableByKeyboardWithAccessibleNames) {
  TNameTemplateBox box;
  box.SetUsed(true);
  for (QWidget* widget : std::initializer_list<QWidget*>{box.EditNameTemplate, box.LabelTemplateLegend,
                                                         box.LabelTemplateProblem, box.ListTemplatePreview}) {
    EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
    // TabFocus is a bit within the focus policy, so a widget with StrongFocus passes as well.
    EXPECT_NE(widget->focusPolicy() & Qt::TabFocus, 0) << widget->objectName().toStdString();
  }
  EXPECT_EQ(box.CheckBoxNameTemplate->text(), "&Eigenes Namensschema");
  EXPECT_EQ(box.EditNameTemplate->text(), rename::TNameTemplate::DefaultText);  // the default to start from
  EXPECT_TRUE(box.LabelTemplateLegend->text().contains("{betreff}"));
}

// Ticking the box tells Changed at once, but typing tells it only after a pause: the count stays
// at 1 after setText, and wait() then catches the delayed signal.
TEST(NameTemplateBoxTest, ChangesAreToldAfterAPauseAndPreviewShowsTheFirstRows) {
  TNameTemplateBox box;
  QSignalSpy changed(&box, &TNameTemplateBox::Changed);
  box.CheckBoxNameTemplate->setChecked(true);
  EXPECT_EQ(changed.count(), 1);
  box.EditNameTemplate->setText("{betreff}_{name}");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(changed.wait(2000));
  box.EditNameTemplate->setText("{betreff");  // not valid: no scan
  // An invalid template schedules no Changed; no signal within 800 ms counts as none.
  EXPECT_FALSE(changed.wait(800));

  QList<rename::TPreviewRow> rows;
  for (int i = 0; i < 8; ++i) {
    rename::TPreviewRow row;
    row.OldName = QStringLiteral("%1.eml").arg(i);
    row.NewName = QStringLiteral("Angebot_%1.eml").arg(i);
    rows.append(row);
  }
  box.ShowPreview(rows);
  // Eight rows are passed in, but the list holds only the first PreviewRows.
  ASSERT_EQ(box.ListTemplatePreview->count(), TNameTemplateBox::PreviewRows);
  EXPECT_EQ(box.ListTemplatePreview->item(0)->text(), "0.eml  →  Angebot_0.eml");
}

namespace {

class WindowNameTemplateTest : public test::FormMainTest {
 protected:
  // Writes the header, a blank line and a body, then fixes the file time so that the names come
  // from the header date, not from when the file was written.
  void Mail(const QString& AName, const QByteArray& AHeader) {
    test::SetMTime(test::WriteFile(Dir.path(), AName, AHeader + "\r\nText\r\n"),
                   QDateTime(QDate(2020, 6, 1), QTime(10, 0), Qt::UTC));
  }
  TNameTemplateBox* Box() { return Control<TNameTemplateBox>("NameTemplateBox1"); }
  QTemporaryDir Dir;
};

}  // namespace

// Expected names: the "AW: Re: " prefixes are dropped from the subject. The second mail has no
// Subject, so the name has no empty part and no trailing underscore. Its 01:30 +0000 shows as
// local 03:30.
TEST_F(WindowNameTemplateTest, TheWindowShowsWhatKavioCliShows) {
  Mail("4711.eml", "From: Hans <h@x.de>\r\nSubject: AW: Re: Angebot\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n");
  Mail("4712.eml", "From: Anna <a@x.de>\r\nDate: Sun, 29 Mar 2015 01:30:00 +0000\r\n");
  Control<QLineEdit>("JvDirectoryEditSrc")->setText(Dir.path());
  Box()->EditNameTemplate->setText("{datum:yyyy-MM-dd_HHmm}_{betreff}");
  Box()->CheckBoxNameTemplate->click();  // the choice scans at once
  const QStringList names{"2015-02-03_0915_Angebot.eml", "2015-03-29_0330.eml"};
  EXPECT_EQ(test::Rows(Pane("ListBox3")), names);  // as kavio-cli preview shows them (tests/cli)
  EXPECT_EQ(Box()->ListTemplatePreview->count(), 2);
  EXPECT_TRUE(Control<QPushButton>("ButtonDoIt")->isEnabled());

  Box()->EditNameTemplate->setText("{datum}_{thema}");
  // An invalid template disables the apply button while the template is in use.
  EXPECT_FALSE(Control<QPushButton>("ButtonDoIt")->isEnabled());
  EXPECT_TRUE(Box()->Problem().contains("{thema}"));
  Box()->CheckBoxNameTemplate->click();  // back to the two options: the template does not count
  EXPECT_TRUE(Control<QPushButton>("ButtonDoIt")->isEnabled());
  EXPECT_EQ(test::Rows(Pane("ListBox3")), (QStringList{"4711.eml", "4712.eml"}));
}

namespace {

// One run of the window, which writes the settings file when it is freed.
struct TWindowRun {
  // Hooks a mail viewer, built on the form's reporter, into the form before showing it, and waits
  // until the window is exposed.
  TWindowRun() : ViewMail(&Form.Reporter()) {
    Form.SetFormViewMail(&ViewMail);
    Form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
  }
  // ViewMail is destroyed before Form, so the form is unhooked from it first.
  ~TWindowRun() { Form.SetFormViewMail(nullptr); }
  app::TFormMain Form;
  extract::TFormViewMail ViewMail;
};

QByteArray ReadFile(const QString& APath) {
  QFile file(APath);
  // A file that cannot be opened reads as empty, so the contains checks below see no entries.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(WindowNameTemplateSettingsTest, KeptInTheSettingsOnlyOnceUsed) {
  test::TConfigHome config;
  test::TDialogRecorder dialogs;
  // The temporary window is closed and freed in one statement, so the settings file is written
  // before it is read below.
  std::make_unique<TWindowRun>()->Form.close();
  EXPECT_FALSE(ReadFile(config.IniPath()).contains("NameTemplate"));  // the layout of before
  {
    auto run = std::make_unique<TWindowRun>();
    run->Form.NameTemplateBox1->EditNameTemplate->setText("{betreff}_{name}");
    run->Form.NameTemplateBox1->CheckBoxNameTemplate->setChecked(true);
    run->Form.close();
  }
  // Only once the template is used does it appear, stored as its own line under
  // EditNameTemplate_Text.
  EXPECT_TRUE(ReadFile(config.IniPath()).contains("\nEditNameTemplate_Text={betreff}_{name}\n"));
  auto run = std::make_unique<TWindowRun>();
  // A third run restores both the stored text and the ticked box.
  EXPECT_EQ(run->Form.NameTemplateBox1->TemplateText(), "{betreff}_{name}");
  EXPECT_TRUE(run->Form.NameTemplateBox1->IsUsed());
  run->Form.close();
}
