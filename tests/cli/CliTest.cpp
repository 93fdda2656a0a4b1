// SPDX-License-Identifier: GPL-3.0-or-later
#include "MsgBuilder.h"
#include "TestSupport.h"
#include "cli/Cli.h"
#include "cli/NameOutput.h"
#include "msgfile/MapiTags.h"
#include "rename/NameRule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace kavio;

namespace {

// Exit status plus all text one in-process run wrote to stdout and stderr, kept whole so tests can
// compare complete outputs.
struct TRun {
  int Status;
  QString Out, Err;
};

// Runs the CLI in this process with both streams writing into strings, so no program has to be
// started and the output can be checked directly.
TRun RunCommand(const QStringList& AArgs) {
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  const int status = cli::RunCli(AArgs, outStream, errStream);
  // QTextStream buffers its writes, so both streams are flushed before the strings are returned;
  // without this the end of the output could be missing.
  outStream.flush();
  errStream.flush();
  return {status, out, err};
}

}  // namespace

// Two mails in one folder: one gets a date and sender prefix, the other has no From or Date and
// keeps its name. The old_time column shows each file's mtime in the local zone of the test run:
// 2020-06-01 10:00 UTC prints as 12:00+02:00 and 2020-01-01 10:00 UTC as 11:00+01:00.
TEST(Cli, PreviewTsv) {
  QTemporaryDir dir;
  const QString a =
      test::WriteFile(dir.path(), "Angebot.eml", "From: Hans <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\n");
  test::SetMTime(a, QDateTime(QDate(2020, 6, 1), QTime(10, 0), Qt::UTC));
  // A raw tab in a file name would split the TSV row, so the name must come out as the two
  // characters backslash and t.
  const QString b = test::WriteFile(dir.path(), "tab\tname.eml", "Subject: none\r\n\r\n");
  test::SetMTime(b, QDateTime(QDate(2020, 1, 1), QTime(10, 0), Qt::UTC));
  const TRun run = RunCommand({"preview", "--date", "--sender", dir.path()});
  EXPECT_EQ(run.Status, cli::ExitOk) << run.Err.toStdString();
  // The new time keeps the Date header's own offset, here +01:00. The mail without a Date has an
  // empty new_time, and its reason and code columns are empty because its state is ok.
  EXPECT_EQ(run.Out,
            "old_name\told_time\tnew_name\tnew_time\tstate\treason\tcode\n"
            "Angebot.eml\t2020-06-01T12:00:00+02:00\t20150203_Hans_Angebot.eml\t2015-02-03T09:15:00+01:00\tok\t\t\n"
            "tab\\tname.eml\t2020-01-01T11:00:00+01:00\ttab\\tname.eml\t\tok\t\t\n");
}

// Without --date or --sender the new name equals the old one and new_time stays empty. With a
// single file the JSON output is one line, so the whole output parses as one object.
TEST(Cli, PreviewJsonAndUnreadable) {
  QTemporaryDir dir;
  test::WriteFile(dir.path(), "a.eml", "From: A <a@x.de>\r\n\r\n");
  const TRun run = RunCommand({"preview", "--format=json", dir.path()});
  EXPECT_EQ(run.Status, cli::ExitOk);
  const auto object = QJsonDocument::fromJson(run.Out.toUtf8()).object();
  EXPECT_EQ(object["old_name"].toString(), "a.eml");
  EXPECT_EQ(object["new_name"].toString(), "a.eml");
  EXPECT_EQ(object["new_time"].toString(), "");
  EXPECT_EQ(object["state"].toString(), "ok");
}

TEST(Cli, OutlookWithoutOutlook) {
  QTemporaryDir dir;
  test::WriteFile(dir.path(), "a.msg", "x");
  // Asking for the outlook kind where Outlook cannot be reached counts as a failed run, not a
  // usage error, and the reasons go to stderr.
  const TRun run = RunCommand({"preview", "--kind", "outlook", dir.path()});
  EXPECT_EQ(run.Status, cli::ExitSomeFailed);
  EXPECT_TRUE(run.Err.contains("Es konnte keine Verbindung zu Outlook hergestellt werden-"));
  EXPECT_TRUE(run.Err.contains("Outlook wurde nicht gefunden."));
}

