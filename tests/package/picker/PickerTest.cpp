#include <gtest/gtest.h>

#include "PickerFixture.h"
#include "rtl/Lifetime.h"

using namespace vcl;
using gvtest::PickerTest;
using gvtest::TFakeFolder;

namespace {

TEST_F(PickerTest, DialogLayout) {
  EXPECT_EQ(Form->Owner(), Application());
  EXPECT_EQ(Form->Caption(), "Select Outlook Folder");
  EXPECT_EQ(Form->ClientWidth(), 300);
  EXPECT_EQ(Form->ClientHeight(), 400);
  EXPECT_TRUE(Form->BorderIcons().Empty());
  EXPECT_EQ(Form->BorderStyle(), bsSizeable);
  EXPECT_EQ(Form->Position(), poScreenCenter);
  EXPECT_TRUE(Form->KeyPreview());
  EXPECT_FALSE(Form->PromptLabel()->ShowAccelChar());
  EXPECT_EQ(Form->PromptLabel()->BoundsRect(),
            (TRect{8, 8, Form->PromptLabel()->Left() + Form->PromptLabel()->Width(),
                   8 + Form->PromptLabel()->Height()}));
  EXPECT_EQ(Form->TreeView()->BoundsRect(), (TRect{8, 32, 292, 360}));
  EXPECT_EQ(Form->TreeView()->Anchors(), (TAnchors{akLeft, akTop, akRight, akBottom}));
  EXPECT_EQ(Form->TreeView()->Images(), Form->ImageList());
  EXPECT_EQ(Form->OKButton()->BoundsRect(), (TRect{140, 367, 212, 392}));
  EXPECT_EQ(Form->CancelButton()->BoundsRect(), (TRect{220, 367, 292, 392}));
  for (TButton* b : {Form->OKButton(), Form->CancelButton()})
    EXPECT_EQ(b->Anchors(), (TAnchors{akRight, akBottom}));
  EXPECT_EQ(Form->OKButton()->Caption(), "OK");
  EXPECT_EQ(Form->OKButton()->Action(), Form->OKAction());
  EXPECT_TRUE(Form->OKButton()->Default());
  EXPECT_EQ(Form->CancelButton()->Caption(), "Cancel");
  EXPECT_TRUE(Form->CancelButton()->Cancel());
  EXPECT_EQ(Form->CancelButton()->ModalResult(), mrCancel);
  // Twelve 16-pixel glyphs, magenta transparent.
  EXPECT_EQ(Form->ImageList()->Count(), 12);
  EXPECT_EQ(Form->ImageList()->Width(), 16);
  EXPECT_EQ(Form->ImageList()->Height(), 16);
  EXPECT_EQ(Form->BiDiMode(), bdLeftToRight);
}

TEST_F(PickerTest, DialogTakesTheApplicationsReadingOrder) {
  Application()->SetBiDiMode(bdRightToLeft);
  auto restore = ScopeExit([] { Application()->SetBiDiMode(bdLeftToRight); });
  TOwned<TSelectOutlookFolderForm> rtl(CreateSelectFolderForm());
  EXPECT_EQ(rtl->BiDiMode(), bdRightToLeft);
}

TEST_F(PickerTest, BothFolderStripsAreInThePackage) {
  for (const char* name : {"GVOUTLOOKXPFOLDERS", "GVOUTLOOK2003FOLDERS"}) {
    auto bmp = MakeOwned<TBitmap>();
    bmp->LoadFromResourceName(ModuleHandle("Tembrel" + IntToStr(GV_PACKAGE_VERSION) + "30"), name);
    EXPECT_EQ(bmp->Width(), 192) << name;
    EXPECT_EQ(bmp->Height(), 16) << name;
    EXPECT_EQ(bmp->PixelFormat(), pf24bit) << name;
    EXPECT_EQ(bmp->PixelRGB(0, 0), 0xFF00FFu) << name;  // the transparent colour
  }
}

// Without a filter every folder shows, each level sorted, the stores in the namespace's order
// and expanded one level; glyphs follow the item type, the store and the default folders.
TEST_F(PickerTest, EveryFolderWithoutAFilter) {
  TFakeFolder* zed = Ns->AddStore("Zed");
  TFakeFolder* kinds = zed->Add("Kinds", itMail);
  const char* names[] = {"m0", "a1", "c2", "t3", "j4", "n5", "p6", "d7", "x8"};
  for (int t = 8; t >= 0; --t) kinds->Add(names[t], t);
  Ns->SetDefault(olFolderDeletedItems, zed->Add("Bin", itMail));
  Ns->SetDefault(olFolderOutbox, zed->Add("Out", itMail));
  Ns->SetDefault(olFolderSentMail, zed->Add("Sent", itMail));
  Ns->SetDefault(olFolderDrafts, zed->Add("Drafts", itMail));
  MakeMailbox();
  Load();
  EXPECT_EQ(Outline(),
            "Zed:6+(Bin:7 Drafts:11 Kinds:0(a1:1 c2:2 d7:0 j4:4 m0:0 n5:5 p6:0 t3:3 x8:0) Out:8 Sent:9) "
            "Mailbox:6+(Archive:0 Calendar:1(Holidays:1 Team:1) Inbox:10 Projects:0(Plans:1))");
  EXPECT_EQ(Form->TreeView()->TopItem(), Node("Zed"));
  EXPECT_EQ(Form->TreeView()->Selected(), nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Node("Zed\\Kinds\\x8")->Data()), 8u);
}

