// TGVBasePlanner: in-place editing of item titles and item creation by typing; the editor
// control TGVInplaceEdit.
#include <algorithm>

#include "GVConsts.h"
#include "GVInternal.h"
#include "GVPlanners.h"

using namespace vcl;

// ---------------------------------------------------------------------------------------------
// TGVInplaceEdit

void TGVInplaceEdit::Create(TComponent* AOwner) {
  // The editor has no border, no 3D frame, no tab stop and no double buffering; EditItem gives it
  // its place and size over an item.
  TCustomEdit::Create(AOwner);
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetDoubleBuffered(false);
}

void TGVInplaceEdit::CreateParams(TCreateParams& Params) {
  // The multiline style is what lets Shift+Enter, which KeyDown passes on, insert a line break
  // instead of closing the editor.
  TCustomEdit::CreateParams(Params);
  // Long titles wrap inside the editor.
  Params.Style = (Params.Style & ~ES_AUTOHSCROLL) | ES_MULTILINE;
}

void TGVInplaceEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // Two pixels of inner margin on each side, set once the window handle exists.
  SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(2, 2));
}

TGVBasePlanner* TGVInplaceEdit::Planner() const {
  // While the editor is being destroyed it reports no planner, so KeyDown and WMKillFocus cannot
  // call CloseEditor then. It also returns null when the parent is not a TGVBasePlanner.
  if (ComponentState().Contains(csDestroying)) return nullptr;
  return dynamic_cast<TGVBasePlanner*>(Parent());
}

void TGVInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  // Enter without Shift accepts and Escape discards; neither key reaches TCustomEdit::KeyDown.
  if ((Key == VK_RETURN && !Shift.Contains(ssShift)) || Key == VK_ESCAPE) {
    if (TGVBasePlanner* p = Planner()) p->CloseEditor(Key == VK_RETURN);
    return;
  }
  TCustomEdit::KeyDown(Key, Shift);
}

void TGVInplaceEdit::WMKillFocus(TWMKillFocus& Message) {
  TCustomEdit::WMKillFocus(Message);
  // Losing focus accepts the text, as Enter does.
  if (TGVBasePlanner* p = Planner()) p->CloseEditor(true);
}

// ---------------------------------------------------------------------------------------------
// Editing

void TGVBasePlanner::EditItem(TGVPlanItem* Item) {
  // The weak reference turns null if CloseEditor frees Item, which happens when Item is a new item
  // whose save failed.
  TWeakRef<TGVPlanItem> item = Item;
  // For the item already being edited, the open editor is kept and only moved and refilled.
  if (Item != EditedItem()) CloseEditor(true);
  FPendingEditItem = nullptr;
  // Closing the previous edit may have freed Item (a new item whose save failed).
  Item = item.Get();
  if (!Item || !CanModify() || !FAllowInplaceEdit || Item->ReadOnly() || !Showing()) return;
  // FDownCol and FDownRow must already name the cell; KeyPress sets them before calling.
  const TRect r = GetItemEditRect(Item, FDownCol, FDownRow);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  FEditedItem = Item;
  // The editor is made once, owned and parented by the planner, and reused for every later edit.
  if (!Editor()) {
    auto* editor = New<TGVInplaceEdit>(this);
    editor->SetParent(this);
    FEditor = editor;
  }
  TGVInplaceEdit* editor = Editor();
  editor->SetBoundsRect(r);
  editor->SetText(Item->Title());
  editor->Show();
  editor->SetFocus();
}

bool TGVBasePlanner::Editing() const {
  const TGVInplaceEdit* editor = Editor();
  return editor && editor->Visible() && EditedItem();
}

void TGVBasePlanner::DetachEditor() {
  // State is cleared before the hide, so Editing() is false during any focus change the hide
  // causes. Focus returns to the planner only if the editor held it.
  FEditedItem = nullptr;
  FEditingNewItem = false;
  TGVInplaceEdit* editor = Editor();
  if (!editor || !editor->Visible()) return;
  if (editor->Focused() && HandleAllocated() && Showing()) SetFocus();
  editor->Hide();
  GV_ASSERT(!Editing());
}

void TGVBasePlanner::FreeNewItem(TGVPlanItem* Item) {
  // Removed from the selection first, so the list keeps no pointer to a freed item.
  FSelectedItems->Remove(Item);
  Item->Free();
}

