// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include "mime/CodePage.h"
#include "platform/Handles.h"
#include "platform/Io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <cerrno>

namespace kavio::settings {

namespace {

// Decodes without treating a leading U+FEFF as a byte-order mark: the mark was handled already.
QString Decode(QStringConverter::Encoding AEncoding, const QByteArray& AData) {
  // ConvertInitialBom makes the decoder keep a leading U+FEFF as a character instead of dropping
  // it, which matches ToBytes: text that itself starts with U+FEFF gets an extra mark written in
  // front, and only that extra one is stripped on the next load.
  QStringDecoder decoder(AEncoding, QStringConverter::Flag::ConvertInitialBom);
  return decoder.decode(AData);
}

// Picks the encoding in a fixed order: the three byte-order marks first, then bytes that are valid
// UTF-8, and Windows-1252 for anything else. The choice is stored in AEncoding so that ToBytes
// writes the file back the same way.
QString DecodeAll(const QByteArray& AData, TIniFile::TEncoding& AEncoding) {
  if (AData.startsWith("\xEF\xBB\xBF")) {
    AEncoding = TIniFile::TEncoding::Utf8Bom;
    return Decode(QStringConverter::Utf8, AData.mid(3));
  }
  if (AData.startsWith("\xFF\xFE")) {
    AEncoding = TIniFile::TEncoding::Utf16LeBom;
    return Decode(QStringConverter::Utf16LE, AData.mid(2));
  }
  if (AData.startsWith("\xFE\xFF")) {
    AEncoding = TIniFile::TEncoding::Utf16BeBom;
    return Decode(QStringConverter::Utf16BE, AData.mid(2));
  }
  if (mime::IsValidUtf8(AData)) {
    AEncoding = TIniFile::TEncoding::Utf8;
    return Decode(QStringConverter::Utf8, AData);
  }
  AEncoding = TIniFile::TEncoding::Windows1252;
  return mime::DecodeCodePage(AData, mime::CodePageWindows1252);
}

// Windows-1252 for every character it has; nothing when one is missing.
std::optional<QByteArray> EncodeWindows1252(const QString& AText) {
  QByteArray out;
  out.reserve(AText.size());
  // The characters of 0x80-0x9F; 0 where the code page has none.
  static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // Bytes below 0x80 and in 0xA0-0xFF hold the same code point in Windows-1252, so they are copied
  // as they are; only 0x80-0x9F needs the table.
  for (QChar c : AText) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += static_cast<char>(u);
      continue;
    }
    int found = -1;
    // A zero entry never matches, because u is at least 0x80 here. Each character is looked up in
    // the table; for example U+20AC is found at 0 and written as byte 0x80.
    for (int i = 0; i < 32; ++i)
      if (high[i] != 0 && high[i] == u) found = i;
    if (found < 0) return std::nullopt;
    out += static_cast<char>(0x80 + found);
  }
  return out;
}

// Whether 8-bit bytes would be read as something else than Windows-1252.
bool LooksLikeUtf8OrBom(const QByteArray& ABytes) {
  // Pure ASCII returns false, since it reads back the same as UTF-8 or Windows-1252. For example,
  // the text "Ã©" encodes to bytes C3 A9, which is valid UTF-8, so on load it would be read as
  // "é".
  if (ABytes.startsWith("\xEF\xBB\xBF") || ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF")) return true;
  bool eightBit = false;
  for (char c : ABytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      eightBit = true;
      break;
    }
  return eightBit && mime::IsValidUtf8(ABytes);
}

}  // namespace

// An empty value counts as false. Words are matched without regard to case, and any other integer
// counts as true unless it is zero, so "2" gives true and "0" gives false. Anything else, such as
// "maybe", gives nothing, and the caller decides what to do then.
std::optional<bool> ParseIniBool(const QString& AValue) {
  const QString value = AValue.trimmed();
  if (value.isEmpty()) return false;
  for (const char* yes : {"TRUE", "YES", "Y"})
    if (value.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) return true;
  for (const char* no : {"FALSE", "NO", "N"})
    if (value.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) return false;
  if (const auto number = ParseIniInteger(value)) return *number != 0;
  return std::nullopt;
}

