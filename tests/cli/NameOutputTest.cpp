// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ApplyCommand.h"
#include "cli/NameOutput.h"
#include "cli/PreviewCommand.h"
#include "rename/NameRule.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>

using namespace kavio;

namespace {

// Reads a TSV name cell back into bytes, by the rule the man page gives.
QByteArray Unescape(const QString& ACell) {
  QByteArray bytes;
  for (qsizetype i = 0; i < ACell.size(); ++i) {
    if (ACell[i] != QLatin1Char('\\')) {
      // A surrogate pair is copied as both units together, because converting a lone half to UTF-8
      // would not give back the original bytes.
      bytes += ACell.mid(i, ACell[i].isHighSurrogate() ? 2 : 1).toUtf8();
      i += ACell[i].isHighSurrogate();
      continue;
    }
    // After the increment i points at the escape letter, so the hex digits start at i + 1.
    const QChar kind = ACell[++i];
    if (kind == QLatin1Char('x')) {
      bytes += static_cast<char>(ACell.mid(i + 1, 2).toInt(nullptr, 16));
      i += 2;
    } else if (kind == QLatin1Char('u')) {
      bytes += QString(QChar(static_cast<char16_t>(ACell.mid(i + 1, 4).toInt(nullptr, 16)))).toUtf8();
      i += 4;
    } else {
      bytes += kind == QLatin1Char('t')   ? '\t'
               : kind == QLatin1Char('n') ? '\n'
               : kind == QLatin1Char('r') ? '\r'
                                          : '\\';
    }
  }
  return bytes;
}

// Whether a text holds a character that must not reach a terminal raw.
bool HasRawControl(const QString& AText) {
  // Uses the same check as the CLI, so the tests apply the rule the output code applies.
  for (const QChar character : AText)
    if (cli::IsTerminalControl(character.unicode())) return true;
  return false;
}

// Raw name bytes together with the cell text they must print as.
struct TNameCase {
  const char* Name;
  QByteArray Bytes;
  QString Cell;
};

const TNameCase NameCases[] = {
    {"plain", "Angebot.eml", "Angebot.eml"},
    {"utf8_umlaut", "M\xc3\xbcller.eml", QString::fromUtf8("Müller.eml")},
    {"four_byte_utf8", "\xf0\x9f\x93\xa7.eml", QString::fromUtf8("\xf0\x9f\x93\xa7.eml")},
    {"latin1_umlaut", "M\xfcller.eml", "M\\xfcller.eml"},
    {"cp437_umlaut", "M\x81ller.eml", "M\\x81ller.eml"},
    {"escape_sequence", "a\x1b[31mb.eml", "a\\x1b[31mb.eml"},
    {"del", "a\x7f.eml", "a\\x7f.eml"},
    {"c1_in_utf8", "a\xc2\x85.eml", "a\\u0085.eml"},
    {"bidi_override", "Rechnung\xe2\x80\xaelmx.exe", "Rechnung\\u202elmx.exe"},
    {"bidi_isolate", "a\xe2\x81\xa6.eml", "a\\u2066.eml"},
    {"backslash_not_an_escape", "a\\xfc.eml", "a\\\\xfc.eml"},
    {"tab_lf_cr", "a\tb\nc\r.eml", "a\\tb\\nc\\r.eml"},
    {"overlong_slash", "\xc0\xaf.eml", "\\xc0\\xaf.eml"},
    {"surrogate", "\xed\xa0\x80.eml", "\\xed\\xa0\\x80.eml"},
    {"cut_short", "a\xe2\x82", "a\\xe2\\x82"},
    {"beyond_unicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
};

}  // namespace

// Each row must give exactly the expected cell, turn back into the same bytes, and contain no raw
// control.
TEST(CliNameOutput, EscapedNameTable) {
  for (const TNameCase& row : NameCases) {
    const QString cell = cli::EscapedName(row.Bytes);
    EXPECT_EQ(cell, row.Cell) << row.Name;
    EXPECT_EQ(Unescape(cell), row.Bytes) << row.Name;
    EXPECT_FALSE(HasRawControl(cell)) << row.Name;
  }
}

TEST(CliNameOutput, EscapedText) {
  EXPECT_EQ(cli::EscapedText(QString::fromUtf8("Datei \"a\x1b[2Jb\xe2\x80\xae.eml\" \xc3\xa4\x7f\xc2\x9b")),
            QString::fromUtf8("Datei \"a\\x1b[2Jb\\u202e.eml\" ä\\x7f\\u009b"));
}

TEST(CliNameOutput, JsonLineEscapesEveryControl) {
  const QString line =
      cli::JsonLine(QJsonObject{{"n", QString::fromUtf8("a\x1b\x7f\xc2\x85\xe2\x80\xae\xe2\x81\xa9z")}});
  // The line holds no raw control, yet parsing it gives back the exact original string, so the
  // escaping is done by JSON escapes and no character is lost.
  EXPECT_FALSE(HasRawControl(line)) << line.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(line.toUtf8()).object()["n"].toString(),
            QString::fromUtf8("a\x1b\x7f\xc2\x85\xe2\x80\xae\xe2\x81\xa9z"));
}

