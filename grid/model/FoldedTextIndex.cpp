/*
 * Adding and finding go through the same lower-cased key, so "Total" and "TOTAL" share the
 * position that was added first.
 */
#include "grid/model/FoldedTextIndex.h"

namespace qel {

int TFoldedTextIndex::Add(const WideString& Text, int Position) {
  const WideString key = AnsiLowerCase(Text);
  if (const auto kept = positions_.constFind(key); kept != positions_.cend()) return *kept;
  positions_.insert(key, Position);
  return Position;
}

int TFoldedTextIndex::Find(const WideString& Text) const {
  return positions_.value(AnsiLowerCase(Text), -1);
}

}  // namespace qel
