// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four list panes of the main window, which read as one table: the name pane FileListBox1
// and the current-time pane ListBox2 in GroupBox2, the new-name pane ListBox3 and the new-time
// pane ListBox4 in GroupBox3, side by side in Panel1. Row i of each belongs to the file in row i
// of the name pane.
//
// The panes scroll together: whatever moves one pane's view (wheel, arrow keys, Page Up/Down,
// scroll-bar clicks, thumb drags, selecting by program) brings the other three to the same top
// row at once. Selecting a row in one pane selects the same row in the others.

#include "app/Dpi.h"
#include "app/TListBox.h"
#include "rename/PreviewScan.h"

#include <QColor>
#include <QGroupBox>
#include <QList>
#include <QObject>
#include <QSplitter>
#include <array>

class QHelpEvent;

namespace kavio::app {

class TFileListBox;

class TListPanes : public QObject {
 public:
  // Builds the panes inside APanel1.
  TListPanes(QWidget* APanel1, const TDpi& ADpi);

  // Empties ListBox2, ListBox3 and ListBox4.
  void ClearDetails();
  // Appends the cells of a scanned row to ListBox2, ListBox3 and ListBox4. The rows show at
  // once, so a dialog of the scan shows the rows read before it.
  void AppendRow(const rename::TPreviewRow& ARow);
  // What a row of the new-name pane tells beyond its text: a mail that could not be read, or a
  // new name that the apply run will refuse (by the rule the run uses); empty for a plain row.
  static QString RowRemark(const rename::TPreviewRow& ARow);
  // The new-time cell of a row: empty for a name the run refuses, whose file keeps its time.
  static QString NewTimeCell(const rename::TPreviewRow& ARow);
  static constexpr int RowsPerNotch = 3;
  static constexpr int HandleWidth = 6;
  // The colour of a marked row's text.
  static const QColor MarkColor;
  // The mark colour on a pane of base colour ABase: MarkColor, or a red of at least 4.5:1
  // contrast to it.
  static QColor MarkColorOn(const QColor& ABase);
  // NOLINTNEXTLINE(readability-identifier-naming)
  static double Contrast(const QColor& A, const QColor& B);
  // During an apply run: ListBox3 and ListBox4 emptied, then ListBox3 refilled file by file.
  void ClearNewColumns();
  void AppendNewName(const QString& AName);
  // The same for many rows at a time.
  void AppendRows(const QList<rename::TPreviewRow>& ARows);

  // Selection handlers: the user has changed the selected row of that pane.
  void FileListBox1Click();
  void ListBox2Click();
  void ListBox3Click();
  void ListBox4Click();
  // Selects row ASelectedIndex in every pane but ASender that has such a row; -1 (no row
  // selected) changes nothing. Selecting by program fires no selection handler: those fire only
  // for changes the user makes with the mouse or the keyboard.
  void SetListboxSelected(QListWidget* ASender, int ASelectedIndex);

  // The two halves share the width of Panel1.
  void Panel1Resize();
  // The two time panes keep equal widths: the one the user moved sets the other.
  void Splitter1Moved();
  void Splitter2Moved();

  // The event filters of the four panes (installed on the pane, its viewport and its vertical
  // scroll bar). A vertical wheel turn scrolls the view three rows per notch (the others follow)
  // and leaves the selection where it is; a row cut at the pane's edge shows its whole text as
  // its tooltip. True: the event is consumed.
  bool ListBox1WndProc(QEvent* AMsg);
  bool ListBox2WndProc(QEvent* AMsg);
  bool ListBox3WndProc(QEvent* AMsg);
  bool ListBox4WndProc(QEvent* AMsg);

  // The index of the first visible row of a pane.
  static int TopRow(const QListWidget* APane);
  // The index of the selected row of a pane, -1 when none is selected.
  static int SelectedRow(const QListWidget* APane);

  QWidget* Panel1;
  QGroupBox* GroupBox2;
  QSplitter* Splitter1;
  TFileListBox* FileListBox1;
  TListBox* ListBox2;
  QGroupBox* GroupBox3;
  QSplitter* Splitter2;
  TListBox* ListBox3;
  TListBox* ListBox4;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  // A pane and the other three in the order in which they are aligned to it.
  struct TPaneLink {
    TListBox* Pane;
    std::array<TListBox*, 3> Others;
    bool (TListPanes::*WndProc)(QEvent*);
    void (TListPanes::*Click)();
  };

  QSplitter* MakeHalf(QGroupBox* AGroup, const QString& ASplitterName);
  TListBox* MakePane(TListBox* APane, const QString& AName);
  void LinkPanes();
  const TPaneLink* LinkOf(const QObject* AWatched) const;
  bool PaneWndProc(const TPaneLink& ALink, QEvent* AMsg);
  // Brings the other panes to the top row of ALink's pane.
  void AlignOthers(const TPaneLink& ALink);
  // A pane's row count has changed: it follows the table's top row again as far as it can.
  void CatchUp(const TPaneLink& ALink);
  void ScrollBy(const TPaneLink& ALink, int ARows);
  bool ShowCutText(QListWidget* APane, QHelpEvent* AEvent);
  static void SetTimeWidth(QSplitter* ASplitter, int AWidth);
  // Marks row ARow of the new-name pane when the scanned row tells something.
  void MarkNewName(int ARow, const rename::TPreviewRow& AScanned);

  TDpi FDpi;
  std::array<TPaneLink, 4> FLinks{};
  // The top row the panes were last aligned to.
  int FTopRow = 0;
  bool FAligning = false;
  // Wheel distance not yet a whole row, in 120ths of a row.
  int FWheelRest = 0;
};

}  // namespace kavio::app
