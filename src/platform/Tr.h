// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's user texts: written in German in the code (the source language) and looked up in
// the installed translation (translations/kavio_en.ts, loaded by platform/Language.h for English
// locales). lupdate reads Tr(context, text) as QCoreApplication::translate(context, text), so both
// the context and the text must be string literals; a table of texts marks its entries with
// QT_TRANSLATE_NOOP(context, text) and passes them to Tr where it shows them.

#include <QCoreApplication>
#include <QLocale>
#include <QString>

namespace kavio {

inline QString Tr(const char* AContext, const char* AText) { return QCoreApplication::translate(AContext, AText); }

// The locale of the texts' language, for numbers in texts ("1.234 Dateien", "1,234 files"): the
// catalogue names it, so it always matches the texts shown.
inline QLocale UiLocale() { return QLocale(Tr("Language", "de_DE")); }

}  // namespace kavio
