/*
 * Builds and runs the folder picker. CreateSelectFolderForm lays out the controls and loads the
 * glyph strip. LoadFolderTree walks the namespace's folder collections recursively through
 * late-bound dispatch calls, and AddFolderNode keeps a node only when its item type passes the
 * filter or some subfolder of it was kept. Each node carries its folder's default item type in its
 * Data pointer, which OKActionUpdate reads to decide whether the selection may be confirmed, and
 * OKActionExecute joins the node texts from the root down with backslashes. SelectOutlookFolder
 * ties these together and must set the filter before loading, since AddFolderNode reads it.
 */
#include "GVOtFldr.h"

#include "GVConsts.h"
#include "GVDrawing.h"
#include "rtl/Lifetime.h"

using namespace vcl;

namespace {

// Glyph indexes of GVOUTLOOKXPFOLDERS past the item types 0 to 5.
constexpr int imStore = 6;
// Glyph for folders below the top level whose item type is 6 or above, since only types 0 to 5
// have a glyph of their own.
constexpr int imMail = 0;

// The default folders with a glyph of their own, in the order they are tested.
struct TSpecialFolder {
  int Kind;
  int Image;
};
// Tested in this order for every node, and the first match replaces the type glyph, so a folder
// matching several kinds gets the earliest one.
constexpr TSpecialFolder SpecialFolders[] = {{olFolderDeletedItems, 7},
                                             {olFolderOutbox, 8},
                                             {olFolderSentMail, 9},
                                             {olFolderInbox, 10},
                                             {olFolderDrafts, 11}};

// Reads back the item type that AddFolderNode stored in the node's Data pointer; only the low byte
// is meaningful.
uint8_t NodeItemType(TTreeNode* Node) {
  return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(Node->Data()));
}

TComPtr<IDispatch> Folders(IDispatch* Owner) { return DispGet(Owner, "Folders").AsDispatch(); }
int Count(IDispatch* Folders) { return DispGet(Folders, "Count").AsInteger(); }
// Outlook folder collections are 1-based, so callers loop from 1 to Count.
TComPtr<IDispatch> Item(IDispatch* Folders, int Index) {
  return DispCall(Folders, "Item", {Index}).AsDispatch();
}

}  // namespace

TSelectOutlookFolderForm* CreateSelectFolderForm() {
  // TOwned frees the half-built form if anything below raises, such as the missing glyph resource;
  // Release hands ownership to the caller only at the end.
  TOwned<TSelectOutlookFolderForm> form(New<TSelectOutlookFolderForm>(Application()));
  TSelectOutlookFolderForm* f = form.Get();
  f->SetBiDiMode(Application()->BiDiMode());
  f->SetBorderStyle(bsSizeable);
  f->SetKeyPreview(true);
  f->SetPosition(poScreenCenter);
  f->SetClientWidth(300);
  f->SetClientHeight(400);
  f->SetBorderIcons({});
  f->SetCaption(LoadResString(SOutlookFolderCaption));
  f->Canvas()->Font()->Assign(f->Font());
  const int width = f->ClientWidth();
  const int height = f->ClientHeight();

  f->FPromptLabel = New<TLabel>(f);
  f->FPromptLabel->SetParent(f);
  f->FPromptLabel->SetLeft(8);
  f->FPromptLabel->SetTop(8);
  f->FPromptLabel->SetShowAccelChar(false);

  f->FImageList = New<TImageList>(f);
  // Loads the 16-pixel glyph strip; its indexes 0 to 5 line up with item types, so AddFolderNode
  // can use a type directly as an image index.
  if (!f->FImageList->GetInstRes(gv::PackageInstance(), rtBitmap, "GVOUTLOOKXPFOLDERS", 16, {},
                                 TColor(0xFF00FF)))
    throw EResNotFound(Format(graphicsconsts::SResNotFound, {std::string("GVOUTLOOKXPFOLDERS")}));

  f->FTreeView = New<TTreeView>(f);
  f->FTreeView->SetParent(f);
  // In the 300 by 400 client area the tree spans x 8 to 292 and y 32 to 360, leaving the bottom 40
  // pixels for the buttons at y 367.
  f->FTreeView->SetBounds(8, 32, width - 16, height - 72);
  f->FTreeView->SetAnchors({akLeft, akTop, akRight, akBottom});
  f->FTreeView->SetImages(f->FImageList);

  f->FActionList = New<TActionList>(f);
  f->FOKAction = New<TAction>(f->FActionList);
  f->FOKAction->SetActionList(f->FActionList);
  f->FOKAction->SetCaption(LoadResString(SOutlookFolderOK));
  f->FOKAction->OnExecute = [f](TObject* Sender) { f->OKActionExecute(Sender); };
  f->FOKAction->OnUpdate = [f](TObject* Sender) { f->OKActionUpdate(Sender); };

  f->FOKButton = New<TButton>(f);
  f->FOKButton->SetParent(f);
  // OK sits at x 140 and Cancel at x 220, each 72 wide with an 8-pixel gap, and the bottom-right
  // anchors keep them in place on resize.
  f->FOKButton->SetBounds(width - 160, height - 33, 72, 25);
  f->FOKButton->SetAction(f->FOKAction);
  f->FOKButton->SetAnchors({akRight, akBottom});
  f->FOKButton->SetDefault(true);

  f->FCancelButton = New<TButton>(f);
  f->FCancelButton->SetParent(f);
  f->FCancelButton->SetBounds(width - 80, height - 33, 72, 25);
  f->FCancelButton->SetAnchors({akRight, akBottom});
  f->FCancelButton->SetCancel(true);
  f->FCancelButton->SetCaption(LoadResString(SOutlookFolderCancel));
  // Cancel closes through its modal result alone, while OK closes through OKActionExecute so that
  // the path is built first.
  f->FCancelButton->SetModalResult(mrCancel);
  return form.Release();
}

