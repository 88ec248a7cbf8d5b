// Controls read from a form file get the component they are nested in as parent, and the
// writer nests them under their parent again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GVTestBase.h"
#include "classes/Streaming.h"
#include "controls/ExtCtrls.h"
#include "controls/Forms.h"
#include "controls/StdCtrls.h"

namespace gvtest {
namespace {

using namespace vcl;

// A windowed control that holds others, one that takes the focus, and a control that holds
// nothing.
class TNestPanel : public TCustomControl {};
class TNestEdit : public TCustomControl {};
class TNestImage : public TGraphicControl {};
class TNestForm : public TForm {};

// Registers the four nest classes once per process, and the static flag makes repeated SetUp calls
// harmless. Left defaults to 0, so a control at 0 writes no Left line. TabOrder defaults to -1, so
// any real tab order is written.
void RegisterNestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  DefineClass<TNestForm, TComponent>("TNestForm");
  DefineClass<TNestPanel, TComponent>("TNestPanel")
      .Property("Left", &TNestPanel::Left, &TNestPanel::SetLeft).Default(0)
      .Property("TabOrder", &TNestPanel::TabOrder, &TNestPanel::SetTabOrder).Default(-1);
  DefineClass<TNestEdit, TComponent>("TNestEdit")
      .Property("Left", &TNestEdit::Left, &TNestEdit::SetLeft).Default(0)
      .Property("TabOrder", &TNestEdit::TabOrder, &TNestEdit::SetTabOrder).Default(-1);
  DefineClass<TNestImage, TComponent>("TNestImage").Property("Left", &TNestImage::Left, &TNestImage::SetLeft).Default(0);
}

class FormNestingTest : public TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    RegisterNestClasses();
  }
  // Reads a form file and passes the root through the base fixture's Own.
  TComponent* Read(const std::string& Text) { return Own(ReadComponentText(Text)); }
  // Yields null when Name is missing or names a component that is not a control.
  static TControl* Control(TComponent* Root, const std::string& Name) {
    return dynamic_cast<TControl*>(Root->FindComponent(Name));
  }
};

// Each case: the form file (as the writer writes it), then per component "Path:Parent:Owner"
// (the path of names below the form) and the tab orders "Name=N" of the windowed controls.
struct TNestCase {
  // Must equal the writer's output byte for byte, since the test compares the written form with
  // it.
  const char* Text;
  // The path is split from the rest at the first colon, and a dotted path such as Tick.E names a
  // component owned by Tick. An empty Parent means the component is not a control or has no
  // parent.
  std::vector<std::string> Links;
  // Looked up with the form's FindComponent, so only components the form owns can be listed.
  std::vector<std::string> TabOrders;
};

// In the second case, Caption and Inner are parented by Panel yet owned by F. Inner and Planner
// both have tab order 0 because tab orders count within each parent.
const TNestCase NestCases[] = {
    {"object F: TNestForm\n"
     "  object Planner: TNestEdit\n"
     "    Left = 8\n"
     "    TabOrder = 0\n"
     "  end\n"
     "end\n",
     {"Planner:F:F"},
     {"Planner=0"}},
    {"object F: TNestForm\n"
     "  object Source: TTimer\n"
     "    Interval = 50\n"
     "  end\n"
     "  object Panel: TNestPanel\n"
     "    Left = 4\n"
     "    TabOrder = 1\n"
     "    object Caption: TLabel\n"
     "      Left = 2\n"
     "      Top = 0\n"
     "      Width = 33\n"
     "      Height = 14\n"
     "      Caption = 'Name'\n"
     "    end\n"
     "    object Inner: TNestEdit\n"
     "      TabOrder = 0\n"
     "    end\n"
     "  end\n"
     "  object Planner: TNestEdit\n"
     "    TabOrder = 0\n"
     "  end\n"
     "end\n",
     {"Source::F", "Panel:F:F", "Caption:Panel:F", "Inner:Panel:F", "Planner:F:F"},
     {"Panel=1", "Inner=0", "Planner=0"}},
    // Tab orders that only fit once every sibling has been read.
    {"object F: TNestForm\n"
     "  object A: TNestEdit\n"
     "    TabOrder = 2\n"
     "  end\n"
     "  object B: TNestEdit\n"
     "    TabOrder = 1\n"
     "  end\n"
     "  object C: TNestEdit\n"
     "    TabOrder = 0\n"
     "  end\n"
     "end\n",
     {"A:F:F", "B:F:F", "C:F:F"},
     {"A=2", "B=1", "C=0"}},
    // A control in a component that is no control is only owned, as before.
    {"object F: TNestForm\n"
     "  object Tick: TTimer\n"
     "    object E: TNestEdit\n"
     "    end\n"
     "  end\n"
     "end\n",
     {"Tick::F", "Tick.E::Tick"},
     {}},
};

