// SPDX-License-Identifier: GPL-3.0-or-later
#include "mime/GLibLog.h"

#include <glib.h>
#include <mutex>

namespace kavio::mime {

namespace {

void DropLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Returning G_LOG_WRITER_HANDLED tells GLib the structured message was dealt with, so nothing
// reaches stderr.
GLogWriterOutput DropStructuredLog(GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; }

}  // namespace

void InstallGLibLogHandlers() {
  // With call_once, repeated or concurrent calls install the handlers only once.
  static std::once_flag once;
  std::call_once(once, [] {
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    for (const char* domain :
         {"GLib", "GLib-GObject", "GLib-GIO", "gmime", "GMime", "libgsf", "libgsf:msole", "libgsf:utils", "gsf"})
      g_log_set_handler(domain, levels, DropLog, nullptr);
    // The default handler catches domains not named in the list above.
    g_log_set_default_handler(DropLog, nullptr);
    // Structured logging goes through the writer function, not the handlers set above.
    g_log_set_writer_func(DropStructuredLog, nullptr, nullptr);
  });
}

}  // namespace kavio::mime
