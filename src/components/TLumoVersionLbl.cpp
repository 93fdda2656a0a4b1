// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/TLumoVersionLbl.h"

namespace kavio::components {

// Delegates with the running program's block, so both constructors fill Produktversion the same
// way.
TLumoVersionLbl::TLumoVersionLbl(QWidget* AParent) : TLumoVersionLbl(GetVersionInfo(), AParent) {}

TLumoVersionLbl::TLumoVersionLbl(const TVersionBlock& ABlock, QWidget* AParent)
    : QLabel(AParent), FVersionBlock(ABlock) {
  // Looked up once here; empty when the block has no FileVersion entry.
  FProduktversion = GetVersionInfoSection(FVersionBlock, QStringLiteral("FileVersion"));
}

void TLumoVersionLbl::SetVersion(const QString&) {}

}  // namespace kavio::components
