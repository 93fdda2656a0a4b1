// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/ZipCheck.h"

#include "archive/LibZip.h"

#include <QFile>
#include <memory>

namespace kavio::archive {

namespace {

struct TZipDeleter {
  void operator()(zip_t* AArchive) const { LibZip().zip_discard(AArchive); }
};

}  // namespace

bool IsZipArchive(const QString& APath) {
  QFile file(APath);
  if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArray("PK\x03\x04", 4)) return false;
  file.close();
  if (!LoadLibZip()) return false;
  int error = 0;
  // ZIP_CHECKCONS compares the central directory with the local headers it points to.
  const std::unique_ptr<zip_t, TZipDeleter> archive(
      LibZip().zip_open(QFile::encodeName(APath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  return archive && LibZip().zip_get_num_entries(archive.get(), 0) > 0;
}

}  // namespace kavio::archive
