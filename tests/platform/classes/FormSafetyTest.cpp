// Form files that must not lose or corrupt data: what the reader accepts the writer writes and
// the reader reads back, date-times outside the calendar are refused both ways, saving never
// follows a planted link nor loosens the file's mode, and owners stay fast and sound with many
// components.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GVTestBase.h"
#include "StreamTestClasses.h"
#include "rtl/DateUtils.h"

using namespace vcl;
using namespace streamtest;

namespace {

class FormSafety : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    RegisterStreamTestClasses();
    Log().clear();
  }
  void TearDown() override {
    Log().clear();
    TGVTest::TearDown();
  }
  TComponent* Read(const std::string& Text) { return Own(ReadComponentText(Text)); }
};

// A form of Depth nested objects, each with the given properties.
std::string Nested(int Depth, const std::string& Props = "") {
  std::string text;
  for (int i = 0; i < Depth; ++i)
    text += std::string(i ? "object W" + IntToStr(i) + ": TWidget\n" : "object Form1: TTestForm\n") + Props;
  for (int i = 0; i < Depth; ++i) text += "end\n";
  return text;
}

TEST_F(FormSafety, WhatIsReadIsWrittenAndReadBack) {
  for (int depth : {2, 63, 64}) {
    for (const char* props : {"", "  Items = <\n    item\n      Name = 'a'\n    end>\n"}) {
      SCOPED_TRACE(IntToStr(depth) + " " + props);
      TComponent* root = Read(Nested(depth, props));
      std::string written = WriteComponentText(root);
      TComponent* again = Read(written);
      EXPECT_EQ(WriteComponentText(again), written);
    }
  }
  EXPECT_THROW(ReadComponentText(Nested(65)), EParserError);
}

TEST_F(FormSafety, TheWriterRefusesWhatTheReaderWouldRefuse) {
  // Owners nested deeper in code than a file may hold: no file is written that cannot be read.
  TComponent* root = Own(New<TTestForm>(nullptr));
  root->SetName("Form1");
  TComponent* owner = root;
  for (int i = 1; i < 65; ++i) {
    owner = New<TWidget>(owner);
    owner->SetName("W" + IntToStr(i));
  }
  EXPECT_THROW(WriteComponentText(root), EWriteError);
  owner->Free();
  EXPECT_NO_THROW(ReadComponentText(WriteComponentText(root))->Free());
}

TEST_F(FormSafety, DateTimesOutsideTheCalendarAreRefused) {
  for (const char* start : {"1e300", "-1e300", "2958466.0", "-693594.0", "99999999999999"}) {
    EXPECT_THROW(ReadComponentText("object Form1: TTestForm\n  Start = " + std::string(start) + "\nend\n"), EReadError)
        << start;
  }
  TTestForm* form = Own(New<TTestForm>(nullptr));
  form->SetName("Form1");
  for (double v : {std::nan(""), 1e300, EncodeDate(9999, 12, 31) + 1, EncodeDate(1, 1, 1) - 1}) {
    form->SetStart(v);
    EXPECT_THROW(WriteComponentText(form), EWriteError) << v;
  }
  // Both ends of the calendar travel.
  for (double v : {EncodeDate(1, 1, 1), EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)}) {
    form->SetStart(v);
    auto* again = dynamic_cast<TTestForm*>(Read(WriteComponentText(form)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Start(), v);
  }
}

std::string Slurp(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(FormSafety, SavingNeverFollowsAPlantedLinkAndKeepsTheMode) {
  std::string dir = ::testing::TempDir() + "gv_formsafety_" + IntToStr(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  std::string file = dir + "/Form1.dfm", victim = dir + "/victim", planted = file + ".tmp";
  {
    std::ofstream(victim) << "precious";
    std::ofstream(file) << "old";
  }
  ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  TTestForm* form = Own(New<TTestForm>(nullptr));
  form->SetName("Form1");
  WriteComponentFile(form, file);
  EXPECT_EQ(Slurp(victim), "precious");
  EXPECT_EQ(Slurp(file), WriteComponentText(form));
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  for (const std::string& f : {file, victim, planted}) std::remove(f.c_str());
  EXPECT_EQ(rmdir(dir.c_str()), 0);  // no temporary file left behind
}

// Tells its owner's other components apart: frees one named Victim when told of an insertion.
class TFreer : public TComponent {
public:
  std::vector<std::string>* Seen = nullptr;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opInsert || !Owner()) return;
    if (Seen) Seen->push_back(Name());
    if (TComponent* victim = Owner()->FindComponent("Victim")) victim->Free();
  }
};

TEST_F(FormSafety, OwnersNotifyEachComponentOnceAndFindThemByName) {
  TComponent* owner = Own(New<TComponent>(nullptr));
  std::vector<std::string> seen;
  for (const char* name : {"A", "Victim", "B", "C"}) {
    auto* c = New<TFreer>(owner);
    c->SetName(name);
    c->Seen = &seen;
  }
  seen.clear();
  New<TComponent>(owner);  // A frees Victim before it is told; B and C are told once
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(owner->ComponentCount(), 4);
  // Names are found without regard to case, and follow renames, moves and ends.
  TComponent* b = owner->FindComponent("b");
  ASSERT_TRUE(b);
  b->SetName("Bee");
  EXPECT_EQ(owner->FindComponent("B"), nullptr);
  EXPECT_EQ(owner->FindComponent("BEE"), b);
  TComponent* other = Own(New<TComponent>(nullptr));
  other->InsertComponent(b);
  EXPECT_EQ(owner->FindComponent("Bee"), nullptr);
  EXPECT_EQ(other->FindComponent("bee"), b);
  auto* again = New<TComponent>(owner);
  again->SetName("Bee");  // the name is free again here
  again->Free();
  EXPECT_EQ(owner->FindComponent("Bee"), nullptr);
  EXPECT_THROW(New<TComponent>(owner)->SetName("a"), EComponentError);
}

}  // namespace