// Preview rows as the scan gives them: the name cells come from the bytes, the state from the
// row's state and the rule's verdict.
TEST(CliNameOutput, PreviewRows) {
  struct TCase {
    const char* Name;
    QByteArray Old, New;
    rename::TRowState State;
    rename::TNameRefusal Refusal;
    QString Tsv;  // old_name, new_name, state, reason, code (the times are empty here)
    QString JsonOldName, JsonNewName;
  };
  // The Latin-1 case shows U+FFFD in the JSON name, while the *_base64 fields keep the exact
  // bytes. Refused rows print "refused" with the refusal's text and code. An unreadable row keeps
  // its name as the new name, and a vanished row has an empty new name in both formats.
  const TCase cases[] = {
      {"latin1_kept_bytes", "M\xfcller.eml", "20150203_M\xfcller.eml", rename::TRowState::Read,
       rename::TNameRefusal::None, "M\\xfcller.eml\t\t20150203_M\\xfcller.eml\t\tok\t\t",
       QString::fromUtf8("M\xef\xbf\xbdller.eml"), QString::fromUtf8("20150203_M\xef\xbf\xbdller.eml")},
      {"escape_in_sender", "a.eml", "Evil\x1b[31m_a.eml", rename::TRowState::Read, rename::TNameRefusal::Control,
       "a.eml\t\tEvil\\x1b[31m_a.eml\t\trefused\t" + rename::NameRefusalText(rename::TNameRefusal::Control) +
           "\tcontrol",
       "a.eml", "Evil\x1b[31m_a.eml"},
      {"bidi_in_sender", "a.eml", "\xe2\x80\xae_a.eml", rename::TRowState::Read, rename::TNameRefusal::Bidi,
       "a.eml\t\t\\u202e_a.eml\t\trefused\t" + rename::NameRefusalText(rename::TNameRefusal::Bidi) + "\tbidi", "a.eml",
       QString::fromUtf8("\xe2\x80\xae_a.eml")},
      {"leading_dot", "20150203_.eml", ".eml", rename::TRowState::Read, rename::TNameRefusal::LeadingDot,
       "20150203_.eml\t\t.eml\t\trefused\t" + rename::NameRefusalText(rename::TNameRefusal::LeadingDot) +
           "\tleading-dot",
       "20150203_.eml", ".eml"},
      {"unreadable_keeps_name", "back\\slash.eml", "back\\slash.eml", rename::TRowState::Unreadable,
       rename::TNameRefusal::None, "back\\\\slash.eml\t\tback\\\\slash.eml\t\tunreadable\t\t", "back\\slash.eml",
       "back\\slash.eml"},
      {"vanished_has_no_new_name", "gone.eml", "gone.eml", rename::TRowState::Vanished, rename::TNameRefusal::None,
       "gone.eml\t\t\t\tvanished\t\t", "gone.eml", ""},
  };
  for (const TCase& row : cases) {
    rename::TPreviewRow preview;
    preview.OldNameBytes = row.Old;
    preview.NewNameBytes = row.New;
    preview.State = row.State;
    preview.Refusal = row.Refusal;
    // A TSV row carries its own final newline.
    EXPECT_EQ(cli::PreviewTsvRow(preview), row.Tsv + "\n") << row.Name;

    const QString line = cli::PreviewJsonRow(preview);
    // The trailing newline that ends the JSON line is dropped before the check, since that newline
    // is itself a control.
    EXPECT_FALSE(HasRawControl(line.chopped(1))) << row.Name;
    const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
    EXPECT_EQ(object["old_name"].toString(), row.JsonOldName) << row.Name;
    EXPECT_EQ(object["new_name"].toString(), row.JsonNewName) << row.Name;
    EXPECT_EQ(QByteArray::fromBase64(object["old_name_base64"].toString().toLatin1()), row.Old) << row.Name;
    // For a vanished row the new-name base64 field decodes to empty bytes even though NewNameBytes
    // is set.
    EXPECT_EQ(QByteArray::fromBase64(object["new_name_base64"].toString().toLatin1()),
              row.State == rename::TRowState::Vanished ? QByteArray() : row.New)
        << row.Name;
    // The JSON state, reason and code must equal TSV columns 4 to 6; columns 1 and 3 are the empty
    // times.
    EXPECT_EQ(object["state"].toString(), row.Tsv.section('\t', 4, 4)) << row.Name;
    EXPECT_EQ(object["reason"].toString(), row.Tsv.section('\t', 5, 5)) << row.Name;
    EXPECT_EQ(object["code"].toString(), row.Tsv.section('\t', 6, 6)) << row.Name;
  }
}

// A refused new name in apply's output shows as "skipped", with the German reason and then the
// code word.
TEST(CliNameOutput, ApplyRowOfRefusedName) {
  rename::TApplyFile file;
  file.OldNameBytes = "a\xe2\x80\xae.eml";
  file.CurrentNameBytes = file.OldNameBytes;
  file.NewNameBytes = "Evil\x1b_a\xe2\x80\xae.eml";
  file.Outcome = rename::TApplyOutcome::RenameFailed;
  file.Reason = rename::NameRefusalText(rename::TNameRefusal::Control);
  file.Code = rename::NameRefusalKey(rename::TNameRefusal::Control);
  // The reason in German, then the code word for scripts.
  EXPECT_EQ(cli::ApplyTsvRow(file),
            QString::fromUtf8(
                "skipped\ta\\u202e.eml\ta\\u202e.eml\t\tDer neue Name enth\xc3\xa4lt Steuerzeichen.\tcontrol\n"));
  const QJsonObject object = QJsonDocument::fromJson(cli::ApplyJsonRow(file).toUtf8()).object();
  EXPECT_EQ(object["state"].toString(), "skipped");
  EXPECT_EQ(object["reason"].toString(), file.Reason);
  EXPECT_EQ(object["code"].toString(), "control");
  // The current-name base64 field gives back the exact bytes of the name, including the bidi
  // character.
  EXPECT_EQ(QByteArray::fromBase64(object["current_name_base64"].toString().toLatin1()), file.OldNameBytes);
}
