// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line's conventions: every word that starts with "-" (other than "-" itself) is an
// option; "--" ends the options, so a folder that starts with "-" comes after it. Long options
// as "--kind msg" or "--kind=msg"; short ones as "-k msg" or "-kmsg", flags grouped as "-ds".
// Options and operands may come in any order.

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <optional>

namespace kavio::cli {

struct TOptionDef {
  char Short = 0;   // 0: no short form
  QByteArray Long;  // without "--"
  bool TakesValue = false;
};

struct TParsedArgs {
  struct TOption {
    QByteArray Long;  // the option's long name, for either form given
    QByteArray Value;
  };
  QList<TOption> Options;  // in the order given
  QByteArrayList Operands;

  bool Has(const QByteArray& ALong) const;
  // The last value given for the option; nothing when it was not given.
  std::optional<QByteArray> Value(const QByteArray& ALong) const;
};

// Parses AArgs by ADefs into AResult. Returns the German problem for a usage error (an unknown
// option, a missing value, a value given to a flag), ready to print; nothing when all is well.
std::optional<QString> ParseArgs(const QByteArrayList& AArgs, const QList<TOptionDef>& ADefs, TParsedArgs& AResult);

}  // namespace kavio::cli
