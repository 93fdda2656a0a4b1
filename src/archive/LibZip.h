// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// libzip, loaded when an archive is first written or read instead of at every start of the
// programs: together with OpenSSL, which it brings along, binding it took about a fifth of
// kavio-cli's start, which is most of a small preview. The functions keep libzip's names.

#include <zip.h>
#include <QString>

namespace kavio::archive {

struct TLibZip {
  decltype(&::zip_close) zip_close;
  decltype(&::zip_discard) zip_discard;
  decltype(&::zip_error_fini) zip_error_fini;
  decltype(&::zip_error_init) zip_error_init;
  decltype(&::zip_error_init_with_code) zip_error_init_with_code;
  decltype(&::zip_error_set) zip_error_set;
  decltype(&::zip_error_strerror) zip_error_strerror;
  decltype(&::zip_error_code_zip) zip_error_code_zip;
  decltype(&::zip_error_code_system) zip_error_code_system;
  decltype(&::zip_error_system_type) zip_error_system_type;
  decltype(&::zip_get_error) zip_get_error;
  decltype(&::zip_error_to_data) zip_error_to_data;
  decltype(&::zip_fclose) zip_fclose;
  decltype(&::zip_file_add) zip_file_add;
  decltype(&::zip_file_extra_field_set) zip_file_extra_field_set;
  decltype(&::zip_file_set_mtime) zip_file_set_mtime;
  decltype(&::zip_fopen_index) zip_fopen_index;
  decltype(&::zip_fread) zip_fread;
  decltype(&::zip_get_name) zip_get_name;
  decltype(&::zip_get_num_entries) zip_get_num_entries;
  decltype(&::zip_open) zip_open;
  decltype(&::zip_set_file_compression) zip_set_file_compression;
  decltype(&::zip_source_free) zip_source_free;
  decltype(&::zip_source_function) zip_source_function;
  decltype(&::zip_source_make_command_bitmap) zip_source_make_command_bitmap;
  decltype(&::zip_stat_index) zip_stat_index;
  decltype(&::zip_stat_init) zip_stat_init;
  decltype(&::zip_strerror) zip_strerror;
};

// libzip's functions from the run-time library of the version the program was built with,
// loaded once (thread-safe); nullptr when it cannot be loaded, and then ALoadError says why.
const TLibZip* LoadLibZip(QString* ALoadError = nullptr);
// The functions, for code that has made sure LoadLibZip succeeds.
inline const TLibZip& LibZip() { return *LoadLibZip(); }

}  // namespace kavio::archive
