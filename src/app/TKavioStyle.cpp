// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TKavioStyle.h"

namespace kavio::app {

// Puts 4 pixels between a check box's or radio button's mark and its caption; every other metric
// is left to the proxied style.
int TKavioStyle::pixelMetric(PixelMetric AMetric, const QStyleOption* AOption, const QWidget* AWidget) const {
  switch (AMetric) {
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
      return 4;
    default:
      return QProxyStyle::pixelMetric(AMetric, AOption, AWidget);
  }
}

}  // namespace kavio::app
