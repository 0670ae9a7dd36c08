#pragma once
// Lists: TList (untyped pointers), TThreadList (a TList behind a lock) and the string lists
// TStrings / TStringList (UTF-16 strings, each with an associated pointer).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/Component.h"

namespace qel {

class TStream;

// Compares two items: below zero, zero or above zero like strcmp.
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

// A list of pointers. Index errors raise EListError "List index out of bounds (<index>)".
// When full, the capacity grows by 4 while it is at most 8, by 16 while at most 64, and by a
// quarter beyond.
class TList : public TObject {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Setting a larger count appends null pointers.
  void SetCount(int NewCount);
  int Capacity() const { return capacity_; }
  // Raises EListError "List capacity out of bounds (<n>)" below Count.
  void SetCapacity(int NewCapacity);

  void* Items(int Index) const;
  void SetItems(int Index, void* Item);
  void* operator[](int Index) const { return Items(Index); }

  int Add(void* Item);
  // Index may be Count (append).
  void Insert(int Index, void* Item);
  void Delete(int Index);
  // Removes the first occurrence; answers its former index or -1.
  int Remove(void* Item);
  // Removes the first occurrence and answers Item, or nullptr when absent.
  void* Extract(void* Item);
  int IndexOf(void* Item) const;
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  // Removes every null pointer.
  void Pack();
  // Stable: items that compare equal keep their order.
  void Sort(const TListSortCompare& Compare);
  void Clear();
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }

 private:
  void CheckIndex(int Index, int Limit) const;
  void Grow();

  std::vector<void*> items_;
  int capacity_ = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A TList shared between threads; hold LockList() ... UnlockList() around any other use.
class TThreadList : public TObject {
 public:
  // Add honours Duplicates (dupIgnore by default: an item already present is not added again;
  // dupError raises EListError "List does not allow duplicates").
  void Add(void* Item);
  void Remove(void* Item);
  void Clear();
  TList* LockList();
  void UnlockList();
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }

 private:
  std::mutex mutex_;
  TList list_;
  TDuplicates duplicates_ = dupIgnore;
};

// An abstract list of strings, each with a pointer beside it (Objects). Subclasses supply the
// storage (Count, Get, Put, Insert, Delete, Clear, and the object accessors).
class TStrings : public TPersistent {
 public:
  virtual int Count() const = 0;
  QString Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const QString& S) { Put(Index, S); }
  QString operator[](int Index) const { return Get(Index); }
  virtual void* Objects(int Index) const;
  virtual void SetObjects(int Index, void* AObject);

  int Add(const QString& S) { return AddObject(S, nullptr); }
  virtual int AddObject(const QString& S, void* AObject);
  virtual void Insert(int Index, const QString& S) = 0;
  void InsertObject(int Index, const QString& S, void* AObject);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);
  void AddStrings(const TStrings* Strings);
  void Assign(const TPersistent* Source) override;
  bool Equals(const TStrings* Strings) const;

  // Case-insensitive; -1 when absent.
  virtual int IndexOf(const QString& S) const;
  int IndexOfName(const QString& Name) const;
  int IndexOfObject(void* AObject) const;

  // Every string followed by CR LF. Setting splits at CR LF, LF or CR; a break at the very
  // end adds no empty string.
  QString Text() const;
  virtual void SetText(const QString& Value);
  // DelimitedText with ',' and '"' whatever Delimiter and QuoteChar are.
  QString CommaText() const;
  void SetCommaText(const QString& Value);
  QChar Delimiter() const { return delimiter_; }
  void SetDelimiter(QChar Value) { delimiter_ = Value; }
  QChar QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(QChar Value) { quoteChar_ = Value; }
  // Strings joined by Delimiter; a string holding a space, a control character, the delimiter
  // or the quote is quoted (quotes inside doubled), and a list of one empty string reads as
  // two quotes. Setting splits at the delimiter and at unquoted spaces and control characters.
  QString DelimitedText() const;
  void SetDelimitedText(const QString& Value);

  // "Name=Value" entries. Names(i) is empty for a string without '='.
  QString Names(int Index) const;
  QString ValueFromIndex(int Index) const;
  QString Values(const QString& Name) const;
  // An empty value removes the entry; a new name is added at the end.
  void SetValues(const QString& Name, const QString& Value);

  // Nested; OnChanging / OnChange fire once around a whole update.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Reads from the stream's position to its end. A UTF-8 or UTF-16 (LE or BE) byte order mark
  // selects the encoding; without one the bytes are UTF-8. Raises EReadError for bytes that
  // are not valid in that encoding; the list is then unchanged.
  virtual void LoadFromStream(TStream* Stream);
  void LoadFromFile(const QString& FileName);
  // Writes Text as UTF-8 without byte order mark; SaveToFile replaces the file atomically.
  virtual void SaveToStream(TStream* Stream) const;
  void SaveToFile(const QString& FileName) const;

  QStringList ToStringList() const;

 protected:
  virtual QString Get(int Index) const = 0;
  virtual void Put(int Index, const QString& S);
  // Called when the update count leaves or reaches zero.
  virtual void SetUpdateState(bool Updating);
  void CheckIndex(int Index) const;

 private:
  QString DelimitedWith(QChar delimiter, QChar quote) const;
  void SetDelimitedWith(const QString& Value, QChar delimiter, QChar quote);

  QChar delimiter_ = u',';
  QChar quoteChar_ = u'"';
  int updateCount_ = 0;
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

// The concrete string list, optionally kept sorted (case-insensitive by default).
class TStringList : public TStrings {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  void* Objects(int Index) const override;
  void SetObjects(int Index, void* AObject) override;

  // On a sorted list the string goes to its sorted place, honouring Duplicates (dupIgnore
  // answers the index of the string already there; dupError raises EListError
  // "String list does not allow duplicates").
  int AddObject(const QString& S, void* AObject) override;
  // Raises EListError "Operation not allowed on sorted list" when Sorted.
  void Insert(int Index, const QString& S) override;
  void Delete(int Index) override;
  void Clear() override;
  void Exchange(int Index1, int Index2) override;
  int IndexOf(const QString& S) const override;

  // Binary search of a sorted list: answers whether S is present and sets Index to its place
  // (or to where it would go).
  bool Find(const QString& S, int& Index) const;
  void Sort();
  void CustomSort(const TStringListSortCompare& Compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  QString Get(int Index) const override;
  void Put(int Index, const QString& S) override;
  void SetUpdateState(bool Updating) override;
  virtual void Changed();
  virtual void Changing();
  int CompareStrings(const QString& S1, const QString& S2) const;

 private:
  struct Item {
    QString string;
    void* object = nullptr;
  };
  void InsertItem(int Index, const QString& S, void* AObject);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

}  // namespace qel
