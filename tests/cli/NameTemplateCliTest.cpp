// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"
#include "TestSupport.h"
#include "cli/ApplyCommand.h"
#include "cli/Cli.h"
#include "cli/PreviewCommand.h"

#include <gtest/gtest.h>
#include <QDir>
#include <functional>
#include <vector>

using namespace kavio;

namespace {

using test::TRun;

// Both helpers call the command functions directly instead of going through the program's command
// dispatch.
TRun Preview(const QStringList& AArgs) { return test::CallCommand(cli::RunPreview, AArgs); }
TRun Apply(const QStringList& AArgs) { return test::CallCommand(cli::RunApply, AArgs); }

// Only plain files, sorted by name, so the lists can be compared with fixed expectations.
QStringList Files(const QString& AFolder) { return QDir(AFolder).entryList(QDir::Files, QDir::Name); }

// The new-name column of a preview.
QStringList NewNames(const QString& ATsv) {
  // Skips the header row and empty lines, and takes column 2 from each data row.
  QStringList names;
  const QStringList lines = ATsv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) names.append(lines[i].split(QLatin1Char('\t'))[2]);
  return names;
}

// Two mails: 4711.eml with subject and date in winter, 4712.eml without subject on the night of
// the change to summer time.
void WriteMails(const QString& AFolder) {
  // Both files get the same mtime, so only the mail headers make the names differ.
  const QDateTime fileTime(QDate(2020, 6, 1), QTime(10, 0), Qt::UTC);
  test::SetMTime(test::WriteFile(AFolder, "4711.eml",
                                 "From: Hans <h@x.de>\r\nSubject: AW: Re: Angebot\r\n"
                                 "Date: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\nText\r\n"),
                 fileTime);
  // 01:30 UTC on 29 March 2015 falls after the change to summer time in the test zone, so the name
  // shows 0330.
  test::SetMTime(test::WriteFile(AFolder, "4712.eml",
                                 "From: Anna <a@x.de>\r\nDate: Sun, 29 Mar 2015 01:30:00 +0000\r\n\r\nText\r\n"),
                 fileTime);
}

// Every test gets a fresh mail folder and its own state folder. XDG_STATE_HOME sends the run
// journals into that state folder, and the destructor unsets the variable again.
class CliNameTemplate : public ::testing::Test {
 protected:
  CliNameTemplate() {
    WriteMails(Dir.path());
    ::setenv("XDG_STATE_HOME", QFile::encodeName(State.path()).constData(), 1);
  }
  ~CliNameTemplate() override { ::unsetenv("XDG_STATE_HOME"); }

  QTemporaryDir Dir, State;
};

}  // namespace

TEST_F(CliNameTemplate, PreviewShowsTheTemplate) {
  // "AW: Re: " is dropped from the subject. The mail without a subject gets only the date, and the
  // "_" before the missing subject goes with it.
  const TRun run = Preview({"--name", "{datum:yyyy-MM-dd_HHmm}_{betreff}", Dir.path()});
  EXPECT_EQ(run.Status, cli::ExitOk) << run.Err.toStdString();
  EXPECT_EQ(NewNames(run.Out), (QStringList{"2015-02-03_0915_Angebot.eml", "2015-03-29_0330.eml"}));
}

// Each bad template must end the call with ExitUsage and no stdout output, and both preview and
// apply must leave the two files untouched.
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
      // Apply gets --yes and --no-backup, so only the template check can stop it before it
      // renames.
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
  // The preview run before the apply listed exactly the names the apply then produced.
  EXPECT_EQ(NewNames(preview.Out), Files(Dir.path()));  // the preview showed what apply did

  const TRun again = Apply({"--name", name, "--yes", "--no-backup", Dir.path()});
  // A second run with the same template finds both names already in place. The summary line is the
  // last line of the output.
  EXPECT_TRUE(again.Out.endsWith("renamed=0\tredated=0\tunchanged=2\tskipped=0\n")) << again.Out.toStdString();

  // --previous-name tells apply how to read the template names back to 4711 and 4712 before the
  // default date and sender prefix is put on.
  const TRun back = Apply({"-d", "-s", "--previous-name", name, "--yes", "--no-backup", Dir.path()});
  EXPECT_EQ(back.Status, cli::ExitOk) << back.Err.toStdString();
  EXPECT_EQ(Files(Dir.path()), (QStringList{"20150203_Hans_4711.eml", "20150329_Anna_4712.eml"}));
}

