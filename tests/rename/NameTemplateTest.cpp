// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/NameTemplate.h"

#include "mime/Rfc2047.h"

#include <gtest/gtest.h>
#include <map>

using namespace kavio;
using namespace kavio::rename;

namespace {

// The mails of the tables, as header blocks. The test time zone is Europe/Berlin: summer time
// began on 29 March 2015 at 01:00 UTC.
const std::map<std::string, QByteArray>& Mails() {
  // Built once on first use and shared by every test. Each value holds header lines only, each
  // ending in CRLF, with no blank line and no body. Loops over this std::map visit the mails in
  // key order, so "dst_after" comes before "dst_before".
  static const std::map<std::string, QByteArray> mails = {
      {"reply_chain",
       "From: Hans =?ISO-8859-1?Q?M=FCller?= <hans.mueller@x.de>\r\n"
       "To: Erika Muster <erika@y.de>, b@y.de\r\n"
       "Subject: Re: AW: Re[2]: Angebot Q1\r\n"
       "Date: Tue, 3 Feb 2015 09:15:00 +0100\r\n"},
      {"no_subject",
       "From: info.service@shop\r\n"
       "Date: Fri, 28 Nov 2014 23:59:59 +0100\r\n"},
      {"dst_before",  // 00:30 UTC is 01:30 winter time
       "From: Anna <a@x.de>\r\nTo: b@y.de\r\nSubject: Fwd: [3] WG: Bericht\r\n"
       "Date: Sun, 29 Mar 2015 00:30:00 +0000\r\n"},
      {"dst_after",  // 01:30 UTC is 03:30 summer time
       "From: Anna <a@x.de>\r\nTo: b@y.de\r\nSubject: Fw: Bericht 2/3\r\n"
       "Date: Sun, 29 Mar 2015 01:30:00 +0000\r\n"},
      {"folded_encoded",
       "From: \"Doe, John\" <j@d.org>\r\n"
       "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n  aus\t\tBerlin \xE2\x80\xAE"
       "fdp.exe\r\n"
       "Date: Mon, 2 Feb 2015 23:00:00 +0000\r\n"},
      {"unreadable",
       "From: x@y\r\nTo: ,\r\nSubject: =?UTF-8?B?/w==?=\r\n"
       "Date: Tue, 3 Feb 2015 09:15:00 +0100\r\n"},
  };
  return mails;
}

// Loads a fresh header for each call. at() throws for an unknown key, so a misspelt mail name in a
// table fails the test instead of quietly giving an empty header.
mime::TIdMessage Header(const std::string& AMail) {
  mime::TIdMessage header;
  header.LoadHeaders(Mails().at(AMail));
  return header;
}

// On a parse error this records a non-fatal failure that carries the parser's own reason, then
// returns nullptr. The calling test goes on with no template set.
TNameTemplatePtr Template(const QString& AText) {
  QString error;
  auto parsed = TNameTemplate::Parse(AText, &error);
  EXPECT_TRUE(parsed.has_value()) << AText.toStdString() << ": " << error.toStdString();
  return parsed ? std::make_shared<const TNameTemplate>(*parsed) : nullptr;
}

// Empty template text leaves Template unset, which gives the plain two-option naming that
// BackToTheTwoOptions compares against. Each previous template is parsed and appended in the order
// given.
TNameOptions Options(const QString& ATemplate, const QList<QString>& APrevious = {}) {
  TNameOptions options;
  if (!ATemplate.isEmpty()) options.Template = Template(ATemplate);
  for (const QString& previous : APrevious) options.Previous.append(Template(previous));
  return options;
}

// Drops the refusal and note and keeps only the name. The last argument is 0 here; LengthBudget
// passes the budget's FolderBytes in that place. Both options default to on, so a table row checks
// that a template wins over them.
QByteArray NameOf(const QByteArray& AOld, const std::string& AMail, const TNameOptions& AOptions, bool AUsePre = true,
                  bool AUseFrom = true) {
  return FormMailFileName(AOld, Header(AMail), AUsePre, AUseFrom, AOptions, 0).Name;
}

// The seven templates shared by the parse check and the round-trip tests. All of them contain
// {name} except "{datum:yyyy-MM-dd_HHmm}_{betreff}", which is why SwitchingTemplatesDoesNotStack
// and BackToTheTwoOptions must skip templates without it.
const QStringList& Templates() {
  static const QStringList templates = {
      "{datum}_{betreff}_{name}",
      "{datum:yyyy-MM-dd_HHmm}_{betreff}",
      "{datum-utc:yyyy-MM-dd HH.mm}_{name}",
      "{adresse} - {name}",
      "{datum:yyMMdd} {empfaenger} ({betreff}) {name}",
      "{datum}_{absender}_{name}",
      "{name} [{betreff}]",
  };
  return templates;
}

}  // namespace

