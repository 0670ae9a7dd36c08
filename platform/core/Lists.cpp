/*
 * Implements the pointer lists and the string lists. TStrings builds its text, delimited and
 * name=value formats on a few virtual methods, so they work over whatever storage a subclass has;
 * TStringList keeps its items in a vector and can hold them sorted. Loading decodes bytes to text,
 * SetText splits it, and each line goes through Add to the virtual AddObject. Changes of several
 * steps run between BeginUpdate and EndUpdate, whose shared count holds back the change events
 * until the outermost update ends.
 */
#include "platform/core/Lists.h"

#include <QStringDecoder>
#include <algorithm>
#include <numeric>

#include "platform/core/AnsiText.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"

namespace qel {

namespace {

[[noreturn]] void RaiseListIndex(int Index) {
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

[[noreturn]] void RaiseSortedListError() {
  throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

// Keeps BeginUpdate / EndUpdate paired when an operation in between raises.
class UpdateScope {
 public:
  explicit UpdateScope(TStrings& strings) : strings_(strings) { strings_.BeginUpdate(); }
  ~UpdateScope() { strings_.EndUpdate(); }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  TStrings& strings_;
};

// Tabs, line breaks and the other control characters count as blanks too, both for quoting and for
// splitting.
bool IsBlank(QChar c) { return c.unicode() <= u' '; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TList

void TList::CheckIndex(int Index, int Limit) const {
  // Limit is inclusive: Count() - 1 for an existing item, Count() for an insert position. On an
  // empty list the former is -1, so every index is refused.
  if (Index < 0 || Index > Limit) RaiseListIndex(Index);
}

void TList::Grow() {
  // From an empty list the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: at 76 the step is 76 / 4 =
  // 19.
  const int delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
  SetCapacity(capacity_ + delta);
}

void TList::SetCapacity(int NewCapacity) {
  if (NewCapacity < Count())
    throw EListError(QStringLiteral("List capacity out of bounds (%1)").arg(NewCapacity));
  capacity_ = NewCapacity;
  // reserve never shrinks the vector, so lowering the capacity frees no memory; it only changes
  // the reported figure and when Add next calls Grow.
  items_.reserve(static_cast<size_t>(capacity_));
}

void TList::SetCount(int NewCount) {
  if (NewCount < 0)
    throw EListError(QStringLiteral("List count out of bounds (%1)").arg(NewCount));
  // Keeps capacity_ from falling below the count, which Add relies on when it tests for equality.
  // A smaller count leaves the capacity alone.
  if (NewCount > capacity_) SetCapacity(NewCount);
  items_.resize(static_cast<size_t>(NewCount), nullptr);
}

void* TList::Items(int Index) const {
  CheckIndex(Index, Count() - 1);
  return items_[static_cast<size_t>(Index)];
}

void TList::SetItems(int Index, void* Item) {
  CheckIndex(Index, Count() - 1);
  items_[static_cast<size_t>(Index)] = Item;
}

int TList::Add(void* Item) {
  if (Count() == capacity_) Grow();
  items_.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  CheckIndex(Index, Count());
  if (Count() == capacity_) Grow();
  items_.insert(items_.begin() + Index, Item);
}

void TList::Delete(int Index) {
  CheckIndex(Index, Count() - 1);
  items_.erase(items_.begin() + Index);
}

int TList::Remove(void* Item) {
  const int index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* Item) { return Remove(Item) >= 0 ? Item : nullptr; }

int TList::IndexOf(void* Item) const {
  const auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, Count() - 1);
  CheckIndex(Index2, Count() - 1);
  std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
}

// NewIndex is the place after the item has been taken out: moving 0 to 2 in A B C D gives B C D,
// then B C A D. Both indexes are checked before the erase, so a bad one leaves the list unchanged;
// two equal ones return unchecked.
void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(NewIndex, Count() - 1);
  void* item = Items(CurIndex);
  items_.erase(items_.begin() + CurIndex);
  items_.insert(items_.begin() + NewIndex, item);
}

void TList::Pack() { std::erase(items_, nullptr); }

// Compare must give a consistent order, as std::stable_sort requires; only a result below zero is
// looked at.
void TList::Sort(const TListSortCompare& Compare) {
  std::stable_sort(items_.begin(), items_.end(),
                   [&](void* a, void* b) { return Compare(a, b) < 0; });
}

void TList::Clear() {
  items_.clear();
  items_.shrink_to_fit();
  // The next Add therefore starts the growth again at 4.
  capacity_ = 0;
}

// ---------------------------------------------------------------------------------------------
// TThreadList

void TThreadList::Add(void* Item) {
  const std::lock_guard lock(mutex_);
  // dupAccept skips the linear search. With dupIgnore a pointer already present matches neither
  // branch and is dropped silently.
  if (duplicates_ == dupAccept || list_.IndexOf(Item) < 0) {
    list_.Add(Item);
  } else if (duplicates_ == dupError) {
    throw EListError(QStringLiteral("List does not allow duplicates"));
  }
}

void TThreadList::Remove(void* Item) {
  const std::lock_guard lock(mutex_);
  list_.Remove(Item);
}

void TThreadList::Clear() {
  const std::lock_guard lock(mutex_);
  list_.Clear();
}

// The mutex stays held after the return. The same thread must call UnlockList, and must not call
// Add, Remove or Clear before that, because std::mutex is not recursive.
TList* TThreadList::LockList() {
  mutex_.lock();
  return &list_;
}

void TThreadList::UnlockList() { mutex_.unlock(); }

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
}

// The base class stores no pointers: it checks the index and answers null, and SetObjects discards
// the pointer it is given.
void* TStrings::Objects(int Index) const {
  CheckIndex(Index);
  return nullptr;
}

void TStrings::SetObjects(int Index, void*) { CheckIndex(Index); }

// Replaces by deleting and inserting again, so the pointer is read first and put back with the new
// string.
void TStrings::Put(int Index, const QString& S) {
  const UpdateScope update(*this);
  void* object = Objects(Index);
  Delete(Index);
  InsertObject(Index, S, object);
}

// Appends through Insert. A subclass that chooses the place itself has to override this, as
// TStringList does for sorted lists.
int TStrings::AddObject(const QString& S, void* AObject) {
  const int index = Count();
  InsertObject(index, S, AObject);
  return index;
}

void TStrings::InsertObject(int Index, const QString& S, void* AObject) {
  Insert(Index, S);
  if (AObject) SetObjects(Index, AObject);
}

void TStrings::Exchange(int Index1, int Index2) {
  const UpdateScope update(*this);
  // Both the string and the pointer are saved before the first Put overwrites them. Put keeps the
  // pointer already at an index, so the pointers need their own SetObjects calls.
  const QString s1 = Get(Index1);
  void* o1 = Objects(Index1);
  Put(Index1, Get(Index2));
  SetObjects(Index1, Objects(Index2));
  Put(Index2, s1);
  SetObjects(Index2, o1);
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  const UpdateScope update(*this);
  const QString s = Get(CurIndex);
  void* object = Objects(CurIndex);
  // Checked before Delete, so an index out of range raises while the string is still in the list.
  CheckIndex(NewIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, object);
}

void TStrings::AddStrings(const TStrings* Strings) {
  const UpdateScope update(*this);
  // Count taken first: adding a list to itself doubles it once.
  const int count = Strings->Count();
  for (int i = 0; i < count; ++i) AddObject(Strings->Get(i), Strings->Objects(i));
}

// A null source or one that is no TStrings fails the cast and is left to the base class. Besides
// strings and pointers only the delimiter and quote are copied; the target keeps its own sorting
// and duplicate settings.
void TStrings::Assign(const TPersistent* Source) {
  const auto* strings = dynamic_cast<const TStrings*>(Source);
  if (!strings) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this, Clear would empty the source before it is copied.
  if (strings == this) return;
  const UpdateScope update(*this);
  Clear();
  delimiter_ = strings->delimiter_;
  quoteChar_ = strings->quoteChar_;
  AddStrings(strings);
}

// Compares case-sensitively, unlike IndexOf, and ignores the pointers.
bool TStrings::Equals(const TStrings* Strings) const {
  if (Count() != Strings->Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

int TStrings::IndexOf(const QString& S) const {
  for (int i = 0; i < Count(); ++i)
    if (Get(i).compare(S, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The name ends at the first '=', so "Path=a=b" has the name Path and the value a=b. Strings
// without '=' never match.
int TStrings::IndexOfName(const QString& Name) const {
  for (int i = 0; i < Count(); ++i) {
    const QString s = Get(i);
    const qsizetype separator = s.indexOf(u'=');
    if (separator >= 0 && QStringView(s).left(separator).compare(Name, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

int TStrings::IndexOfObject(void* AObject) const {
  for (int i = 0; i < Count(); ++i)
    if (Objects(i) == AObject) return i;
  return -1;
}

// A string that itself holds a line break comes back from SetText as two or more strings.
QString TStrings::Text() const {
  QString text;
  for (int i = 0; i < Count(); ++i) text += Get(i) + QStringLiteral("\r\n");
  return text;
}

void TStrings::SetText(const QString& Value) {
  const UpdateScope update(*this);
  Clear();
  qsizetype start = 0;
  while (start < Value.size()) {
    qsizetype end = start;
    while (end < Value.size() && Value[end] != u'\r' && Value[end] != u'\n') ++end;
    Add(Value.mid(start, end - start));
    // CR and a following LF are passed as one break: "a\r\n\r\nb" gives "a", "" and "b". LF
    // followed by CR counts as two breaks.
    if (end < Value.size() && Value[end] == u'\r') ++end;
    if (end < Value.size() && Value[end] == u'\n') ++end;
    start = end;
  }
}

namespace {

// With ',' and '"' the string a"b becomes "a""b". An empty string stays unquoted; between
// delimiters it still reads back as empty.
QString QuotedIfNeeded(const QString& S, QChar delimiter, QChar quote) {
  const bool needsQuotes = std::any_of(S.begin(), S.end(), [&](QChar c) {
    return IsBlank(c) || c == quote || c == delimiter;
  });
  if (!needsQuotes) return S;
  QString doubled = S;
  doubled.replace(quote, QString(2, quote));
  return quote + doubled + quote;
}

}  // namespace

QString TStrings::DelimitedWith(QChar delimiter, QChar quote) const {
  // A lone empty string must not read back as an empty list.
  if (Count() == 1 && Get(0).isEmpty()) return QString(2, quote);
  QString text;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) text += delimiter;
    text += QuotedIfNeeded(Get(i), delimiter, quote);
  }
  return text;
}

// Blanks separate items just as the delimiter does, and blanks around a delimiter are skipped: a b
// , c gives a, b and c. An unquoted item is empty only when p stands on a delimiter, which is then
// consumed, so every pass moves p forward and a,,b gives an empty middle item.
void TStrings::SetDelimitedWith(const QString& Value, QChar delimiter, QChar quote) {
  const UpdateScope update(*this);
  Clear();
  const qsizetype length = Value.size();
  qsizetype p = 0;
  const auto skipBlanks = [&] {
    while (p < length && IsBlank(Value[p])) ++p;
  };
  skipBlanks();
  while (p < length) {
    QString item;
    if (Value[p] == quote) {
      // Quoted: a doubled quote stands for one; an unterminated quote runs to the end.
      for (++p; p < length; ++p) {
        // Looks at the character after the quote: another quote is added once to the item,
        // anything else ends it with p already past the closing quote. "a""b" gives a"b.
        if (Value[p] == quote) {
          ++p;
          if (p == length || Value[p] != quote) break;
        }
        item += Value[p];
      }
    } else {
      const qsizetype start = p;
      while (p < length && !IsBlank(Value[p]) && Value[p] != delimiter) ++p;
      item = Value.mid(start, p - start);
    }
    Add(item);
    skipBlanks();
    if (p < length && Value[p] == delimiter) {
      ++p;
      if (p == length) Add(QString());  // a trailing delimiter ends with an empty string
      skipBlanks();
    }
  }
}

QString TStrings::DelimitedText() const { return DelimitedWith(delimiter_, quoteChar_); }

void TStrings::SetDelimitedText(const QString& Value) {
  SetDelimitedWith(Value, delimiter_, quoteChar_);
}

QString TStrings::CommaText() const { return DelimitedWith(u',', u'"'); }

void TStrings::SetCommaText(const QString& Value) { SetDelimitedWith(Value, u',', u'"'); }

QString TStrings::Names(int Index) const {
  const QString s = Get(Index);
  const qsizetype separator = s.indexOf(u'=');
  return separator < 0 ? QString() : s.left(separator);
}

QString TStrings::ValueFromIndex(int Index) const {
  const QString s = Get(Index);
  const qsizetype separator = s.indexOf(u'=');
  return separator < 0 ? QString() : s.mid(separator + 1);
}

// Answers an empty string both for an absent name and for an entry such as "Name=".
QString TStrings::Values(const QString& Name) const {
  const int index = IndexOfName(Name);
  return index < 0 ? QString() : ValueFromIndex(index);
}

void TStrings::SetValues(const QString& Name, const QString& Value) {
  const int index = IndexOfName(Name);
  if (Value.isEmpty()) {
    if (index >= 0) Delete(index);
  } else if (index < 0) {
    Add(Name + u'=' + Value);
  } else {
    // Put keeps the entry's pointer. The name is written as passed, so its letter case may change,
    // since the lookup ignores case.
    Put(index, Name + u'=' + Value);
  }
}

void TStrings::BeginUpdate() {
  // Called before the count rises, and in EndUpdate after it is back at zero. TStringList raises
  // its events only while the count is zero, so any other order would silence them.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, so the count never goes negative.
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

namespace {

// Decodes the whole text of a file: a byte order mark decides; without one the bytes are
// UTF-8 when they are valid UTF-8 and the ANSI code page otherwise.
QString DecodeText(const QByteArray& bytes) {
  const auto decodeStrict = [](QStringConverter::Encoding encoding, QByteArrayView body,
                               const char* name) {
    // Stateless makes a sequence cut off at the end of the bytes an error instead of leaving it
    // pending for a further call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
      throw EReadError(QStringLiteral("The text is not valid %1").arg(QLatin1String(name)));
    return text;
  };
  const QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF"))
    return decodeStrict(QStringConverter::Utf8, view.sliced(3), "UTF-8");
  if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
    // The mark takes two bytes, so an odd total means half a code unit is left at the end.
    if (view.size() % 2 != 0)
      throw EReadError(QStringLiteral("The text is not valid UTF-16"));
    const auto encoding = view.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                       : QStringConverter::Utf16BE;
    return decodeStrict(encoding, view.sliced(2), "UTF-16");
  }
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(view);
  if (!utf8.hasError()) return text;
  bool lossless = true;
  // Reached only when the bytes are not valid UTF-8. AnsiToWide reports through lossless, and a
  // false there raises instead of returning the text.
  text = AnsiToWide(bytes, &lossless);
  if (!lossless) throw EReadError(QStringLiteral("The text is neither UTF-8 nor ANSI text"));
  return text;
}

}  // namespace

void TStrings::LoadFromStream(TStream* Stream) {
  const std::int64_t count = Stream->Size() - Stream->Position();
  // A position beyond the end gives a negative count, which is taken as nothing to read.
  QByteArray bytes(static_cast<qsizetype>(std::max<std::int64_t>(count, 0)), Qt::Uninitialized);
  Stream->ReadBuffer(bytes.data(), bytes.size());
  // Decoding finishes before SetText clears the list, so a decoding error leaves the old strings
  // in place.
  SetText(DecodeText(bytes));
}

void TStrings::LoadFromFile(const QString& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TStrings::SaveToStream(TStream* Stream) const {
  const QByteArray bytes = Text().toUtf8();
  Stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TStrings::SaveToFile(const QString& FileName) const {
  AtomicReplaceFile(FileName, [this](TStream& stream) { SaveToStream(&stream); });
}

QStringList TStrings::ToStringList() const {
  QStringList list;
  list.reserve(Count());
  for (int i = 0; i < Count(); ++i) list.append(Get(i));
  return list;
}

// ---------------------------------------------------------------------------------------------
// TStringList

QString TStringList::Get(int Index) const {
  CheckIndex(Index);
  return items_[static_cast<size_t>(Index)].string;
}

void TStringList::Put(int Index, const QString& S) {
  // Replacing a string where it stands could break the order that Find depends on. SetObjects has
  // no such check, because the order depends on the strings alone.
  if (sorted_) RaiseSortedListError();
  CheckIndex(Index);
  Changing();
  items_[static_cast<size_t>(Index)].string = S;
  Changed();
}

void* TStringList::Objects(int Index) const {
  CheckIndex(Index);
  return items_[static_cast<size_t>(Index)].object;
}

void TStringList::SetObjects(int Index, void* AObject) {
  CheckIndex(Index);
  Changing();
  items_[static_cast<size_t>(Index)].object = AObject;
  Changed();
}

// Find sets index to the insert place even when S is absent. On an unsorted list Duplicates is not
// consulted and the string goes to the end. With dupIgnore a repeated string leaves the stored
// pointer as it was and AObject is not used.
int TStringList::AddObject(const QString& S, void* AObject) {
  int index = Count();
  if (sorted_ && Find(S, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError)
      throw EListError(QStringLiteral("String list does not allow duplicates"));
  }
  // Goes past Insert, which refuses sorted lists, and stores string and pointer together under one
  // pair of events.
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Insert(int Index, const QString& S) {
  if (sorted_) RaiseSortedListError();
  if (Index < 0 || Index > Count()) RaiseListIndex(Index);
  InsertItem(Index, S, nullptr);
}

// Does no checks of its own: callers pass an index from 0 to Count() and have already settled
// sorting and duplicates.
void TStringList::InsertItem(int Index, const QString& S, void* AObject) {
  Changing();
  items_.insert(items_.begin() + Index, Item{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  items_.erase(items_.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // An empty list raises no events.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
  Changed();
}

int TStringList::CompareStrings(const QString& S1, const QString& S2) const {
  return S1.compare(S2, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

int TStringList::IndexOf(const QString& S) const {
  if (sorted_) {
    int index = -1;
    return Find(S, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(items_[static_cast<size_t>(i)].string, S) == 0) return i;
  return -1;
}

// The items must be in CompareStrings order. Strings before low sort below S, and those after high
// do not. In a, c, e a search for d tests c, then e, and ends with Index 2 and false.
bool TStringList::Find(const QString& S, int& Index) const {
  bool found = false;
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = CompareStrings(items_[static_cast<size_t>(middle)].string, S);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        found = true;
        // Without duplicates the first match is the place; with them, keep searching so a
        // new equal string goes after the present ones.
        if (duplicates_ != dupAccept) low = middle;
      }
    }
  }
  Index = low;
  return found;
}

void TStringList::Sort() {
  if (sorted_) return;  // already in order
  CustomSort([](TStringList* list, int a, int b) {
    return list->CompareStrings(list->items_[static_cast<size_t>(a)].string,
                                list->items_[static_cast<size_t>(b)].string);
  });
}

// Compare gets indexes into the list as it stood before the sort, so it must not change the list.
// For c, a, b the permutation becomes 1, 2, 0.
void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (Count() < 2) return;
  // The comparison takes indexes, so sort a permutation while the items stay in place, then
  // apply it. Stable: equal strings keep their order.
  std::vector<int> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return Compare(this, a, b) < 0; });
  // Raised before the first item is moved out, so OnChanging still sees the old order complete.
  Changing();
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int index : order) sorted.push_back(std::move(items_[static_cast<size_t>(index)]));
  items_.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (Value == sorted_) return;
  // Sorting comes before the flag is set, because Sort returns at once on a list marked sorted.
  if (Value) Sort();
  sorted_ = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == caseSensitive_) return;
  caseSensitive_ = Value;
  if (sorted_) {
    // The flag is dropped for the moment so that Sort really runs; the old order need not hold
    // under the new comparison.
    sorted_ = false;
    Sort();
    sorted_ = true;
  }
}

// Turns the outermost BeginUpdate into one OnChanging and the matching EndUpdate into one
// OnChange, even if nothing was changed in between.
void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

}  // namespace qel
