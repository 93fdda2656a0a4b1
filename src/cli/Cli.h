// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kavio-cli: the headless front on the preview core.

#include "cli/CliSupport.h"

#include <QByteArrayList>
#include <QStringList>
#include <QTextStream>

namespace kavio::cli {

// Exit statuses.
inline constexpr int ExitOk = 0;
inline constexpr int ExitSomeFailed = 1;
inline constexpr int ExitUsage = 2;

// Runs the command line AArgs (without the program name, each word as the bytes given: a folder
// need not be UTF-8); writes results to AOut, messages to AErr. Returns the exit status.
int RunCli(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole = {});
// The same for words given as text (each encoded as the system encodes file names).
int RunCli(const QStringList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole = {});

}  // namespace kavio::cli
