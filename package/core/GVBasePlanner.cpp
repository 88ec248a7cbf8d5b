// TGVBasePlanner: construction, the window and its themed border, the source link, the item
// filter, the clock format and the plain property setters.
#include "GVConsts.h"
#include "GVInternal.h"
#include "GVPlanners.h"

using namespace vcl;

// ---------------------------------------------------------------------------------------------
// Life

void TGVBasePlanner::Create(TComponent* AOwner) {
  // The base control is created first, so Font() and the inherited state are ready for the steps
  // below.
  TCustomControl::Create(AOwner);
  // The link receives the source's change and item-freed notices and forwards them to LinkChange
  // and LinkItemFreed.
  FLink = New<TGVPlannerLink>();
  FLink->OnChange = [this](TObject* Sender) { LinkChange(Sender); };
  FLink->OnItemFreed = [this](TObject* Sender, TGVPlanItem* Item) { LinkItemFreed(Sender, Item); };
  // Both collections are created with this planner as their owner.
  FColumns = New<TGVPlannerColumns>(this);
  FResources = New<TGVPlannerResources>(this);
  FBorderStyle = bsSingle;
  // One row by default, and both per-row arrays get one entry to match, because AdjustRowHeights
  // requires exactly FRowCount heights and tops.
  FRowCount = 1;
  FAutoSizeRows = false;
  FSelectionFlow = sfVertical;
  FRowHeights.assign(1, 0);
  FRowTops.assign(1, 0);
  FSelectedItems = New<TList<TGVPlanItem>>();
  FAllowInplaceEdit = true;
  FAllowResize = true;
  FResizeMode = irNone;
  FDownHit = ihNone;
  FWeekStart = wsMonday;
  FGroupBy = grResource;
  FBackgroundColor = clYellow;
  FClockFormat = cfLocaleDefault;
  FThemeStyle = tsRebar;
  // Turns cfLocaleDefault into a concrete 12- or 24-hour FActiveClockFormat.
  ApplyClockFormat();
  // The field only: no view's SourceChanged may run before that view is constructed.
  FFilter = TGVFilter{flNormal, flAllDay, flPrivate};
  FPrintFont = New<TFont>();
  // The print font starts as a copy of the screen font and is kept separately after that.
  FPrintFont->Assign(Font());
  FPrintRowLines = 1;
  // Both reach the overrides of the class being created.
  ResourcesChange();
  // CalcAreaSizes measures the font and sizes the areas; the display rectangles are computed only
  // once a window handle exists.
  CalcAreaSizes();
}

void TGVBasePlanner::Destroy() noexcept {
  // The planners previewing this one's drag show their own items again; this one follows none.
  ForEachPreviewer([](TGVBasePlanner* P) { P->EndDragPreview(); });
  // The previewer list is emptied only after each previewer has ended its preview.
  FPreviewers.Clear();
  SetDragPlanner(nullptr);
  // The selection is emptied before the list holding it is freed.
  if (FSelectedItems) FSelectedItems->Clear();
  // Each owned object is freed and its field set to null.
  FreeAndNil(FLink);
  FreeAndNil(FColumns);
  FreeAndNil(FSelectedItems);
  FreeAndNil(FResources);
  FreeAndNil(FPrintFont);
  // The base control is destroyed last, after everything this class owns.
  TCustomControl::Destroy();
}

// ---------------------------------------------------------------------------------------------
// The window

bool TGVBasePlanner::ThemedBorder() const {
#if GV_HAS_THEMES
  // When themes are on, WMNCCalcSize and WMNCPaint draw the border instead of window styles.
  return ThemeServices()->ThemesEnabled();
#else
  return false;
#endif
}

