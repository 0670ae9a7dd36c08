/*
 * Builds the entry list behind a column's text filter in one pass over the grid's filter range.
 * The hash index maps each text to its place in the vector, so both must change together, and new
 * texts go in just before the blanks entry.
 */
#include "grid/data/FilterTexts.h"

#include <cstdint>

#include "foundation/QelConsts.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"

namespace qel {

TFilterTexts::TFilterTexts()
    : entries_{{LoadResString(SFilterAll), NotShown}, {LoadResString(SFilterEmpty), NotShown}} {}

TFilterTexts TFilterTexts::Collect(TCustomQelGrid& Grid, int Col) {
  TFilterTexts texts;
  // An empty range leaves both flags true, so both special entries end up Shown.
  int first = 0, last = -1;
  Grid.FilterRange(first, last);
  bool allShown = true, blanksShown = true;
  for (int row = first; row <= last; ++row) {
    const WideString text = Grid.FilterText(row, Col);
    const bool visible = Grid.RowVisible(row);
    if (!Trim(text).isEmpty())
      texts.Add(text, visible ? Shown : NotShown);
    else if (!visible)
      blanksShown = false;
    if (!visible) allShown = false;
  }
  texts.SetState(AllEntry, allShown ? Shown : NotShown);
  // Asked for only now, because each text added moved the blanks entry.
  texts.SetState(texts.BlanksEntry(), blanksShown ? Shown : NotShown);
  return texts;
}

int TFilterTexts::Add(const WideString& Text, int State) {
  if (Trim(Text).isEmpty()) return BlanksEntry();
  const int blanks = BlanksEntry();
  const int entry = index_.Add(Text, blanks);
  // Getting the offered place back means the text is new: the first text takes entry 1 and pushes
  // blanks to 2.
  if (entry == blanks) entries_.insert(entries_.begin() + blanks, TEntry{Text, State});
  return entry;
}

int TFilterTexts::IndexOf(const WideString& Text) const { return index_.Find(Text); }

void TFilterTexts::AssignTo(TStringList& List) const {
  List.BeginUpdate();
  List.Clear();
  for (const TEntry& entry : entries_)
    List.AddObject(entry.Text, reinterpret_cast<void*>(static_cast<std::intptr_t>(entry.State)));
  List.EndUpdate();
}

}  // namespace qel
