/*
 * Checks how Variant keeps an empty value apart from Null and how each kind converts to integer,
 * Int64, float, Boolean, string and date-time. It also checks which conversions raise
 * EVariantTypeCastError instead of wrapping or guessing, and when two variants count as equal.
 */
#include <gtest/gtest.h>

#include "rtl/Variants.h"

using namespace vcl;

TEST(Variant, EmptyAndNullAreApart) {
  Variant empty, null = Null();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(null.IsEmpty());
  EXPECT_NE(empty, null);
  EXPECT_EQ(null, Null());
  // Empty reads as nothing; Null converts to nothing and says so.
  EXPECT_EQ(empty.AsInteger(), 0);
  EXPECT_EQ(empty.AsString(), "");
  EXPECT_FALSE(empty.AsBoolean());
  EXPECT_EQ(VarToStr(null), "");
  try {
    null.AsInteger();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (Integer)");
  }
}

TEST(Variant, ConvertsBetweenKinds) {
  // A true Boolean reads as -1, yet the equality test below still keeps Variant(true) apart from
  // Variant(-1) because their kinds differ.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant("42").AsInteger(), 42);
  // 2.5 gives 2 while 3.5 gives 4: a tie goes to the even neighbour, not away from zero.
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // half to even
  EXPECT_EQ(Variant(3.5).AsInt64(), 4);
  EXPECT_EQ(Variant(Int64(1) << 40).AsInt64(), Int64(1) << 40);
  EXPECT_EQ(Variant("1.25").AsFloat(), 1.25);
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant(0).AsBoolean());
  EXPECT_EQ(Variant(7).AsString(), "7");
  EXPECT_EQ(Variant(false).AsString(), "False");
  TDateTime d = EncodeDateTime(2024, 3, 5, 14, 30, 0, 0);
  EXPECT_EQ(Variant("2024-03-05 14:30").AsDateTime(), d);
  EXPECT_EQ(VarFromDateTime(d).VarType(), varDate);
  EXPECT_EQ(VarFromDateTime(d).AsFloat(), d);
  // No silent wrap-around or guessing.
  EXPECT_THROW(Variant(Int64(1) << 40).AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant(1e30).AsInt64(), EVariantTypeCastError);
  EXPECT_THROW(Variant("abc").AsFloat(), EVariantTypeCastError);
  EXPECT_THROW(Variant("abc").AsBoolean(), EVariantTypeCastError);
  EXPECT_THROW(Variant("soon").AsDateTime(), EVariantTypeCastError);
}

TEST(Variant, EqualityComparesNumbersByValueAndKindsOtherwise) {
  EXPECT_EQ(Variant(2), Variant(Int64(2)));
  EXPECT_EQ(Variant(2), Variant(2.0));
  EXPECT_NE(Variant(2), Variant("2"));
  EXPECT_NE(Variant(true), Variant(-1));
  EXPECT_NE(VarFromDateTime(1.0), Variant(1.0));
  EXPECT_EQ(Variant("a"), Variant(std::string("a")));
}
