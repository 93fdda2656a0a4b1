// SPDX-License-Identifier: GPL-3.0-or-later
// kavio-cli in English: the help, the usage errors and the reason column follow the catalogue;
// the column names, the state words and the code column stay as they are for scripts.

#include "CliRun.h"
#include "TestSupport.h"
#include "cli/Cli.h"
#include "platform/Language.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

using namespace kavio;

namespace {

// The English catalogue while it lives.
class TEnglish {
 public:
  // Installs the English catalogue on the running application when the object is built. The test
  // checks for a null result before using it.
  TEnglish()
      : Translator(platform::InstallProgramTranslation(*QCoreApplication::instance(), platform::TUiLanguage::English)) {
  }
  // Removes and deletes the translator so that tests which run later see the German texts again.
  // The object owns the pointer.
  ~TEnglish() {
    QCoreApplication::removeTranslator(Translator);
    delete Translator;
  }
  QTranslator* Translator;
};

}  // namespace

TEST(EnglishCli, HelpAndUsageErrors) {
  const TEnglish english;
  ASSERT_NE(english.Translator, nullptr);
  // The help must open with the English program text and use the English usage line for apply.
  const test::TRun help = test::CallCli({"--help"});
  EXPECT_EQ(help.Status, cli::ExitOk);
  EXPECT_TRUE(help.Out.startsWith("kavio-cli puts the date and the sender of the mail into the names"))
      << help.Out.toStdString();
  EXPECT_TRUE(help.Out.contains("Usage: kavio-cli apply ")) << help.Out.toStdString();
  EXPECT_TRUE(help.Out.contains("  -s, --sender             put the sender in front of the file name\n"));
  EXPECT_FALSE(help.Out.contains("Aufruf"));

  // An unknown command prints the problem and then a short usage line. Both lines are translated.
  const test::TRun unknown = test::CallCli({"rename"});
  EXPECT_EQ(unknown.Status, cli::ExitUsage);
  EXPECT_EQ(unknown.Err,
            "kavio-cli: unknown command: rename\n"
            "Usage: kavio-cli COMMAND [OPTIONS] FOLDER; commands: preview, apply, undo (more with --help)\n");
  // A missing option value is followed by the usage of that command, not by the program-wide
  // usage.
  const test::TRun missing = test::CallCli({"preview", "--kind"});
  EXPECT_TRUE(missing.Err.startsWith("kavio-cli: option --kind needs a value\nUsage: kavio-cli preview "))
      << missing.Err.toStdString();
  const test::TRun noFolder = test::CallCli({"preview", "/nonexistent-kavio-folder"});
  // A folder that is not found gives one line only, with no usage line after it.
  EXPECT_EQ(noFolder.Err, "kavio-cli: folder not found: /nonexistent-kavio-folder\n");
}

TEST(EnglishCli, ReasonTranslatedCodeKept) {
  QTemporaryDir dir;
  test::WriteFile(dir.path(), "empty.eml", "");
  test::WriteFile(dir.path(), "a.eml", "From: A <a@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\n");
  const QByteArray folder = QFile::encodeName(dir.path());
  // This run happens before the English catalogue is installed, so it shows the German texts for
  // comparison.
  const test::TRun german = test::CallCli({"preview", "-d", folder});
  const TEnglish english;
  const test::TRun run = test::CallCli({"preview", "-d", folder});
  // The language changes only texts, not the exit status.
  EXPECT_EQ(run.Status, german.Status);
  const QStringList lines = run.Out.split('\n');
  ASSERT_GE(lines.size(), 3);
  // The column names stay English in both languages, so scripts can read either output.
  EXPECT_EQ(lines[0], "old_name\told_time\tnew_name\tnew_time\tstate\treason\tcode");
  EXPECT_TRUE(lines[1].startsWith("a.eml\t")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("\t20150203_a.eml\t2015-02-03T09:15:00+01:00\tok\t\t"));
  // Only the reason is translated. The state word and the code "empty-file" are the same as in the
  // German run on the next line.
  EXPECT_TRUE(lines[2].endsWith("\tunreadable\tnot readable: the file is empty\tempty-file")) << lines[2].toStdString();
  EXPECT_TRUE(german.Out.contains("\tunreadable\tnicht lesbar: die Datei ist leer\tempty-file"));
}

// The real program picks its language from the environment: English only for English locales.
TEST(EnglishCli, ProgramFollowsTheLocale) {
  // Each case sets LANG and, when Language is not empty, LANGUAGE for the real program, plus the
  // first stderr line expected for the unknown command "x".
  struct TCase {
    const char* Lang;
    const char* Language;
    const char* Expected;
  };
  // A C locale stays German even with LANGUAGE=en, while a French locale with LANGUAGE=fr:en turns
  // English.
  const TCase cases[] = {
      {"en_US.UTF-8", "", "kavio-cli: unknown command: x\n"},
      {"en_GB.UTF-8", "", "kavio-cli: unknown command: x\n"},
      {"C.UTF-8", "", "kavio-cli: unbekannter Befehl: x\n"},
      {"C", "en", "kavio-cli: unbekannter Befehl: x\n"},
      {"de_DE.UTF-8", "", "kavio-cli: unbekannter Befehl: x\n"},
      {"fr_FR.UTF-8", "", "kavio-cli: unbekannter Befehl: x\n"},
      {"fr_FR.UTF-8", "fr:en", "kavio-cli: unknown command: x\n"},
  };
  for (const TCase& c : cases) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited LC_ALL, LC_MESSAGES and LANGUAGE are removed, so that only the values of the
    // case decide the language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) environment.remove(QString::fromLatin1(name));
    environment.insert("LANG", c.Lang);
    if (*c.Language) environment.insert("LANGUAGE", c.Language);
    process.setProcessEnvironment(environment);
    process.start(KAVIO_CLI_BINARY, {"x"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), cli::ExitUsage);
    // Only the first stderr line is compared. The newline is added back to match the expected
    // text.
    const QString firstLine = QString::fromUtf8(process.readAllStandardError()).section('\n', 0, 0) + '\n';
    EXPECT_EQ(firstLine, c.Expected) << c.Lang << " " << c.Language;
  }
}
