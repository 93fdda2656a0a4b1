// SPDX-License-Identifier: GPL-3.0-or-later
// kavio-make-crafted-msg SHAPE COUNT FILE  writes one hostile compound file
//   SHAPE: deep-root, deep-ole, sibling-chain, wide, sibling-cycle, directory-loop
// kavio-make-crafted-msg large BYTES FILE  writes a message with a sparse attachment of BYTES

#include "CraftedCfb.h"

#include <QFile>
#include <QMap>
#include <cstdio>

using namespace kavio::tools;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: %s deep-root|deep-ole|sibling-chain|wide|sibling-cycle|directory-loop COUNT FILE\n"
                 "       %s large BYTES FILE\n",
                 argv[0], argv[0]);
    return 2;
  }
  const QString shape = QString::fromLocal8Bit(argv[1]);
  const QString path = QFile::decodeName(argv[3]);
  bool ok = false;
  const qint64 count = QByteArray(argv[2]).toLongLong(&ok);
  if (!ok || count < 0) {
    std::fprintf(stderr, "COUNT must be a number\n");
    return 2;
  }
  if (shape == QLatin1String("large")) return WriteLargeMessage(path, count) ? 0 : 1;
  const QMap<QString, TCraftedShape> shapes = {
      {"deep-root", TCraftedShape::DeepBelowRoot},    {"deep-ole", TCraftedShape::DeepBelowOleAttachment},
      {"sibling-chain", TCraftedShape::SiblingChain}, {"wide", TCraftedShape::WideStorage},
      {"sibling-cycle", TCraftedShape::SiblingCycle}, {"directory-loop", TCraftedShape::DirectoryLoop}};
  if (!shapes.contains(shape)) {
    std::fprintf(stderr, "unknown shape %s\n", argv[1]);
    return 2;
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  return file.write(CraftedFile(shapes[shape], int(count))) >= 0 ? 0 : 1;
}