std::optional<long long> ParseIniInteger(const QString& AValue) {
  const QString value = AValue.trimmed();
  if (value.isEmpty()) return std::nullopt;
  // Only an ASCII sign in the first position and ASCII digits pass, so " +7 " is accepted after
  // trimming, while "1.5", "0x10" and non-ASCII digits are rejected.
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (!(c.isDigit() && c.unicode() < 0x80) && !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
      return std::nullopt;
  }
  bool ok = false;
  const long long number = value.toLongLong(&ok);
  // A lone "+" passes the character check but fails here, as does a number outside the range of
  // long long.
  if (!ok) return std::nullopt;
  return number;
}

TIniFile::TIniFile(const QString& AFileName) : FFileName(AFileName) { Load(); }

void TIniFile::Load() {
  const QByteArray path = QFile::encodeName(FFileName);
  auto fail = [this](TLoadState AState, int AErrno = 0) {
    FLoadState = AState;
    FLoadErrno = AErrno;
  };
  struct stat info {};
  // The path is checked with lstat first so that a link can be told from its target: a missing
  // link target is reported as DanglingLink, not as NoFile.
  if (::lstat(path.constData(), &info) != 0)
    return fail(errno == ENOENT || errno == ENOTDIR ? TLoadState::NoFile : TLoadState::Unreadable, errno);
  if (S_ISLNK(info.st_mode) && ::stat(path.constData(), &info) != 0)
    return fail(errno == ENOENT || errno == ELOOP ? TLoadState::DanglingLink : TLoadState::Unreadable, errno);
  if (!S_ISREG(info.st_mode)) return fail(TLoadState::NotRegular);
  // Non-blocking: a FIFO put there between the test above and the open must not hang the start.
  const platform::TFd fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) return fail(TLoadState::Unreadable, errno);
  // The type and size are checked again through the open descriptor, so the checks apply to the
  // file actually read, even if the path was replaced after the stat calls.
  if (::fstat(fd.Get(), &info) != 0) return fail(TLoadState::Unreadable, errno);
  if (!S_ISREG(info.st_mode)) return fail(TLoadState::NotRegular);
  if (info.st_size > MaxFileBytes) return fail(TLoadState::TooLarge);
  // Up to one byte over the cap, so that a file that grew since fstat is seen as too large.
  QByteArray data(static_cast<qsizetype>(MaxFileBytes) + 1, Qt::Uninitialized);
  const ssize_t filled = platform::ReadAll(fd.Get(), data.data(), static_cast<size_t>(data.size()));
  if (filled < 0) return fail(TLoadState::Unreadable, errno);
  if (filled > MaxFileBytes) return fail(TLoadState::TooLarge);
  // FLoadState becomes Read only after all the checks and the read have passed. Every early return
  // leaves the content from before in place and records only the state and the errno.
  data.truncate(filled);
  LoadFromBytes(data);
  FLoadState = TLoadState::Read;
}

void TIniFile::RebuildSectionIndex() {
  FSectionIndex.clear();
  // From the end, so that the first section of a name is the one that counts.
  for (qsizetype i = FSections.size() - 1; i >= 0; --i) FSectionIndex[Folded(FSections[i].Name)] = i;
}

qsizetype TIniFile::FindLine(const TSection& ASection, const QString& AKey) {
  if (!ASection.KeysValid) {
    ASection.Keys.clear();
    // The scan runs from the end, so a key that appears twice maps to its first line. For example,
    // lines "a=1" and "A=2" leave only index 0 in Keys, provided Folded gives both the same form.
    for (qsizetype i = ASection.Lines.size() - 1; i >= 0; --i)
      if (ASection.Lines[i].IsEntry) ASection.Keys[Folded(ASection.Lines[i].Key)] = i;
    ASection.KeysValid = true;
  }
  return ASection.Keys.value(Folded(AKey), -1);
}

