// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/FileNameScheme.h"
#include "rename/NameRule.h"

#include <gtest/gtest.h>
#include <QTimeZone>

using namespace kavio;
using namespace kavio::rename;

TEST(NameRule, Table) {
  struct TCase {
    const char* Name;
    QByteArray NewName;
    TNameRefusal Expected;
  };
  const TCase cases[] = {
      {"plain", "20150203_Hans_x.eml", TNameRefusal::None},
      {"umlaut", "Hans M\xc3\xbcller_x.eml", TNameRefusal::None},
      {"latin1_bytes_kept", "M\xfcller.eml", TNameRefusal::None},
      {"latin1_c1_range_byte_is_no_control", "\x85x.eml", TNameRefusal::None},
      {"empty", "", TNameRefusal::Empty},
      {"dot", ".", TNameRefusal::DotName},
      {"dotdot", "..", TNameRefusal::DotName},
      {"leading_dot", ".eml", TNameRefusal::LeadingDot},
      {"slash", "a/b.eml", TNameRefusal::Slash},
      {"nul", QByteArray("a\0b.eml", 7), TNameRefusal::Slash},
      {"tab", "Hans\tMueller_x.eml", TNameRefusal::Control},
      {"cr_lf", "a\r\nb.eml", TNameRefusal::Control},
      {"esc", "a\x1b[31mb.eml", TNameRefusal::Control},
      {"del", "a\x7f.eml", TNameRefusal::Control},
      {"c1_nel_utf8", "a\xc2\x85.eml", TNameRefusal::Control},
      {"rlo", "a\xe2\x80\xaelme.exe", TNameRefusal::Bidi},
      {"lri", "a\xe2\x81\xa6x.eml", TNameRefusal::Bidi},
      {"control_before_leading_dot", ".\t.eml", TNameRefusal::Control},
      {"max_length", QByteArray(251, 'a') + ".eml", TNameRefusal::None},
      {"too_long", QByteArray(252, 'a') + ".eml", TNameRefusal::TooLong},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckNewFileName(c.NewName), c.Expected) << c.Name;
    EXPECT_EQ(NameRefusalText(CheckNewFileName(c.NewName)).isEmpty(), c.Expected == TNameRefusal::None) << c.Name;
  }
}

TEST(NameRule, FormNewFileNameKeepsForeignBytesAndRefusesOnlyChangedNames) {
  const QDateTime date(QDate(2015, 2, 3), QTime(12, 0), Qt::UTC);
  const mime::TMailAddress hans{QStringLiteral(u"Hans Müller"), QStringLiteral("h@x.de")};
  // The bytes that are not UTF-8 stay; the sender part is removed and put in front as UTF-8.
  TNewFileName name = FormNewFileName("Hans M\xc3\xbcller_M\xfcller.eml", date, hans, false, true);
  EXPECT_EQ(name.Name, QByteArray("Hans M\xc3\xbcller_M\xfcller.eml"));
  EXPECT_EQ(name.Refusal, TNameRefusal::None);
  name = FormNewFileName("M\xfcller.eml", QDateTime(), hans, true, true);
  EXPECT_EQ(name.Name, QByteArray("Hans M\xc3\xbcller_M\xfcller.eml"));
  // Both options off take the prefix away: "20150203_.eml" would become a hidden ".eml".
  name = FormNewFileName("20150203_.eml", date, {}, false, false);
  EXPECT_EQ(name.Name, QByteArray(".eml"));
  EXPECT_EQ(name.Refusal, TNameRefusal::LeadingDot);
  // A name that stays as it is is never refused, whatever it holds.
  name = FormNewFileName("a\tb.eml", QDateTime(), {}, true, true);
  EXPECT_EQ(name.Refusal, TNameRefusal::None);
  // An encoded word that puts a control character into the sender part: it becomes "_" there.
  name = FormNewFileName("x.eml", QDateTime(),
                         {"Evil\x1b"
                          "Name",
                          ""},
                         false, true);
  EXPECT_EQ(name.Name, "Evil_Name_x.eml");
  EXPECT_EQ(name.Refusal, TNameRefusal::None);
  // A control character in the rest of the name is refused as before.
  name = FormNewFileName("x\x1b.eml", QDateTime(), {"Hans", ""}, false, true);
  EXPECT_EQ(name.Refusal, TNameRefusal::Control);
}