// A compound .msg file built in memory supplies subject, sender name, address and submit time. A
// second .msg that is only plain text must be reported without stopping the run.
TEST(Cli, PreviewMsgDirect) {
  QTemporaryDir dir;
  test::TMsgBuilder msg;
  msg.Root()
      .Unicode(msgfile::PR_SUBJECT_W, QStringLiteral("Angebot"))
      .Unicode(msgfile::PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Hans Meier"))
      .Unicode(msgfile::PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, QStringLiteral("hans@example.com"))
      .FileTime(msgfile::PR_CLIENT_SUBMIT_TIME, QDateTime(QDate(2015, 2, 3), QTime(8, 15), Qt::UTC));
  // The submit time 2015-02-03 08:15 UTC prints as 09:15+01:00 in new_time, and its date gives the
  // prefix 20150203. The sender part keeps the space in "Hans Meier".
  const QString a = test::WriteFile(dir.path(), "Angebot.msg", msg.Build());
  test::SetMTime(a, QDateTime(QDate(2020, 6, 1), QTime(10, 0), Qt::UTC));
  const QString b = test::WriteFile(dir.path(), "kaputt.msg", "no compound file");
  test::SetMTime(b, QDateTime(QDate(2020, 1, 1), QTime(10, 0), Qt::UTC));
  const TRun run = RunCommand({"preview", "--kind", "msg", "--date", "--sender", dir.path()});
  // One unreadable file is enough to give ExitSomeFailed, even though the other row is ok.
  EXPECT_EQ(run.Status, cli::ExitSomeFailed);
  EXPECT_EQ(
      run.Out,
      "old_name\told_time\tnew_name\tnew_time\tstate\treason\tcode\n"
      "Angebot.msg\t2020-06-01T12:00:00+02:00\t20150203_Hans Meier_Angebot.msg\t2015-02-03T09:15:00+01:00\tok\t\t\n"
      "kaputt.msg\t2020-01-01T11:00:00+01:00\tkaputt.msg\t\tunreadable\t"
      "nicht lesbar: keine Verbunddatei (der Dateikopf fehlt)\tcfb-no-header\n");
  // Besides its row, the broken file also gets a warning on stderr that names it.
  EXPECT_TRUE(run.Err.contains("kaputt.msg")) << run.Err.toStdString();
}

// Each malformed call must fail with ExitUsage, print nothing on stdout, and name the problem on
// the first stderr line. Grouped short options report the first unknown letter, here "-x" from
// "-dx". Control characters in options and folder paths are echoed in escaped form, such as \x1b.
TEST(Cli, UsageErrors) {
  QTemporaryDir dir;
  struct TCase {
    const char* Name;
    QStringList Args;
    QString Problem;  // the first line on stderr
  };
  const TCase cases[] = {
      {"no_command", {}, "kein Befehl angegeben"},
      {"unknown_command", {"frobnicate"}, "unbekannter Befehl: frobnicate"},
      {"unknown_top_option", {"-x"}, "unbekannte Option: -x"},
      {"no_folder", {"preview"}, "genau ein ORDNER erwartet"},
      {"kind_without_value", {"preview", "--kind"}, "Option --kind braucht einen Wert"},
      {"short_kind_without_value", {"preview", dir.path(), "-k"}, "Option --kind braucht einen Wert"},
      {"unknown_kind", {"preview", "-k", "pst", dir.path()}, "unbekannte Art: pst"},
      {"unknown_format", {"preview", "--format=xml", dir.path()}, "unbekanntes Format: xml"},
      {"unknown_long", {"preview", "--bogus", dir.path()}, "unbekannte Option: --bogus"},
      {"unknown_long_with_value", {"preview", "--bogus=1", dir.path()}, "unbekannte Option: --bogus"},
      {"unknown_short_in_group", {"preview", "-dx", dir.path()}, "unbekannte Option: -x"},
      {"flag_with_value", {"preview", "--date=1", dir.path()}, "Option --date nimmt keinen Wert"},
      {"escape_in_option", {"preview", "--\x1b[2J", dir.path()}, "unbekannte Option: --\\x1b[2J"},
      {"apply_no_backup_has_no_short_form", {"apply", "-n", dir.path()}, "unbekannte Option: -n"},
      {"two_folders", {"preview", dir.path(), dir.path()}, "genau ein ORDNER erwartet"},
      {"missing_folder",
       {"preview", dir.path() + "/fehlt\x1b"},
       "Ordner nicht gefunden: " + dir.path() + "/fehlt\\x1b"},
  };
  // Only the first stderr line is compared, since further lines may follow it.
  for (const TCase& row : cases) {
    const TRun run = RunCommand(row.Args);
    EXPECT_EQ(run.Status, cli::ExitUsage) << row.Name;
    EXPECT_EQ(run.Err.section('\n', 0, 0), "kavio-cli: " + row.Problem) << row.Name;
    EXPECT_EQ(run.Out, "") << row.Name;
  }
}

// Each command's help goes to stdout with ExitOk and an empty stderr. -h wins even after other
// options and before a folder that does not exist.
TEST(Cli, HelpOfEachCommand) {
  struct TCase {
    const char* Name;
    QStringList Args;
    QString Start;
  };
  const TCase cases[] = {
      {"preview_long", {"preview", "--help"}, "Aufruf: kavio-cli preview "},
      {"preview_short", {"preview", "-h"}, "Aufruf: kavio-cli preview "},
      {"preview_after_other_options", {"preview", "-ds", "-h", "kein/ordner"}, "Aufruf: kavio-cli preview "},
      {"apply_long", {"apply", "--help"}, "Aufruf: kavio-cli apply "},
      {"apply_short", {"apply", "-h"}, "Aufruf: kavio-cli apply "},
      {"program", {"--help"}, "kavio-cli gibt Maildateien"},
      {"program_short", {"-h"}, "kavio-cli gibt Maildateien"},
  };
  for (const TCase& row : cases) {
    const TRun run = RunCommand(row.Args);
    EXPECT_EQ(run.Status, cli::ExitOk) << row.Name;
    EXPECT_TRUE(run.Out.startsWith(row.Start)) << row.Name << ": " << run.Out.toStdString();
    EXPECT_EQ(run.Err, "") << row.Name;
  }
  // The program-wide help covers both the preview and apply commands.
  const TRun all = RunCommand({"--help"});
  EXPECT_TRUE(all.Out.contains("kavio-cli preview") && all.Out.contains("kavio-cli apply"));
}

// Short, grouped, attached and long forms, before or after the folder, mean the same.
TEST(Cli, OptionForms) {
  QTemporaryDir dir;
  test::WriteFile(dir.path(), "a.eml", "From: Hans <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\n");
  // The reference output uses the long, separate form of every option. The other forms below must
  // produce exactly the same text.
  const QString expected =
      RunCommand({"preview", "--date", "--sender", "--kind", "eml", "--format", "json", dir.path()}).Out;
  // Makes sure the reference output is a real rename, so a run that failed in the same way every
  // time could not pass.
  EXPECT_EQ(QJsonDocument::fromJson(expected.toUtf8()).object()["new_name"].toString(), "20150203_Hans_a.eml");
  // -keml and -fjson take the value joined to the option. In -dsfjson the last letter takes the
  // rest of the group as its value. Options may come after the folder. When --format is given
  // twice the later value wins, and "--" ends the options.
  const QStringList forms[] = {
      {"preview", "-d", "-s", "-k", "eml", "-f", "json", dir.path()},
      {"preview", "-ds", "-keml", "-fjson", dir.path()},
      {"preview", "-dsfjson", dir.path()},
      {"preview", dir.path(), "--kind=eml", "--format=json", "-sd"},
      {"preview", "--sender", "--format", "tsv", "-f", "json", "--date", "--", dir.path()},
  };
  for (const QStringList& args : forms) {
    const TRun run = RunCommand(args);
    EXPECT_EQ(run.Status, cli::ExitOk) << args.join(' ').toStdString();
    EXPECT_EQ(run.Out, expected) << args.join(' ').toStdString();
  }
}

// A folder whose name starts with "-" comes after "--".
TEST(Cli, FolderAfterDoubleDash) {
  QTemporaryDir dir;
  // The mail lies in a subfolder named "-d", which is reached through a relative path from the
  // temporary folder.
  test::WriteFile(dir.path() + "/-d", "a.eml", "From: Hans <h@x.de>\r\n\r\n");
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const TRun asFolder = RunCommand({"preview", "--", "-d"});
  const TRun asOption = RunCommand({"preview", "-d"});
  // The working directory is restored before any expectation runs, so a failing check cannot leave
  // it changed for later tests.
  QDir::setCurrent(old);
  EXPECT_EQ(asFolder.Status, cli::ExitOk) << asFolder.Err.toStdString();
  EXPECT_TRUE(asFolder.Out.contains("\na.eml\t")) << asFolder.Out.toStdString();
  // Without "--", -d is read as the date flag, so no folder is left and the call is a usage error.
  EXPECT_EQ(asOption.Status, cli::ExitUsage);
  EXPECT_TRUE(asOption.Err.startsWith("kavio-cli: genau ein ORDNER erwartet")) << asOption.Err.toStdString();
}

// Names that would work on the terminal are escaped, and new names apply would refuse are marked
// by the same rule; stdout and stderr carry no control character raw.
TEST(Cli, PreviewEscapesNamesAndMarksRefusals) {
  // The mail files put ESC, a bidi override, a literal backslash sequence and control characters
  // from encoded-word senders into old names and new names. The .msg file is no compound file, so
  // it is unreadable.
  QTemporaryDir dir;
  const QByteArray date = "Date: Tue, 3 Feb 2015 09:15:00 +0100\r\n";
  test::WriteFile(dir.path(), "a\x1b[2J.eml", "From: Hans <h@x.de>\r\n" + date + "\r\n");
  test::WriteFile(dir.path(), QString::fromUtf8("b\xe2\x80\xaelmx.eml"), "From: Hans <h@x.de>\r\n" + date + "\r\n");
  test::WriteFile(dir.path(), "c\\x41.eml", "From: Hans <h@x.de>\r\n" + date + "\r\n");
  test::WriteFile(dir.path(), "d.eml", "From: =?UTF-8?Q?Evil=1B[31m?= <e@x.de>\r\n" + date + "\r\n");
  test::WriteFile(dir.path(), "e.eml", "From: =?UTF-8?B?4oCuZ25wLg==?= <e@x.de>\r\n" + date + "\r\n");
  test::WriteFile(dir.path(), "x_kaputt.eml", "From: =?UTF-8?Q?Hans=1B?= <h@x.de>\r\n" + date + "\r\n");
  test::WriteFile(dir.path(), "20150203_.eml", "From: Hans <h@x.de>\r\n" + date + "\r\n");
  test::WriteFile(dir.path(), "f\x1b.msg", "keine Verbunddatei");

  // Returns one cell of TSV output. Row 0 is the header row.
  const auto column = [](const QString& AOut, int ARow, int AColumn) {
    return AOut.section('\n', ARow, ARow).section('\t', AColumn, AColumn);
  };
  // The default kind lists only the .eml files. The .msg file is reached only in the second run,
  // with -k msg.
  const TRun sender = RunCommand({"preview", "-s", dir.path()});
  const TRun msg = RunCommand({"preview", "-k", "msg", dir.path()});
  EXPECT_EQ(sender.Status, cli::ExitSomeFailed);
  // Every character of both outputs and both error texts of both runs is checked. Only newline and
  // tab may appear raw, since they separate rows and columns.
  for (const QString& text : {sender.Out, sender.Err, msg.Out, msg.Err}) {
    for (const QChar character : text)
      EXPECT_FALSE(cli::IsTerminalControl(character.unicode()) && character != '\n' && character != '\t')
          << "raw U+" << std::hex << int(character.unicode()) << " in " << text.toStdString();
  }
  const QStringList rows = sender.Out.split('\n', Qt::SkipEmptyParts);
  // A header row plus one row for each of the seven .eml files.
  ASSERT_EQ(rows.size(), 8) << sender.Out.toStdString();
  // Rows come sorted by name: 20150203_, a, b, c, d, e, x.
  EXPECT_EQ(column(sender.Out, 1, 0), "20150203_.eml");
  EXPECT_EQ(column(sender.Out, 1, 4), "ok");
  // The old name shows ESC as \x1b. The new name would carry the same ESC, so its row gets the
  // code "control".
  EXPECT_EQ(column(sender.Out, 2, 0), "a\\x1b[2J.eml");
  EXPECT_EQ(column(sender.Out, 2, 2), "Hans_a\\x1b[2J.eml");
  EXPECT_EQ(column(sender.Out, 2, 6), "control");
  EXPECT_EQ(column(sender.Out, 3, 0), "b\\u202elmx.eml");
  EXPECT_EQ(column(sender.Out, 3, 6), "bidi");
  // A backslash that is really in the name is doubled, so "\x41" cannot be mistaken for an escape.
  EXPECT_EQ(column(sender.Out, 4, 0), "c\\\\x41.eml");
  EXPECT_EQ(column(sender.Out, 4, 2), "Hans_c\\\\x41.eml");
  EXPECT_EQ(column(sender.Out, 4, 4), "ok");
  // Controls of the sender become "_" in the sender part: those names are fine.
  EXPECT_EQ(column(sender.Out, 5, 2), "Evil_[31m_d.eml");
  EXPECT_EQ(column(sender.Out, 5, 4), "ok");
  EXPECT_EQ(column(sender.Out, 6, 2), "_gnp__e.eml");
  EXPECT_EQ(column(sender.Out, 6, 4), "ok");
  // The trailing control in the sender becomes "_", which is then followed by the usual "_"
  // separator.
  EXPECT_EQ(column(sender.Out, 7, 2), "Hans__x_kaputt.eml");
  EXPECT_EQ(column(sender.Out, 7, 4), "ok");
  // The unreadable mail is named escaped in its row and in the warning.
  EXPECT_EQ(column(msg.Out, 1, 0), "f\\x1b.msg");
  EXPECT_EQ(column(msg.Out, 1, 4), "unreadable");
  EXPECT_TRUE(msg.Err.contains("f\\x1b.msg")) << msg.Err.toStdString();

  // Both options off take the date prefix away: ".eml" would hide the file.
  const TRun none = RunCommand({"preview", "-f", "json", dir.path()});
  const QJsonObject first = QJsonDocument::fromJson(none.Out.section('\n', 0, 0).toUtf8()).object();
  // The file 20150203_.eml is first in name order. Once its old prefix is removed, only ".eml" is
  // left, which would be a hidden file, so the row is refused.
  EXPECT_EQ(first["new_name"].toString(), ".eml");
  EXPECT_EQ(first["state"].toString(), "refused");
  EXPECT_EQ(first["reason"].toString(), rename::NameRefusalText(rename::TNameRefusal::LeadingDot));
  EXPECT_EQ(first["code"].toString(), "leading-dot");
}

// A folder and names that are not UTF-8 are taken and shown by their bytes.
TEST(Cli, NamesThatAreNotUtf8) {
  QTemporaryDir dir;
  // 0xFC on its own is no valid UTF-8, so the folder and the file are created with POSIX calls on
  // raw bytes instead of through QString paths.
  const QByteArray folder = QFile::encodeName(dir.path()) + "/Ordner \xfc";
  ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
  const QByteArray path = folder + "/M\xfcller.eml";
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  const QByteArray text = "From: Hans <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\n";
  ASSERT_EQ(::write(fd, text.constData(), text.size()), text.size());
  ::close(fd);

  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  // This RunCli overload takes the arguments as bytes, so the folder name reaches the CLI
  // unchanged.
  const int status = cli::RunCli(QByteArrayList{"preview", "-d", folder}, outStream, errStream);
  outStream.flush();
  errStream.flush();
  EXPECT_EQ(status, cli::ExitOk) << err.toStdString();
  // The invalid byte is shown as \xfc in both the old-name and new-name cells, and the rename
  // still works.
  EXPECT_EQ(out.section('\n', 1, 1).section('\t', 0, 0), "M\\xfcller.eml");
  EXPECT_EQ(out.section('\n', 1, 1).section('\t', 2, 2), "20150203_M\\xfcller.eml");
}

TEST(Cli, SaysOnceThatTheZoneCannotBeReadAndWorksInUtc) {
  QTemporaryDir dir;
  // 00:30 in Berlin is 23:30 of the day before in UTC.
  test::WriteFile(dir.path(), "a.eml", "From: A <a@x.de>\r\nDate: Tue, 3 Feb 2015 00:30:00 +0100\r\n\r\n");
  test::WriteFile(dir.path(), "b.eml", "From: B <b@x.de>\r\nDate: Tue, 3 Feb 2015 00:45:00 +0100\r\n\r\n");
  // A single stderr line for the whole run, even though two files need the zone.
  const QString note = "kavio-cli: Zeitzone Nowhere/Atlantis nicht gefunden, es wird UTC verwendet\n";
  {
    test::TScopedTimeZone missing("Nowhere/Atlantis");
    const TRun run = RunCommand({"preview", "-d", dir.path()});
    EXPECT_EQ(run.Status, cli::ExitOk);
    // Exact equality with a single note proves the warning is not repeated for the second file.
    EXPECT_EQ(run.Err, note);
    // In UTC, 00:30+01:00 on 3 February becomes 23:30 on 2 February, so the prefix moves to
    // 20150202 and the time ends in Z.
    EXPECT_TRUE(run.Out.contains("\t20150202_a.eml\t2015-02-02T23:30:00Z\tok\t\t\n")) << run.Out.toStdString();
  }
  // Once the scoped zone is gone, the zone the tests normally run in gives +01:00 again and no
  // note.
  const TRun berlin = RunCommand({"preview", "-d", dir.path()});
  EXPECT_EQ(berlin.Err, "");
  EXPECT_TRUE(berlin.Out.contains("\t20150203_a.eml\t2015-02-03T00:30:00+01:00\tok\t\t\n")) << berlin.Out.toStdString();
}
