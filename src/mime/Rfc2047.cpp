// SPDX-License-Identifier: GPL-3.0-or-later
#include "mime/Rfc2047.h"

#include "mime/CodePage.h"

#include <QList>
#include <optional>

namespace kavio::mime {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

QByteArray DecodeQ(QByteArrayView AText) {
  QByteArray out;
  out.reserve(AText.size());
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '_') {
      out += ' ';
    } else if (c == '=' && i + 2 < AText.size() && HexValue(AText[i + 1]) >= 0 && HexValue(AText[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(AText[i + 1]) * 16 + HexValue(AText[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// One encoded word, not yet decoded from its charset: adjacent words of one charset are joined
// as bytes first, so that a character split between them comes out whole.
struct TEncodedWord {
  qsizetype End;  // index after "?="
  QByteArray Charset;
  QByteArray Bytes;
};

// The forward searches of a scan, each remembering its last answer. The candidates of a value
// are tried from left to right, so a search starting between its last start and its last hit has
// that hit as its answer: each search walks every byte of the value at most once, and a run of
// "=?" without "?=" costs linear time instead of a search to the end per candidate.
class TForwardSearch {
 public:
  TForwardSearch(const QByteArray& AValue, const char* APattern) : FValue(AValue), FPattern(APattern) {}

  qsizetype From(qsizetype APos) {
    if (FStart >= 0 && APos >= FStart && (FFound < 0 || APos <= FFound)) return FFound;
    FStart = APos;
    FFound = FValue.indexOf(FPattern, APos);
    return FFound;
  }

 private:
  const QByteArray& FValue;
  const char* FPattern;
  qsizetype FStart = -1;
  qsizetype FFound = -1;
};

class TNextWhite {
 public:
  explicit TNextWhite(const QByteArray& AValue) : FValue(AValue) {}

  // The first white-space character at or after APos; the size of the value when there is none.
  qsizetype From(qsizetype APos) {
    if (FStart >= 0 && APos >= FStart && APos <= FFound) return FFound;
    FStart = APos;
    FFound = APos;
    while (FFound < FValue.size() && !IsWhite(FValue[FFound])) ++FFound;
    return FFound;
  }

 private:
  const QByteArray& FValue;
  qsizetype FStart = -1;
  qsizetype FFound = -1;
};

// Finds the encoded words of one header value, left to right.
class TWordScanner {
 public:
  explicit TWordScanner(const QByteArray& AValue)
      : FValue(AValue), FEnd(AValue, "?="), FStart(AValue, "=?"), FWhite(AValue) {}

  // The next "=?" at or after APos; -1 when there is none.
  qsizetype NextCandidate(qsizetype APos) { return FStart.From(APos); }

  // Reads an encoded word "=?charset?enc?text?=" starting at APos (RFC 2047 section 2: no white
  // space inside); nothing when there is none.
  std::optional<TEncodedWord> Read(qsizetype APos) {
    const QByteArray& value = FValue;
    if (APos + 1 >= value.size() || value[APos] != '=' || value[APos + 1] != '?') return std::nullopt;
    // The charset ends at the next "?", which comes at the latest with the next "=?": the bytes
    // looked at here are not looked at again for another candidate.
    qsizetype charsetEnd = APos + 2;
    while (charsetEnd < value.size() && value[charsetEnd] != '?' && !IsWhite(value[charsetEnd])) ++charsetEnd;
    if (charsetEnd == APos + 2 || charsetEnd + 2 >= value.size() || value[charsetEnd] != '?' ||
        value[charsetEnd + 2] != '?')
      return std::nullopt;
    const char encoding = value[charsetEnd + 1];
    if (encoding != 'B' && encoding != 'b' && encoding != 'Q' && encoding != 'q') return std::nullopt;
    const qsizetype textStart = charsetEnd + 3;
    const qsizetype textEnd = FEnd.From(textStart);
    if (textEnd < 0 || textEnd > FWhite.From(textStart)) return std::nullopt;

    TEncodedWord word{textEnd + 2, value.mid(APos + 2, charsetEnd - APos - 2), {}};
    // RFC 2231 section 5: "charset*language".
    if (const qsizetype star = word.Charset.indexOf('*'); star >= 0) word.Charset.truncate(star);
    const QByteArrayView text(value.constData() + textStart, textEnd - textStart);
    if (encoding == 'B' || encoding == 'b') {
      auto decoded = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
      // Lenient: some clients leave out the padding or add junk; decode what can be decoded.
      word.Bytes = decoded ? *decoded : QByteArray::fromBase64(text.toByteArray());
    } else {
      word.Bytes = DecodeQ(text);
    }
    return word;
  }

  // Reads the run of encoded words that starts at APos: further words separated from the one
  // before only by white space belong to it (RFC 2047 section 6.2). The decoded text and the
  // index after the run; nothing when there is no encoded word at APos.
  std::optional<std::pair<QString, qsizetype>> ReadRun(qsizetype APos) {
    auto word = Read(APos);
    if (!word) return std::nullopt;
    QString text;
    QByteArray charset = word->Charset;
    QByteArray bytes = word->Bytes;
    qsizetype end = word->End;
    for (;;) {
      qsizetype next = end;
      while (next < FValue.size() && IsWhite(FValue[next])) ++next;
      auto following = Read(next);
      if (!following) break;
      if (following->Charset.compare(charset, Qt::CaseInsensitive) == 0) {
        bytes += following->Bytes;
      } else {
        text += DecodeMimeCharset(bytes, charset);
        charset = following->Charset;
        bytes = following->Bytes;
      }
      end = following->End;
    }
    text += DecodeMimeCharset(bytes, charset);
    return std::make_pair(text, end);
  }

 private:
  const QByteArray& FValue;
  TForwardSearch FEnd;
  TForwardSearch FStart;
  TNextWhite FWhite;
};

// Appends ASCII text, turning 8-bit runs into UTF-8.
void AppendRaw(QByteArray& AOut, QByteArrayView AText) {
  bool eightBit = false;
  for (char c : AText)
    if (static_cast<unsigned char>(c) >= 0x80) {
      eightBit = true;
      break;
    }
  if (!eightBit) {
    AOut += AText;
    return;
  }
  AOut += DecodeUtf8OrWindows1252(AText.toByteArray()).toUtf8();
}

QByteArray NormaliseWords(const QByteArray& AValue) {
  QByteArray out;
  out.reserve(AValue.size() + 16);
  TWordScanner scanner(AValue);
  qsizetype pos = 0;
  qsizetype plainStart = 0;
  while (pos < AValue.size()) {
    const qsizetype start = scanner.NextCandidate(pos);
    if (start < 0) break;
    auto run = scanner.ReadRun(start);
    if (!run) {
      pos = start + 2;
      continue;
    }
    AppendRaw(out, QByteArrayView(AValue).sliced(plainStart, start - plainStart));
    // One word for the whole run: GMime would lose all but the first of several.
    out += "=?UTF-8?B?" + run->first.toUtf8().toBase64() + "?=";
    pos = plainStart = run->second;
  }
  AppendRaw(out, QByteArrayView(AValue).sliced(plainStart));
  return out;
}

// A display name is a phrase (RFC 5322 section 3.2.5): the folding white space between its
// words is one blank, whatever the header wrote there (a tab, several blanks). Inside a quoted
// string every character counts, so only the line breaks of folding go (unfolding, section 2.2.3;
// the header reader has removed them already). Addresses in angle brackets are left as they are.
QByteArray UnfoldPhrases(const QByteArray& AValue) {
  QByteArray out;
  out.reserve(AValue.size());
  bool quoted = false;
  bool angle = false;
  for (qsizetype i = 0; i < AValue.size(); ++i) {
    char c = AValue[i];
    if (quoted) {
      if (c == '\\' && i + 1 < AValue.size()) {
        out += c;
        c = AValue[++i];
      } else if (c == '"') {
        quoted = false;
      }
      if (c != '\r' && c != '\n') out += c;
      continue;
    }
    if (!angle && IsWhite(c)) {
      while (i + 1 < AValue.size() && IsWhite(AValue[i + 1])) ++i;
      out += ' ';
      continue;
    }
    if (c == '"')  // also a quoted local part inside angle brackets
      quoted = true;
    else if (c == '<')
      angle = true;
    else if (c == '>')
      angle = false;
    out += c;
  }
  return out;
}

}  // namespace

QByteArray NormaliseAddressList(const QByteArray& AInput) {
  // Most senders need nothing of what follows: plain ASCII, single blanks, no encoded word.
  bool plain = true;
  for (qsizetype i = 0; i < AInput.size() && plain; ++i) {
    const auto c = static_cast<unsigned char>(AInput[i]);
    plain = c >= 0x20 && c < 0x7F && !(c == ' ' && i + 1 < AInput.size() && AInput[i + 1] == ' ') &&
            !(c == '=' && i + 1 < AInput.size() && AInput[i + 1] == '?');
  }
  if (plain) return AInput;
  const QByteArray value = UnfoldPhrases(AInput);
  // Addresses in angle brackets hold no encoded words (RFC 2047 section 5): they pass as they
  // are, only their 8-bit text made UTF-8. A "<" inside a quoted string opens nothing.
  QByteArray out;
  qsizetype start = 0;
  bool quoted = false;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && quoted) {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '<' && !quoted) {
      // Each search either ends the loop or moves i past what it looked at.
      const qsizetype close = value.indexOf('>', i);
      if (close < 0) break;
      out += NormaliseWords(value.mid(start, i - start));
      AppendRaw(out, QByteArrayView(value).sliced(i, close + 1 - i));
      start = i = close + 1;
      --i;
    }
  }
  out += NormaliseWords(value.mid(start));
  return out;
}

QByteArray NormaliseHeaderValue(const QByteArray& AValue) { return NormaliseWords(AValue); }

QString DecodeUnstructured(const QByteArray& AValue) {
  QString out;
  TWordScanner scanner(AValue);
  qsizetype pos = 0;
  qsizetype plainStart = 0;
  while (pos < AValue.size()) {
    const qsizetype start = scanner.NextCandidate(pos);
    if (start < 0) break;
    auto run = scanner.ReadRun(start);
    if (!run) {
      pos = start + 2;
      continue;
    }
    out += DecodeUtf8OrWindows1252(AValue.mid(plainStart, start - plainStart));
    out += run->first;
    pos = plainStart = run->second;
  }
  out += DecodeUtf8OrWindows1252(AValue.mid(plainStart));
  return out;
}

bool IsPlainHeaderText(const QString& AText) {
  for (QChar c : AText) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u > 0x7E) return false;
  }
  // Parsers fold white space at the ends and runs of blanks; encoded words keep them.
  if (AText.startsWith(QLatin1Char(' ')) || AText.endsWith(QLatin1Char(' ')) || AText.contains(QLatin1String("  ")))
    return false;
  return !AText.contains(QLatin1String("=?"));
}

QByteArray EncodeWords(const QString& AText, const QByteArray& ASeparator) {
  // "=?UTF-8?B?" + base64 + "?=" is at most 75 characters when the base64 part is at most 63
  // characters, that is at most 45 bytes of UTF-8 (RFC 2047 section 2).
  constexpr qsizetype MaxBytes = 45;
  QByteArray out;
  QByteArray chunk;
  auto flush = [&] {
    if (chunk.isEmpty()) return;
    if (!out.isEmpty()) out += ASeparator;
    out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    chunk.clear();
  };
  for (qsizetype i = 0; i < AText.size(); ++i) {
    qsizetype len = 1;
    if (AText[i].isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate()) len = 2;
    const QByteArray bytes = AText.mid(i, len).toUtf8();
    if (chunk.size() + bytes.size() > MaxBytes) flush();
    chunk += bytes;
    i += len - 1;
  }
  flush();
  if (out.isEmpty())
    out =
        "=?UTF-8?B?"
        "?=";
  return out;
}

}  // namespace kavio::mime
