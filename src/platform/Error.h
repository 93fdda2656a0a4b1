// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one base type of the program's own errors. Text() is what the error says: the German text
// for the user when the layer that talks to the user formed it, else the facts (file, errno,
// library message) of a platform error that the layer above turns into such a text.

#include <QString>
#include <stdexcept>

namespace kavio::platform {

class TError : public std::runtime_error {
 public:
  explicit TError(const QString& AText) : std::runtime_error(AText.toStdString()), FText(AText) {}
  const QString& Text() const { return FText; }

 private:
  QString FText;
};

}  // namespace kavio::platform
