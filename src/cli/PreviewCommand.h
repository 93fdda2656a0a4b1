// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kavio-cli preview: the preview scan on the terminal.

#include "cli/CliSupport.h"
#include "rename/PreviewScan.h"

#include <QByteArrayList>
#include <QString>
#include <QTextStream>

namespace kavio::cli {

// The help text of "preview".
QString PreviewUsageText();

// Runs "preview" with its arguments (without the command word). Returns the exit status: 0 every
// file read and every new name one that apply takes, 1 some files unreadable or refused, 2 a
// usage error or no such folder.
int RunPreview(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole);

// The output of one row.
// With AWithFolder (a tree, -r) the folder below ORDNER as the last TSV column and as "folder"
// and "folder_base64" in JSON.
extern const QString PreviewTsvHeader;                                              // with its line break
extern const QString PreviewTreeTsvHeader;                                          // the same with the folder column
QString PreviewTsvRow(const rename::TPreviewRow& ARow, bool AWithFolder = false);   // with its line break
QString PreviewJsonRow(const rename::TPreviewRow& ARow, bool AWithFolder = false);  // with its line break

// "ok", "unreadable", "vanished", "skipped" for a folder not entered, or "refused" for a read mail
// whose new name apply refuses.
QString PreviewStateName(const rename::TPreviewRow& ARow);

}  // namespace kavio::cli
