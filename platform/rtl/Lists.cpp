/*
 * Implements TStringList as a vector of string and object pairs. Each mutation is bracketed by
 * Changing and Changed, whose events fire only while FUpdateCount is zero. In sorted mode, Find's
 * binary search gives every insertion point, and FDuplicates decides what happens on an equal
 * string. Name=Value helpers split each string at its first '='. Text, delimited text and comma
 * text convert the whole list to and from one string; files are read whole and saved through
 * AtomicWriteFile.
 */
#include "rtl/Lists.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "rtl/FileIO.h"

namespace vcl {

// TList's index error; TStringList's own Check raises EStringListError with the same message
// instead.
void ListIndexError(int Index) { throw EListError(Format(rtlconsts::SListIndexError, {Index})); }

void TStringList::Destroy() noexcept {
  // Only the pairs are dropped; objects held in Obj are not freed by the list.
  FItems.clear();
  TObject::Destroy();
}

void TStringList::Check(int Index) const {
  if (Index < 0 || Index >= Count()) throw EStringListError(Format(rtlconsts::SListIndexError, {Index}));
}

void TStringList::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (FUpdateCount == 0 && OnChanging) OnChanging(this);
}

int TStringList::CompareStrings(const std::string& A, const std::string& B) const {
  return FCaseSensitive ? CompareStr(A, B) : CompareText(A, B);
}

// The reference points into FItems and lasts only until the next insert, delete or reassignment.
const std::string& TStringList::Get(int Index) const {
  Check(Index);
  return FItems[static_cast<std::size_t>(Index)].S;
}

void TStringList::Put(int Index, const std::string& S) {
  // Replacing a string could break the order that Find relies on, so a sorted list refuses it;
  // PutObject is allowed because objects never take part in ordering.
  if (FSorted) throw EStringListError(rtlconsts::SSortedListError);
  Check(Index);
  Changing();
  FItems[static_cast<std::size_t>(Index)].S = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  Check(Index);
  return FItems[static_cast<std::size_t>(Index)].Obj;
}

void TStringList::PutObject(int Index, TObject* Obj) {
  Check(Index);
  Changing();
  FItems[static_cast<std::size_t>(Index)].Obj = Obj;
  Changed();
}

int TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const std::string& S, TObject* Obj) {
  // This branch comes first because InsertObject raises on a sorted list.
  if (FSorted) return InsertSorted(S, Obj);
  InsertObject(Count(), S, Obj);
  return Count() - 1;
}

int TStringList::InsertSorted(const std::string& S, TObject* Obj) {
  int index;
  // Find leaves index at the insertion point when S is absent; with dupAccept and a match, it is
  // the first equal item, so the new copy goes before the existing ones.
  if (Find(S, index)) {
    if (FDuplicates == dupIgnore) return index;
    if (FDuplicates == dupError) throw EStringListError(rtlconsts::SDuplicateString);
  }
  Changing();
  FItems.insert(FItems.begin() + index, TItem{S, Obj});
  Changed();
  return index;
}

void TStringList::Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const std::string& S, TObject* Obj) {
  if (FSorted) throw EStringListError(rtlconsts::SSortedListError);
  if (Index < 0 || Index > Count()) throw EStringListError(Format(rtlconsts::SListIndexError, {Index}));
  Changing();
  FItems.insert(FItems.begin() + Index, TItem{S, Obj});
  Changed();
}

void TStringList::Delete(int Index) {
  Check(Index);
  Changing();
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int A, int B) {
  Check(A);
  Check(B);
  Changing();
  std::swap(FItems[static_cast<std::size_t>(A)], FItems[static_cast<std::size_t>(B)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  Check(CurIndex);
  Check(NewIndex);
  Changing();
  // The item is copied before erasing. NewIndex was checked against the old Count, so it stays
  // within the shortened list: ["a","b","c"] with Move(0,2) becomes ["b","c"], then ["b","c","a"].
  TItem item = FItems[static_cast<std::size_t>(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
  Changed();
}

int TStringList::IndexOf(const std::string& S) const {
  if (FSorted) {
    int i;
    return Find(S, i) ? i : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[static_cast<std::size_t>(i)].S, S) == 0) return i;
  return -1;
}

int TStringList::IndexOfName(const std::string& Name) const {
  // Linear even on a sorted list, since the order is by whole string, not by name; only names
  // before the first '=' are compared, with the list's case rule.
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = FItems[static_cast<std::size_t>(i)].S;
    std::size_t eq = s.find('=');
    if (eq != std::string::npos && CompareStrings(s.substr(0, eq), Name) == 0) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const TObject* Obj) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<std::size_t>(i)].Obj == Obj) return i;
  return -1;
}