void TIniFile::LoadFromBytes(const QByteArray& AData) {
  FPreamble.clear();
  FSections.clear();
  FSectionIndex.clear();
  const QString text = DecodeAll(AData, FEncoding);
  FCrLf = text.contains(QLatin1String("\r\n"));
  // Lines before the first header go to the preamble. target is set again right after each new
  // section is appended, because appending may move the earlier sections' line lists.
  QList<TLine>* target = &FPreamble;
  for (QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
    QStringView line = rawLine;
    while (line.endsWith(QLatin1Char('\r'))) line.chop(1);  // "\r\r\n" too: a line ends at its CRs
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;  // blank lines are written anew, one after every section
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      TSection section;
      section.Name = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
      FSections.append(std::move(section));
      target = &FSections.last().Lines;
      continue;
    }
    TLine entry;
    entry.Text = line.toString();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // A comment line or a line without "=" after its first character is kept only as Text and
    // written back unchanged. A key that is empty after trimming is not made an entry either.
    if (!trimmed.startsWith(QLatin1Char(';')) && equals > 0) {
      entry.Key = line.left(equals).trimmed().toString();
      entry.Value = line.mid(equals + 1).trimmed().toString();
      entry.IsEntry = !entry.Key.isEmpty();
    }
    target->append(entry);
  }
  RebuildSectionIndex();
}

QByteArray TIniFile::ToBytes() const {
  QString text;
  const QLatin1String eol(FCrLf ? "\r\n" : "\n");
  auto writeLines = [&](const QList<TLine>& ALines) {
    for (const TLine& line : ALines)
      text += (line.IsEntry ? line.Key + QLatin1Char('=') + line.Value : line.Text) + eol;
  };
  writeLines(FPreamble);
  // A blank line follows the preamble and every section. This replaces the blank lines that
  // LoadFromBytes dropped.
  if (!FPreamble.isEmpty()) text += eol;
  for (const TSection& section : FSections) {
    text += QLatin1Char('[') + section.Name + QLatin1Char(']') + eol;
    writeLines(section.Lines);
    text += eol;
  }
  switch (FEncoding) {
    case TEncoding::Utf8Bom:
      return "\xEF\xBB\xBF" + text.toUtf8();
    case TEncoding::Utf16LeBom:
      return "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
    case TEncoding::Utf16BeBom:
      return "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text));
    case TEncoding::Windows1252:
      // Unless a value is missing from the code page, or the bytes would read back otherwise (as
      // UTF-8 or behind a byte-order mark): then UTF-8, and nothing is lost.
      if (auto bytes = EncodeWindows1252(text); bytes && !LooksLikeUtf8OrBom(*bytes)) return *bytes;
      break;
    case TEncoding::Utf8:
      break;
  }
  QByteArray utf8 = text.toUtf8();
  // Text that starts with U+FEFF would read back as a byte-order mark: then write one.
  if (utf8.startsWith("\xEF\xBB\xBF")) utf8.prepend("\xEF\xBB\xBF");
  return utf8;
}

