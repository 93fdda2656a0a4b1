// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

#include "cli/NameOutput.h"
#include "platform/Tr.h"

namespace kavio::cli {

// True when the option occurred at least once. A flag stores an empty value, which still counts as
// present.
bool TParsedArgs::Has(const QByteArray& ALong) const { return Value(ALong).has_value(); }

// The last occurrence wins: "-k eml --kind msg" gives "msg". Repeated options such as
// --previous-name have to be read from Options instead.
std::optional<QByteArray> TParsedArgs::Value(const QByteArray& ALong) const {
  std::optional<QByteArray> value;
  for (const TOption& option : Options)
    if (option.Long == ALong) value = option.Value;
  return value;
}

// Returns a message on the first error, or nullopt. Operands and options are appended to AResult
// in the order given, and they may be mixed.
std::optional<QString> ParseArgs(const QByteArrayList& AArgs, const QList<TOptionDef>& ADefs, TParsedArgs& AResult) {
  const auto unknown = [](const QByteArray& AWord) {
    return Tr("CliOptions", "unbekannte Option: ") + EscapedName(AWord);
  };
  const auto needsValue = [](const TOptionDef& ADef) {
    return Tr("CliOptions", "Option --%1 braucht einen Wert").arg(QString::fromLatin1(ADef.Long));
  };
  bool endOfOptions = false;
  for (qsizetype i = 0; i < AArgs.size(); ++i) {
    const QByteArray& word = AArgs[i];
    // A lone "-" and every word after "--" are operands, even when they start with '-'.
    if (endOfOptions || !word.startsWith('-') || word == "-") {
      AResult.Operands.append(word);
    } else if (word == "--") {
      endOfOptions = true;
    } else if (word.startsWith("--")) {
      const qsizetype equals = word.indexOf('=');
      // The name lies between "--" and '='. For "--kind=msg" equals is 6, so mid(2, 4) gives
      // "kind".
      const QByteArray name = word.mid(2, equals < 0 ? -1 : equals - 2);
      const TOptionDef* def = nullptr;
      for (const TOptionDef& candidate : ADefs)
        if (candidate.Long == name) def = &candidate;
      // The error names the option without the value part.
      if (!def) return unknown(equals < 0 ? word : word.left(equals));
      if (!def->TakesValue) {
        if (equals >= 0) return Tr("CliOptions", "Option --%1 nimmt keinen Wert").arg(QString::fromLatin1(name));
        AResult.Options.append({def->Long, {}});
      } else if (equals >= 0) {
        AResult.Options.append({def->Long, word.mid(equals + 1)});
      } else if (i + 1 < AArgs.size()) {
        // The next word is taken as the value even when it starts with '-', as in "--name -x".
        AResult.Options.append({def->Long, AArgs[++i]});
      } else {
        return needsValue(*def);
      }
    } else {
      // A group of short options; one that takes a value takes the rest of the word, or the
      // next word.
      for (qsizetype at = 1; at < word.size(); ++at) {
        const TOptionDef* def = nullptr;
        for (const TOptionDef& candidate : ADefs)
          if (candidate.Short != 0 && candidate.Short == word[at]) def = &candidate;
        // A non-ASCII byte may be part of a multi-byte character, so the whole word is named
        // instead of a single byte.
        if (!def) return unknown(static_cast<unsigned char>(word[at]) < 0x80 ? QByteArray("-") + word[at] : word);
        if (!def->TakesValue) {
          AResult.Options.append({def->Long, {}});
          continue;
        }
        // In "-dkmsg" the option d is a flag and k takes "msg". In "-dk msg" k takes the next
        // word.
        if (at + 1 < word.size())
          AResult.Options.append({def->Long, word.mid(at + 1)});
        else if (i + 1 < AArgs.size())
          AResult.Options.append({def->Long, AArgs[++i]});
        else
          return needsValue(*def);
        // The value used up the rest of the word, so no letters remain for options.
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace kavio::cli