void TGVBasePlanner::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // WS_VSCROLL provides the vertical bar that CalcScrollBars fills in.
  Params.Style |= WS_CLIPCHILDREN | WS_VSCROLL;
  // A themed single border is drawn in the non-client handlers, so no style is added; otherwise
  // Ctl3D chooses a sunken client edge or a flat line.
  if (FBorderStyle == bsSingle && !ThemedBorder()) {
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TGVBasePlanner::CMCtl3DChanged(TMessage& Message) {
  TCustomControl::CMCtl3DChanged(Message);
  // Ctl3D is read only in CreateParams, so the window is recreated for the change to take effect.
  RecreateWnd();
}

#if GV_HAS_THEMES
TThemedElementDetails TGVBasePlanner::GetBackgroundElementDetails() {
  TThemeServices* t = ThemeServices();
  // tsRebar uses the rebar root, tsTabSheet uses the pane or the body depending on the border, and
  // every other style uses the border element.
  switch (FThemeStyle) {
    case tsRebar: return t->GetElementDetails(trRebarRoot);
    case tsTabSheet: return t->GetElementDetails(FBorderStyle == bsSingle ? ttPane : ttBody);
    default: return GetBorderElementDetails();
  }
}

TThemedElementDetails TGVBasePlanner::GetBorderElementDetails() {
  TThemeServices* t = ThemeServices();
  switch (FThemeStyle) {
    case tsRebar: return t->GetElementDetails(teEditRoot);
    case tsTabSheet: return t->GetElementDetails(ttPane);
    case tsTreeView: return t->GetElementDetails(ttTreeviewRoot);
    case tsTrackThumb: return t->GetElementDetails(ttbThumbNormal);
    case tsTrackThumbHot: return t->GetElementDetails(ttbThumbHot);
    case tsActiveCaption: return t->GetElementDetails(twCaptionActive);
    case tsInactiveCaption: return t->GetElementDetails(twCaptionInactive);
    case tsFlashCaption: return t->GetElementDetails(ttbnFlashButton);
  }
  // Reached only by a style value the switch does not list.
  return t->GetElementDetails(teEditRoot);
}

namespace {
// The part of R inside the border element.
TRect BorderContent(const TThemedElementDetails& D, const TRect& R) {
  TRect content = R;
  // content starts as R, and the theme call replaces it with the inner area for the element's part
  // and state.
  GetThemeBackgroundContentRect(ThemeServices()->Theme(D.Element), nullptr, D.Part, D.State, &R, &content);
  return content;
}
}  // namespace

void TGVBasePlanner::WMNCCalcSize(TWMNCCalcSize& Message) {
  TCustomControl::WMNCCalcSize(Message);
  // Only a themed single border shrinks the client area.
  if (!ThemedBorder() || FBorderStyle != bsSingle) return;
  TNCCalcSizeParams* p = Message.CalcSize_Params();
  // rgrc[0] is the proposed client area; reducing it to the element's content leaves the border
  // band in the non-client area. Null parameters are skipped.
  if (p) p->rgrc[0] = BorderContent(GetBorderElementDetails(), p->rgrc[0]);
}

void TGVBasePlanner::WMNCPaint(TWMNCPaint& Message) {
  TCustomControl::WMNCPaint(Message);
  if (!ThemedBorder() || FBorderStyle != bsSingle) return;
  TRect r;
  GetWindowRect(Handle(), r);
  // The window DC uses coordinates relative to the window's top-left corner, so the rectangle is
  // moved to the origin.
  OffsetRect(r, -r.Left, -r.Top);
  HDC dc = GetWindowDC(Handle());
  auto release = ScopeExit([this, dc] { ReleaseDC(Handle(), dc); });
  TThemedElementDetails d = GetBorderElementDetails();
  TRect inner = BorderContent(d, r);
  // Excluding the inner area limits drawing to the border band, so the client area is not painted
  // over.
  ExcludeClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
  // The parent background goes first, so that any transparent parts of the element show what lies
  // behind.
  ThemeServices()->DrawParentBackground(Handle(), dc, &d, false, &r);
  ThemeServices()->DrawElement(dc, d, r);
}
#endif

// ---------------------------------------------------------------------------------------------
// The source link

void TGVBasePlanner::SetSource(TGVCustomSource* Value) {
  if (Value == FSource) return;
  // The old source is unregistered before the switch, so it no longer notifies this planner.
  if (FSource) FSource->UnRegisterChanges(FLink);
  FSource = Value;
  if (FSource) {
    FSource->RegisterChanges(FLink);
    // FreeNotification makes Notification clear FSource when the source is destroyed.
    FSource->FreeNotification(this);
  }
  // Also runs when the source is cleared, which empties the selection.
  SourceChanged();
}

void TGVBasePlanner::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FSource) SetSource(nullptr);
  // Clearing these pointers keeps the planner from using a destroyed component.
  if (AComponent == FAlternateCalendar) SetAlternateCalendar(nullptr);
}

void TGVBasePlanner::SourceChanged() {
  // With no source, every item counts as gone.
  auto gone = [this](const TGVPlanItem* Item) { return !FSource || FSource->IndexOf(Item) < 0; };
  if (!FSource) {
    FSelectedItems->Clear();
  } else {
    // Walking backwards keeps Delete from skipping the entry that follows a removed one.
    for (int i = FSelectedItems->Count() - 1; i >= 0; --i)
      if (gone(FSelectedItems->Get(i))) FSelectedItems->Delete(i);
  }
  // Neither may keep pointing at an item the source has freed.
  if (FHotItem && gone(FHotItem)) FHotItem = nullptr;
  if (FPendingEditItem && gone(FPendingEditItem)) FPendingEditItem = nullptr;
  // An edit of an item that left the source ends without touching the item.
  if (Editor() && Editor()->Visible() && (!EditedItem() || gone(EditedItem()))) DetachEditor();
  // The planners previewing a drag of the selection read it again.
  ForEachPreviewer([](TGVBasePlanner* P) { P->SourceChanged(); });
}