bool TSelectOutlookFolderForm::InFilter(uint8_t ItemType) const {
  // Types above 7 are rejected before the cast, so the set is never tested with a value outside
  // the enum.
  return ItemType <= itDistributionList && FItemTypes.Contains(static_cast<TGVOutlookItemType>(ItemType));
}

void TSelectOutlookFolderForm::LoadFolderTree(_NameSpace* NameSpace) {
  Screen()->SetCursor(crHourGlass);
  // Restores the default cursor even when reading the top-level folders raises.
  auto restore = ScopeExit([] { Screen()->SetCursor(crDefault); });
  TComPtr<IDispatch> folders = Folders(NameSpace);
  const int count = Count(folders.Get());
  for (int i = 1; i <= count; ++i) AddFolderNode(NameSpace, Item(folders.Get(), i).Get(), nullptr);
  if (TTreeNode* first = FTreeView->Items()->GetFirstNode()) FTreeView->SetTopItem(first);
}

bool TSelectOutlookFolderForm::AddFolderNode(IDispatch* NameSpace, IDispatch* Folder, TTreeNode* ParentNode) {
  try {
    const auto type = static_cast<uint8_t>(DispGet(Folder, "DefaultItemType").AsInteger());
    // Prunes early: with a filter set, a folder of another type with no subfolders is skipped
    // without adding a node. The subfolder count is read only when the first two tests hold.
    if (!FItemTypes.Empty() && !InFilter(type) && Count(Folders(Folder).Get()) <= 0) return false;

    TTreeNode* node = FTreeView->Items()->AddChild(ParentNode, DispGet(Folder, "Name").AsString());
    // Top-level nodes get the store glyph. Deeper ones use their type as the index when it is
    // below 6 and glyph imMail otherwise, so a post folder (type 6) shows glyph 0.
    int image = !ParentNode ? imStore : type < imStore ? type : imMail;
    node->SetData(reinterpret_cast<void*>(static_cast<uintptr_t>(type)));
    for (const TSpecialFolder& special : SpecialFolders)
      if (IsDefaultFolder(NameSpace, Folder, special.Kind)) {
        image = special.Image;
        break;
      }
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);

    bool kept = false;
    TComPtr<IDispatch> subfolders = Folders(Folder);
    const int count = Count(subfolders.Get());
    // One kept subfolder is enough to keep this node, whatever its own type.
    for (int i = 1; i <= count; ++i)
      if (AddFolderNode(NameSpace, Item(subfolders.Get(), i).Get(), node)) kept = true;
    // There are three outcomes. A node with a kept subfolder, or any node when unfiltered, stays
    // and has its children sorted by name, and top-level ones are also expanded. A node outside
    // the filter with no kept subfolder is freed. A node in the filter with none kept stays as a
    // leaf.
    if (kept || FItemTypes.Empty()) {
      node->AlphaSort(false);
      if (!ParentNode) node->Expand(false);
    } else if (!InFilter(type)) {
      node->Free();
      return false;
    }
    return true;
  } catch (const Exception&) {
    // The subtree ends here; what was added of it stays.
    return false;
  }
}

bool TSelectOutlookFolderForm::IsDefaultFolder(IDispatch* NameSpace, IDispatch* Folder, int Kind) {
  try {
    TComPtr<IDispatch> special = DispCall(NameSpace, "GetDefaultFolder", {Kind}).AsDispatch();
    // Matches by EntryID against the namespace's default folder of Kind; each kind tested costs
    // one GetDefaultFolder call, so up to five per node.
    return DispGet(Folder, "EntryID").AsString() == DispGet(special.Get(), "EntryID").AsString();
  } catch (const Exception&) {
    return false;
  }
}

void TSelectOutlookFolderForm::OKActionUpdate(TObject* Sender) {
  TTreeNode* node = FTreeView->Selected();
  // With no filter every selected node may be chosen; otherwise only one whose stored type passes,
  // so a folder kept only as the way to others cannot be confirmed.
  bool enabled = node && (FItemTypes.Empty() || InFilter(NodeItemType(node)));
  // A name holding the separator would give the path of another folder, or of none.
  for (TTreeNode* n = node; enabled && n; n = n->Parent())
    if (n->Text().find('\\') != std::string::npos) enabled = false;
  FOKAction->SetEnabled(enabled);
}

void TSelectOutlookFolderForm::OKActionExecute(TObject* Sender) {
  FFolderPath.clear();
  // Walks from the selection up to the root, prepending each name, so Inbox under a store node
  // named Mailbox gives Mailbox\Inbox.
  for (TTreeNode* n = FTreeView->Selected(); n; n = n->Parent())
    FFolderPath = FFolderPath.empty() ? n->Text() : n->Text() + "\\" + FFolderPath;
  SetModalResult(mrOk);
}

bool SelectOutlookFolder(_NameSpace* NameSpace, const std::string& Prompt, std::string& FolderPath,
                         TGVOutlookItemTypes ItemTypes) {
  TOwned<TSelectOutlookFolderForm> form(CreateSelectFolderForm());
  form->PromptLabel()->SetCaption(Prompt);
  // The filter must be set before LoadFolderTree, which reads it in AddFolderNode.
  form->SetItemTypes(ItemTypes);
  form->LoadFolderTree(NameSpace);
  form->SetFolderPath(FolderPath);
  // Any result other than OK, such as Cancel or Escape, leaves FolderPath unchanged; TOwned frees
  // the form on both returns.
  if (form->ShowModal() != mrOk) return false;
  FolderPath = form->FolderPath();
  return true;
}
