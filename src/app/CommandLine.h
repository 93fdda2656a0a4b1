// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of the window program: "kavio [--help] [--version] [ORDNER]". It is read
// before any window or display is needed, so that --help and --version work without one.

#include <QString>
#include <QStringList>

namespace kavio::app {

struct TCommandLine {
  enum class TAction {
    Run,      // open the window (on Folder when it is not empty)
    Help,     // print UsageText on stdout, exit 0
    Version,  // print VersionText on stdout, exit 0
    Error,    // print Problem and UsageText on stderr, exit 2
  };
  TAction Action = TAction::Run;
  QString Folder;   // as given; StartFolderFromArguments makes it absolute
  QString Problem;  // in German, for Error
};

// AArguments with the program first, as QCoreApplication::arguments() has them.
TCommandLine ParseCommandLine(const QStringList& AArguments);
QString UsageText();
QString VersionText();
// The exit status of a wrong call.
constexpr int ExitUsage = 2;

}  // namespace kavio::app
