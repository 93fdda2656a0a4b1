// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a file is a zip archive: before a download takes the place of the file it updates.

#include <QString>

namespace kavio::archive {

// True when the file starts with a local file header ("PK\3\4", APPNOTE 4.3.7), its central
// directory reads back consistently and it lists at least one entry. An HTML page, an empty
// body or a cut-off archive is none.
bool IsZipArchive(const QString& APath);

}  // namespace kavio::archive
