// The tree view: nodes with a text, a data pointer, an image and a selected-state image, in
// levels that expand; one selected node; the first visible node (TopItem).
#pragma once

#include <string>
#include <vector>

#include <tembrel/platform/controls/Controls.h>

namespace vcl {

class TTreeNodes;
class TCustomTreeView;

class TTreeNode : public TObject {
public:
  virtual void Create(TTreeNodes* AOwner, TTreeNode* AParent);
  // Frees the children, leaves the parent's list and the selection.
  void Destroy() noexcept override;

  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value);
  TTreeNode* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FChildren.size()); }
  TTreeNode* Item(int Index) const { return FChildren.at(static_cast<std::size_t>(Index)); }
  bool HasChildren() const { return !FChildren.empty(); }
  TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
  TTreeNode* GetNextSibling() const;
  int Index() const;
  int Level() const;
  bool Expanded() const { return FExpanded; }
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool Selected() const;
  // Sorts the children by text (ASCII case folded); with Recurse their children too.
  void AlphaSort(bool Recurse = false);
  TTreeNodes* Owner() const { return FOwner; }
  TCustomTreeView* TreeView() const;

private:
  friend class TTreeNodes;
  TTreeNodes* FOwner = nullptr;
  TTreeNode* FParent = nullptr;
  std::vector<TTreeNode*> FChildren;
  std::string FText;
  void* FData = nullptr;
  int FImageIndex = -1;
  int FSelectedIndex = -1;
  bool FExpanded = false;
};

class TTreeNodes : public TPersistent {
public:
  virtual void Create(TCustomTreeView* AOwner) { FOwner = AOwner; }
  void Destroy() noexcept override;
  // All nodes, parents before their children.
  int Count() const;
  TTreeNode* Item(int Index) const;
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
  // A node after the last child of Parent (nullptr: a top-level node).
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr);
  // A node after the last sibling of Sibling (nullptr: a top-level node).
  TTreeNode* Add(TTreeNode* Sibling, const std::string& S);
  void Delete(TTreeNode* Node) { Node->Free(); }
  void Clear();
  TCustomTreeView* Owner() const { return FOwner; }
  const std::vector<TTreeNode*>& Roots() const { return FRoots; }

private:
  friend class TTreeNode;
  void Changed();
  TCustomTreeView* FOwner = nullptr;
  std::vector<TTreeNode*> FRoots;
};

using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;

class TCustomTreeView : public TCustomControl {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;
  TTreeNodes* Items() const { return FItems; }
  TTreeNode* Selected() const { return FSelected; }
  void SetSelected(TTreeNode* Value);
  TTreeNode* TopItem() const { return FTopItem; }
  void SetTopItem(TTreeNode* Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool MultiSelect() const { return false; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The nodes as shown (expanded parents' children under them), and the node at a point.
  std::vector<TTreeNode*> VisibleNodes() const;
  TTreeNode* GetNodeAt(int X, int Y) const;
  int ItemHeight() const;
  int Indent() const { return 19; }
  TTVChangedEvent OnChange;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TTreeNode;
  friend class TTreeNodes;
  void NodeRemoved(TTreeNode* Node);
  TTreeNodes* FItems = nullptr;
  TTreeNode* FSelected = nullptr;
  TTreeNode* FTopItem = nullptr;
  TCustomImageList* FImages = nullptr;
  bool FReadOnly = false;
  TBorderStyle FBorderStyle = bsSingle;
};

class TTreeView : public TCustomTreeView {};

}  // namespace vcl
