// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An INI file held in memory whole and written back whole.
//
// Sections and keys are matched without regard to case; blanks around keys and values are
// ignored on reading. Comment lines (";"), lines without "=", unknown sections and keys stay as
// they were. A key already in the file keeps its place; a new key goes to the end of its section,
// a new section to the end of the file. Every section is followed by one empty line; entries are
// written "key=value".
//
// Encoding: a file is read in the encoding its byte-order mark names, else as UTF-8 when it is
// valid UTF-8, else as Windows-1252, and written back in that encoding (with its mark) unless a
// value cannot be represented in it, then as UTF-8. New files are UTF-8 without mark. Line ends
// are kept as read (CR LF or LF); new files get LF.
//
// The file on disk: only a regular file is read, up to MaxFileBytes; a symbolic link to one is
// read through and stays a link, its target being written. A file that is there but was not read
// (a dangling link, a FIFO, a device, a folder, a file over the cap, one without read permission)
// is never written over: the store starts empty and UpdateFile refuses.
//
// Lookups go through a hash of the folded names, so reading, writing and deleting n keys costs
// time linear in n.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavio::settings {

class TIniFile {
 public:
  enum class TEncoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Windows1252 };
  // What reading the file found. Only NoFile and Read let UpdateFile write.
  enum class TLoadState {
    NoFile,        // nothing there: a new file is written
    Read,          // a regular file, read whole
    DanglingLink,  // a symbolic link whose target is missing (or a loop of links)
    NotRegular,    // a FIFO, a device, a socket or a folder
    TooLarge,      // a regular file over MaxFileBytes
    Unreadable,    // open or read failed (LoadErrno says why)
  };
  // Far above any real settings file; a FIFO or /dev/zero behind the name never gets this far.
  static constexpr qint64 MaxFileBytes = 1024 * 1024;

  TIniFile() = default;
  // Reads the file when it is a regular file within the cap; else the store starts empty and
  // LoadState says why.
  explicit TIniFile(const QString& AFileName);

  const QString& FileName() const { return FFileName; }
  TLoadState LoadState() const { return FLoadState; }
  int LoadErrno() const { return FLoadErrno; }
  // Whether UpdateFile may write: false when something is there that was not read.
  bool MayWrite() const { return FLoadState == TLoadState::NoFile || FLoadState == TLoadState::Read; }

  void LoadFromBytes(const QByteArray& AData);
  QByteArray ToBytes() const;
  // Writes the whole file atomically (a temporary file renamed into place), creating the folder
  // when missing. A symbolic link stays: its target is written, in the target's folder. False
  // when it cannot be written or must not be (see MayWrite); the old file is then unchanged.
  bool UpdateFile() const;

  bool SectionExists(const QString& ASection) const;
  bool ValueExists(const QString& ASection, const QString& AKey) const;
  // The value of the first entry of that key, trimmed; nothing when there is none.
  std::optional<QString> Value(const QString& ASection, const QString& AKey) const;
  QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault = {}) const;
  // The keys of a section in file order.
  QStringList ReadSection(const QString& ASection) const;
  QStringList Sections() const;

  void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
  void WriteInteger(const QString& ASection, const QString& AKey, long long AValue);
  // "TRUE" or "FALSE".
  void WriteBool(const QString& ASection, const QString& AKey, bool AValue);
  void DeleteKey(const QString& ASection, const QString& AKey);
  // Deletes every entry of the section whose key AWhich picks, in one pass.
  void DeleteKeys(const QString& ASection, const std::function<bool(const QString& AKey)>& AWhich);
  void EraseSection(const QString& ASection);

  TEncoding Encoding() const { return FEncoding; }

 private:
  struct TLine {
    QString Text;  // the line as read, for lines that are not entries
    QString Key;   // empty for lines that are not entries
    QString Value;
    bool IsEntry = false;
  };
  struct TSection {
    QString Name;
    QList<TLine> Lines;
    // Folded key -> index in Lines of its first entry; rebuilt after a deletion.
    mutable QHash<QString, qsizetype> Keys;
    mutable bool KeysValid = false;
  };

  void Load();
  TSection* FindSection(const QString& AName);
  const TSection* FindSection(const QString& AName) const;
  // The first entry of the key in the section, or -1.
  static qsizetype FindLine(const TSection& ASection, const QString& AKey);
  void RebuildSectionIndex();
  static QString Folded(const QString& AName) { return AName.toCaseFolded(); }

  QString FFileName;
  QList<TLine> FPreamble;  // lines before the first section
  QList<TSection> FSections;
  QHash<QString, qsizetype> FSectionIndex;  // folded name -> index of the first such section
  TEncoding FEncoding = TEncoding::Utf8;
  bool FCrLf = false;
  TLoadState FLoadState = TLoadState::NoFile;
  int FLoadErrno = 0;
};

// Booleans as the settings file reads them: "TRUE", "YES", "Y" true, "FALSE", "NO", "N" false
// (without regard to case), an empty value false, else a decimal integer, 0 false and every other
// number true. Nothing for any other text.
std::optional<bool> ParseIniBool(const QString& AValue);

// A decimal integer, with a minus sign when negative, blanks around it allowed.
std::optional<long long> ParseIniInteger(const QString& AValue);

}  // namespace kavio::settings
