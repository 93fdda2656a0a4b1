// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"
#include "TestSupport.h"
#include "cli/ApplyCommand.h"
#include "cli/Cli.h"
#include "cli/PreviewCommand.h"

#include <gtest/gtest.h>
#include <QDir>

using namespace kavio;

namespace {

using test::TRun;

TRun Preview(const QStringList& AArgs) { return test::CallCommand(cli::RunPreview, AArgs); }
TRun Apply(const QStringList& AArgs) { return test::CallCommand(cli::RunApply, AArgs); }

QStringList Files(const QString& AFolder) { return QDir(AFolder).entryList(QDir::Files, QDir::Name); }

// The new-name column of a preview.
QStringList NewNames(const QString& ATsv) {
  QStringList names;
  const QStringList lines = ATsv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) names.append(lines[i].split(QLatin1Char('\t'))[2]);
  return names;
}

class CliNameTemplate : public ::testing::Test {
 protected:
  CliNameTemplate() {
    const QDateTime fileTime(QDate(2020, 6, 1), QTime(10, 0), Qt::UTC);
    test::SetMTime(test::WriteFile(Dir.path(), "4711.eml",
                                   "From: Hans <h@x.de>\r\nSubject: AW: Re: Angebot\r\n"
                                   "Date: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\nText\r\n"),
                   fileTime);
    test::SetMTime(test::WriteFile(Dir.path(), "4712.eml",
                                   "From: Anna <a@x.de>\r\nDate: Sun, 29 Mar 2015 01:30:00 +0000\r\n\r\nText\r\n"),
                   fileTime);
    ::setenv("XDG_STATE_HOME", QFile::encodeName(State.path()).constData(), 1);
  }
  ~CliNameTemplate() override { ::unsetenv("XDG_STATE_HOME"); }

  QTemporaryDir Dir, State;
};

}  // namespace

TEST_F(CliNameTemplate, PreviewShowsTheTemplate) {
  const TRun run = Preview({"--name", "{datum:yyyy-MM-dd_HHmm}_{betreff}", Dir.path()});
  EXPECT_EQ(run.Status, cli::ExitOk) << run.Err.toStdString();
  EXPECT_EQ(NewNames(run.Out), (QStringList{"2015-02-03_0915_Angebot.eml", "2015-03-29_0330.eml"}));
}

TEST_F(CliNameTemplate, BadTemplatesEndBeforeAnyFileIsRead) {
  struct TCase {
    const char* Name;
    QStringList Args;
    QString Message;
  };
  const TCase cases[] = {
      {"unknown_placeholder", {"--name", "{datum}_{thema}"}, "Unbekannter Platzhalter {thema}"},
      {"unbalanced", {"--name", "{datum"}, "ohne schließende"},
      {"slash", {"--name={datum}/{name}"}, "Schrägstrich"},
      {"bad_previous", {"--name", "{name}", "--previous-name", "{x}"}, "Unbekannter Platzhalter {x}"},
      {"with_date_option", {"--name", "{name}", "--date"}, "--name schließt --date und --sender aus"},
  };
  for (const auto& c : cases) {
    for (const bool apply : {false, true}) {
      const TRun run = apply ? Apply(c.Args + QStringList{"--yes", "--no-backup", Dir.path()})
                             : Preview(c.Args + QStringList{Dir.path()});
      EXPECT_EQ(run.Status, cli::ExitUsage) << c.Name;
      EXPECT_EQ(run.Out, "") << c.Name;
      EXPECT_TRUE(run.Err.contains(c.Message)) << c.Name << ": " << run.Err.toStdString();
      EXPECT_EQ(Files(Dir.path()), (QStringList{"4711.eml", "4712.eml"})) << c.Name;
    }
  }
}

TEST_F(CliNameTemplate, ApplyTwiceThenBackToTheTwoOptions) {
  const QString name = "{datum:yyyy-MM-dd_HHmm} {betreff} {name}";
  const TRun preview = Preview({"--name", name, Dir.path()});
  const TRun first = Apply({"--name", name, "--yes", "--no-backup", Dir.path()});
  EXPECT_EQ(first.Status, cli::ExitOk) << first.Err.toStdString();
  EXPECT_EQ(Files(Dir.path()), (QStringList{"2015-02-03_0915 Angebot 4711.eml", "2015-03-29_0330 4712.eml"}));
  EXPECT_EQ(NewNames(preview.Out), Files(Dir.path()));  // the preview showed what apply did

  const TRun again = Apply({"--name", name, "--yes", "--no-backup", Dir.path()});
  EXPECT_TRUE(again.Out.endsWith("renamed=0\tredated=0\tunchanged=2\tskipped=0\n")) << again.Out.toStdString();

  const TRun back = Apply({"-d", "-s", "--previous-name", name, "--yes", "--no-backup", Dir.path()});
  EXPECT_EQ(back.Status, cli::ExitOk) << back.Err.toStdString();
  EXPECT_EQ(Files(Dir.path()), (QStringList{"20150203_Hans_4711.eml", "20150329_Anna_4712.eml"}));
}

TEST_F(CliNameTemplate, UnreadableSubjectIsTheRowsReason) {
  test::WriteFile(Dir.path(), "4713.eml", "From: x@y\r\nSubject: =?UTF-8?B?/w==?=\r\n\r\n");
  const TRun run = Preview({"--name", "{betreff} {name}", Dir.path()});
  EXPECT_TRUE(run.Out.contains(
      "4713.eml\t\tok\tDer Betreff konnte nicht gelesen werden und fehlt im Namen.\tsubject-unreadable\n"))
      << run.Out.toStdString();
}
