// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kavio-cli apply: the apply run on the terminal.

#include "cli/CliSupport.h"
#include "rename/ApplyRun.h"

#include <QByteArrayList>
#include <QTextStream>

namespace kavio::cli {

// The help text of "apply".
QString ApplyUsageText();

// Runs "apply" with its arguments (without the command word). Writes each file's outcome and a
// summary to AOut, messages and the question to AErr; reads the answer from AConsole.In (stdin
// when null). Returns the exit status: 0 every file done, 1 some skipped (or the question
// answered No, or the run ended by an error), 2 a usage error or a failed backup.
int RunApply(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole);

// The output of one file.
// With AWithFolder (-r) the file's folder below ORDNER as the last TSV column, in JSON as
// "folder" and "folder_base64".
QString ApplyTsvRow(const rename::TApplyFile& AFile, bool AWithFolder = false);   // with its line break
QString ApplyJsonRow(const rename::TApplyFile& AFile, bool AWithFolder = false);  // with its line break

}  // namespace kavio::cli
