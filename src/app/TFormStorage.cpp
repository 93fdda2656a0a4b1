// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TFormStorage.h"

#include "app/FrameExtents.h"

#include "app/MessageDialogs.h"
#include "app/TFormMain.h"
#include "app/TNameTemplateBox.h"
#include "platform/ErrnoText.h"
#include "platform/Tr.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <new>
#include <optional>

namespace kavio::app {

using settings::ParseIniBool;
using settings::ParseIniInteger;

namespace {

// The keys of the window's placement.
const QString KeyFormVersion = QStringLiteral("FormVersion");
const QString KeyFlags = QStringLiteral("Flags");
const QString KeyPixelsPerInch = QStringLiteral("PixelsPerInch");
const QString KeyMinMaxPos = QStringLiteral("MinMaxPos");
const QString KeyNormPos = QStringLiteral("NormPos");
const QString KeyCount = QStringLiteral("Count");

// The stored items, in the order of writing and of restoring. Each is a property of a control of
// the window, stored under the key "<control>_<property>"; the recent-folders list, which is no
// control, gets a section of its own, "FormMain\<key>", with one key per item and a count.
enum class TBinding { Property, FolderList };
struct TStoredItem {
  const char* Component;
  const char* Property;  // as the key spells it; the Qt property is the same with a small initial
  TBinding Binding = TBinding::Property;
};
const TStoredItem StoredItems[] = {
    {"JvDirectoryEditSrc", "Text"},
    {"CheckBoxPreString", "Checked"},
    {"CheckBoxAbsender", "Checked"},
    {"CheckBoxBackup", "Checked"},
    {"JvStrHolderDirs", "Strings", TBinding::FolderList},
    {"JvRadioButtonEml", "Checked"},
    {"JvRadioButtonMsg_OxMsg", "Checked"},
    {"JvRadioButtonMsg_Outlook", "Checked"},
    {"CheckBoxWindowsNames", "Checked"},
    {"CheckBoxSubfolders", "Checked"},
};

// The name template's keys. They are written only once the template has been used or changed,
// so a settings file of a window that never used it keeps its layout.
const QString KeyNameTemplateText = QStringLiteral("EditNameTemplate_Text");
const QString KeyNameTemplateUsed = QStringLiteral("CheckBoxNameTemplate_Checked");
const QString KeyNameTemplateApplied = QStringLiteral("NameTemplate_LastApplied");

QString ItemKeyOf(const TStoredItem& AItem) {
  return QLatin1String(AItem.Component) + QLatin1Char('_') + QLatin1String(AItem.Property);
}

const TStoredItem& FolderListItem() {
  return *std::find_if(std::begin(StoredItems), std::end(StoredItems),
                       [](const TStoredItem& AItem) { return AItem.Binding == TBinding::FolderList; });
}

QByteArray QtPropertyOf(const TStoredItem& AItem) {
  QByteArray name(AItem.Property);
  name[0] = static_cast<char>(QChar::toLower(static_cast<char32_t>(name[0])));
  return name;
}

// Sets the control's property to the stored value, when the key is there. Setting it fires the
// control's handler as a user's change would.
void RestoreProperty(QObject& AForm, const settings::TIniFile& AIni, const TStoredItem& AItem) {
  const std::optional<QString> value = AIni.Value(TFormStorage::FormSection(), ItemKeyOf(AItem));
  QObject* control = AForm.findChild<QObject*>(QLatin1String(AItem.Component));
  if (!value || !control) return;
  const QByteArray property = QtPropertyOf(AItem);
  if (control->property(property.constData()).typeId() == QMetaType::Bool) {
    if (const auto on = ParseIniBool(*value)) control->setProperty(property.constData(), *on);
  } else {
    control->setProperty(property.constData(), *value);
  }
}

QString ItemKey(qsizetype AIndex) { return QStringLiteral("Item") + QString::number(AIndex); }

// The index of a key "Item<n>" as this store writes it (no sign, no leading zeros); -1 for
// every other key.
long long ItemIndex(const QString& AKey) {
  if (AKey.size() < 5 || !AKey.startsWith(QLatin1String("item"), Qt::CaseInsensitive)) return -1;
  const QString digits = AKey.mid(4);
  if (digits.size() > 1 && digits.front() == QLatin1Char('0')) return -1;
  for (const QChar c : digits)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
  bool ok = false;
  const long long index = digits.toLongLong(&ok);
  return ok ? index : -1;
}

bool OnAScreen(const QPoint& APoint) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::any_of(screens.begin(), screens.end(),
                     [&](const QScreen* AScreen) { return AScreen->geometry().contains(APoint); });
}

// The four numbers of a stored position; nothing unless there are four and all are numbers.
std::optional<QList<long long>> FourNumbers(const QString& AValue) {
  const QStringList parts = AValue.split(QLatin1Char(','));
  if (parts.size() != 4) return std::nullopt;
  QList<long long> numbers;
  for (const QString& part : parts) {
    const auto number = ParseIniInteger(part);
    if (!number || *number < INT_MIN || *number > INT_MAX) return std::nullopt;
    numbers.append(*number);
  }
  return numbers;
}

// A single stored item: an error of ours while it is read or set, also one of the handler it
// fires, or a value too large for the memory loses only that item; what failed is added to
// AProblems, naming the item's key. Any other exception is a fault of the program and goes on.
template <typename F>
void Guarded(const QString& AKey, QStringList& AProblems, F AStep) {
  QString reason;
  try {
    AStep();
    return;
  } catch (const platform::TError& e) {
    reason = e.Text();
  } catch (const std::bad_alloc&) {
    reason = Tr("TFormStorage", "nicht genug Arbeitsspeicher");
  }
  AProblems.append(Tr("TFormStorage", "„%1“: %2").arg(AKey, reason));
}

}  // namespace