// The tree paints each node's glyph, with the magenta of the strip left transparent.
TEST_F(PickerTest, TreePaintsTheGlyphs) {
  MakeMailbox();
  Load();
  Form->Show();
  TTreeView* tree = Form->TreeView();
  const int top = (tree->ItemHeight() - 16) / 2;
  const int left = tree->Indent();                             // a top-level node's glyph
  EXPECT_EQ(Host->Pixel(tree, left + 5, top + 5), 0xC8D0D4u);  // the store's cabinet
  EXPECT_EQ(Host->Pixel(tree, left, top), 0xFFFFFFu);          // the window colour through the mask
  // The inbox, the first child shown after Archive and Calendar, has its tray.
  const int row = 3 * tree->ItemHeight() + top;
  EXPECT_EQ(Host->Pixel(tree, 2 * tree->Indent() + 5, row + 12), 0xD2B4A5u);
}

// With a filter only the matching folders and the folders on the way to them stay; a matching
// folder none of whose subfolders matches stays without children; a type above 7 is in no filter.
TEST_F(PickerTest, FilterPrunes) {
  MakeMailbox();
  TFakeFolder* pub = Ns->AddStore("Public");
  pub->Add("News", itPost)->Add("Odd", 9)->Add("Inner", 9);
  TFakeFolder* notes = pub->Add("Notes", itNote);
  notes->Add("Zulu", itMail);
  notes->Add("Alpha", itNote);
  const std::string mailbox = "Mailbox:6+(Calendar:1(Holidays:1 Team:1) Projects:0(Plans:1))";
  struct TCase {
    TGVOutlookItemTypes Filter;
    std::string Outline;
  } cases[] = {{{itAppointment}, mailbox},
               {{itNote}, "Public:6+(Notes:5(Alpha:5))"},
               {{itPost}, "Public:6+(News:0)"},
               {{itAppointment, itNote}, mailbox + " Public:6+(Notes:5(Alpha:5))"},
               {{itContact}, ""}};
  for (const TCase& c : cases) {
    Form = Own(CreateSelectFolderForm());
    Load(c.Filter);
    EXPECT_EQ(Outline(), c.Outline) << c.Filter.ToBits();
  }
}

TEST_F(PickerTest, OKEnabledOnlyWhereAFolderCanBeChosen) {
  MakeMailbox();
  TFakeFolder* cal = Ns->Stores[0]->Children[1].Get();
  cal->Add("A\\B", itAppointment)->Add("Inner", itAppointment);
  Load({itAppointment});
  TTreeNode* slashed = Node("Mailbox\\Calendar")->Item(0);
  ASSERT_EQ(slashed->Text(), "A\\B");
  struct TCase {
    TTreeNode* Node;
    bool Enabled;
  } cases[] = {{nullptr, false},
               {Node("Mailbox"), false},
               {Node("Mailbox\\Projects"), false},
               {Node("Mailbox\\Projects\\Plans"), true},
               {Node("Mailbox\\Calendar"), true},
               {slashed, false},
               {slashed->Item(0), false}};
  for (const TCase& c : cases) {
    Form->TreeView()->SetSelected(c.Node);
    Form->OKAction()->Update();
    EXPECT_EQ(Form->OKAction()->Enabled(), c.Enabled) << (c.Node ? c.Node->Text() : "no node");
  }
  // Without a filter any folder may be chosen, but not one whose path cannot name it.
  Form = Own(CreateSelectFolderForm());
  Load();
  TTreeView* tree = Form->TreeView();
  for (int i = 0; i < tree->Items()->Count(); ++i) {
    TTreeNode* n = tree->Items()->Item(i);
    tree->SetSelected(n);
    Form->OKAction()->Update();
    bool slash = n->Text() == "A\\B" || (n->Parent() && n->Parent()->Text() == "A\\B");
    EXPECT_EQ(Form->OKAction()->Enabled(), !slash) << n->Text();
  }
}

TEST_F(PickerTest, OKGivesThePathFromTheStoreDown) {
  MakeMailbox();
  Load();
  Form->SetFolderPath("Old\\Path");
  Form->TreeView()->SetSelected(Node("Mailbox\\Calendar\\Team"));
  EXPECT_TRUE(Form->OKAction()->Execute());
  EXPECT_EQ(Form->FolderPath(), "Mailbox\\Calendar\\Team");
  EXPECT_EQ(Form->ModalResult(), mrOk);
  Form->TreeView()->SetSelected(Node("Mailbox"));
  Form->OKAction()->Execute();
  EXPECT_EQ(Form->FolderPath(), "Mailbox");
}

