// Lists: TList<T> of pointers, TObjectList<T> that owns its objects, and TStringList.
// Indexes out of range raise EListError ("List index out of bounds (%d)") and change nothing.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <tembrel/platform/rtl/SysUtils.h>

namespace vcl {

[[noreturn]] void ListIndexError(int Index);

// What happened to an item of a TList, for TList::Notify.
enum TListNotification { lnAdded, lnExtracted, lnDeleted };

template <class T> class TList : public TObject {
public:
  void Create() {}
  void Destroy() noexcept override {
    FItems.clear();
    TObject::Destroy();
  }

  int Count() const { return static_cast<int>(FItems.size()); }
  T* operator[](int Index) const { return Get(Index); }
  T* Get(int Index) const {
    Check(Index);
    return FItems[static_cast<std::size_t>(Index)];
  }
  // Replaces the item at Index; the old one is deleted from the list, the new one added.
  void Put(int Index, T* Item) {
    Check(Index);
    T* old = FItems[static_cast<std::size_t>(Index)];
    if (old == Item) return;
    FItems[static_cast<std::size_t>(Index)] = Item;
    if (old) Notify(old, lnDeleted);
    if (Item) Notify(Item, lnAdded);
  }
  int Add(T* Item) {
    FItems.push_back(Item);
    if (Item) Notify(Item, lnAdded);
    return Count() - 1;
  }
  void Insert(int Index, T* Item) {
    if (Index < 0 || Index > Count()) ListIndexError(Index);
    FItems.insert(FItems.begin() + Index, Item);
    if (Item) Notify(Item, lnAdded);
  }
  void Delete(int Index) {
    Check(Index);
    T* p = FItems[static_cast<std::size_t>(Index)];
    FItems.erase(FItems.begin() + Index);
    if (p) Notify(p, lnDeleted);
  }
  int IndexOf(const T* Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
  }
  // Removes the first occurrence; returns its former index or -1.
  int Remove(const T* Item) {
    int i = IndexOf(Item);
    if (i >= 0) Delete(i);
    return i;
  }
  // Takes Item out of the list without deleting it; returns Item, or nullptr when not listed.
  T* Extract(T* Item) {
    int i = IndexOf(Item);
    if (i < 0) return nullptr;
    FItems.erase(FItems.begin() + i);
    if (Item) Notify(Item, lnExtracted);
    return Item;
  }
  void Exchange(int A, int B) {
    Check(A);
    Check(B);
    std::swap(FItems[static_cast<std::size_t>(A)], FItems[static_cast<std::size_t>(B)]);
  }
  void Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    Check(CurIndex);
    Check(NewIndex);
    T* p = FItems[static_cast<std::size_t>(CurIndex)];
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, p);
  }
  T* First() const { return Get(0); }
  T* Last() const { return Get(Count() - 1); }
  // Deletes every item, the last first.
  void Clear() {
    while (!FItems.empty()) Delete(Count() - 1);
  }
  bool Empty() const { return FItems.empty(); }
  // Compare returns < 0 when the first comes first. Not stable, as the class library's sort.
  void Sort(const std::function<int(T*, T*)>& Compare) {
    std::sort(FItems.begin(), FItems.end(), [&](T* a, T* b) { return Compare(a, b) < 0; });
  }
  std::vector<T*>& Raw() { return FItems; }
  const std::vector<T*>& Raw() const { return FItems; }
  typename std::vector<T*>::const_iterator begin() const { return FItems.begin(); }
  typename std::vector<T*>::const_iterator end() const { return FItems.end(); }

protected:
  // Called after an item (never null) was added, extracted or deleted; the list is consistent.
  virtual void Notify(T* /*Item*/, TListNotification /*Action*/) {}
  void Check(int Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
  }
  std::vector<T*> FItems;
};

// A list that frees its objects when they are deleted (Delete, Remove, Clear, replaced by Put)
// or when the list ends, also when reached through a TList<T>*. Extract hands an object back
// without freeing it.
template <class T> class TObjectList : public TList<T> {
public:
  void Create(bool OwnsObjects = true) { FOwnsObjects = OwnsObjects; }
  void Destroy() noexcept override {
    this->Clear();
    TList<T>::Destroy();
  }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

protected:
  void Notify(T* Item, TListNotification Action) override {
    if (Action == lnDeleted && FOwnsObjects) Item->Free();
  }

private:
  bool FOwnsObjects = true;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of strings with an object each. IndexOf folds ASCII case unless CaseSensitive.
class TStringList : public TObject {
public:
  void Create() {}
  void Destroy() noexcept override;

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& operator[](int Index) const { return Get(Index); }
  const std::string& Get(int Index) const;
  void Put(int Index, const std::string& S);
  TObject* GetObject(int Index) const;
  void PutObject(int Index, TObject* Obj);
  int Add(const std::string& S);
  int AddObject(const std::string& S, TObject* Obj);
  void Insert(int Index, const std::string& S);
  void InsertObject(int Index, const std::string& S, TObject* Obj);
  void Delete(int Index);
  void Clear();
  void Exchange(int A, int B);
  void Move(int CurIndex, int NewIndex);
  int IndexOf(const std::string& S) const;
  int IndexOfName(const std::string& Name) const;
  int IndexOfObject(const TObject* Obj) const;
  bool Find(const std::string& S, int& Index) const;  // binary search of a sorted list
  void Assign(const TStringList& Source);
  void AddStrings(const TStringList& Source);

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& Compare);

  // Name=Value access.
  std::string Names(int Index) const;
  std::string ValueFromIndex(int Index) const;
  std::string Values(const std::string& Name) const;
  void SetValue(const std::string& Name, const std::string& Value);

  // Lines joined by CR LF; reading accepts CR, LF or CR LF.
  std::string Text() const;
  void SetText(const std::string& Value);
  std::string CommaText() const;
  void SetCommaText(const std::string& Value);
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char Value) { FDelimiter = Value; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char Value) { FQuoteChar = Value; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& Value);

  // File access: any line break in, CR LF out. Raise EFOpenError / EFCreateError.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  void Changed();
  void Changing();
  int CompareStrings(const std::string& A, const std::string& B) const;

private:
  struct TItem {
    std::string S;
    TObject* Obj = nullptr;
  };
  void Check(int Index) const;
  int InsertSorted(const std::string& S, TObject* Obj);
  std::vector<TItem> FItems;
  bool FCaseSensitive = false;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  char FDelimiter = ',';
  char FQuoteChar = '"';
  bool FStrictDelimiter = false;
  int FUpdateCount = 0;
};

}  // namespace vcl