void TGVBasePlanner::ItemFreed(TGVPlanItem* Item) {
  // The freed item leaves the selection before any view runs its lookups.
  FSelectedItems->Remove(Item);
  // The weak references read nil already; they let go of the item's block here.
  for (TWeakRef<TGVPlanItem>* ref : {&FHotItem, &FPendingEditItem})
    if (!*ref) *ref = nullptr;
  // The editor is detached when the item it was editing is gone.
  if (Editor() && Editor()->Visible() && !EditedItem()) DetachEditor();
  ForEachItemList([Item](TGVDisplayItems* List) {
    std::vector<TGVDisplayItem*> shown;
    for (int i = 0; i < List->Count(); ++i)
      if (List->Items(i)->PlanItem() == Item) shown.push_back(List->Items(i));
    if (shown.empty()) return;
    // Laid out once, without the item.
    auto update = UpdateGuard(List);
    for (TGVDisplayItem* d : shown) List->Remove(d);
  });
  // A planner previewing a drag of this one's items may show the item too: it is freed for
  // that planner as well, whatever source it shows.
  ForEachPreviewer([Item](TGVBasePlanner* P) { P->ItemFreed(Item); });
  // The whole control repaints without the freed item.
  Invalidate();
}

// Returns the index of the first resource whose name is exactly Name (case-sensitive), or -1 when
// none matches.
int TGVBasePlanner::ResourceIndex(const std::string& Name) const {
  for (int i = 0; i < FResources->Count(); ++i)
    if (FResources->Items(i)->Name() == Name) return i;
  return -1;
}

int TGVBasePlanner::ResourceGroupOf(const std::string& Name) const {
  // When not grouped, every name falls in group 0; when grouped, an unknown name gives -1.
  return Grouped() ? ResourceIndex(Name) : 0;
}

void TGVBasePlanner::RequestItems(TDateTime StartTime, TDateTime EndTime) {
  if (!FSource) return;
  TGVCustomSource* source = FSource;
  auto update = UpdateGuard(source);
  source->RequestItems(StartTime, EndTime);
}

// ---------------------------------------------------------------------------------------------
// Filter and clock

bool TGVBasePlanner::CanShowItem(TGVPlanItem* Item) {
  if (!Item) return false;
  // The item's kind must be allowed by the filter, and a private item also needs flPrivate. For
  // example, a filter holding only flAllDay hides every timed item.
  bool kind = ((FFilter.Contains(flNormal) && !Item->AllDayEvent()) ||
               (FFilter.Contains(flAllDay) && Item->AllDayEvent())) &&
              (FFilter.Contains(flPrivate) || !Item->IsPrivate());
  // When there are no resources every item passes; otherwise the item's resource must be one of
  // them by name.
  return kind && (FResources->Count() == 0 || ResourceIndex(Item->Resource()) >= 0);
}

void TGVBasePlanner::ApplyClockFormat() {
  // An explicit 12- or 24-hour setting is used as it is.
  if (FClockFormat == cf24Hours || FClockFormat == cf12Hours) {
    FActiveClockFormat = FClockFormat;
    return;
  }
  std::string itime = FormatSettings().ITime;
  if (itime.empty()) itime = "0";
  // An empty ITime counts as "0", and StrToIntDef also turns text that is not a number into 0, so
  // both mean 12 hours; "1" gives 24 hours.
  FActiveClockFormat = StrToIntDef(itime, 0) != 0 ? cf24Hours : cf12Hours;
}

// ---------------------------------------------------------------------------------------------
// Setters

void TGVBasePlanner::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The border style is read in CreateParams, so the window is recreated.
  RecreateWnd();
}

void TGVBasePlanner::SetWeekStart(TGVWeekStart Value) {
  if (Value == FWeekStart) return;
  FWeekStart = Value;
  DoWeekStartChange();
}

void TGVBasePlanner::SetGroupBy(TGVGroupBy Value) {
  if (Value == FGroupBy) return;
  FGroupBy = Value;
  // A grouping change is handled like a resources change: the editor is closed and the control
  // repaints.
  ResourcesChange();
}

void TGVBasePlanner::SetResources(TGVPlannerResources* Value) {
  // Assigning the collection to itself would clear it before copying.
  if (Value == FResources) return;
  // The planner keeps its own collection, and Value's contents go into it by Assign.
  FResources->Assign(Value);
}

