/*
 * Implements a tree view over nodes that keep their children in vectors, with top-level nodes in
 * the collection's root list. Node edits call TTreeNodes::Changed, which invalidates the owning
 * view. The view flattens the tree with Walk into shown order, with children only under expanded
 * nodes. Painting, hit testing and arrow keys use that list, starting at TopItem. Freeing a node
 * frees its subtree, unlinks it and calls NodeRemoved so that Selected and TopItem are cleared.
 */
#include "controls/ComCtrls.h"

#include <algorithm>

namespace vcl {

// --- TTreeNode ---------------------------------------------------------------------------------

void TTreeNode::Create(TTreeNodes* AOwner, TTreeNode* AParent) {
  FOwner = AOwner;
  FParent = AParent;
}

// Each child's Destroy erases itself from FChildren, so freeing from the back ends the loop when
// the vector empties.
void TTreeNode::Destroy() noexcept {
  while (!FChildren.empty()) FChildren.back()->Free();
  auto& list = FParent ? FParent->FChildren : FOwner->FRoots;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // NodeRemoved runs only when the collection has a view.
  if (FOwner->FOwner) FOwner->FOwner->NodeRemoved(this);
  TObject::Destroy();
}

TCustomTreeView* TTreeNode::TreeView() const { return FOwner->FOwner; }

void TTreeNode::SetText(const std::string& Value) {
  FText = Value;
  FOwner->Changed();
}

void TTreeNode::SetImageIndex(int Value) {
  FImageIndex = Value;
  FOwner->Changed();
}

void TTreeNode::SetSelectedIndex(int Value) {
  FSelectedIndex = Value;
  FOwner->Changed();
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& list = FParent ? FParent->FChildren : FOwner->FRoots;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() || it + 1 == list.end() ? nullptr : *(it + 1);
}

int TTreeNode::Index() const {
  const auto& list = FParent ? FParent->FChildren : FOwner->FRoots;
  // A node not found in its list gets the list size.
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

int TTreeNode::Level() const { return FParent ? FParent->Level() + 1 : 0; }

void TTreeNode::Expand(bool Recurse) {
  // A leaf is never marked expanded, so Walk treats it as closed.
  if (!FChildren.empty()) FExpanded = true;
  if (Recurse)
    for (TTreeNode* c : FChildren) c->Expand(true);
  FOwner->Changed();
}

void TTreeNode::Collapse(bool Recurse) {
  FExpanded = false;
  if (Recurse)
    for (TTreeNode* c : FChildren) c->Collapse(true);
  FOwner->Changed();
}

bool TTreeNode::Selected() const { return TreeView() && TreeView()->Selected() == this; }

void TTreeNode::AlphaSort(bool Recurse) {
  // stable_sort keeps children with equal texts in their earlier order.
  std::stable_sort(FChildren.begin(), FChildren.end(),
                   [](TTreeNode* a, TTreeNode* b) { return CompareText(a->FText, b->FText) < 0; });
  if (Recurse)
    for (TTreeNode* c : FChildren) c->AlphaSort(true);
  FOwner->Changed();
}

// --- TTreeNodes --------------------------------------------------------------------------------

void TTreeNodes::Destroy() noexcept {
  Clear();
  TPersistent::Destroy();
}

namespace {
// Appends Nodes depth first, each node before its children, and skips a collapsed node's children
// when OnlyExpanded is set: roots A (child B, collapsed) and C give A, B, C in full or A, C when
// only expanded nodes count.
void Walk(const std::vector<TTreeNode*>& Nodes, std::vector<TTreeNode*>& Out, bool OnlyExpanded) {
  for (TTreeNode* n : Nodes) {
    Out.push_back(n);
    if (!OnlyExpanded || n->Expanded()) {
      std::vector<TTreeNode*> children;
      for (int i = 0; i < n->Count(); ++i) children.push_back(n->Item(i));
      Walk(children, Out, OnlyExpanded);
    }
  }
}
}  // namespace

int TTreeNodes::Count() const {
  // Count and Item rebuild the whole list on each call, so looping Item over Count walks the tree
  // once per index.
  std::vector<TTreeNode*> all;
  Walk(FRoots, all, false);
  return static_cast<int>(all.size());
}

TTreeNode* TTreeNodes::Item(int Index) const {
  std::vector<TTreeNode*> all;
  Walk(FRoots, all, false);
  if (Index < 0 || Index >= static_cast<int>(all.size())) ListIndexError(Index);
  return all[static_cast<std::size_t>(Index)];
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) { return AddChildObject(Parent, S, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr) {
  TTreeNode* n = New<TTreeNode>(this, Parent);
  n->FText = S;
  n->FData = Ptr;
  (Parent ? Parent->FChildren : FRoots).push_back(n);
  Changed();
  return n;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) {
  // A top-level Sibling has no parent, so the new node is also top-level.
  return AddChild(Sibling ? Sibling->Parent() : nullptr, S);
}

void TTreeNodes::Clear() {
  while (!FRoots.empty()) FRoots.back()->Free();
}

void TTreeNodes::Changed() {
  if (FOwner) FOwner->Invalidate();
}

// --- TCustomTreeView ---------------------------------------------------------------------------

void TCustomTreeView::Create(TComponent* AOwner) {
  TCustomControl::Create(AOwner);
  FItems = New<TTreeNodes>(this);
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

void TCustomTreeView::Destroy() noexcept {
  // Nodes are cleared while FItems still exists, since each node's Destroy calls NodeRemoved on
  // this view; that call skips OnChange while Destroying() holds.
  FItems->Clear();
  FSelected = nullptr;
  FTopItem = nullptr;
  FreeAndNil(FItems);
  TCustomControl::Destroy();
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The border is applied through CreateParams, so the window is rebuilt to show it.
  RecreateWnd();
}

void TCustomTreeView::SetSelected(TTreeNode* Value) {
  if (Value == FSelected) return;
  FSelected = Value;
  Invalidate();
  if (OnChange) OnChange(this, Value);
}

void TCustomTreeView::SetTopItem(TTreeNode* Value) {
  FTopItem = Value;
  Invalidate();
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TCustomTreeView::NodeRemoved(TTreeNode* Node) {
  if (FTopItem == Node) FTopItem = nullptr;
  if (FSelected == Node) {
    FSelected = nullptr;
    // OnChange reports the lost selection with a null node, except during destruction.
    if (!Destroying() && OnChange) OnChange(this, nullptr);
  }
  Invalidate();
}

std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> out;
  Walk(FItems->Roots(), out, true);
  return out;
}

int TCustomTreeView::ItemHeight() const {
  int h = 0;
  {
    TDCGuard dc(nullptr);
    dc->Font()->Assign(Font());
    h = dc->TextHeight("Wg") + 3;
  }
  // Row height is the "Wg" text height plus 3, raised to image height plus 1: text 13 with images
  // 16 gives 17.
  if (FImages) h = std::max(h, FImages->Height() + 1);
  return h;
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) const {
  std::vector<TTreeNode*> nodes = VisibleNodes();
  auto top = std::find(nodes.begin(), nodes.end(), FTopItem);
  // If TopItem is null or hidden, rows count from the first visible node.
  std::size_t first = top == nodes.end() ? 0 : static_cast<std::size_t>(top - nodes.begin());
  int h = ItemHeight();
  if (Y < 0 || h <= 0) return nullptr;
  // X is ignored, so any point on a row hits it: height 17, TopItem at index 2 and Y 40 give index
  // 4.
  std::size_t i = first + static_cast<std::size_t>(Y / h);
  return i < nodes.size() ? nodes[i] : nullptr;
}

void TCustomTreeView::Paint() {
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(client);
  std::vector<TTreeNode*> nodes = VisibleNodes();
  auto top = std::find(nodes.begin(), nodes.end(), FTopItem);
  int h = ItemHeight();
  int y = 0;
  for (auto it = top == nodes.end() ? nodes.begin() : top; it != nodes.end() && y < client.Bottom; ++it, y += h) {
    TTreeNode* n = *it;
    // Text starts one indent past the level column: level 2 with Indent 19 gives x 57. That column
    // is the toggle zone MouseDown tests.
    int x = (n->Level() + 1) * Indent();
    int image = n == FSelected ? n->SelectedIndex() : n->ImageIndex();
    if (FImages && image >= 0) {
      FImages->Draw(c, x, y + (h - FImages->Height()) / 2, image);
      x += FImages->Width() + 3;
    }
    TRect r{x, y, x + c->TextWidth(n->Text()) + 4, y + h};
    c->Brush()->SetColor(n == FSelected ? clHighlight : Color());
    c->Font()->SetColor(n == FSelected ? clHighlightText : Font()->Color());
    c->FillRect(r);
    // A clear brush keeps DrawTextA from refilling behind the text; solid is restored for the next
    // row.
    c->Brush()->SetStyle(bsClear);
    DrawTextA(c->Handle(), n->Text(), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CENTER);
    c->Brush()->SetStyle(bsSolid);
  }
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus()) SetFocus();
  if (TTreeNode* n = GetNodeAt(X, Y)) {
    int x = n->Level() * Indent();
    // A click in the column from Level * Indent to one Indent further toggles a parent node (level
    // 1: X 19 to 37); elsewhere on the row it selects.
    if (X >= x && X < x + Indent() && n->HasChildren()) {
      n->Expanded() ? n->Collapse(false) : n->Expand(false);
    } else {
      SetSelected(n);
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTreeView::DblClick() {
  if (FSelected && FSelected->HasChildren()) FSelected->Expanded() ? FSelected->Collapse(false) : FSelected->Expand(false);
  TCustomControl::DblClick();
}

void TCustomTreeView::KeyDown(Word& Key, TShiftState Shift) {
  std::vector<TTreeNode*> nodes = VisibleNodes();
  // The iterator is at end when nothing is selected or the selection is hidden.
  auto it = std::find(nodes.begin(), nodes.end(), FSelected);
  switch (Key) {
    case VK_DOWN:
      if (it == nodes.end() && !nodes.empty()) SetSelected(nodes.front());
      else if (it != nodes.end() && it + 1 != nodes.end()) SetSelected(*(it + 1));
      break;
    case VK_UP:
      if (it != nodes.end() && it != nodes.begin()) SetSelected(*(it - 1));
      break;
    case VK_RIGHT:
      if (FSelected) FSelected->Expand(false);
      break;
    case VK_LEFT:
      // Left collapses an expanded node; otherwise it moves the selection to the parent.
      if (FSelected && FSelected->Expanded()) FSelected->Collapse(false);
      else if (FSelected && FSelected->Parent()) SetSelected(FSelected->Parent());
      break;
    default:
      break;
  }
  TCustomControl::KeyDown(Key, Shift);
}

}  // namespace vcl