TEST_F(CliNameTemplate, UnreadableSubjectIsTheRowsReason) {
  // The subject is an encoded word that cannot be read, so it must not end up in the name.
  test::WriteFile(Dir.path(), "4713.eml", "From: x@y\r\nSubject: =?UTF-8?B?/w==?=\r\n\r\n");
  const TRun run = Preview({"--name", "{betreff} {name}", Dir.path()});
  // The row stays ok and the name is just 4713.eml, while the reason and code columns say that the
  // subject could not be read.
  EXPECT_TRUE(run.Out.contains(
      "4713.eml\t\tok\tDer Betreff konnte nicht gelesen werden und fehlt im Namen.\tsubject-unreadable\n"))
      << run.Out.toStdString();
}

// Names that the name alone cannot lead back (fixed text of a template no longer known, a date
// without day, a template without {name}): the journal of the run that made them knows the name
// before it, without --previous-name. The preview shows each time what apply then does.
TEST_F(CliNameTemplate, JournalLeadsNamesBackWithoutThePreviousTemplate) {
  struct TStep {
    QStringList Args;  // apply's arguments; empty: AChange only
    QStringList Files;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    // Run before the last step, in the mail folder and the journal folder.
    std::function<void(const QString& AFolder, const QString& AJournals)> BeforeLast;
  };
  const QString fixedText = "Mail von {absender} – {name}";
  const QStringList fixedTextFiles = {"Mail von Anna – 4712.eml", "Mail von Hans – 4711.eml"};
  const QStringList twoOptions = {"-d", "-s"};
  const QStringList defaultFiles = {"20150203_Hans_4711.eml", "20150329_Anna_4712.eml"};
  // Each case applies its steps in order and checks the files after every step. After the user
  // renames a file, its journal entry no longer matches, so that name keeps the fixed text and
  // gains the prefix. Once the journal folder is removed, both names keep the fixed text.
  const TCase cases[] = {
      {"fixed_text", {{{"--name", fixedText}, fixedTextFiles}, {twoOptions, defaultFiles}}, {}},
      {"date_without_day",
       {{{"--name", "{datum:HHmm}-{name}"}, {"0330-4712.eml", "0915-4711.eml"}}, {twoOptions, defaultFiles}},
       {}},
      {"template_without_name",
       {{{"--name", "{betreff} {datum}"}, {"20150329.eml", "Angebot 20150203.eml"}}, {twoOptions, defaultFiles}},
       {}},
      {"same_template_twice", {{{"--name", fixedText}, fixedTextFiles}, {{"--name", fixedText}, fixedTextFiles}}, {}},
      {"chain_of_two_runs",
       {{{"--name", fixedText}, fixedTextFiles},
        {{"--name", "{datum:HHmm}-{name}"}, {"0330-4712.eml", "0915-4711.eml"}},
        {twoOptions, defaultFiles}},
       {}},
      {"renamed_by_the_user_since",
       {{{"--name", fixedText}, fixedTextFiles},
        {twoOptions, {"20150203_Hans_Mail von Hans – 4711 wichtig.eml", "20150329_Anna_4712.eml"}}},
       [](const QString& AFolder, const QString&) {
         ASSERT_TRUE(QDir(AFolder).rename("Mail von Hans – 4711.eml", "Mail von Hans – 4711 wichtig.eml"));
       }},
      // Without the journal the name alone decides: the fixed text stays.
      {"journal_removed",
       {{{"--name", fixedText}, fixedTextFiles},
        {twoOptions, {"20150203_Hans_Mail von Hans – 4711.eml", "20150329_Anna_Mail von Anna – 4712.eml"}}},
       [](const QString&, const QString& AJournals) { ASSERT_TRUE(QDir(AJournals).removeRecursively()); }},
  };
  for (const TCase& c : cases) {
    // Each case starts from fresh mails and an empty journal, and replaces the state folder the
    // fixture set up.
    QTemporaryDir folder, state;
    WriteMails(folder.path());
    ::setenv("XDG_STATE_HOME", QFile::encodeName(state.path()).constData(), 1);
    for (size_t k = 0; k < c.Steps.size(); ++k) {
      const TStep& step = c.Steps[k];
      // Runs the case's hook once, just before the last step, on the mail folder and the journal
      // folder under the state folder.
      if (k + 1 == c.Steps.size() && c.BeforeLast) c.BeforeLast(folder.path(), state.path() + "/kavio/journal");
      // The preview runs before the apply in each step, so it sees the same files and journal the
      // apply will see.
      const TRun preview = Preview(step.Args + QStringList{folder.path()});
      const TRun apply = Apply(step.Args + QStringList{"--yes", "--no-backup", folder.path()});
      EXPECT_EQ(apply.Status, cli::ExitOk) << c.Name << " step " << k << ": " << apply.Err.toStdString();
      EXPECT_EQ(Files(folder.path()), step.Files) << c.Name << " step " << k;
      // The preview lists rows in old-name order, so the names are sorted before they are compared
      // with the folder listing.
      QStringList shown = NewNames(preview.Out);
      shown.sort();
      EXPECT_EQ(shown, step.Files) << c.Name << " step " << k;
    }
  }
}