void TGVBasePlanner::CloseEditor(bool Accept) {
  TGVPlanItem* item = Editing() ? EditedItem() : nullptr;
  if (!item) {
    // Clears an item recorded while the editor is hidden.
    FEditedItem = nullptr;
    return;
  }
  const bool isNew = FEditingNewItem;
  // Copied before DetachEditor hides the editor.
  const std::string text = Editor()->Text();
  // Closed before the item is stored, so a focus change inside the save finds nothing open.
  DetachEditor();
  if (!Accept) {
    if (isNew) FreeNewItem(item);
    return;
  }
  TWeakRef<TGVPlanItem> ref = item;
  bool stored = false;
  // If SetTitle or Save raises, stored stays false and a new item, if still alive, is freed. An
  // existing item keeps the title already set.
  auto freeUnsaved = ScopeExit([&] {
    if (!stored && isNew)
      if (TGVPlanItem* i = ref.Get()) FreeNewItem(i);
  });
  item->SetTitle(text);
  // An existing item is saved only when the new title changed it; a new item is always saved.
  if (item->Modified() || isNew) item->Save();
  stored = true;
}

void TGVBasePlanner::CancelEdit() { CloseEditor(false); }

void TGVBasePlanner::BeforeDestruction() {
  // The editor's loss of focus must not reach a planner that is half destroyed.
  CloseEditor(false);
  TCustomControl::BeforeDestruction();
}

// ---------------------------------------------------------------------------------------------
// Item creation

bool TGVBasePlanner::AllowNewItem(std::string& Resource, TDateTime& StartTime, TDateTime& EndTime) {
  // Cleared first, so a false result leaves them empty and zero.
  Resource.clear();
  StartTime = 0;
  EndTime = 0;
  if (!CanModify() || FColumns->Count() == 0) return false;
  const int last = FColumns->Count() - 1;
  // The selection's columns may lie outside the range; with 3 columns, Left = -1 becomes 0 and
  // Right = 5 becomes 2.
  const int firstCol = std::clamp(FSelection.Left, 0, last), lastCol = std::clamp(FSelection.Right, 0, last);
  TDateTime firstEnd = 0, lastStart = 0;
  GetCellDates(firstCol, FSelection.Top, StartTime, firstEnd);
  GetCellDates(lastCol, FSelection.Bottom, lastStart, EndTime);
  TGVPlannerResource* resource = GetCellResource(firstCol, FSelection.Top);
  // A selection spanning two resources is cut back to the first cell. For example, columns for two
  // people give an item ending where the first cell ends.
  if (resource != GetCellResource(lastCol, FSelection.Bottom)) EndTime = firstEnd;
  // Negative or empty ranges are refused.
  if (StartTime < 0 || EndTime < 0 || EndTime <= StartTime) return false;
  if (resource) Resource = resource->Name();
  return true;
}

void TGVBasePlanner::KeyPress(Char& Key) {
  std::string resource;
  TDateTime start = 0, end = 0;
  // Control characters, or a key typed while items are selected, get the default handling.
  if (!FAllowInplaceEdit || Key < 32 || FSelectedItems->Count() > 0 || !AllowNewItem(resource, start, end)) {
    TCustomControl::KeyPress(Key);
    return;
  }
  TWeakRef<TGVPlanItem> item;
  {
    auto bracket = UpdateGuard(FSource);
    bool inserted = false;
    // Runs before the bracket closes: an item whose insertion raised leaves the source.
    auto removeFailed = ScopeExit([&] {
      if (!inserted)
        if (TGVPlanItem* i = item.Get()) FreeNewItem(i);
    });
    // The item is created with an empty title; the typed key becomes its first character.
    item = FSource->AddItem(resource, "", start, end, FSelection.Top == -1, false, clNone, bsBusy);
    FSelectedItems->Add(item.Get());
    DoInsertItem(item.Get());
    inserted = true;
  }
  TGVPlanItem* created = item.Get();
  if (!created) return;
  if (CanShowItem(created)) {
    // Puts the editor on the selection's first column and row.
    FDownCol = std::clamp(FSelection.Left, 0, std::max(0, FColumns->Count() - 1));
    FDownRow = FSelection.Top;
    EditItem(created);
    if (Editing() && EditedItem() == created) {
      // Set only after EditItem, because CloseEditor inside EditItem clears the flag through
      // DetachEditor.
      FEditingNewItem = true;
      // Sending the key as WM_CHAR makes it the editor's first typed character.
      SendMessage(Editor()->Handle(), WM_CHAR, static_cast<WPARAM>(Key), 0);
      return;
    }
  }
  // Hidden by the filter, or no editor opened over it: the empty item goes again.
  if (TGVPlanItem* i = item.Get()) FreeNewItem(i);
}
