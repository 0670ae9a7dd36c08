/*
 * Finds cells and styles in a read workbook and converts texts to and from their "_xHHHH_"
 * escapes. Both directions rest on EscapeAt: reading replaces each escape it recognises, and
 * writing uses it to find an underscore that a reader would otherwise take for the start of one. A
 * text with nothing to convert comes back unchanged.
 */
#include "grid/documents/XlsxWorkbook.h"

#include <algorithm>

namespace qel {

const TXlsxCell* TXlsxSheet::Cell(int row, int col) const {
  auto before = [](const TXlsxCell& cell, std::pair<int, int> at) {
    return std::pair(cell.Row, cell.Col) < at;
  };
  // The search relies on Cells being sorted by row, then column. It yields the first cell not
  // before the position, so an exact match is still checked; the pointer returned is void once
  // Cells changes.
  auto it = std::lower_bound(Cells.begin(), Cells.end(), std::pair(row, col), before);
  return it != Cells.end() && it->Row == row && it->Col == col ? &*it : nullptr;
}

const TXlsxStyle& TXlsxWorkbook::StyleOf(const TXlsxCell& cell) const {
  // A negative index or one past the end falls back to style 0, so Styles must not be empty.
  bool known = cell.Style >= 0 && static_cast<std::size_t>(cell.Style) < Styles.size();
  return Styles[known ? cell.Style : 0];
}

namespace {

int HexValue(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  return -1;
}

constexpr qsizetype kEscapeSize = 7;  // "_xHHHH_"

// The unit the escape at At stands for; -1 where none begins.
int EscapeAt(QStringView Text, qsizetype At) {
  // The length is tested first, which keeps the reads after it inside Text.
  if (At + kEscapeSize > Text.size() || Text[At] != u'_' || Text[At + 1] != u'x' ||
      Text[At + kEscapeSize - 1] != u'_')
    return -1;
  int unit = 0;
  for (qsizetype k = At + 2; k < At + kEscapeSize - 1; ++k) {
    const int digit = HexValue(Text[k].unicode());
    if (digit < 0) return -1;
    unit = unit << 4 | digit;
  }
  return unit;
}

bool Escaped(QStringView Text, qsizetype At) {
  const char16_t c = Text[At].unicode();
  if (c < 0x20) return c != u'\t' && c != u'\n';
  // A lone "_" stays as it is, but "_x0041_" becomes "_x005F_x0041_".
  if (c == u'_') return EscapeAt(Text, At) >= 0;
  if (QChar::isHighSurrogate(c)) return At + 1 == Text.size() || !Text[At + 1].isLowSurrogate();
  if (QChar::isLowSurrogate(c)) return At == 0 || !Text[At - 1].isHighSurrogate();
  return c >= 0xFFFE;
}

}  // namespace

QString EscapedXlsxText(const QString& Text) {
  qsizetype at = 0;
  while (at < Text.size() && !Escaped(Text, at)) ++at;
  if (at == Text.size()) return Text;
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  QString escaped = Text.first(at);
  for (; at < Text.size(); ++at) {
    const char16_t c = Text[at].unicode();
    if (!Escaped(Text, at)) {
      escaped += QChar(c);
      continue;
    }
    const char16_t units[kEscapeSize] = {u'_', u'x', kHex[c >> 12], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15],
                                         kHex[c & 15], u'_'};
    escaped += QStringView(units, kEscapeSize);
  }
  return escaped;
}

QString UnescapedXlsxText(const QString& Text) {
  qsizetype at = Text.indexOf(u"_x");
  if (at < 0) return Text;
  QString text = Text.first(at);
  while (at < Text.size()) {
    if (const int unit = EscapeAt(Text, at); unit >= 0) {
      text += QChar(static_cast<char16_t>(unit));
      // Stepping over the whole escape keeps its result from being read again: "_x005F_x0041_"
      // gives "_x0041_", not "A".
      at += kEscapeSize;
    } else {
      text += Text[at++];
    }
  }
  return text;
}

}  // namespace qel
