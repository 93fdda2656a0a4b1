// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixed texts of the program that several windows show.

#include "KavioVersion.h"

#include <QIcon>
#include <QString>
#include <QStringList>

namespace kavio::app {

// The title of plain message boxes (the name the program had on its first platform).
inline const QString ApplicationTitle = QStringLiteral("Prj_kavio");

// The owner notice and the contact line, in the main window's title and the info text. The
// contact is the build's (CMake option KAVIO_CONTACT); without one the contact line is empty.
inline const QString OwnerNotice = QStringLiteral("© Kavio-Projekt");
QString ContactLineOf(const QString& AContact);
inline const QString ContactLine = ContactLineOf(QStringLiteral(KAVIO_CONTACT));

// The program's id on the desktop: the name of its desktop file and of its icon.
inline const QString DesktopId = QStringLiteral("de.kavio.Kavio");

// The program's icon: the installed icon of the desktop's theme, else the one built in.
QIcon ProgramIcon();

// The folder named on the command line ("kavio FOLDER"), as an absolute path; a file gives the
// folder that holds it. Empty when no argument is given.
QString StartFolderFromArguments(const QStringList& AArguments);

// The main window's title for a product version; it ends after the version when the contact line
// is empty.
QString MainWindowTitle(const QString& AProduktversion, const QString& AContactLine = ContactLine);

}  // namespace kavio::app