// Each bad text must be refused, and the error must contain the given fragment. Matching a
// fragment rather than the whole text lets the wording around it change.
TEST(NameTemplate, ParseErrors) {
  struct TCase {
    const char* Name;
    QString Text;
    QString Reason;  // a part of the German reason
  };
  // "empty" is two blanks, so text with only whitespace counts as empty. The tab case uses
  // QStringLiteral so that the tab reaches the parser as a character.
  const TCase cases[] = {
      {"unknown_placeholder", "{datum}_{sender}", "Unbekannter Platzhalter {sender}"},
      {"unclosed_brace", "{datum_{name}", "ohne schließende"},
      {"unopened_brace", "datum}_{name}", "ohne öffnende"},
      {"slash_in_fixed_text", "{datum}/{name}", "Schrägstrich"},
      {"bad_date_letter", "{datum:yyyy-MM-dd Q}", "Unbekanntes Zeichen \"Q\""},
      {"empty_date_format", "{datum:}", "leer"},
      {"format_on_other_field", "{betreff:20}", "kennt kein Format"},
      {"name_twice", "{name}_{name}", "nur einmal"},
      {"empty", "  ", "leer"},
      {"control_character", QStringLiteral("{name}\t{datum}"), "Steuerzeichen"},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(TNameTemplate::Parse(c.Text, &error).has_value()) << c.Name;
    EXPECT_TRUE(error.contains(c.Reason)) << c.Name << ": " << error.toStdString();
  }
  // Every shared template must parse; otherwise the round-trip tests would run with a null
  // template.
  for (const QString& text : Templates()) EXPECT_TRUE(TNameTemplate::Parse(text).has_value()) << text.toStdString();
}

