// SPDX-License-Identifier: GPL-3.0-or-later
// New names by the rules of the target file system: a row per rule and kind, the sender part
// made to fit, and colliding names counted on.
#include "rename/FileNameScheme.h"
#include "rename/NameClaims.h"
#include "rename/NameRule.h"

#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::rename;
using platform::TFileSystemKind;

// Each row checks CheckNewFileName under the rules of one kind, optionally with the Windows
// option. Windows characters, a trailing dot or blank, and reserved device names are refused only
// under Windows rules. Device names are matched without case before the first dot, even with a
// trailing blank as in "LPT9 ". COM0 and CONSOLE pass. Slash and control characters are refused on
// every kind.
TEST(FileSystemNameRule, RowPerRuleAndKind) {
  struct TCase {
    const char* Name;
    TFileSystemKind Kind;
    bool WindowsOption;
    QByteArray NewName;
    TNameRefusal Expected;
  };
  // The name is 200 + 102 + 4 = 306 bytes but only 200 + 51 + 4 = 255 UTF-16 units. Posix counts
  // bytes and refuses it, Fat counts units and accepts it, and one more 'a' makes 256 units, which
  // Fat refuses.
  const QByteArray umlauts = QByteArray(200, 'a') + QByteArray("\xc3\xa4").repeated(51) + ".eml";  // 255 units
  const TCase cases[] = {
      {"posix_question_mark", TFileSystemKind::Posix, false, "Re: Hans?.eml", TNameRefusal::None},
      {"fat_question_mark", TFileSystemKind::Fat, false, "Re_ Hans?.eml", TNameRefusal::WindowsCharacter},
      {"exfat_colon", TFileSystemKind::ExFat, false, "a:b.eml", TNameRefusal::WindowsCharacter},
      {"ntfs_pipe", TFileSystemKind::Ntfs, false, "a|b.eml", TNameRefusal::WindowsCharacter},
      {"smb_quote", TFileSystemKind::Smb, false, "a\"b.eml", TNameRefusal::WindowsCharacter},
      {"fat_backslash", TFileSystemKind::Fat, false, "a\\b.eml", TNameRefusal::WindowsCharacter},
      {"fat_lt_gt_star", TFileSystemKind::Fat, false, "<a*b>.eml", TNameRefusal::WindowsCharacter},
      {"posix_option_star", TFileSystemKind::Posix, true, "a*b.eml", TNameRefusal::WindowsCharacter},
      {"posix_trailing_dot", TFileSystemKind::Posix, false, "mail.", TNameRefusal::None},
      {"fat_trailing_dot", TFileSystemKind::Fat, false, "mail.", TNameRefusal::TrailingDot},
      {"ntfs_trailing_blank", TFileSystemKind::Ntfs, false, "mail.eml ", TNameRefusal::TrailingDot},
      {"posix_con", TFileSystemKind::Posix, false, "CON.eml", TNameRefusal::None},
      {"fat_con_with_extension", TFileSystemKind::Fat, false, "con.eml", TNameRefusal::ReservedName},
      {"smb_nul_bare", TFileSystemKind::Smb, false, "NUL", TNameRefusal::ReservedName},
      {"exfat_com1", TFileSystemKind::ExFat, false, "COM1.tar.eml", TNameRefusal::ReservedName},
      {"ntfs_lpt9_blank", TFileSystemKind::Ntfs, false, "LPT9 .eml", TNameRefusal::ReservedName},
      {"fat_com0_is_no_device", TFileSystemKind::Fat, false, "COM0.eml", TNameRefusal::None},
      {"fat_console_is_no_device", TFileSystemKind::Fat, false, "CONSOLE.eml", TNameRefusal::None},
      {"option_aux", TFileSystemKind::Posix, true, "aux.eml", TNameRefusal::ReservedName},
      {"posix_255_units_in_bytes", TFileSystemKind::Posix, false, umlauts, TNameRefusal::TooLong},
      {"fat_255_units", TFileSystemKind::Fat, false, umlauts, TNameRefusal::None},
      {"fat_256_units", TFileSystemKind::Fat, false, "a" + umlauts, TNameRefusal::TooLongUtf16},
      {"option_counts_bytes_too", TFileSystemKind::Posix, true, umlauts, TNameRefusal::TooLong},
      {"fat_slash_everywhere", TFileSystemKind::Fat, false, "a/b.eml", TNameRefusal::Slash},
      {"fat_control_everywhere", TFileSystemKind::Fat, false, "a\x01.eml", TNameRefusal::Control},
      {"fat_plain", TFileSystemKind::Fat, false, "20150203_Hans_x.eml", TNameRefusal::None},
  };
  for (const auto& c : cases) {
    const TNameRules rules = TNameRules::Of(c.Kind, c.WindowsOption);
    EXPECT_EQ(CheckNewFileName(c.NewName, rules), c.Expected) << c.Name;
    // NameRefusalKey must give a non-empty key for every refusal and an empty one only for None.
    EXPECT_EQ(NameRefusalKey(CheckNewFileName(c.NewName, rules)).isEmpty(), c.Expected == TNameRefusal::None) << c.Name;
  }
}

