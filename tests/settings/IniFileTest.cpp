// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace kavio;
using settings::TIniFile;

// A new file gets sections in the order of their first write and keys in write order. Booleans are
// written as TRUE or FALSE, each section is followed by one blank line, and lines end in LF only.
TEST(IniFile, NewFileLayout) {
  TIniFile ini;
  ini.WriteInteger("FormMain", "FormVersion", 0);
  ini.WriteString("FormMain", "JvDirectoryEditSrc_Text", u8"/home/anna/Mails Ü");
  ini.WriteBool("FormMain", "CheckBoxPreString_Checked", true);
  // A backslash in a section name is part of the name; it makes one separate section, not a nested
  // one.
  ini.WriteString("FormMain\\JvStrHolderDirs_Strings", "Item0", "/home/anna/Mails");
  ini.WriteInteger("FormMain\\JvStrHolderDirs_Strings", "Count", 1);
  ini.WriteBool("FormMain", "JvRadioButtonEml_Checked", false);  // a new key goes to the end of its section
  // The section headers and keys keep the spelling they were first written with.
  EXPECT_EQ(ini.ToBytes(), QByteArray("[FormMain]\n"
                                      "FormVersion=0\n"
                                      "JvDirectoryEditSrc_Text=/home/anna/Mails \xc3\x9c\n"
                                      "CheckBoxPreString_Checked=TRUE\n"
                                      "JvRadioButtonEml_Checked=FALSE\n"
                                      "\n"
                                      "[FormMain\\JvStrHolderDirs_Strings]\n"
                                      "Item0=/home/anna/Mails\n"
                                      "Count=1\n"
                                      "\n"));
}

// Loading keeps what the reader has no use for: the comment, a line without '=', a second key of
// the same name, and CRLF line ends. Section and key names match whatever their case.
TEST(IniFile, KeepsWhatItDoesNotKnowAndMatchesWithoutCase) {
  TIniFile ini;
  ini.LoadFromBytes(
      "; kept comment\r\n[formmain]\r\n  Flags =  2 \r\nno equals sign\r\n\r\n\r\nFlags=3\r\n"
      "[Other]\r\nx=1\r\n");
  EXPECT_EQ(ini.ReadString("FormMain", "FLAGS"), "2");  // the first of two, trimmed
  EXPECT_TRUE(ini.SectionExists("FORMMAIN"));
  EXPECT_FALSE(ini.ValueExists("FormMain", "NormPos"));
  // This rewrites the first Flags line in place as Flags=5. It keeps the stored spelling of the
  // key and drops the spaces, and leaves the second Flags line as it is.
  ini.WriteInteger("FormMain", "flags", 5);
  ini.WriteString("FormMain", "NormPos", "1,2,3,4");
  // The run of blank lines before the second Flags is gone. The new key NormPos is appended at the
  // section's end, one blank line now follows the comment and each section, and CRLF stays.
  EXPECT_EQ(ini.ToBytes(), QByteArray("; kept comment\r\n\r\n[formmain]\r\nFlags=5\r\nno equals sign\r\nFlags=3\r\n"
                                      "NormPos=1,2,3,4\r\n\r\n[Other]\r\nx=1\r\n\r\n"));
  // Both Flags lines go. The line without '=' is no key, so ReadSection lists only NormPos.
  ini.DeleteKey("FormMain", "flags");
  ini.EraseSection("other");
  EXPECT_EQ(ini.ReadSection("FormMain"), QStringList{"NormPos"});
  // The section keeps the spelling stored in the file, not the one used to look it up.
  EXPECT_EQ(ini.Sections(), QStringList{"formmain"});
}