bool TIniFile::UpdateFile() const {
  // A file that was never read (MayWrite) or has no name is left alone.
  if (FFileName.isEmpty() || !MayWrite()) return false;
  QString path = FFileName;
  // A link (as dotfile managers keep them) stays a link: its target is replaced, atomically in
  // the target's own folder. A link that has lost its target since the start is not followed
  // into creating a file elsewhere.
  if (QFileInfo(path).isSymLink()) {
    path = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty when the link's target is gone, so no file is created beside the
    // link.
    if (path.isEmpty()) return false;
  }
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a short write
  // or a cancel leaves the old file whole.
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = ToBytes();
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

TIniFile::TSection* TIniFile::FindSection(const QString& AName) {
  const qsizetype index = FSectionIndex.value(Folded(AName), -1);
  // The index holds positions in FSections, so it has to be rebuilt whenever sections are removed;
  // appending only adds an entry.
  return index < 0 ? nullptr : &FSections[index];
}

const TIniFile::TSection* TIniFile::FindSection(const QString& AName) const {
  const qsizetype index = FSectionIndex.value(Folded(AName), -1);
  return index < 0 ? nullptr : &FSections[index];
}

bool TIniFile::SectionExists(const QString& ASection) const { return FindSection(ASection) != nullptr; }

bool TIniFile::ValueExists(const QString& ASection, const QString& AKey) const {
  return Value(ASection, AKey).has_value();
}

std::optional<QString> TIniFile::Value(const QString& ASection, const QString& AKey) const {
  const TSection* section = FindSection(ASection);
  if (!section) return std::nullopt;
  const qsizetype index = FindLine(*section, AKey);
  if (index < 0) return std::nullopt;
  return section->Lines[index].Value;
}

QString TIniFile::ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const {
  return Value(ASection, AKey).value_or(ADefault);
}

// Keys come in file order and include duplicates, so a key written twice appears twice even though
// reads see only its first line.
QStringList TIniFile::ReadSection(const QString& ASection) const {
  QStringList keys;
  if (const TSection* section = FindSection(ASection))
    for (const TLine& line : section->Lines)
      if (line.IsEntry) keys.append(line.Key);
  return keys;
}

QStringList TIniFile::Sections() const {
  QStringList names;
  for (const TSection& section : FSections) names.append(section.Name);
  return names;
}

void TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue) {
  // A value is one line: line breaks would make the next read see other keys.
  QString value = AValue;
  // For example, "a\r\nb" is stored as "a  b".
  value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  TSection* section = FindSection(ASection);
  if (!section) {
    TSection added;
    added.Name = ASection;
    FSections.append(std::move(added));
    // FindSection found no entry for this Folded name, so inserting cannot hide an earlier section
    // of the same name.
    FSectionIndex.insert(Folded(ASection), FSections.size() - 1);
    section = &FSections.last();
  }
  // FindLine rebuilds Keys first if it was invalid, so the single insert below keeps the cache in
  // step with Lines.
  if (const qsizetype index = FindLine(*section, AKey); index >= 0) {
    section->Lines[index].Value = value;
    return;
  }
  TLine line;
  line.IsEntry = true;
  line.Key = AKey;
  line.Value = value;
  section->Lines.append(line);
  section->Keys.insert(Folded(AKey), section->Lines.size() - 1);
}

void TIniFile::WriteInteger(const QString& ASection, const QString& AKey, long long AValue) {
  WriteString(ASection, AKey, QString::number(AValue));
}

void TIniFile::WriteBool(const QString& ASection, const QString& AKey, bool AValue) {
  // TRUE and FALSE are words that ParseIniBool reads back.
  WriteString(ASection, AKey, AValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void TIniFile::DeleteKey(const QString& ASection, const QString& AKey) {
  const QString folded = Folded(AKey);
  DeleteKeys(ASection, [&](const QString& AName) { return Folded(AName) == folded; });
}

void TIniFile::DeleteKeys(const QString& ASection, const std::function<bool(const QString& AKey)>& AWhich) {
  TSection* section = FindSection(ASection);
  if (!section) return;
  // Removing lines shifts the indexes of the lines after them, so the key cache is marked invalid
  // and rebuilt on the next FindLine.
  if (section->Lines.removeIf([&](const TLine& ALine) { return ALine.IsEntry && AWhich(ALine.Key); }) > 0)
    section->KeysValid = false;
}

void TIniFile::EraseSection(const QString& ASection) {
  const QString folded = Folded(ASection);
  // Every section whose name folds to the same form goes, including duplicates. The index is
  // rebuilt only when at least one section was removed.
  if (FSections.removeIf([&](const TSection& AItem) { return Folded(AItem.Name) == folded; }) > 0)
    RebuildSectionIndex();
}

}  // namespace kavio::settings
