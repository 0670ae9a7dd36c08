#pragma once
// The choice a filter by text offers for one column: entry 0 stands for every text, the last
// entry for blank cells, and the entries between are the column's distinct texts that are not
// blank, in the order of their first rows. The two special entries are known by their places
// alone, so a cell whose text reads like one of their captions gets an entry of its own. Texts
// are told apart without regard to the case of ASCII letters, through a hash of that folded
// form, so collecting a column costs one probe per row.
#include <vector>

#include "grid/model/FoldedTextIndex.h"

namespace qel {

class TCustomQelGrid;
class TStringList;

class TFilterTexts {
 public:
  // The state of an entry, as a column's list keeps it beside each text.
  static constexpr int Shown = 2;
  static constexpr int NotShown = 1;
  static constexpr int AllEntry = 0;

  // Only the two special entries, both not shown.
  TFilterTexts();
  // The distinct texts of Col over the grid's filter range (the texts the filter tests), each
  // entry's state telling how the grid shows it now: a text is shown when its first row is
  // visible, the blanks entry when no blank row is hidden, the all entry when no row is hidden.
  static TFilterTexts Collect(TCustomQelGrid& Grid, int Col);

  int Count() const { return static_cast<int>(entries_.size()); }
  int BlanksEntry() const { return Count() - 1; }
  // The captions "(全部)" and "(空白)" for the special entries, else the text.
  const WideString& Text(int Index) const { return entries_.at(static_cast<size_t>(Index)).Text; }
  int State(int Index) const { return entries_.at(static_cast<size_t>(Index)).State; }
  void SetState(int Index, int State) { entries_.at(static_cast<size_t>(Index)).State = State; }
  // Adds Text as a new entry before the blanks entry unless a text entry holds it already;
  // answers its entry. A blank Text is the blanks entry's and adds nothing.
  int Add(const WideString& Text, int State);
  // The text entry holding Text, ASCII case ignored; -1 when none. Never a special entry.
  int IndexOf(const WideString& Text) const;
  // Writes the entries, each with its state, into a column's by-text list.
  void AssignTo(TStringList& List) const;

 private:
  struct TEntry {
    WideString Text;
    int State = NotShown;
  };
  std::vector<TEntry> entries_;
  TFoldedTextIndex index_;
};

}  // namespace qel