// The four Windows-like kinds get the same flags. Posix limits only bytes. The Windows option on
// Posix turns on the Windows flags and keeps the byte limit.
TEST(FileSystemNameRule, RulesOfTheKinds) {
  for (const auto kind : {TFileSystemKind::Fat, TFileSystemKind::ExFat, TFileSystemKind::Ntfs, TFileSystemKind::Smb}) {
    const TNameRules rules = TNameRules::Of(kind);
    EXPECT_TRUE(rules.Windows && rules.CaseInsensitive && rules.LimitUtf16 && !rules.LimitBytes) << int(kind);
  }
  const TNameRules posix = TNameRules::Of(TFileSystemKind::Posix);
  EXPECT_FALSE(posix.Windows || posix.CaseInsensitive || posix.LimitUtf16);
  EXPECT_TRUE(posix.LimitBytes);
  const TNameRules option = TNameRules::Of(TFileSystemKind::Posix, true);
  EXPECT_TRUE(option.Windows && option.CaseInsensitive && option.LimitUtf16 && option.LimitBytes);
}

// With rules, the sender part loses slash, control characters (tab, DEL) and the bidi override on
// every kind, but the Windows set only where the rules say Windows. Example: on Fat, "Re: Hans?"
// has ':' and '?' replaced, and with the appended '_' it becomes "Re_ Hans__". Dots, '@' and
// umlauts are handled as without rules.
TEST(FileSystemSenderPart, CharactersThatDoNotFitBecomeUnderscores) {
  struct TCase {
    const char* Name;
    QString Sender;
    TFileSystemKind Kind;
    bool WindowsOption;
    QString Expected;
  };
  const TCase cases[] = {
      {"slash_everywhere", "Name/Abteilung/Firma", TFileSystemKind::Posix, false, "Name_Abteilung_Firma_"},
      {"posix_keeps_windows_set", "Re: Hans?", TFileSystemKind::Posix, false, "Re: Hans?_"},
      {"fat_replaces_windows_set", "Re: Hans?", TFileSystemKind::Fat, false, "Re_ Hans__"},
      {"option_replaces_windows_set", "<a|b>*\"c\\", TFileSystemKind::Posix, true, "_a_b___c__"},
      {"controls_everywhere", "Hans\tM\x7f", TFileSystemKind::Posix, false, "Hans_M__"},
      {"bidi_everywhere",
       QString::fromUtf8("a\xe2\x80\xae"
                         "b"),
       TFileSystemKind::Posix, false, "a_b_"},
      {"at_and_dot_as_before", "h.m@x.de", TFileSystemKind::Fat, false, "h_m_at_x_de_"},
      {"umlaut_stays", QString::fromUtf8("J\xc3\xbcrgen"), TFileSystemKind::Ntfs, false,
       QString::fromUtf8("J\xc3\xbcrgen_")},
  };
  for (const auto& c : cases) {
    // Each sender is set as the display name, which is non-empty, so the address is never used.
    const mime::TMailAddress from{c.Sender, QStringLiteral("x@y.de")};
    EXPECT_EQ(CreateAbsenderString(from, TNameRules::Of(c.Kind, c.WindowsOption)), c.Expected) << c.Name;
  }
}

