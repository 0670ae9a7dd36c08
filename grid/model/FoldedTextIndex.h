#pragma once
// Finds texts without regard to the case of ASCII letters: each text is kept under its form
// with those letters folded to lower case, so a lookup is one hash probe however many texts
// are kept. Other characters are compared as they stand.
#include <QHash>

#include "platform/core/AnsiText.h"

namespace qel {

class TFoldedTextIndex {
 public:
  void Clear() { positions_.clear(); }
  // Keeps Position for Text unless a text of the same folded form is kept already; answers the
  // position kept for it.
  int Add(const WideString& Text, int Position);
  // The position kept for Text's folded form; -1 when none.
  int Find(const WideString& Text) const;
  int Count() const { return static_cast<int>(positions_.size()); }

 private:
  QHash<WideString, int> positions_;
};

}  // namespace qel
