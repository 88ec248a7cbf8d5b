// An in-memory dataset: fields defined in code, records kept while it is closed. It can be
// made unidirectional or read-only, and any operation can be made to fail (test seam).
#pragma once

#include <array>
#include <string>
#include <vector>

#include <tembrel/platform/db/DB.h>

namespace vcl {

class TMemDataSet : public TDataSet {
public:
  void Create(TComponent* AOwner) override;

  // Adds a stored record, values in field-definition order, converted to the fields' types.
  // While open it joins the end of the records silently (a load, not an edit).
  void AddRow(const std::vector<Variant>& Values);
  void ClearRows();

  bool IsUniDirectional() const override { return FUniDirectional; }
  void SetUniDirectional(bool Value) { FUniDirectional = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool CanModify() const override { return Active() && !FReadOnly; }

  // Makes Operation raise EDatabaseError with Message from its (Skip + 1)-th call on.
  void FailOn(TDataSetOperation Operation, int Skip = 0, const std::string& Message = "Simulated failure");
  void ClearFailures();
  // How often Operation was called since the last ClearFailures.
  int CallCount(TDataSetOperation Operation) const { return FCalls[Operation]; }

protected:
  void InternalOpen() override;
  void InternalClose() override;
  void BeforeOperation(TDataSetOperation Operation) override;

private:
  TRecordValues Convert(const std::vector<Variant>& Values) const;
  struct TFailure {
    bool Armed = false;
    int Skip = 0;
    std::string Message;
  };
  std::vector<TRecordValues> FStored;
  std::array<TFailure, doRefresh + 1> FFailures{};
  std::array<int, doRefresh + 1> FCalls{};
  bool FUniDirectional = false;
  bool FReadOnly = false;
};

}  // namespace vcl