// Per the test's own checks, FormNewFileName must accept the name, put the date prefix first and
// keep the old name last. Forming again from its own result must give the same name, so the fitted
// sender part is recognised and not added a second time.
TEST(FileSystemSenderPart, DatePrefixStaysAndReRunsAreIdempotent) {
  const QDateTime date(QDate(2015, 2, 3), QTime(12, 0), Qt::UTC);
  for (const auto kind : {TFileSystemKind::Posix, TFileSystemKind::Fat}) {
    const TNameRules rules = TNameRules::Of(kind);
    for (const QString& sender : {QStringLiteral("A/B"), QStringLiteral("Re: Hans?")}) {
      const mime::TMailAddress from{sender, QStringLiteral("a@b.de")};
      const TNewFileName first = FormNewFileName("x.eml", date, from, true, true, rules);
      EXPECT_EQ(first.Refusal, TNameRefusal::None) << sender.toStdString();
      EXPECT_TRUE(first.Name.startsWith("20150203_")) << first.Name.toStdString();
      EXPECT_TRUE(first.Name.endsWith("_x.eml")) << first.Name.toStdString();
      EXPECT_EQ(FormNewFileName(first.Name, date, from, true, true, rules).Name, first.Name) << sender.toStdString();
    }
  }
}

// Resolve keeps a free name. A taken name gets " (n)" before its last extension, starting at 2. An
// existing counter such as " (2)" is counted on to " (3)". A name with only a leading dot has no
// extension, and " (0)" is not taken as a counter, so " (2)" follows it. Under case-insensitive
// rules a name differing from the file's own only by case is free.
TEST(NameClaims, CollisionsGetCountersBeforeTheExtension) {
  struct TCase {
    const char* Name;
    QList<QByteArray> Folder;
    bool CaseInsensitive;
    QByteArray Old;
    QByteArray New;
    QByteArray Expected;
  };
  const TCase cases[] = {
      {"free", {"a.eml"}, false, "a.eml", "S_a.eml", "S_a.eml"},
      {"exact", {"a.eml", "S_a.eml"}, false, "a.eml", "S_a.eml", "S_a (2).eml"},
      {"second_counter", {"a.eml", "S_a.eml", "S_a (2).eml"}, false, "a.eml", "S_a.eml", "S_a (3).eml"},
      {"case_sensitive", {"a.eml", "s_A.eml"}, false, "a.eml", "S_a.eml", "S_a.eml"},
      {"case_insensitive", {"a.eml", "s_A.EML"}, true, "a.eml", "S_a.eml", "S_a (2).eml"},
      {"own_name_by_case", {"a.eml"}, true, "a.eml", "A.eml", "A.eml"},
      {"counter_counted_on", {"x (2).eml", "S_x (2).eml"}, false, "x (2).eml", "S_x (2).eml", "S_x (3).eml"},
      {"no_extension", {"a", "S_a"}, false, "a", "S_a", "S_a (2)"},
      {"dot_first_is_no_extension", {"b", ".x"}, false, "b", ".x", ".x (2)"},
      {"zero_is_no_counter", {"a", "S_a (0).eml"}, false, "a", "S_a (0).eml", "S_a (0) (2).eml"},
  };
  for (const auto& c : cases) {
    // The claims start from the folder's current names, compared with or without case.
    const TNameClaims claims(c.Folder, c.CaseInsensitive);
    EXPECT_EQ(claims.Resolve(c.Old, c.New), c.Expected) << c.Name;
  }
}

// Move releases the old name and claims the new one, so later Resolve calls in the same run see
// names taken or freed by earlier rows.
TEST(NameClaims, MovesFreeOldNamesAndTakeNewOnes) {
  TNameClaims claims({"a.eml", "b.eml"}, false);
  EXPECT_EQ(claims.Resolve("a.eml", "x.eml"), "x.eml");
  claims.Move("a.eml", "x.eml");
  EXPECT_EQ(claims.Resolve("b.eml", "x.eml"), "x (2).eml");  // the row before took it
  EXPECT_EQ(claims.Resolve("b.eml", "a.eml"), "a.eml");      // free again
  // A taken name that is the renamed file's own leftover is no collision.
  const TNameClaims own({"a.eml", "S_a.eml"}, false, [](const QByteArray& AName, const QByteArray& AOld) {
    return AName == "S_a.eml" && AOld == "a.eml";
  });
  // The third constructor argument decides whether a taken name may be ignored for a given old
  // name. Here it lets "S_a.eml" through for "a.eml", where the "exact" row above would give "S_a
  // (2).eml".
  EXPECT_EQ(own.Resolve("a.eml", "S_a.eml"), "S_a.eml");
}
