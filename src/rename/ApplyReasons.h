// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a file of the apply run could not be done: the one table of the run's reasons, each as a
// German text for the user (dialogs, the window's summary, kavio-cli's stderr and its "reason"
// field) and an English code word for scripts (kavio-cli's "code" field).

#include <QString>

namespace kavio::rename {

struct TReason {
  QString Text;  // German, for the user
  QString Code;  // English, for scripts
};

// The reason of a failed file operation by its errno (the platform's codes included:
// NameNotAllowedError, TimeNotHeldError).
TReason ErrnoReason(int AErrno);

// Whether failures of this errno come from the folder or the file system rather than from one
// file (read-only or full file system, no permission on the folder): the run stops when a few
// files in a row fail so.
bool IsFolderWideFailure(int AErrno);

}  // namespace kavio::rename