// Each case checks that the encoding found on load is kept on write. Writing back gives the input
// plus one blank line, in the file's own encoding.
TEST(IniFile, EncodingsAreKept) {
  struct TCase {
    const char* Name;
    QByteArray Data;
    TIniFile::TEncoding Encoding;
  };
  const TCase cases[] = {
      {"utf8", "[S]\nk=\xc3\xa4\n", TIniFile::TEncoding::Utf8},
      {"utf8_bom", "\xEF\xBB\xBF[S]\nk=\xc3\xa4\n", TIniFile::TEncoding::Utf8Bom},
      {"utf16le_bom", QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xe4\0\n\0", 18), TIniFile::TEncoding::Utf16LeBom},
      {"windows1252", "[S]\nk=\xe4\n", TIniFile::TEncoding::Windows1252},
  };
  for (const auto& c : cases) {
    TIniFile ini;
    ini.LoadFromBytes(c.Data);
    EXPECT_EQ(ini.ReadString("S", "k"), QString(u8"ä")) << c.Name;
    EXPECT_EQ(ini.Encoding(), c.Encoding) << c.Name;
    // In UTF-16LE the added line break takes two bytes, a newline and a zero byte.
    EXPECT_EQ(ini.ToBytes(), c.Data + (c.Encoding == TIniFile::TEncoding::Utf16LeBom ? QByteArray("\n\0", 2) : "\n"))
        << c.Name;
  }
  // A value Windows-1252 cannot hold: the file becomes UTF-8 rather than lose it.
  TIniFile ini;
  // This loads as Windows-1252, like the windows1252 case above.
  ini.LoadFromBytes("[S]\nk=\xe4\n");
  ini.WriteString("S", "j", u8"日本 €");
  TIniFile again;
  // Reading back both values shows one encoding now holds the old value and the new one.
  again.LoadFromBytes(ini.ToBytes());
  EXPECT_EQ(again.ReadString("S", "j"), QString(u8"日本 €"));
  EXPECT_EQ(again.ReadString("S", "k"), QString(u8"ä"));
}

TEST(IniFile, ValueForms) {
  struct TCase {
    const char* Value;
    std::optional<bool> Expected;
  };
  // A number counts as true unless it is zero, and an empty value counts as false. A word that is
  // not a known form, or a decimal, gives no value.
  const TCase bools[] = {{"TRUE", true},
                         {"yes", true},
                         {"Y", true},
                         {"7", true},
                         {"-1", true},
                         {"false", false},
                         {"No", false},
                         {"n", false},
                         {"0", false},
                         {"", false},
                         {"vielleicht", std::nullopt},
                         {"1.5", std::nullopt}};
  for (const auto& c : bools) EXPECT_EQ(settings::ParseIniBool(c.Value), c.Expected) << c.Value;
  // Spaces around the number are trimmed. Trailing text or an empty value gives no value, rather
  // than 0.
  EXPECT_EQ(settings::ParseIniInteger(" -12 "), -12);
  EXPECT_EQ(settings::ParseIniInteger("96dpi"), std::nullopt);
  EXPECT_EQ(settings::ParseIniInteger(""), std::nullopt);
  // A value with a line break stays one line.
  TIniFile ini;
  // The line break in the value must not end the line, or "b=c" would become a second key on
  // reading back.
  ini.WriteString("S", "k", "a\nb=c");
  TIniFile again;
  again.LoadFromBytes(ini.ToBytes());
  EXPECT_EQ(again.ReadSection("S"), QStringList{"k"});
}

// UpdateFile creates the missing folders config and sub, and returns whether the write succeeded.
TEST(IniFile, WritesAtomicallyAndCreatesTheFolder) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/config/sub/Kavio.ini";
  TIniFile ini(path);
  ini.WriteInteger("FormMain", "FormVersion", 0);
  ASSERT_TRUE(ini.UpdateFile());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("[FormMain]\nFormVersion=0\n\n"));
  // No temporary file from the write is left beside the result.
  EXPECT_EQ(QDir(dir.path() + "/config/sub").entryList(QDir::Files), QStringList{"Kavio.ini"});  // no leftovers
  TIniFile reread(path);
  EXPECT_EQ(reread.ReadString("formmain", "formversion"), "0");
  // Nothing can be created under /proc, so UpdateFile reports false instead of throwing.
  TIniFile nowhere("/proc/kavio-cannot-write/Kavio.ini");
  EXPECT_FALSE(nowhere.UpdateFile());
}