// Each case is read, its parent, owner and tab-order links are checked, and the written text is
// compared with the source.
TEST_F(FormNestingTest, ReadNestsControlsInTheirParentAndWriteGivesTheSameText) {
  for (const TNestCase& c : NestCases) {
    SCOPED_TRACE(c.Text);
    auto* form = dynamic_cast<TNestForm*>(Read(c.Text));
    ASSERT_NE(form, nullptr);
    for (const std::string& link : c.Links) {
      // The name ends at the first colon and may be a dotted path, which FindNestedComponent
      // resolves below the form.
      std::string name = link.substr(0, link.find(':'));
      TComponent* comp = FindNestedComponent(form, name);
      ASSERT_NE(comp, nullptr) << name;
      auto* control = dynamic_cast<TControl*>(comp);
      std::string parent = control && control->Parent() ? control->Parent()->Name() : "";
      std::string owner = comp->Owner() ? comp->Owner()->Name() : "";
      EXPECT_EQ(name + ":" + parent + ":" + owner, link);
    }
    for (const std::string& t : c.TabOrders) {
      std::string name = t.substr(0, t.find('='));
      auto* w = dynamic_cast<TWinControl*>(form->FindComponent(name));
      ASSERT_NE(w, nullptr) << name;
      EXPECT_EQ(name + "=" + std::to_string(w->TabOrder()), t);
    }
    // Showing the form must make every parented control show and must not change what is written
    // next.
    form->Show();
    for (const std::string& link : c.Links) {
      auto* control = dynamic_cast<TControl*>(FindNestedComponent(form, link.substr(0, link.find(':'))));
      if (control && control->Parent()) {
        EXPECT_TRUE(control->Showing()) << control->Name();
      }
    }
    EXPECT_EQ(WriteComponentText(form), c.Text);
  }
}

// A form built in code writes its controls under their parents, and the text reads back to
// the same tree.
TEST_F(FormNestingTest, AFormBuiltInCodeRoundTrips) {
  // Owner and parent differ on purpose here: the form owns everything but the timer.
  auto* form = Own(New<TNestForm>(nullptr));
  form->SetName("F");
  auto* panel = New<TNestPanel>(form);
  panel->SetName("Panel");
  auto* edit = New<TNestEdit>(form);
  edit->SetName("Edit");
  auto* label = New<TLabel>(form);
  label->SetName("Tag");
  label->SetCaption("");
  auto* timer = New<TTimer>(panel);  // owned by the panel, so written inside it
  timer->SetName("Tick");
  // The expected text below puts the panel's own timer ahead of Edit and Tag, which the form owns
  // but the panel parents.
  edit->SetParent(panel);
  label->SetParent(panel);
  panel->SetParent(form);
  std::string text = WriteComponentText(form);
  EXPECT_EQ(text,
            "object F: TNestForm\n"
            "  object Panel: TNestPanel\n"
            "    TabOrder = 0\n"
            "    object Tick: TTimer\n"
            "    end\n"
            "    object Edit: TNestEdit\n"
            "      TabOrder = 0\n"
            "    end\n"
            "    object Tag: TLabel\n"
            "      Left = 0\n"
            "      Top = 0\n"
            "      Width = 3\n"
            "      Height = 14\n"
            "    end\n"
            "  end\n"
            "end\n");
  auto* read = dynamic_cast<TNestForm*>(Read(text));
  ASSERT_NE(read, nullptr);
  // After reading, Tag is parented by the read Panel and Tick is owned by it, just as when built
  // in code.
  EXPECT_EQ(Control(read, "Tag")->Parent(), read->FindComponent("Panel"));
  TComponent* readPanel = read->FindComponent("Panel");
  ASSERT_NE(readPanel, nullptr);
  EXPECT_NE(readPanel->FindComponent("Tick"), nullptr);
  EXPECT_EQ(WriteComponentText(read), text);
}

TEST_F(FormNestingTest, AControlInsideWhatCannotHoldItIsAnErrorOfItsLine) {
  struct TBad {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"object F: TNestForm\n  object Image: TNestImage\n    object L: TLabel\n    end\n  end\nend\n",
       "Error reading L: 'Image' cannot contain controls on line 3"},
      {"object F: TNestForm\n  object Image: TNestImage\n    object E: TNestEdit\n    end\n  end\nend\n",
       "Error reading E: 'Image' cannot contain controls on line 3"},
      {"object F: TNestForm\n  object Panel: TNestPanel\n    object Image: TNestImage\n\n      object E: TNestEdit\n"
       "      end\n    end\n  end\nend\n",
       "Error reading E: 'Image' cannot contain controls on line 5"},
  };
  for (const TBad& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      Own(ReadComponentText(c.Text));
      // Reached only when the read succeeds, which counts as a failure.
      ADD_FAILURE() << "read";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

}  // namespace
}  // namespace gvtest