void TGVBasePlanner::SetThemeStyle(TGVThemeStyle Value) {
  if (Value == FThemeStyle) return;
  FThemeStyle = Value;
  // The theme style decides the border element measured in WMNCCalcSize, so the window is
  // recreated.
  RecreateWnd();
}

void TGVBasePlanner::SetDitherBackground(bool Value) {
  if (Value == FDitherBackground) return;
  FDitherBackground = Value;
  Invalidate();
}

void TGVBasePlanner::SetBackgroundColor(TColor Value) {
  if (Value == FBackgroundColor) return;
  FBackgroundColor = Value;
  Invalidate();
}

void TGVBasePlanner::SetFilter(TGVFilter Value) {
  if (Value == FFilter) return;
  FFilter = Value;
  FilterChanged();
}

void TGVBasePlanner::SetAlternateCalendar(TGVCustomCalendarProvider* Value) {
  if (Value == FAlternateCalendar) return;
  FAlternateCalendar = Value;
  // FreeNotification makes Notification clear this pointer when the provider is destroyed.
  if (Value) Value->FreeNotification(this);
  AlternateCalendarChanged();
}

void TGVBasePlanner::SetClockFormat(TGVClockFormat Value) {
  if (Value == FClockFormat) return;
  FClockFormat = Value;
  // The active format is worked out before the change hook runs, so the hook reads the new value.
  ApplyClockFormat();
  ClockFormatChanged();
}

// Assigns into the planner's own font; the planner does not take Value over.
void TGVBasePlanner::SetPrintFont(TFont* Value) { FPrintFont->Assign(Value); }

void TGVBasePlanner::ResourcesChange() {
  CloseEditor(false);
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Stubs the views override, and cell questions

void TGVBasePlanner::GetDisplayItemRect(TGVDisplayItem*, int, int, TRect& Rect, bool& ExtendsBefore,
                                        bool& ExtendsAfter) {
  // The base planner has no layout: all coordinates are -1 and the item extends neither way, until
  // a view overrides this.
  Rect = TRect{-1, -1, -1, -1};
  ExtendsBefore = false;
  ExtendsAfter = false;
}

void TGVBasePlanner::GetItemRect(TGVPlanItem* Item, int ACol, int ARow, TRect& Rect, bool& ExtendsBefore,
                                 bool& ExtendsAfter) {
  // The display item found for the cell goes straight to GetDisplayItemRect, which a view may
  // override.
  GetDisplayItemRect(FindDisplayItem(Item, ACol, ARow), ACol, ARow, Rect, ExtendsBefore, ExtendsAfter);
}

void TGVBasePlanner::GetDisplayItemPrintRect(TGVDisplayItem*, int, int, TRect& Rect, bool& ExtendsBefore,
                                             bool& ExtendsAfter) {
  Rect = TRect{-1, -1, -1, -1};
  ExtendsBefore = false;
  ExtendsAfter = false;
}

void TGVBasePlanner::GetItemPrintRect(TGVPlanItem* Item, int ACol, int ARow, TRect& Rect, bool& ExtendsBefore,
                                      bool& ExtendsAfter) {
  GetDisplayItemPrintRect(FindDisplayItem(Item, ACol, ARow), ACol, ARow, Rect, ExtendsBefore, ExtendsAfter);
}

// Without a source nothing can be modified; the source must allow it and the planner must not be
// read-only.
bool TGVBasePlanner::CanModify() { return FSource && FSource->CanModify() && !FReadOnly; }

void TGVBasePlanner::GetCellDates(int, int, TDateTime& StartDate, TDateTime& EndDate) {
  // -1.0 marks a cell without dates in the base planner.
  StartDate = -1.0;
  EndDate = -1.0;
}

bool TGVBasePlanner::IsCellValid(int ACol, int ARow) {
  if (ACol < 0 || ACol >= FColumns->Count()) return false;
  // Row -1 stands for the sub-header and is valid only when there are sub-header rows; for
  // example, column 0 and row -1 with FSubHeaderRows 0 give false.
  return (ARow >= 0 && ARow < FRowCount) || (ARow == -1 && FSubHeaderRows > 0);
}

// ---------------------------------------------------------------------------------------------
// Hint and insert hooks

void TGVBasePlanner::DoItemHint(TGVPlanItem* Item, std::string& Hint) {
  // The handler runs only when one is assigned, and it may change Hint in place.
  if (OnItemHint) OnItemHint(this, Item, Hint);
}

void TGVBasePlanner::DoInsertItem(TGVPlanItem* Item) {
  // Nothing happens unless an OnInsertItem handler is assigned.
  if (OnInsertItem) OnInsertItem(this, Item);
}

// ---------------------------------------------------------------------------------------------