// Each case makes something at the path, or nothing, and checks what loading reports. Only a
// missing file or a readable regular file may be written, and nothing else at the path may change.
TEST(IniFile, OnlyARegularFileWithinTheCapIsReadAndOnlyThatIsWritten) {
  using TLoadState = TIniFile::TLoadState;
  const QByteArray stored = "[FormMain]\nFormVersion=0\n\n";
  struct TCase {
    const char* Name;
    std::function<void(const QString& ADir, const QString& APath)> Make;
    TLoadState State;
    bool Reads;
  };
  const TCase cases[] = {
      {"regular", [&](const QString& ADir, const QString&) { test::WriteFile(ADir, "Kavio.ini", stored); },
       TLoadState::Read, true},
      {"missing", [](const QString&, const QString&) {}, TLoadState::NoFile, false},
      {"link_to_file",
       [&](const QString& ADir, const QString& APath) {
         test::WriteFile(ADir + "/dotfiles", "Kavio.ini", stored);
         QFile::link("dotfiles/Kavio.ini", APath);  // relative, as dotfile managers make them
       },
       TLoadState::Read, true},
      {"dangling_link", [](const QString& ADir, const QString& APath) { QFile::link(ADir + "/gone/Kavio.ini", APath); },
       TLoadState::DanglingLink, false},
      {"link_loop", [](const QString&, const QString& APath) { QFile::link(APath, APath); }, TLoadState::DanglingLink,
       false},
      {"fifo", [](const QString&, const QString& APath) { ASSERT_EQ(::mkfifo(QFile::encodeName(APath), 0600), 0); },
       TLoadState::NotRegular, false},
      {"link_to_dev_zero", [](const QString&, const QString& APath) { QFile::link("/dev/zero", APath); },
       TLoadState::NotRegular, false},
      {"folder", [](const QString&, const QString& APath) { QDir().mkpath(APath); }, TLoadState::NotRegular, false},
      {"oversized",
       [&](const QString& ADir, const QString&) {
         // The content is longer than MaxFileBytes by the length of stored, so the file is just
         // over the cap.
         test::WriteFile(ADir, "Kavio.ini", stored + QByteArray(TIniFile::MaxFileBytes, ';'));
       },
       TLoadState::TooLarge, false},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Kavio.ini";
    c.Make(dir.path(), path);
    const QFileInfo before(path);
    TIniFile ini(path);  // a FIFO must not hang here
    EXPECT_EQ(ini.LoadState(), c.State) << c.Name;
    EXPECT_EQ(ini.ValueExists("FormMain", "FormVersion"), c.Reads) << c.Name;
    ini.WriteInteger("FormMain", "Flags", 7);
    // Writing is allowed only when the path holds a readable regular file or nothing at all.
    const bool mayWrite = c.State == TLoadState::Read || c.State == TLoadState::NoFile;
    EXPECT_EQ(ini.UpdateFile(), mayWrite) << c.Name;
    const QFileInfo after(path);
    // Nothing that was there changes its kind: a link stays a link, a FIFO a FIFO.
    EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.Name;
    // A regular file appears only where there was one, or where nothing stood before the write.
    EXPECT_EQ(after.isFile(), before.isFile() || c.State == TLoadState::NoFile) << c.Name;
    if (c.State == TLoadState::DanglingLink) {  // not followed into creating a file elsewhere
      EXPECT_FALSE(QFileInfo::exists(dir.path() + "/gone")) << c.Name;
    }
    if (c.State == TLoadState::TooLarge) {
      // An oversized file is left as it was, not cut down to the in-memory content.
      EXPECT_EQ(after.size(), before.size()) << c.Name;
    }
    if (mayWrite) {
      // A fresh load must find the written value, which proves the file on disk holds it.
      EXPECT_EQ(TIniFile(path).ReadString("FormMain", "Flags"), "7") << c.Name;
    }
  }
}

// Writing through a link replaces the target file in its own folder, so the link stays a link to
// the same target.
TEST(IniFile, ALinkedFileIsWrittenInItsOwnFolder) {
  QTemporaryDir dir;
  const QString target = test::WriteFile(dir.path() + "/dotfiles", "Kavio.ini", "[FormMain]\nFormVersion=0\n");
  const QString link = dir.path() + "/config/Kavio.ini";
  QDir().mkpath(dir.path() + "/config");
  ASSERT_TRUE(QFile::link(target, link));
  TIniFile ini(link);
  ini.WriteString("FormMain", "JvDirectoryEditSrc_Text", "/home/anna/Mails");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
  EXPECT_EQ(TIniFile(target).ReadString("FormMain", "JvDirectoryEditSrc_Text"), "/home/anna/Mails");
  // The temporary file was made beside the target, and renamed there: nothing else is left.
  EXPECT_EQ(QDir(dir.path() + "/dotfiles").entryList(QDir::Files | QDir::Hidden), QStringList{"Kavio.ini"});
  // The config folder still holds only the link, with no file written beside it.
  EXPECT_EQ(QDir(dir.path() + "/config").entryList(QDir::System | QDir::Files | QDir::Hidden),
            QStringList{"Kavio.ini"});
}

TEST(IniFile, IndexStaysRightThroughManyWritesAndDeletions) {
  // 20,000 keys written, read and deleted: each through the hash, none by a walk of the section.
  TIniFile ini;
  // A section name with a backslash, holding many keys.
  const QString section = "FormMain\\JvStrHolderDirs_Strings";
  for (int i = 0; i < 20000; ++i)
    ini.WriteString(section, QStringLiteral("Item%1").arg(i), QStringLiteral("/m/%1").arg(i));
  TIniFile again;
  again.LoadFromBytes(ini.ToBytes());
  EXPECT_EQ(again.ReadString(section, "item19999"), "/m/19999");
  again.WriteString(section, "ITEM5", "/neu");
  // mid(4) drops the four letters of "Item", so Item10 to Item19999 are deleted. Item0 to Item9
  // stay, Item5 with the value written under ITEM5.
  again.DeleteKeys(section, [](const QString& AKey) { return AKey.mid(4).toInt() >= 10; });
  EXPECT_EQ(again.ReadSection(section).size(), 10);
  EXPECT_EQ(again.ReadString(section, "Item5"), "/neu");
  EXPECT_FALSE(again.ValueExists(section, "Item10"));
  again.WriteString(section, "Item10", "/wieder");  // after a deletion the index is rebuilt
  // The key is appended at the section's end, so it is listed last, after Item9.
  EXPECT_EQ(again.ReadSection(section).last(), "Item10");
}
