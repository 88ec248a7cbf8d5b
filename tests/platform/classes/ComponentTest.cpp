/*
 * Checks component ownership, naming, notifications and state flags with TProbe. Each TProbe
 * appends to the shared Log when its Destroy body runs, for each removal it hears of (marked when
 * the removed component is destroying), and for each Loaded call. Tests clear Log before the steps
 * they compare, so the vector shows the order in which destruction and notifications happen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/Classes.h"

using namespace vcl;

namespace {

std::vector<std::string> Log;

class TProbe : public TComponent {
public:
  void Create(TComponent* AOwner) override { TComponent::Create(AOwner); }
  void Destroy() noexcept override {
    Log.push_back(Name() + ".Destroy");
    TComponent::Destroy();
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
      Log.push_back(Name() + " hears " + AComponent->Name() + (AComponent->ComponentState().Contains(csDestroying) ? " (destroying)" : ""));
      // Clearing Ref here is what the tests check to show that a freed component was reported.
      if (AComponent == Ref) Ref = nullptr;
    }
  }
  void Loaded() override {
    TComponent::Loaded();
    Log.push_back(Name() + ".Loaded");
  }
  TComponent* Ref = nullptr;
};

TProbe* Make(TComponent* Owner, const std::string& Name) {
  TProbe* p = New<TProbe>(Owner);
  p->SetName(Name);
  return p;
}

}  // namespace

TEST(Component, OwnerFreesItsComponentsLastFirst) {
  Log.clear();
  TProbe* form = Make(nullptr, "Form");
  Make(form, "A");
  Make(form, "B");
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(form->FindComponent("b")->Name(), "B");
  // The owner's Destroy body logs first, and then its components go, last made first.
  form->Free();
  // An owner ending takes its components out before freeing them: no owner notifications.
  EXPECT_EQ(Log, (std::vector<std::string>{"Form.Destroy", "B.Destroy", "A.Destroy"}));
}

TEST(Component, OwnerPassesARemovalOnToItsComponents) {
  TProbe* form = Make(nullptr, "Form");
  TProbe* a = Make(form, "A");
  TProbe* b = Make(form, "B");
  a->Ref = b;
  Log.clear();
  // B is owned by Form, so its removal reaches A through the owner without any FreeNotification.
  b->Free();
  EXPECT_EQ(a->Ref, nullptr);
  // The owner passes the notification on (B, still listed, hears of itself too) before it
  // handles it itself.
  EXPECT_EQ(Log, (std::vector<std::string>{"B.Destroy", "A hears B (destroying)", "B hears B (destroying)",
                                           "Form hears B (destroying)"}));
  form->Free();
}

TEST(Component, NamesAreIdentifiersAndUniqueUnderTheOwner) {
  TProbe* form = Make(nullptr, "Form");
  TProbe* a = Make(form, "A");
  TProbe* b = Make(form, "B");
  // Names clash regardless of case, and a name that is not an identifier is refused. A refused
  // name leaves the old one in place.
  EXPECT_THROW(b->SetName("a"), EComponentError);
  EXPECT_THROW(b->SetName("1x"), EComponentError);
  EXPECT_EQ(b->Name(), "B");
  // Emptying A's name frees that name for B.
  a->SetName("");
  b->SetName("A");
  form->Free();
}

TEST(Component, FreeNotificationIsCleanedUpWhicheverDiesFirst) {
  for (int order = 0; order < 2; ++order) {
    Log.clear();
    TProbe* x = Make(nullptr, "X");
    TProbe* y = Make(nullptr, "Y");
    x->Ref = y;
    // One FreeNotification links both ways, so whichever component dies first is reported to the
    // other.
    x->FreeNotification(y);
    if (order == 0) {
      y->Free();
      EXPECT_EQ(x->Ref, nullptr);
      EXPECT_NE(std::find(Log.begin(), Log.end(), "X hears Y (destroying)"), Log.end());
      x->Free();
    } else {
      x->Free();  // Y must forget X, or freeing Y would touch a dead component
      y->Free();
      // The first such entry is second to last, just ahead of Y.Destroy, so Y heard of X while X
      // was being freed.
      EXPECT_EQ(std::find(Log.begin(), Log.end(), "Y hears X (destroying)"), Log.end() - 2);
    }
  }
}

TEST(Component, RemovalNotificationComesAfterTheDescendantsDestroyBody) {
  Log.clear();
  TProbe* form = Make(nullptr, "Form");
  TProbe* watcher = Make(form, "W");
  TProbe* gone = Make(nullptr, "G");
  watcher->FreeNotification(gone);
  gone->Free();
  // There are exactly two entries: G's Destroy body and then W's removal notice, and nothing for
  // W's owner.
  ASSERT_EQ(Log.size(), 2u);
  EXPECT_EQ(Log[0], "G.Destroy");
  EXPECT_EQ(Log[1], "W hears G (destroying)");
  form->Free();
}

TEST(Component, DesigningPassesToOwnedComponentsAndLoadedClearsLoading) {
  TProbe* form = Make(nullptr, "Form");
  form->SetDesigning(true);
  TProbe* a = Make(form, "A");
  // A was made after Form became designing and still takes csDesigning from it.
  EXPECT_TRUE(a->ComponentState().Contains(csDesigning));
  a->SetLoading(true);
  EXPECT_TRUE(a->ComponentState().Contains(csLoading));
  Log.clear();
  a->Loaded();
  EXPECT_FALSE(a->ComponentState().Contains(csLoading));
  EXPECT_EQ(Log, std::vector<std::string>{"A.Loaded"});
  form->Free();
}
