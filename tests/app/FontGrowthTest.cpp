// SPDX-License-Identifier: GPL-3.0-or-later
// The windows at the desktop's standard font and at one and a half times its size: every caption
// fits its control and no two controls of the same parent overlap.

#include "AppTestSupport.h"
#include "app/TFormInfo.h"
#include "app/TWrapButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextBlock>

using namespace kavio;

namespace {

// The application font at AFactor times its size while it lives.
class TAppFontScale {
 public:
  explicit TAppFontScale(double AFactor) : FOld(QApplication::font()) {
    QFont font = FOld;
    font.setPointSizeF(FOld.pointSizeF() * AFactor);
    QApplication::setFont(font);
  }
  ~TAppFontScale() { QApplication::setFont(FOld); }
  TAppFontScale(const TAppFontScale&) = delete;
  TAppFontScale& operator=(const TAppFontScale&) = delete;

 private:
  QFont FOld;
};

QString Shown(const QString& ACaption) {
  QString text = ACaption;
  return text.remove(QLatin1Char('&'));
}

// What of a control's caption does not fit the control; empty when all of it fits.
QString CutCaption(QWidget* AControl) {
  const QFontMetrics metrics = AControl->fontMetrics();
  const QString name =
      AControl->objectName().isEmpty() ? QLatin1String(AControl->metaObject()->className()) : AControl->objectName();
  auto tooSmall = [&](const QString& AWhat, int ANeed, int AHave) {
    return ANeed > AHave ? QStringLiteral("%1: %2 %3 > %4").arg(name, AWhat).arg(ANeed).arg(AHave) : QString();
  };
  if (auto* wrap = qobject_cast<app::TWrapButton*>(AControl)) {
    QStyleOptionButton option;
    option.initFrom(wrap);
    const QRect area =
        wrap->style()->subElementRect(QStyle::SE_PushButtonContents, &option, wrap).adjusted(2, 2, -2, -2);
    const QRect need = metrics.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, Shown(wrap->text()));
    if (!area.contains(need)) return name + QStringLiteral(": wrapped caption beyond the button");
    return {};
  }
  if (auto* button = qobject_cast<QAbstractButton*>(AControl)) {
    if (button->text().isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(button);
    const auto element = qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                         : qobject_cast<QCheckBox*>(button)  ? QStyle::SE_CheckBoxContents
                                                             : QStyle::SE_PushButtonContents;
    const QRect area = button->style()->subElementRect(element, &option, button);
    QString cut = tooSmall(QStringLiteral("width"), metrics.horizontalAdvance(Shown(button->text())), area.width());
    return cut.isEmpty() ? tooSmall(QStringLiteral("height"), metrics.height(), area.height()) : cut;
  }
  if (auto* label = qobject_cast<QLabel*>(AControl)) {
    if (label->text().isEmpty() || name == QLatin1String("StatusBar1Panel0")) return {};  // that one elides
    if (label->wordWrap())
      return tooSmall(QStringLiteral("height"), label->heightForWidth(label->width()), label->height());
    QString cut = tooSmall(QStringLiteral("width"), label->sizeHint().width(), label->width());
    return cut.isEmpty() ? tooSmall(QStringLiteral("height"), metrics.height(), label->height()) : cut;
  }
  if (auto* box = qobject_cast<QGroupBox*>(AControl)) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    QString cut = tooSmall(QStringLiteral("title width"), title.right() + 1, box->width());
    // The controls inside begin below the caption.
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (cut.isEmpty() && child->isVisible())
        cut = tooSmall(QStringLiteral("title over ") + child->objectName(), title.bottom() + 1, child->y());
    return cut;
  }
  return {};
}

// The pairs of visible controls of one parent that overlap. An empty frame that only draws a
// border and caption around controls lying over it is no overlap.
QStringList Overlaps(QWidget* ARoot) {
  QStringList overlaps;
  auto ours = [](QWidget* AWidget) {
    return AWidget->isVisible() && !AWidget->objectName().isEmpty() &&
           !AWidget->objectName().startsWith(QLatin1String("qt_"));
  };
  auto emptyFrame = [&](QWidget* AWidget) {
    auto* box = qobject_cast<QGroupBox*>(AWidget);
    return box && box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
  };
  QList<QWidget*> parents = ARoot->findChildren<QWidget*>();
  parents.prepend(ARoot);
  for (QWidget* parent : parents) {
    QList<QWidget*> children;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (ours(child)) children.append(child);
    for (qsizetype i = 0; i < children.size(); ++i)
      for (qsizetype j = i + 1; j < children.size(); ++j) {
        QWidget* a = children[i];
        QWidget* b = children[j];
        if (!a->geometry().intersects(b->geometry())) continue;
        if ((emptyFrame(a) && a->geometry().contains(b->geometry())) ||
            (emptyFrame(b) && b->geometry().contains(a->geometry())))
          continue;
        overlaps.append(a->objectName() + QStringLiteral(" / ") + b->objectName());
      }
  }
  return overlaps;
}

QStringList CutCaptions(QWidget* ARoot) {
  QStringList cut;
  for (QWidget* control : ARoot->findChildren<QWidget*>()) {
    if (!control->isVisible()) continue;
    if (const QString c = CutCaption(control); !c.isEmpty()) cut.append(c);
  }
  return cut;
}

class FontGrowthTest : public ::testing::TestWithParam<double> {};

}  // namespace

TEST_P(FontGrowthTest, MainWindowFitsItsTexts) {
  const TAppFontScale scale(GetParam());
  test::TConfigHome config;
  test::TDialogRecorder dialogs;
  app::TFormMain form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Also with the name template's field, legend and preview shown below the options.
  form.findChild<QCheckBox*>(QStringLiteral("CheckBoxNameTemplate"))->setChecked(true);
  QApplication::processEvents();
  // The layout grows with the font.
  if (GetParam() > 1.0) {
    EXPECT_GE(form.Dpi().Factor(), 1.5 * app::TDpi::OfPrimaryScreen().Factor());
  }
  EXPECT_EQ(CutCaptions(&form), QStringList());
  EXPECT_EQ(Overlaps(&form), QStringList());
  // Also at the smallest size.
  form.resize(form.minimumSize());
  QApplication::processEvents();
  EXPECT_EQ(CutCaptions(&form), QStringList());
}

TEST_P(FontGrowthTest, InfoWindowShowsItsWholeText) {
  const TAppFontScale scale(GetParam());
  app::TFormInfo info;
  info.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
  auto* memo = info.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  ASSERT_NE(memo, nullptr);
  // No line is wrapped, and the box shows every line (it has no scroll bars to reach more).
  const QTextDocument* document = memo->document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    EXPECT_LE(block.layout()->lineCount(), 1) << block.text().toStdString();
  EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontGrowthTest, ::testing::Values(1.0, 1.5),
                         [](const ::testing::TestParamInfo<double>& AInfo) {
                           return AInfo.param > 1.0 ? std::string("OneAndAHalf") : std::string("Standard");
                         });