// A failure inside one folder's subtree ends that subtree only: what was added stays and the
// rest of the tree is built.
TEST_F(PickerTest, FailureInsideASubtreeKeepsWhatWasAdded) {
  MakeMailbox();
  TFakeFolder* box = Ns->Stores[0].Get();
  TFakeFolder* broken = box->Add("Broken", itAppointment);
  broken->Add("Lost", itAppointment);
  broken->Subfolders->Fail = "Item";
  box->Add("Unreadable", itAppointment)->Fail = "Name";
  Load();
  EXPECT_EQ(Outline(),
            "Mailbox:6+(Archive:0 Broken:1 Calendar:1(Holidays:1 Team:1) Inbox:10 Projects:0(Plans:1))");
  // A folder whose entry identifier cannot be read gets the glyph of its type.
  Form = Own(CreateSelectFolderForm());
  Ns->Stores[0]->Children[0]->Fail = "EntryID";
  Load();
  EXPECT_EQ(Node("Mailbox\\Inbox")->ImageIndex(), 0);
}

// A failure reading the top-level folders goes to the caller, with the wait cursor gone.
TEST_F(PickerTest, TopLevelFailurePropagatesAndRestoresTheCursor) {
  MakeMailbox();
  Ns->AddStore("Second");
  for (const char* member : {"Count", "Item"}) {
    Ns->Top->Fail = member;
    Screen()->SetCursor(crDefault);
    EXPECT_THROW(Form->LoadFolderTree(Ns.Get()), Exception) << member;
    EXPECT_EQ(Screen()->Cursor(), crDefault) << member;
    EXPECT_NE(Host->CursorId(), crHourGlass) << member;
  }
  std::string path = "Mailbox\\Calendar";
  int forms = Screen()->FormCount();
  EXPECT_THROW(SelectOutlookFolder(Ns.Get(), "Pick:", path, {}), Exception);
  EXPECT_EQ(path, "Mailbox\\Calendar");
  EXPECT_EQ(Screen()->FormCount(), forms);
  EXPECT_EQ(Screen()->Cursor(), crDefault);
}

class SelectFolderTest : public PickerTest {
protected:
  // The dialog while its modal loop runs.
  TSelectOutlookFolderForm* Shown() const {
    return dynamic_cast<TSelectOutlookFolderForm*>(Screen()->ActiveForm());
  }
};

TEST_F(SelectFolderTest, OKReturnsTheChosenPath) {
  MakeMailbox();
  std::string path = "Mailbox\\Calendar";
  int forms = Screen()->FormCount();
  Host->Schedule([&] {
    TSelectOutlookFolderForm* f = Shown();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->PromptLabel()->Caption(), "Pick a && folder:");
    EXPECT_EQ(f->TreeView()->Selected(), nullptr);  // the path given selects nothing
    EXPECT_EQ(f->FolderPath(), "Mailbox\\Calendar");
    Host->Key(VK_RETURN);  // OK is disabled without a selection
    EXPECT_TRUE(f->Visible());
    TTreeNode* plans = f->TreeView()->Items()->GetFirstNode()->Item(1)->Item(0);
    ASSERT_EQ(plans->Text(), "Plans");
    f->TreeView()->SetSelected(plans);
    Host->Type("Renamed");  // the tree edits no labels: a renamed folder would not be found
    EXPECT_EQ(plans->Text(), "Plans");
    Host->Idle();
    Host->Key(VK_RETURN);
  });
  EXPECT_TRUE(SelectOutlookFolder(Ns.Get(), "Pick a && folder:", path, {itAppointment}));
  EXPECT_EQ(path, "Mailbox\\Projects\\Plans");
  EXPECT_EQ(Screen()->FormCount(), forms);
}

TEST_F(SelectFolderTest, CancelAndEscapeLeaveThePath) {
  MakeMailbox();
  std::string path = "Mailbox\\Calendar";
  Host->Schedule([&] {
    Shown()->TreeView()->SetSelected(Shown()->TreeView()->Items()->GetFirstNode());
    Host->Key(VK_ESCAPE);
  });
  EXPECT_FALSE(SelectOutlookFolder(Ns.Get(), "Pick:", path, {}));
  EXPECT_EQ(path, "Mailbox\\Calendar");
  Host->Schedule([&] {
    Shown()->TreeView()->SetSelected(Shown()->TreeView()->Items()->GetFirstNode());
    Host->Click(Shown()->CancelButton(), 5, 5);
  });
  EXPECT_FALSE(SelectOutlookFolder(Ns.Get(), "Pick:", path, {}));
  EXPECT_EQ(path, "Mailbox\\Calendar");
}

TEST_F(SelectFolderTest, EmptyNamespaceShowsAnEmptyTree) {
  std::string path;
  Host->Schedule([&] {
    EXPECT_EQ(Shown()->TreeView()->Items()->Count(), 0);
    Host->Idle();
    EXPECT_FALSE(Shown()->OKAction()->Enabled());
    EXPECT_FALSE(Shown()->OKButton()->Enabled());
    Host->Key(VK_ESCAPE);
  });
  EXPECT_FALSE(SelectOutlookFolder(Ns.Get(), "Pick:", path, {}));
}

}  // namespace
