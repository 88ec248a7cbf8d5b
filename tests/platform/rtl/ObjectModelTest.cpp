/*
 * Tests the object model built on New and Free. TBase and TDerived append each Create, Hook and
 * Destroy call to the shared Log, so a test can check the order in which construction and
 * destruction reach overrides and base methods. The remaining tests cover class references, sets
 * and events, and, when GV_LIFE_CHECKS is defined, the aborts for objects not made by New or not
 * ended by Free.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Lifetime.h"
#include "rtl/System.h"
#include "rtl/SysUtils.h"

using namespace vcl;

namespace {

// Shared by every test in this file, so each test clears it before it relies on its contents.
std::vector<std::string> Log;

class TBase : public TObject {
public:
  virtual void Create(int Value) {
    Log.push_back("Base.Create");
    // A virtual call made here reaches TDerived::Hook, which a call from a C++ constructor would
    // not; the first test expects "Derived.Hook" in the log.
    Hook();
    FValue = Value;
  }
  void Destroy() noexcept override {
    Log.push_back("Base.Destroy");
    TObject::Destroy();
  }
  virtual void Hook() { Log.push_back("Base.Hook"); }
  int FValue = 0;
};

class TDerived : public TBase {
public:
  void Create(int Value) override {
    Log.push_back("Derived.Create");
    TBase::Create(Value);
    // The throw comes after TBase::Create has run, so the failing-create test can check that
    // Destroy still ran down to "Base.Destroy".
    if (Value < 0) throw EConvertError("negative");
  }
  void Destroy() noexcept override {
    Log.push_back("Derived.Destroy");
    TBase::Destroy();
  }
  void Hook() override { Log.push_back("Derived.Hook"); }
};

}  // namespace

TEST(ObjectModel, CreateReachesOverridesAndDestroyChainsToTheBase) {
  Log.clear();
  TDerived* d = New<TDerived>(3);
  EXPECT_EQ(d->FValue, 3);
  d->Free();
  EXPECT_EQ(Log, (std::vector<std::string>{"Derived.Create", "Base.Create", "Derived.Hook", "Derived.Destroy",
                                           "Base.Destroy"}));
}

TEST(ObjectModel, FailingCreateRunsDestroyAndRethrows) {
  Log.clear();
  EXPECT_THROW(New<TDerived>(-1), EConvertError);
  EXPECT_EQ(Log.back(), "Base.Destroy");
}

TEST(ObjectModel, ClassReferenceCreatesTheChosenClass) {
  Log.clear();
  TClassOf<TBase> cls = TClassOf<TBase>::Of<TDerived>();
  TBase* b = cls.Create(5);
  EXPECT_TRUE(cls.IsClassOf(b));
  EXPECT_EQ(b->ClassName(), "TDerived");
  b->Free();
  TBase* p = nullptr;
  // FreeAndNil is given a null pointer and must accept it without any effect.
  FreeAndNil(p);  // null is fine
}

TEST(ObjectModel, SetOperations) {
  enum E { a, b, c };
  TSet<E> s{a, c};
  EXPECT_TRUE(s.Contains(a));
  EXPECT_FALSE(s.Contains(b));
  EXPECT_EQ(s - a, TSet<E>{c});
  EXPECT_TRUE(TSet<E>{c} <= s);
  EXPECT_TRUE((s * TSet<E>{b}).Empty());
}

TEST(ObjectModel, EventsKnowWhetherTheyAreAssigned) {
  TNotifyEvent e;
  EXPECT_FALSE(e.Assigned());
  TObject* seen = nullptr;
  e = [&](TObject* Sender) { seen = Sender; };
  TOwned<TBase> o(New<TBase>(0));
  e(o.Get());
  EXPECT_EQ(seen, o.Get());
}

#ifdef GV_LIFE_CHECKS
// Objects come from New and end by Free; anything else stops the program where it happens.
TEST(ObjectModelDeathTest, AnObjectNotMadeByNewOrNotEndedByFreeAborts) {
  // The threadsafe style runs each death statement in a newly started copy of the test program
  // instead of a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH({ TBase b; }, "object not made by New destroyed");
  EXPECT_DEATH(
      {
        TBase b;
        b.Free();
      },
      "TBase freed but not made by New");
  EXPECT_DEATH(delete New<TBase>(0), "object made by New destroyed without Free");
  TBase* kept = New<TBase>(0);
  kept->Free();  // the sound path passes
}
#endif
