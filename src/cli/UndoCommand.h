// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kavio-cli undo: takes the newest apply run of a folder back, on the terminal.

#include "cli/CliSupport.h"

#include <QByteArrayList>
#include <QTextStream>

namespace kavio::cli {

// The usage lines of "undo" for the help text.
QString UndoUsageText();

// Runs "undo" with its arguments (without the command word). Writes each file's outcome and a
// summary to AOut (with --list the runs that can be taken back), messages and the question to
// AErr; reads the answer from AConsole.In (stdin when null). Returns the exit status as apply does: 0
// every file restored (or nothing to take back), 1 some skipped, the question answered No or a
// journal refused, 2 a usage error or a folder that is not there.
int RunUndo(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole = {});

}  // namespace kavio::cli