// --- TFormStorage ------------------------------------------------------------------------------

TFormStorage::TFormStorage(TFormMain& AForm, TAppIniFileStorage& AStorage) : FForm(AForm), FStorage(AStorage) {
  FForm.installEventFilter(this);
}

QString TFormStorage::FormSection() { return QStringLiteral("FormMain"); }
QString TFormStorage::DirsSection() { return FormSection() + QLatin1Char('\\') + ItemKeyOf(FolderListItem()); }

int TFormStorage::ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || screen->logicalDotsPerInchY() <= 0) return 96;
  return qRound(screen->logicalDotsPerInchY());
}

std::optional<long long> TFormStorage::WholeNumber(const QString& AKey) const {
  const std::optional<QString> value = FStorage.Ini().Value(FormSection(), AKey);
  if (!value) return std::nullopt;
  const auto number = ParseIniInteger(*value);
  if (!number)
    throw TSettingsError(
        Tr("TFormStorage", "„%1“ ist keine gültige ganze Zahl (%2 in %3).").arg(*value, AKey, FStorage.FileName()));
  return number;
}

void TFormStorage::RestoreFormPlacement() {
  if (const QString problem = FStorage.LoadProblem(); !problem.isEmpty()) ShowWarning(problem);
  if (WholeNumber(KeyFormVersion).value_or(0) < 0) return;
  RestorePlacement();
  // Restored counts from here: a restore stopped by a placement key leaves the stored items in
  // the file at closing instead of replacing them by the designed state.
  FRestored = true;
  RestoreItems();
}

