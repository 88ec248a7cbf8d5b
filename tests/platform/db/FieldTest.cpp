/*
 * Tests conversions and value checks on the fields of an in-memory dataset. The fixture defines
 * one field per type, with S limited to 5 characters, opens the dataset and appends a record, so
 * every test writes fields of a record being inserted. The tests cover how nulls read, how a
 * string becomes a Boolean, conversions between types, errors that leave the old value in place,
 * and read-only fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "db/MemDataSet.h"
#include "GVTestBase.h"

using namespace vcl;

namespace {

// One field of each type in a dataset with one record being edited.
struct FieldTest : gvtest::TGVTest {
  TMemDataSet* DS = nullptr;
  void SetUp() override {
    TGVTest::SetUp();
    DS = New<TMemDataSet>(nullptr);
    DS->FieldDefs().Add("S", ftString, 5);
    DS->FieldDefs().Add("I", ftInteger);
    DS->FieldDefs().Add("L", ftLargeint);
    DS->FieldDefs().Add("F", ftFloat);
    DS->FieldDefs().Add("B", ftBoolean);
    DS->FieldDefs().Add("D", ftDateTime);
    DS->Open();
    // Append leaves the record in insert state, so the tests write fields without calling Edit.
    DS->Append();
  }
  void TearDown() override {
    DS->Free();
    TGVTest::TearDown();
  }
  TField* F(const char* Name) { return DS->FieldByName(Name); }
};

}  // namespace

TEST_F(FieldTest, NullFieldsReadAsNothing) {
  for (const char* n : {"S", "I", "L", "F", "B", "D"}) {
    TField* f = F(n);
    EXPECT_TRUE(f->IsNull()) << n;
    EXPECT_EQ(f->AsString(), "") << n;
    EXPECT_TRUE(f->AsVariant().IsNull()) << n;
  }
  // A null reads as 0, false or date 0 through the typed getters.
  EXPECT_EQ(F("I")->AsInteger(), 0);
  EXPECT_EQ(F("F")->AsFloat(), 0.0);
  EXPECT_FALSE(F("B")->AsBoolean());
  EXPECT_EQ(F("D")->AsDateTime(), 0.0);
  F("I")->SetAsInteger(3);
  F("I")->Clear();
  EXPECT_TRUE(F("I")->IsNull());
  // An unassigned variant clears a field just as Clear does.
  F("I")->SetAsVariant(Unassigned());
  EXPECT_TRUE(F("I")->IsNull());
}

// Text starting with T or Y in either case reads true, while "1", empty text and " T" with its
// leading space read false. Writing a Boolean stores "T" or "F".
TEST_F(FieldTest, StringFieldBooleanRule) {
  struct Case {
    const char* Text;
    bool Value;
  } cases[] = {{"T", true}, {"true", true}, {"Yes", true}, {"y", true}, {"F", false},
               {"no", false}, {"1", false}, {"", false}, {" T", false}};
  for (auto& c : cases) {
    F("S")->SetAsString(c.Text);
    EXPECT_EQ(F("S")->AsBoolean(), c.Value) << c.Text;
  }
  F("S")->SetAsBoolean(true);
  EXPECT_EQ(F("S")->AsString(), "T");
  F("S")->SetAsBoolean(false);
  EXPECT_EQ(F("S")->AsString(), "F");
}

// Rounding is half to even: 2.5 stores 2, and 1.5 read as an integer gives 2. The variant "7"
// becomes an integer variant.
TEST_F(FieldTest, TypedAccessConvertsOrRefuses) {
  TDateTime when = EncodeDateTime(2024, 3, 5, 14, 30, 15, 250);
  struct Case {
    const char* Name;
    std::function<void()> Write;
    std::function<void()> Check;
  };
  Case cases[] = {
      {"int from text", [&] { F("I")->SetAsString("12"); },
       [&] { EXPECT_EQ(F("I")->AsInteger(), 12); EXPECT_EQ(F("I")->AsFloat(), 12.0); }},
      {"int from float rounds half to even", [&] { F("I")->SetAsFloat(2.5); },
       [&] { EXPECT_EQ(F("I")->AsString(), "2"); }},
      {"int from variant", [&] { F("I")->SetAsVariant("7"); },
       [&] { EXPECT_EQ(F("I")->AsVariant(), Variant(7)); EXPECT_EQ(F("I")->AsVariant().VarType(), varInteger); }},
      {"large int", [&] { F("L")->SetAsLargeInt(Int64(1) << 40); },
       [&] { EXPECT_EQ(F("L")->AsString(), "1099511627776"); }},
      {"float from text", [&] { F("F")->SetAsString("1.5"); },
       [&] { EXPECT_EQ(F("F")->AsFloat(), 1.5); EXPECT_EQ(F("F")->AsInteger(), 2); }},
      {"boolean from text prefix", [&] { F("B")->SetAsString("f"); },
       [&] { EXPECT_FALSE(F("B")->AsBoolean()); EXPECT_EQ(F("B")->AsString(), "False"); }},
      {"boolean from variant", [&] { F("B")->SetAsVariant(1); },
       [&] { EXPECT_EQ(F("B")->AsString(), "True"); }},
      {"date-time from ISO text", [&] { F("D")->SetAsString("2024-03-05 14:30:15.250"); },
       [&] { EXPECT_EQ(F("D")->AsDateTime(), when); EXPECT_EQ(F("D")->AsVariant().VarType(), varDate); }},
      {"string holds a date-time as ISO text", [&] { F("S")->SetAsString(""); F("S")->SetSize(0); F("S")->SetAsDateTime(when); },
       [&] { EXPECT_EQ(F("S")->AsString(), "2024-03-05 14:30:15.250"); EXPECT_EQ(F("S")->AsDateTime(), when); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Write();
    c.Check();
  }
}

// Each bad write or typed read raises its own message, and the checks after the loop show every
// field still holds the value set here.
TEST_F(FieldTest, BadValuesRaiseAndKeepTheOldValue) {
  F("S")->SetAsString("ok");
  F("I")->SetAsInteger(1);
  F("F")->SetAsFloat(1);
  F("B")->SetAsBoolean(true);
  F("D")->SetAsDateTime(1);
  struct Case {
    const char* Name;
    std::function<void()> Write;
    std::string Message;
  };
  Case cases[] = {
      {"text too long", [&] { F("S")->SetAsString("toolong"); }, "Value of field 'S' is longer than 5 characters"},
      {"not an integer", [&] { F("I")->SetAsString("x"); }, "'x' is not a valid integer value"},
      {"out of range", [&] { F("I")->SetAsLargeInt(Int64(1) << 40); },
       "1099511627776 is not a valid value for field 'I'. The allowed range is -2147483648 to 2147483647"},
      {"integer as Boolean", [&] { F("I")->AsBoolean(); }, "Cannot access field 'I' as type Boolean"},
      {"not a number", [&] { F("F")->SetAsFloat(std::nan("")); }, "'nan' is not a valid floating point value"},
      {"not a Boolean", [&] { F("B")->SetAsString("maybe"); }, "'maybe' is not a valid boolean value"},
      {"not a date-time", [&] { F("D")->SetAsString("3/5/2024"); }, "'3/5/2024' is not a valid date and time"},
      {"date-time as integer", [&] { F("D")->AsInteger(); }, "Cannot access field 'D' as type Integer"},
  };
  // ADD_FAILURE rather than FAIL so that a write that does not raise does not stop the remaining
  // cases.
  for (auto& c : cases) {
    try {
      c.Write();
      ADD_FAILURE() << c.Name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
  }
  EXPECT_EQ(F("S")->AsString(), "ok");
  EXPECT_EQ(F("I")->AsInteger(), 1);
  EXPECT_EQ(F("F")->AsFloat(), 1.0);
  EXPECT_TRUE(F("B")->AsBoolean());
  EXPECT_EQ(F("D")->AsDateTime(), 1.0);
}

// A read-only field refuses writes even while its record is being inserted, and the message
// carries no dataset name.
TEST_F(FieldTest, ReadOnlyFieldRefusesWrites) {
  F("I")->SetReadOnly(true);
  try {
    F("I")->SetAsInteger(1);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Field 'I' cannot be modified");
  }
}
