// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>

namespace kavio::app {

namespace {

const QString Tahoma = QStringLiteral("Tahoma");

// Tahoma is rarely installed for the desktop on Linux; Wine's free Tahoma (package fonts-wine),
// made with the same metrics, lies outside the font paths and is loaded for the program alone.
bool HaveTahoma() {
  static const bool have = [] {
    if (QFontDatabase::families().contains(Tahoma)) return true;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
      if (QFile::exists(QLatin1String(file))) QFontDatabase::addApplicationFont(QLatin1String(file));
    return QFontDatabase::families().contains(Tahoma);
  }();
  return have;
}

// The point size of the desktop's standard font, for which the window's sizes are designed.
constexpr double StandardPoints = 9.0;

double ApplicationFontGrowth() {
  const double points = QFontInfo(QGuiApplication::font()).pointSizeF();
  return std::max(1.0, points / StandardPoints);
}

QFont Sized(int APixels, int APoints, double AGrowth) {
  if (HaveTahoma()) {
    QFont font(Tahoma);
    font.setPixelSize(std::max(1, qRound(APixels * AGrowth)));
    return font;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSizeF(APoints * AGrowth);
  return font;
}

}  // namespace

QFont TahomaOr(int APixels, int APoints) { return Sized(APixels, APoints, ApplicationFontGrowth()); }

QFont DesignedTahomaOr(int APixels, int APoints) { return Sized(APixels, APoints, 1.0); }

double TextGrowth(const QFont& AFont, const QFont& ADesigned) {
  // A line of the window's own texts, with capitals, descenders and umlauts.
  const QString sample =
      QStringLiteral("Jahr, Monat und Tag dem Dateinamen voranstellen – \u00c4nderungen durchf\u00fchren");
  const double designed = QFontMetricsF(ADesigned).horizontalAdvance(sample);
  if (designed <= 0) return 1.0;
  const double widthRatio = QFontMetricsF(AFont).horizontalAdvance(sample) / designed;
  const double heightRatio = QFontMetricsF(AFont).height() / QFontMetricsF(ADesigned).height();
  return std::max({1.0, widthRatio, heightRatio});
}

}  // namespace kavio::app