void TFormStorage::RestorePlacement() {
  const settings::TIniFile& ini = FStorage.Ini();
  const QString section = FormSection();

  // The placement flags have no counterpart here; the value must still be a whole number.
  (void)WholeNumber(KeyFlags);
  // The minimised and maximised positions have no counterpart either; the window state is not
  // restored, the window opens in normal state.
  const bool hasMinMax = ini.ValueExists(section, KeyMinMaxPos);
  const std::optional<QString> normPos = ini.Value(section, KeyNormPos);
  if (hasMinMax || normPos) {
    const long long pixelsPerInch = WholeNumber(KeyPixelsPerInch).value_or(ScreenPixelsPerInch());
    // A rectangle with an item that is not a number is not applied.
    if (const auto rect = normPos ? FourNumbers(*normPos) : std::nullopt) {
      const int left = int((*rect)[0]), top = int((*rect)[1]), right = int((*rect)[2]), bottom = int((*rect)[3]);
      if (pixelsPerInch == ScreenPixelsPerInch() && left < right && top < bottom && OnAScreen(QPoint(left, top)) &&
          OnAScreen(QPoint(right - 1, bottom - 1)))
        ApplyFrame(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
  }
}

void TFormStorage::ApplyFrame(const QRect& AFrame) {
  // A top-level window's position is its frame's; its size is the client area's. Until the
  // window manager has framed the window the frame's margins are not known: the size is then
  // corrected once they are.
  const QMargins margins = FFrameMarginsKnown ? FFrameMargins : QMargins();
  FForm.setWindowState(Qt::WindowNoState);
  FForm.move(AFrame.topLeft());
  FForm.resize(AFrame.size().shrunkBy(margins));
  FPendingFrame = FFrameMarginsKnown ? QRect() : AFrame;
}

void TFormStorage::RestoreItems() {
  QStringList problems;
  // The template first: the scans that the restored folder and options start use it.
  Guarded(KeyNameTemplateText, problems, [&] {
    const settings::TIniFile& ini = FStorage.Ini();
    TNameTemplateBox* box = FForm.NameTemplateBox1;
    if (!box) return;
    if (const auto text = ini.Value(FormSection(), KeyNameTemplateText)) box->SetTemplateText(*text);
    if (const auto applied = ini.Value(FormSection(), KeyNameTemplateApplied)) box->SetLastApplied(*applied);
    if (const auto used = ini.Value(FormSection(), KeyNameTemplateUsed))
      if (const auto on = ParseIniBool(*used)) box->SetUsed(*on);
  });
  for (const TStoredItem& item : StoredItems)
    Guarded(ItemKeyOf(item), problems, [&] {
      if (item.Binding == TBinding::FolderList)
        RestoreFolderList();
      else
        RestoreProperty(FForm, FStorage.Ini(), item);
    });
  // Every other setting is restored; the ones that were not are said once, together.
  if (!problems.isEmpty())
    ShowWarning(Tr("TFormStorage", "Diese Einstellungen aus %1 wurden nicht übernommen:\n%2")
                    .arg(FStorage.FileName(), problems.join(QLatin1Char('\n'))));
}

void TFormStorage::RestoreFolderList() {
  const settings::TIniFile& ini = FStorage.Ini();
  const QString dirs = DirsSection();
  if (!ini.SectionExists(dirs)) return;
  FForm.JvStrHolderDirs.Clear();
  const auto count = ParseIniInteger(ini.ReadString(dirs, KeyCount));
  if (!count || *count <= 0) return;
  // Every item above the highest one in the file reads as the same empty text, which the list
  // holds once: so a huge Count costs no more than the items that are there.
  long long highest = -1;
  for (const QString& key : ini.ReadSection(dirs)) highest = std::max(highest, ItemIndex(key));
  const long long present = std::min(*count, highest + 1);
  QStringList items;
  items.reserve(static_cast<qsizetype>(present) + 1);
  for (long long i = 0; i < present; ++i) items.append(ini.ReadString(dirs, ItemKey(i)));
  if (*count > present) items.append(QString());
  // All at once: the list sorts once and drops repeated folders as adding them one by one would.
  FForm.JvStrHolderDirs.SetStrings(items);
}

QRect TFormStorage::NormalFrame() const {
  const bool normal = !(FForm.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  QRect client = normal ? FForm.geometry() : FForm.normalGeometry();
  if (client.isEmpty()) client = FForm.geometry();
  QMargins margins = FFrameMargins;
  if (normal && FForm.isVisible()) {
    const QRect frame = FForm.frameGeometry();
    const QRect inner = FForm.geometry();
    const QMargins current(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    if (current.left() >= 0 && current.top() >= 0 && current.right() >= 0 && current.bottom() >= 0) margins = current;
  }
  return client.marginsAdded(margins);
}

void TFormStorage::SaveFormPlacement() {
  FSaved = true;
  settings::TIniFile& ini = FStorage.Ini();
  ini.WriteInteger(FormSection(), KeyFormVersion, 0);
  if (!FRestored) return;
  SavePlacement();
  SaveItems();
}

void TFormStorage::FormDestroy() {
  if (!FSaved) SaveFormPlacement();
}

void TFormStorage::SavePlacement() {
  settings::TIniFile& ini = FStorage.Ini();
  const QString section = FormSection();
  const QRect frame = NormalFrame();
  ini.WriteInteger(section, KeyFlags, 0);
  ini.WriteInteger(section, KeyPixelsPerInch, ScreenPixelsPerInch());
  // No minimised or maximised position to report.
  ini.WriteString(section, KeyMinMaxPos, QStringLiteral("-1,-1,-1,-1"));
  ini.WriteString(section, KeyNormPos,
                  QStringLiteral("%1,%2,%3,%4")
                      .arg(frame.left())
                      .arg(frame.top())
                      .arg(frame.left() + frame.width())
                      .arg(frame.top() + frame.height()));
}

void TFormStorage::SaveItems() {
  settings::TIniFile& ini = FStorage.Ini();
  for (const TStoredItem& item : StoredItems) {
    if (item.Binding == TBinding::FolderList) {
      SaveFolderList();
      continue;
    }
    const QObject* control = FForm.findChild<QObject*>(QLatin1String(item.Component));
    if (!control) continue;
    const QVariant value = control->property(QtPropertyOf(item).constData());
    if (value.typeId() == QMetaType::Bool)
      ini.WriteBool(FormSection(), ItemKeyOf(item), value.toBool());
    else
      ini.WriteString(FormSection(), ItemKeyOf(item), value.toString());
  }
  SaveNameTemplate();
}

void TFormStorage::SaveNameTemplate() {
  settings::TIniFile& ini = FStorage.Ini();
  const TNameTemplateBox* box = FForm.NameTemplateBox1;
  if (!box) return;
  const bool keep = box->IsUsed() || box->TemplateText() != rename::TNameTemplate::DefaultText ||
                    !box->LastApplied().isEmpty() || ini.Value(FormSection(), KeyNameTemplateText).has_value();
  if (!keep) return;
  ini.WriteString(FormSection(), KeyNameTemplateText, box->TemplateText());
  ini.WriteBool(FormSection(), KeyNameTemplateUsed, box->IsUsed());
  ini.WriteString(FormSection(), KeyNameTemplateApplied, box->LastApplied());
}

void TFormStorage::SaveFolderList() {
  settings::TIniFile& ini = FStorage.Ini();
  const QString dirs = DirsSection();
  const QStringList& items = FForm.JvStrHolderDirs.Strings();
  for (qsizetype i = 0; i < items.size(); ++i) ini.WriteString(dirs, ItemKey(i), items[i]);
  ini.WriteInteger(dirs, KeyCount, items.size());
  // Items beyond the new count that the file still holds.
  ini.DeleteKeys(dirs, [&](const QString& AKey) { return ItemIndex(AKey) >= items.size(); });
}

void TFormStorage::SaveSettings() {
  if (FForm.isVisible() || !FSaved) SaveFormPlacement();
  FStorage.Save(false);
}

bool TFormStorage::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == &FForm) {
    switch (AEvent->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      // Under a window manager the frame is known only once the window is framed: at its first
      // activation or painting, not yet at the Show.
      case QEvent::WindowActivate:
      case QEvent::Paint:
        if (FForm.isVisible() && FForm.windowState() == Qt::WindowNoState) {
          const QRect frame = FForm.frameGeometry();
          const QRect inner = FForm.geometry();
          const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                                 frame.bottom() - inner.bottom());
          const auto sane = [](const QMargins& AMargins) {
            return !AMargins.isNull() && AMargins.left() >= 0 && AMargins.top() >= 0 && AMargins.right() >= 0 &&
                   AMargins.bottom() >= 0;
          };
          if (sane(margins)) {
            FFrameMargins = margins;
            FFrameMarginsKnown = true;
            if (FPendingFrame.isValid()) {
              const QRect pending = FPendingFrame;
              FPendingFrame = QRect();
              FForm.resize(pending.size().shrunkBy(margins));
              FForm.move(pending.topLeft());
            }
          } else if (FPendingFrame.isValid() || !FFrameMarginsKnown) {
            // Asked of the X server only while the frame is still to be placed or learnt, not at
            // every painting of a window whose Qt frame stays wrong.
            const std::optional<QMargins> announced = NetFrameExtents(FForm);
            if (!announced || !sane(*announced)) break;
            // Qt's frame is not one (read while the window manager was still framing): the
            // window manager's own word. Qt would place a frame position with its own margins,
            // so the client area is placed.
            FFrameMargins = *announced;
            FFrameMarginsKnown = true;
            if (FPendingFrame.isValid()) {
              const QRect pending = FPendingFrame;
              FPendingFrame = QRect();
              FForm.setGeometry(QRect(pending.topLeft() + QPoint(announced->left(), announced->top()),
                                      pending.size().shrunkBy(*announced)));
            }
          }
        }
        break;
      case QEvent::WindowStateChange:
        FPendingFrame = QRect();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(AWatched, AEvent);
}

}  // namespace kavio::app
