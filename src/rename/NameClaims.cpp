// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/NameClaims.h"

#include "platform/FileOps.h"

#include <sys/stat.h>
#include <QString>

namespace kavio::rename {

namespace {

// The most counters tried before the name is taken as it is (and the rename then says so).
constexpr int MaxCounter = 10000;

// Splits a name at its extension: the last "." that is not the first character.
qsizetype ExtensionAt(const QByteArray& AName) {
  const qsizetype dot = AName.lastIndexOf('.');
  return dot > 0 ? dot : AName.size();
}

// The counter " (N)" at the end of AStem: N, and the stem without it; 0 when there is none.
int TrailingCounter(const QByteArray& AStem, QByteArray& ABase) {
  if (!AStem.endsWith(')')) return 0;
  const qsizetype open = AStem.lastIndexOf(" (");
  if (open < 0) return 0;
  const QByteArray digits = AStem.mid(open + 2, AStem.size() - open - 3);
  if (digits.isEmpty() || digits.size() > 6 || digits.startsWith('0')) return 0;
  for (const char c : digits)
    if (c < '0' || c > '9') return 0;
  const int counter = digits.toInt();
  if (counter < 2) return 0;
  ABase = AStem.left(open);
  return counter;
}

}  // namespace

TNameClaims::TNameClaims(const QList<QByteArray>& ANames, bool ACaseInsensitive, TIsOwn AIsOwn)
    : FCaseInsensitive(ACaseInsensitive), FIsOwn(std::move(AIsOwn)) {
  FCount.reserve(ANames.size());
  for (const QByteArray& name : ANames) ++FCount[Key(name)];
}

TNameClaims TNameClaims::OfFolder(const platform::TFolder& AFolder, bool ACaseInsensitive) {
  const platform::TFolder* folder = &AFolder;
  return TNameClaims(AFolder.AllNames(), ACaseInsensitive, [folder](const QByteArray& AName, const QByteArray& AOld) {
    // A rename by link and unlink killed between its steps: both names on one file.
    struct stat st {
    }, old{};
    if (folder->Stat(AName, st) == 0 && folder->Stat(AOld, old) == 0 && S_ISREG(st.st_mode) && S_ISREG(old.st_mode) &&
        st.st_dev == old.st_dev && st.st_ino == old.st_ino && st.st_nlink >= 2)
      return true;
    // A rename by placeholder killed between its steps.
    return platform::IsPlaceholderFor(folder->Fd(), AName, AOld);
  });
}

QByteArray TNameClaims::Key(const QByteArray& AName) const {
  if (!FCaseInsensitive) return AName;
  // Bytes that are not UTF-8 become U+FFFD here: such names may count as the same, which only
  // adds a counter, never loses one.
  return QString::fromUtf8(AName).toCaseFolded().toUtf8();
}

bool TNameClaims::IsTaken(const QByteArray& AOldName, const QByteArray& AName) const {
  const QByteArray key = Key(AName);
  const int count = FCount.value(key) - (key == Key(AOldName) ? 1 : 0);
  if (count <= 0) return false;
  return !(FIsOwn && FIsOwn(AName, AOldName));
}

QByteArray TNameClaims::WithCounter(const QByteArray& ANewName, int ACounter) {
  const qsizetype at = ExtensionAt(ANewName);
  return ANewName.left(at) + " (" + QByteArray::number(ACounter) + ')' + ANewName.mid(at);
}

QByteArray TNameClaims::Resolve(const QByteArray& AOldName, const QByteArray& ANewName) const {
  if (!IsTaken(AOldName, ANewName)) return ANewName;
  const qsizetype at = ExtensionAt(ANewName);
  QByteArray base;
  int counter = TrailingCounter(ANewName.left(at), base);
  if (counter == 0) base = ANewName.left(at);
  const QByteArray extension = ANewName.mid(at);
  for (counter = std::max(counter + 1, 2); counter < MaxCounter; ++counter) {
    const QByteArray candidate = base + " (" + QByteArray::number(counter) + ')' + extension;
    if (!IsTaken(AOldName, candidate)) return candidate;
  }
  return ANewName;
}

void TNameClaims::Move(const QByteArray& AOldName, const QByteArray& ANewName) {
  const QByteArray oldKey = Key(AOldName);
  if (auto it = FCount.find(oldKey); it != FCount.end() && --it.value() <= 0) FCount.erase(it);
  ++FCount[Key(ANewName)];
}

}  // namespace kavio::rename