// Markers are taken off only at the front and repeatedly, counters such as "[2]" and "[3]"
// included, in any letter case ("fw:"). "Re" that merely starts a word, or a marker later in the
// text, stays. Runs of blanks and tabs collapse to one blank and the ends are trimmed, while
// U+202E and U+0007 are dropped without leaving a blank ("cde").
TEST(NameTemplate, SubjectAsMailClientsShowIt) {
  struct TCase {
    const char* Name;
    QString Raw, Expected;
  };
  const TCase cases[] = {
      {"re_aw_chain", "Re: AW: Re[2]: Angebot", "Angebot"},
      {"fwd_wg_fw_counter", "Fwd: [3] WG: fw: Bericht", "Bericht"},
      {"marker_inside_stays", "Angebot Re: Preis", "Angebot Re: Preis"},
      {"word_beginning_with_re", "Rechnung 4711", "Rechnung 4711"},
      {"blanks_and_controls", QStringLiteral("  A\t\tB \u202Ecd\u0007e  "), "A B cde"},
      {"only_markers", "Re: AW:", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripReplyMarkers(CleanHeaderText(c.Raw)), c.Expected) << c.Name;
}

// Worked cases: {datum} alone gives yyyyMMdd in local time. In "time_dst_before", 00:30 UTC plus
// one hour is 01:30; in "time_dst_after", 01:30 UTC plus two hours is 03:30. In "utc_other_day",
// 23:00 UTC on 2 Feb is local midnight on 3 Feb, so the two dates differ by a day.
TEST(NameTemplate, TemplatesTimesMails) {
  struct TCase {
    const char* Name;
    QString Template;
    std::string Mail;
    QByteArray Old, Expected;
  };
  // A "/" in the subject becomes "_" ("Bericht 2_3"). A sender with only an address turns '.' and
  // '@' into "_" and "_at_", while {adresse} and {empfaenger} keep the address as it is. An empty
  // field takes its neighbouring separators and brackets with it ("141128 4711.eml"). A name
  // already in the default form is stripped back to "4711.eml" first, and bytes that are not UTF-8
  // in the old name are kept.
  const TCase cases[] = {
      {"subject_reply_chain", "{datum}_{betreff}_{name}", "reply_chain", "4711.eml", "20150203_Angebot Q1_4711.eml"},
      {"subject_none", "{datum}_{betreff}_{name}", "no_subject", "4711.eml", "20141128_4711.eml"},
      {"subject_folded_encoded", "{betreff}", "folded_encoded", "x.eml", "Grüße aus Berlin fdp.exe.eml"},
      {"time_local", "{datum:yyyy-MM-dd_HHmm}_{betreff}", "reply_chain", "4711.eml", "2015-02-03_0915_Angebot Q1.eml"},
      {"time_no_subject", "{datum:yyyy-MM-dd_HHmm}_{betreff}", "no_subject", "4711.eml", "2014-11-28_2359.eml"},
      {"time_dst_before", "{datum:yyyy-MM-dd_HHmm}_{betreff}", "dst_before", "1.eml", "2015-03-29_0130_Bericht.eml"},
      {"time_dst_after", "{datum:yyyy-MM-dd_HHmm}_{betreff}", "dst_after", "1.eml", "2015-03-29_0330_Bericht 2_3.eml"},
      {"utc_dst_before", "{datum-utc:yyyy-MM-dd HH.mm}_{name}", "dst_before", "1.eml", "2015-03-29 00.30_1.eml"},
      {"utc_dst_after", "{datum-utc:yyyy-MM-dd HH.mm}_{name}", "dst_after", "1.eml", "2015-03-29 01.30_1.eml"},
      {"utc_other_day", "{datum-utc:yyyyMMdd}_{datum:yyyyMMdd}", "folded_encoded", "x.eml", "20150202_20150203.eml"},
      {"address", "{adresse} - {name}", "reply_chain", "4711.eml", "hans.mueller@x.de - 4711.eml"},
      {"sender_name", "{datum}_{absender}_{name}", "reply_chain", "4711.eml", "20150203_Hans Müller_4711.eml"},
      {"sender_address", "{datum}_{absender}_{name}", "no_subject", "4711.eml",
       "20141128_info_service_at_shop_4711.eml"},
      {"sender_with_comma", "{absender}", "folded_encoded", "x.eml", "Doe, John.eml"},
      {"recipient_and_brackets", "{datum:yyMMdd} {empfaenger} ({betreff}) {name}", "reply_chain", "4711.eml",
       "150203 Erika Muster (Angebot Q1) 4711.eml"},
      {"recipient_address", "{empfaenger}_{name}", "dst_after", "1.eml", "b@y.de_1.eml"},
      {"recipient_and_subject_missing", "{datum:yyMMdd} {empfaenger} ({betreff}) {name}", "no_subject", "4711.eml",
       "141128 4711.eml"},
      {"empty_field_first", "{betreff} - {name}", "no_subject", "4711.eml", "4711.eml"},
      {"empty_field_last", "{name} [{betreff}]", "no_subject", "4711.eml", "4711.eml"},
      {"unreadable_parts_left_out", "{datum}_{empfaenger}_{betreff}_{name}", "unreadable", "4711.eml",
       "20150203_4711.eml"},
      {"default_parts_taken_off", "{datum}_{betreff}_{name}", "reply_chain", "20150203_Hans Müller_4711.eml",
       "20150203_Angebot Q1_4711.eml"},
      {"name_keeps_bytes", "{datum}_{name}", "reply_chain", "caf\xE9 \xFF.eml", "20150203_caf\xE9 \xFF.eml"},
  };
  // The two options are on in every row, yet no expected name carries their sender part, so a set
  // template replaces them.
  for (const auto& c : cases) EXPECT_EQ(NameOf(c.Old, c.Mail, Options(c.Template)), c.Expected) << c.Name;
}

// Both options are off, so only the template decides which header fields are read.
TEST(NameTemplate, UnreadablePartsAreNamedInTheReason) {
  const TNewFileName name = FormMailFileName("4711.eml", Header("unreadable"), false, false,
                                             Options("{datum}_{empfaenger}_{betreff}_{name}"), 0);
  // The key lists the subject before the recipient, although the template reads the recipient
  // first.
  EXPECT_EQ(name.NoteKey, "subject-unreadable,recipient-unreadable");
  EXPECT_TRUE(name.Note.contains(QStringLiteral("Betreff"))) << name.Note.toStdString();
  EXPECT_TRUE(name.Note.contains(QStringLiteral("Empfänger"))) << name.Note.toStdString();
  // A template that does not read them says nothing.
  EXPECT_EQ(FormMailFileName("4711.eml", Header("unreadable"), false, false, Options("{datum}_{name}"), 0).NoteKey,
            QString());
}

// Forming a name from a name this same template made must give it back unchanged, so a second run
// over a folder renames nothing. The old names include a default-form name and names that already
// contain the "_" and " - " separators.
TEST(NameTemplate, AppliedTwiceChangesNothing) {
  const QList<QByteArray> olds = {"4711.eml", "20150203_Hans Müller_4711.eml", "Angebot.eml", "a_b - c.eml"};
  for (const QString& text : Templates()) {
    for (const auto& [mail, header] : Mails()) {
      for (const QByteArray& old : olds) {
        const QByteArray once = NameOf(old, mail, Options(text));
        EXPECT_EQ(NameOf(once, mail, Options(text)), once) << text.toStdString() << " " << mail << " " << old.data();
      }
    }
  }
}

TEST(NameTemplate, SwitchingTemplatesDoesNotStack) {
  // With the template used before known (the window keeps it; kavio-cli --previous-name), every
  // switch gives what the new template makes of the original name.
  for (const QString& first : Templates()) {
    for (const QString& second : Templates()) {
      for (const auto& [mail, header] : Mails()) {
        // The reference result: the new template applied straight to the original name.
        const QByteArray direct = NameOf("4711.eml", mail, Options(second));
        // The first template's result is fed to the second, with the first given as the previous
        // template so its parts can be recognised and removed.
        const QByteArray switched = NameOf(NameOf("4711.eml", mail, Options(first)), mail, Options(second, {first}));
        // A template without {name} drops the old name: nothing to give back.
        if (!first.contains(QStringLiteral("{name}"))) continue;
        EXPECT_EQ(switched, direct) << first.toStdString() << " -> " << second.toStdString() << " " << mail;
      }
    }
  }
}

// No previous template is given here. Every template in this list contains {name}, and {name} may
// come first, as in "{name}_{datum:dd.MM.yy}".
TEST(NameTemplate, SwitchingByTheNameAlone) {
  // Templates made of placeholders and separators are read back by the mail's own values alone.
  const QStringList templates = {"{datum}_{betreff}_{name}", "{datum-utc:yyyy-MM-dd HH.mm}_{name}",
                                 "{adresse} - {name}",       "{datum}_{absender}_{name}",
                                 "{name}_{datum:dd.MM.yy}",  "{datum:yyyy-MM-dd_HHmmss} {empfaenger} {name}"};
  for (const QString& first : templates) {
    for (const QString& second : templates) {
      for (const auto& [mail, header] : Mails()) {
        const QByteArray direct = NameOf("4711.eml", mail, Options(second));
        const QByteArray switched = NameOf(NameOf("4711.eml", mail, Options(first)), mail, Options(second));
        EXPECT_EQ(switched, direct) << first.toStdString() << " -> " << second.toStdString() << " " << mail;
      }
    }
  }
}

// All four on/off combinations of the two options are checked for each template that keeps {name}.
TEST(NameTemplate, BackToTheTwoOptions) {
  // The two options with the template used before known give back the names they make of the
  // original name.
  for (const QString& text : Templates()) {
    if (!text.contains(QStringLiteral("{name}"))) continue;
    for (const auto& [mail, header] : Mails()) {
      for (const bool pre : {false, true}) {
        for (const bool from : {false, true}) {
          const QByteArray direct = NameOf("4711.eml", mail, TNameOptions(), pre, from);
          // Options({}, {text}) sets no template, only the previous one, so the plain options work
          // on what is left once the template's parts are removed.
          const QByteArray back = NameOf(NameOf("4711.eml", mail, Options(text)), mail, Options({}, {text}), pre, from);
          EXPECT_EQ(back, direct) << text.toStdString() << " " << mail << " " << pre << from;
        }
      }
    }
  }
  // Without a template known the two options work exactly as before.
  EXPECT_EQ(NameOf("2015-02-03_0915_Angebot Q1.eml", "reply_chain", TNameOptions()),
            "20150203_Hans Müller_2015-02-03_0915_Angebot Q1.eml");
}

// Each case forces a cut. The result must fit the budget, keep at least MinLength units, keep
// ".eml", show "…", contain no split UTF-8 sequence, and come back unchanged when formed again.
TEST(NameTemplate, LengthBudget) {
  // Repeated so the subject far exceeds any budget. The umlauts take two bytes each in UTF-8, so
  // byte and character counts differ.
  const QString longGerman = QStringLiteral("Protokoll der Sitzung über die Änderungen im Jahr 2015 ").repeated(6);
  // Each of these characters takes three UTF-8 bytes but one UTF-16 unit, so the same subject cuts
  // at very different points in the two units.
  const QString longCjk = QStringLiteral("会議の議事録と来年度の予算案について").repeated(20);
  struct TCase {
    const char* Name;
    QString Subject;
    QString Template;
    QByteArray Old;
    TNameBudget Budget;
    qsizetype MinLength;  // in the budget's unit: not cut much more than needed
  };
  // "path_limit" charges 3900 folder bytes against the 4096 in the third field, which leaves far
  // less than 255 bytes for the name, so only 170 are required. In "subject_then_name" the old
  // name alone is over 300 bytes. In "sender_after_subject" just 24 bytes are allowed.
  const TCase cases[] = {
      {"utf8_subject_bytes", longGerman, "{datum}_{betreff}_{name}", "4711.eml", {}, 230},
      {"cjk_subject_bytes", longCjk, "{datum}_{betreff}_{name}", "4711.eml", {}, 252},
      {"cjk_subject_utf16", longCjk, "{datum}_{betreff}_{name}", "4711.eml", {TLengthUnit::Utf16, 255, 4096, 0}, 254},
      {"path_limit", longGerman, "{datum}_{betreff}_{name}", "4711.eml", {TLengthUnit::Bytes, 255, 4096, 3900}, 170},
      {"subject_then_name", longGerman, "{betreff}_{name}", QByteArray(300, 'n') + ".eml", {}, 254},
      {"sender_after_subject",
       longGerman,
       "{absender}_{betreff}_{name}",
       "4711.eml",
       {TLengthUnit::Bytes, 24, 4096, 0},
       20},
  };
  for (const auto& c : cases) {
    mime::TIdMessage header;
    // The subject goes through EncodeWords so that its non-ASCII characters survive header
    // parsing.
    header.LoadHeaders("From: Hans Mueller <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\nSubject: " +
                       mime::EncodeWords(c.Subject) + "\r\n");
    TNameOptions options = Options(c.Template);
    options.Budget = c.Budget;
    const TNewFileName made = FormMailFileName(c.Old, header, false, false, options, c.Budget.FolderBytes);
    const QByteArray& name = made.Name;
    EXPECT_EQ(made.Refusal, TNameRefusal::None) << c.Name;
    EXPECT_TRUE(FitsBudget(name, c.Budget)) << c.Name << " " << name.size();
    EXPECT_GE(NameLength(name, c.Budget.Unit), c.MinLength) << c.Name << " " << name.data();
    EXPECT_TRUE(name.endsWith(".eml")) << c.Name;
    EXPECT_TRUE(name.contains("\xE2\x80\xA6")) << c.Name;         // "…" where something was cut
    EXPECT_EQ(QString::fromUtf8(name).toUtf8(), name) << c.Name;  // no character cut in half
    // The name read back gives the same name again.
    EXPECT_EQ(FormMailFileName(name, header, false, false, options, c.Budget.FolderBytes).Name, name) << c.Name;
  }
  // What cannot be made to fit is refused as before.
  TNameOptions tight = Options("{datum}_{betreff}_{name}");
  tight.Budget.MaxName = 10;
  EXPECT_EQ(FormMailFileName("4711.eml", Header("reply_chain"), false, false, tight, 0).Refusal, TNameRefusal::TooLong);
}

// Cuts end at a blank, not inside a word, and the blank before the ellipsis is dropped.
TEST(NameTemplate, CutAtAWordBoundary) {
  const QString subject = QStringLiteral("Eins zwei drei vier fünf sechs sieben acht neun zehn");
  mime::TIdMessage header;
  header.LoadHeaders("Subject: " + mime::EncodeWords(subject) + "\r\n");
  TNameOptions options = Options("{betreff}_{name}");
  options.Budget.MaxName = 30;
  // "_a.eml" takes 6 bytes and "…" 3: 21 bytes are left, which end inside "fünf".
  EXPECT_EQ(FormMailFileName("a.eml", header, false, false, options, 0).Name, "Eins zwei drei vier…_a.eml");
  // In UTF-16 units: 22 minus 6 for "_a.eml" minus 1 for "…" leaves 15. The first 15 characters
  // end in the blank after "drei", so 14 are kept and the name takes 21 units.
  options.Budget = {TLengthUnit::Utf16, 22, 4096, 0};
  EXPECT_EQ(FormMailFileName("a.eml", header, false, false, options, 0).Name, "Eins zwei drei…_a.eml");
}

// Bytes count every UTF-8 byte: "ä" is 2 and "会" is 3, giving 5. UTF-16 counts one unit per BMP
// character.
TEST(NameTemplate, LengthUnits) {
  EXPECT_EQ(NameLength("abc", TLengthUnit::Utf16), 3);
  EXPECT_EQ(NameLength("ä会", TLengthUnit::Bytes), 5);
  EXPECT_EQ(NameLength("ä会", TLengthUnit::Utf16), 2);
  EXPECT_EQ(NameLength("\xF0\x9F\x98\x80", TLengthUnit::Utf16), 2);  // outside the BMP: a surrogate pair
  EXPECT_EQ(NameLength("\xFF\xFE", TLengthUnit::Utf16), 2);          // not UTF-8: one unit a byte
}
