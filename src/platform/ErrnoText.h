// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one table from errno values to the German words that say why a file operation failed, and
// to a stable English code for scripts. Every layer that names a system failure to the user takes
// its words from here.

#include <QString>

namespace kavio::platform {

// The German reason for an errno value, lower case, to follow a colon or stand in parentheses
// ("kein Platz auf dem Datenträger"). A value the table does not hold gives "Systemfehler N" with
// the system's own text.
QString ErrnoText(int AErrno);

// The errno's symbolic name ("ENOSPC"), the same in every locale; "E" and the number for a value
// the system has no name for.
QString ErrnoCode(int AErrno);

}  // namespace kavio::platform
