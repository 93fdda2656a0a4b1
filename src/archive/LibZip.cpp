// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/LibZip.h"

#include <dlfcn.h>
#include <mutex>

namespace kavio::archive {

namespace {

// One load attempt. Functions is value-initialised, so a symbol that is not found stays null.
struct TLoaded {
  TLibZip Functions{};
  bool Ok = false;
  QString Error;
};

TLoaded Load() {
  TLoaded loaded;
  // The library of the build's libzip (its soname); kept loaded until the program ends.
  void* library = ::dlopen(KAVIO_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    loaded.Error = QString::fromLocal8Bit(::dlerror());
    return loaded;
  }
  bool all = true;
  // Only the first missing symbol is recorded in Error; binding still continues for the rest.
  const auto bind = [&](auto& AFunction, const char* AName) {
    void* symbol = ::dlsym(library, AName);
    if (!symbol && all) {
      loaded.Error = QStringLiteral(KAVIO_LIBZIP_SONAME ": no symbol ") + QLatin1String(AName);
      all = false;
    }
    // The void* from dlsym is cast to the member's own function-pointer type.
    AFunction = reinterpret_cast<std::remove_reference_t<decltype(AFunction)>>(symbol);
  };
#define KAVIO_BIND(name) bind(loaded.Functions.name, #name)
  KAVIO_BIND(zip_close);
  KAVIO_BIND(zip_discard);
  KAVIO_BIND(zip_error_fini);
  KAVIO_BIND(zip_error_init);
  KAVIO_BIND(zip_error_init_with_code);
  KAVIO_BIND(zip_error_set);
  KAVIO_BIND(zip_error_strerror);
  KAVIO_BIND(zip_error_code_zip);
  KAVIO_BIND(zip_error_code_system);
  KAVIO_BIND(zip_error_system_type);
  KAVIO_BIND(zip_get_error);
  KAVIO_BIND(zip_error_to_data);
  KAVIO_BIND(zip_fclose);
  KAVIO_BIND(zip_file_add);
  KAVIO_BIND(zip_file_extra_field_set);
  KAVIO_BIND(zip_file_set_mtime);
  KAVIO_BIND(zip_fopen_index);
  KAVIO_BIND(zip_fread);
  KAVIO_BIND(zip_get_name);
  KAVIO_BIND(zip_get_num_entries);
  KAVIO_BIND(zip_open);
  KAVIO_BIND(zip_set_file_compression);
  KAVIO_BIND(zip_source_free);
  KAVIO_BIND(zip_source_function);
  KAVIO_BIND(zip_source_make_command_bitmap);
  KAVIO_BIND(zip_stat_index);
  KAVIO_BIND(zip_stat_init);
  KAVIO_BIND(zip_strerror);
#undef KAVIO_BIND
  // Ok only when every symbol was found; a partial table is never handed out.
  loaded.Ok = all;
  return loaded;
}

}  // namespace

const TLibZip* LoadLibZip(QString* ALoadError) {
  // Initialised once, thread-safe as a function-local static. A failed load is not retried, and
  // every later call sees the same error.
  static const TLoaded loaded = Load();
  // ALoadError is left untouched when loading succeeded.
  if (!loaded.Ok && ALoadError) *ALoadError = loaded.Error;
  return loaded.Ok ? &loaded.Functions : nullptr;
}

}  // namespace kavio::archive
