/*
 * Implements an in-memory dataset. Rows added while it is closed are kept in FStored, handed to
 * the dataset on open and taken back on close, so they survive closing and reopening. Rows added
 * while it is open go straight to the open records. BeforeOperation counts each operation's calls,
 * and once FailOn has armed an operation, it raises the configured error after the first Skip
 * calls.
 */
#include "db/MemDataSet.h"

namespace vcl {

void TMemDataSet::Create(TComponent* AOwner) { TDataSet::Create(AOwner); }

TRecordValues TMemDataSet::Convert(const std::vector<Variant>& Values) const {
  const TFieldDefs& defs = FieldDefs();
  // A row must supply exactly one value per field definition, and each value is converted to its
  // definition's type.
  if (static_cast<int>(Values.size()) != defs.Count())
    DatabaseError(Format("%d values given for %d fields", {static_cast<int>(Values.size()), defs.Count()}), this);
  TRecordValues rec;
  rec.reserve(Values.size());
  for (int i = 0; i < defs.Count(); ++i) rec.push_back(ConvertValue(Values[static_cast<std::size_t>(i)], defs[i].DataType));
  return rec;
}

void TMemDataSet::AddRow(const std::vector<Variant>& Values) {
  TRecordValues rec = Convert(Values);
  if (Active()) AddRecord(std::move(rec));
  else FStored.push_back(std::move(rec));
}

void TMemDataSet::ClearRows() {
  CheckInactive();
  FStored.clear();
}

void TMemDataSet::InternalOpen() { ReplaceRecords(FStored); }

void TMemDataSet::InternalClose() { FStored = TakeRecords(); }

void TMemDataSet::FailOn(TDataSetOperation Operation, int Skip, const std::string& Message) {
  // Arming resets the call count, so Skip counts from now on; e.g. with Skip 2, two calls pass and
  // the third and every later call fails.
  FFailures[Operation] = TFailure{true, Skip, Message};
  FCalls[Operation] = 0;
}

void TMemDataSet::ClearFailures() {
  // Disarms every operation and zeroes all counts.
  FFailures.fill(TFailure{});
  FCalls.fill(0);
}

void TMemDataSet::BeforeOperation(TDataSetOperation Operation) {
  int calls = ++FCalls[Operation];
  const TFailure& f = FFailures[Operation];
  if (f.Armed && calls > f.Skip) DatabaseError(f.Message, this);
}

}  // namespace vcl