bool TStringList::Find(const std::string& S, int& Index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    // With dupAccept a match keeps narrowing left, so lo ends on the first equal item:
    // ["a","b","b","c"] searched for "b" gives mid 1 (match, hi 0), then mid 0 (lo 1), so Index is
    // 1. Otherwise lo = mid ends the loop at once on that match. When absent, lo is the insertion
    // point: "bb" in ["a","b","c"] gives 2.
    int mid = (lo + hi) / 2;
    int c = CompareStrings(FItems[static_cast<std::size_t>(mid)].S, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

void TStringList::Assign(const TStringList& Source) {
  if (&Source == this) return;
  Changing();
  // Items are copied as they are and only then ordered when this list is sorted.
  FItems = Source.FItems;
  if (FSorted) Sort();
  Changed();
}

void TStringList::AddStrings(const TStringList& Source) {
  // Copying first allows Source to be this list, whose FItems would otherwise grow under the loop.
  std::vector<TItem> copy = Source.FItems;
  for (const TItem& it : copy) AddObject(it.S, it.Obj);
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  if (FSorted) Sort();
}

void TStringList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  // Sorting happens before the flag is set, so Find never sees an unsorted list marked sorted.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::Sort() {
  CustomSort([this](const TStringList& L, int A, int B) {
    return CompareStrings(L.FItems[static_cast<std::size_t>(A)].S, L.FItems[static_cast<std::size_t>(B)].S);
  });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& Compare) {
  // A list of fewer than two items raises no change events.
  if (Count() < 2) return;
  Changing();
  // Sort a permutation so the compare function sees indexes into the unsorted list.
  std::vector<int> order(static_cast<std::size_t>(Count()));
  for (int i = 0; i < Count(); ++i) order[static_cast<std::size_t>(i)] = i;
  // Compare always sees indexes into FItems as they were before the sort, because only order is
  // permuted; stable_sort keeps equal items in their old order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(*this, a, b) < 0; });
  std::vector<TItem> sorted;
  sorted.reserve(FItems.size());
  for (int i : order) sorted.push_back(FItems[static_cast<std::size_t>(i)]);
  FItems = std::move(sorted);
  Changed();
}

// Example: "a=b=c" gives the name "a" here and the value "b=c" from ValueFromIndex; a string
// without '=' gives empty strings.
std::string TStringList::Names(int Index) const {
  const std::string& s = Get(Index);
  std::size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int Index) const {
  const std::string& s = Get(Index);
  std::size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

std::string TStringList::Values(const std::string& Name) const {
  int i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(const std::string& Name, const std::string& Value) {
  int i = IndexOfName(Name);
  // An empty value deletes the pair rather than storing "Name=".
  if (Value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(Name + "=" + Value);
  } else {
    Put(i, Name + "=" + Value);
  }
}

std::string TStringList::Text() const {
  std::string r;
  for (const TItem& it : FItems) {
    r += it.S;
    // Every line, the last included, ends in CR LF, so an empty list gives an empty string.
    r += "\r\n";
  }
  return r;
}

void TStringList::SetText(const std::string& Value) {
  // Raising the count keeps the inner Sort from firing events; one Changed follows once the count
  // is back.
  ++FUpdateCount;
  FItems.clear();
  std::size_t i = 0;
  bool sorted = FSorted;
  FSorted = false;
  while (i < Value.size()) {
    std::size_t j = i;
    while (j < Value.size() && Value[j] != '\r' && Value[j] != '\n') ++j;
    FItems.push_back(TItem{Value.substr(i, j - i), nullptr});
    // CR, LF and CR LF each end one line, so "a\r\n\r\n" gives "a" and "", while "\n\r" gives two
    // empty lines.
    if (j < Value.size() && Value[j] == '\r') ++j;
    if (j < Value.size() && Value[j] == '\n') ++j;
    i = j;
  }
  FSorted = sorted;
  if (FSorted) Sort();
  --FUpdateCount;
  Changed();
}

std::string TStringList::DelimitedText() const {
  std::string r;
  for (std::size_t k = 0; k < FItems.size(); ++k) {
    const std::string& s = FItems[k].S;
    bool quote = false;
    for (char c : s)
      if (c == FQuoteChar || c == FDelimiter || (!FStrictDelimiter && static_cast<unsigned char>(c) <= ' ')) quote = true;
    if (k) r += FDelimiter;
    r += quote ? AnsiQuotedStr(s, FQuoteChar) : s;
  }
  return r;
}

void TStringList::SetDelimitedText(const std::string& Value) {
  ++FUpdateCount;
  FItems.clear();
  std::size_t i = 0, n = Value.size();
  auto skipSpace = [&]() {
    if (!FStrictDelimiter)
      while (i < n && static_cast<unsigned char>(Value[i]) <= ' ') ++i;
  };
  skipSpace();
  while (i < n) {
    std::string item;
    // Inside quotes, a doubled quote char is read as one; the closing quote ends the item.
    if (Value[i] == FQuoteChar) {
      ++i;
      while (i < n) {
        if (Value[i] == FQuoteChar) {
          if (i + 1 < n && Value[i + 1] == FQuoteChar) {
            item += FQuoteChar;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += Value[i++];
      }
    } else {
      // Outside quotes, without StrictDelimiter, whitespace also ends an item, so "a b" gives two
      // items.
      while (i < n && Value[i] != FDelimiter && (FStrictDelimiter || static_cast<unsigned char>(Value[i]) > ' '))
        item += Value[i++];
    }
    FItems.push_back(TItem{item, nullptr});
    skipSpace();
    if (i < n && Value[i] == FDelimiter) {
      ++i;
      skipSpace();
      // A trailing delimiter yields a final empty item: "a, \"b,c\" ," gives "a", "b,c" and "".
      if (i >= n) FItems.push_back(TItem{"", nullptr});
    }
  }
  if (FSorted) Sort();
  --FUpdateCount;
  Changed();
}

std::string TStringList::CommaText() const {
  // The settings are switched on this object so DelimitedText can be reused, then restored before
  // returning.
  TStringList* self = const_cast<TStringList*>(this);
  char d = FDelimiter, q = FQuoteChar;
  bool strict = FStrictDelimiter;
  self->FDelimiter = ',';
  self->FQuoteChar = '"';
  self->FStrictDelimiter = false;
  std::string r = DelimitedText();
  self->FDelimiter = d;
  self->FQuoteChar = q;
  self->FStrictDelimiter = strict;
  return r;
}

void TStringList::SetCommaText(const std::string& Value) {
  char d = FDelimiter, q = FQuoteChar;
  bool strict = FStrictDelimiter;
  FDelimiter = ',';
  FQuoteChar = '"';
  FStrictDelimiter = false;
  SetDelimitedText(Value);
  FDelimiter = d;
  FQuoteChar = q;
  FStrictDelimiter = strict;
}

void TStringList::LoadFromFile(const std::string& FileName) {
  // Binary mode keeps CR bytes intact, so SetText does all the line splitting.
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFOpenError(Format(rtlconsts::SFileOpenError, {FileName, std::strerror(errno)}));
  std::stringstream ss;
  ss << in.rdbuf();
  SetText(ss.str());
}

void TStringList::SaveToFile(const std::string& FileName) const {
  // Path is replaced whole or left as it was; a failure raises EFCreateError.
  AtomicWriteFile(FileName, Text());
}

}  // namespace vcl
