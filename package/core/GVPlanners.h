// Unit GVPlanners: plan items, sources with their planner links and request cache, the layout
// of display items into cells and lanes, and the alternate calendar provider.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tembrel/platform/classes/Classes.h>
#include <tembrel/platform/graphics/Colors.h>
#include <tembrel/platform/graphics/ImgList.h>
#include <tembrel/platform/rtl/DateUtils.h>
#include <tembrel/platform/rtl/Lifetime.h>
#include <tembrel/platform/rtl/Lists.h>
#include <tembrel/platform/rtl/SysUtils.h>
#include <tembrel/platform/rtl/System.h>

class TGVPlanItem;
class TGVCustomSource;
class TGVPlannerLink;
class TGVDisplayItems;

// ---------------------------------------------------------------------------------------------
// Shared types

enum TGVBusyStatus { bsFree, bsTentative, bsBusy, bsOutOfOffice };

enum TGVFilterKind { flNormal, flAllDay, flPrivate };
using TGVFilter = vcl::TSet<TGVFilterKind, 3>;

enum TGVGroupBy { grNone, grDate, grResource };

enum TGVWeekStart { wsSunday, wsMonday };

enum TGVSelectionFlow { sfHorizontal, sfVertical };

enum TGVClockFormat { cfLocaleDefault, cf24Hours, cf12Hours };

enum TGVThemeStyle {
  tsRebar,
  tsTabSheet,
  tsTreeView,
  tsTrackThumb,
  tsTrackThumbHot,
  tsActiveCaption,
  tsInactiveCaption,
  tsFlashCaption
};

enum TGVItemHit { ihNone, ihLeft, ihTop, ihRight, ihBottom, ihSelect, ihContent };

enum TGVItemResize { irNone, irStart, irEnd };

enum TGVScrollDirection { sdLeft, sdRight, sdUp, sdDown, sdPrior, sdNext, sdHome, sdEnd };

using TGVPlanItemEvent = vcl::TEvent<void(vcl::TObject* Sender, TGVPlanItem* Item)>;
using TGVRequestEvent =
    vcl::TEvent<void(vcl::TObject* Sender, vcl::TDateTime StartTime, vcl::TDateTime EndTime)>;

// ---------------------------------------------------------------------------------------------
// TGVPlanIcons: the image indexes of a plan item. Storage grows and shrinks in steps of 8.
// Indexes out of range raise EListError and change nothing.

class TGVPlanIcons : public vcl::TObject {
public:
  void Create();

  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  int Items(int Index) const;
  void SetItem(int Index, int Value);

  int Add(int Value);
  void Delete(int Index);
  void Clear();
  // Takes over the other list's capacity, indexes and count; always notifies. Nil does nothing.
  void Assign(const TGVPlanIcons* Source);

  vcl::TNotifyEvent OnChange;

protected:
  void Change();

private:
  void Check(int Index) const;

  int FCount = 0;
  int FCapacity = 0;
  std::vector<int> FItems;
};

// ---------------------------------------------------------------------------------------------
// TGVPlanItem: one appointment held by a source. Every effective change re-orders the source,
// fires its OnItemChange and then changes the source (or marks the change pending inside an
// update bracket). A saved copy of the values serves Revert.

class TGVPlanItem : public vcl::TObject {
public:
  virtual void Create();
  void Destroy() noexcept override;
  virtual void Assign(TGVPlanItem* Item);

  // Deletes the item through its source (OnItemDelete first); a detached item is left alone.
  void Delete();
  void AcceptChanges();
  void Revert();
  // Stores the item through its source, then accepts it; on failure reverts and re-raises.
  void Save();
  void MoveBy(vcl::TDateTime Delta);
  vcl::TDateTime GetDuration() const { return FEndTime - FStartTime; }

  TGVCustomSource* Source() const { return FSource; }
  bool Modified() const { return FModified; }
  bool AllDayEvent() const { return FAllDayEvent; }
  void SetAllDayEvent(bool Value);
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  void SetTitle(std::string&& Value);  // takes the text over rather than copying it
  vcl::TDateTime StartTime() const { return FStartTime; }
  // Pulls an earlier end along to the new start.
  void SetStartTime(vcl::TDateTime Value);
  vcl::TDateTime EndTime() const { return FEndTime; }
  // Raises SEndTimeError for an end before the start.
  void SetEndTime(vcl::TDateTime Value);
  // Made on first use.
  TGVPlanIcons* Icons() const;
  void SetIcons(const TGVPlanIcons* Value);
  vcl::TColor Color() const { return FColor; }
  void SetColor(vcl::TColor Value);
  bool IsPrivate() const { return FIsPrivate; }
  void SetIsPrivate(bool Value);
  const std::string& Resource() const { return FResource; }
  void SetResource(const std::string& Value);
  TGVBusyStatus BusyStatus() const { return FBusyStatus; }
  void SetBusyStatus(TGVBusyStatus Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);

protected:
  virtual void Change();
  void IconsChange(vcl::TObject* Sender);

private:
  friend class TGVCustomSource;

  // The values Revert goes back to.
  struct TSaved {
    bool AllDayEvent = false;
    std::string Title;
    vcl::TDateTime EndTime = 0;
    vcl::TDateTime StartTime = 0;
    vcl::TColor Color = 0;
    bool IsPrivate = false;
    std::string Resource;
    TGVBusyStatus BusyStatus = bsFree;
    bool ReadOnly = false;
  };

  // What most items never need, made on first use: the icon list, and the revert copy, made
  // at the first change after AcceptChanges and dropped by the next AcceptChanges or Revert.
  struct TExtras {
    vcl::TOwned<TGVPlanIcons> Icons;
    std::unique_ptr<TSaved> Saved;
  };
  TExtras& Extras() const;
  // The values Revert goes back to: the revert copy, the current values or the defaults.
  TSaved SavedValues() const;
  // Keeps the revert copy, when there is none, before a value changes.
  void KeepSaved();
  // Drops the revert copy, and the extras with it when they hold no icon list.
  void DropSaved();
  // One effective change when Differs: the revert copy kept, Store called, then Change.
  template <class F> void ChangeValue(bool Differs, F Store);

  // In this order the flags, busy status and colour fill the tail of the base object.
  bool FAllDayEvent : 1 = false;
  bool FIsPrivate : 1 = false;
  bool FReadOnly : 1 = false;
  bool FModified : 1 = false;
  // Kept by the source: the item sits outside the sorted part of the source's list.
  bool FUnsorted : 1 = false;
  // AcceptChanges has run: with no revert copy the saved values are the current ones (before,
  // they are TSaved's defaults).
  bool FAccepted : 1 = false;
  TGVBusyStatus FBusyStatus : 8 = bsFree;
  vcl::TColor FColor = 0;
  TGVCustomSource* FSource = nullptr;
  std::string FTitle;
  std::string FResource;
  vcl::TDateTime FEndTime = 0;
  vcl::TDateTime FStartTime = 0;
  mutable std::unique_ptr<TExtras> FExtras;
};

using TGVPlanItemClass = vcl::TClassOf<TGVPlanItem>;

// Negative when A comes first in a source: earlier start, earlier end, all-day first, then the
// titles in descending order. Date-times compare exactly.
int ComparePlanItems(const TGVPlanItem* A, const TGVPlanItem* B);

// ---------------------------------------------------------------------------------------------
// TGVPlannerLink: what a planner registers with a source to hear about its changes.

class TGVPlannerLink : public vcl::TObject {
public:
  void Create() {}
  void Destroy() noexcept override;

  TGVCustomSource* Source() const { return FSource; }
  // Calls OnChange with the source as sender.
  virtual void Change();
  // Calls OnItemFreed with the source as sender. Item has left the source and is being freed:
  // the handler only lets go of it (it reads none of its values and asks the source nothing).
  virtual void ItemFreed(TGVPlanItem* Item);

  vcl::TNotifyEvent OnChange;
  TGVPlanItemEvent OnItemFreed;

private:
  friend class TGVCustomSource;
  TGVCustomSource* FSource = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TGVCustomSource: base component of every source of plan items. It owns its items and keeps
// them in ComparePlanItems order whenever they are read, batches change notifications under an
// update count, and remembers the date ranges already requested so that only the pieces not
// asked for before reach DoRequestItems.

class TGVCustomSource : public vcl::TComponent {
public:
  void Create(vcl::TComponent* AOwner) override;
  void Destroy() noexcept override;

  virtual bool CanModify() { return !FReadOnly; }

  // The items, in sort order.
  int Count() const { return static_cast<int>(FItems.size()); }
  TGVPlanItem* Items(int Index) const;
  int IndexOf(const TGVPlanItem* Item) const;

  // A new item of ItemClass; no notification (its first setter call notifies).
  TGVPlanItem* Add();
  // A new item with its values set and accepted; fires OnItemChange, then changes the source.
  TGVPlanItem* AddItem(const std::string& Resource, const std::string& Title, vcl::TDateTime StartTime,
                       vcl::TDateTime EndTime, bool AllDayEvent, bool IsPrivate, vcl::TColor Color,
                       TGVBusyStatus BusyStatus);
  // Frees every item, the last first, inside a bracket of its own, so that its change comes
  // once, as that bracket closes; the request cache stays.
  void Clear();
  // Frees the item at Index without OnItemDelete.
  void Delete(int Index);
  // Fires OnItemDelete (which may refuse by raising), then frees the item. Items of another
  // source are left alone.
  void DeleteItem(TGVPlanItem* Item);
  void DeleteItem(int Index);
  // Frees the item without OnItemDelete; items of another source are left alone.
  void Remove(TGVPlanItem* Item);
  // Puts the items back in sort order (for values changed without their setters).
  void Sort();

  void AcceptChanges();
  void Revert();
  void Save();

  // A change delivered inside a bracket is held until an EndUpdate, at any nesting level,
  // finds it pending. A freed item reaches every link's ItemFreed at once, inside a bracket or
  // not, so that no planner reads it meanwhile; its change waits like any other.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // Moves on with every change of the items (added, freed, changed, re-sorted). Drawn from one
  // count for all sources, so that no two states of any sources share a value.
  std::uint64_t Generation() const { return FGeneration; }
  // The longest duration among the items, measured once for each generation, so that every
  // planner showing the source shares one pass over its items.
  vcl::TDateTime LongestDuration() const;

  // A link is listed once; registering it here takes it away from another source first.
  void RegisterChanges(TGVPlannerLink* Link);
  void UnRegisterChanges(TGVPlannerLink* Link);

  // Asks DoRequestItems for the pieces of the range not requested before, and again for the
  // cached ranges meeting it whose last read raised. A read's error goes on to the caller; its
  // range stays cached.
  void RequestItems(vcl::TDateTime StartTime, vcl::TDateTime EndTime);
  // Asks DoRequestItems again for every range requested so far; the first error ends the walk
  // and goes on to the caller.
  void RequestAllItems();

  vcl::TCustomImageList* Images() const { return FImages; }
  void SetImages(vcl::TCustomImageList* Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TGVPlanItemClass ItemClass() const { return FItemClass; }

  vcl::TNotifyEvent OnChange;
  TGVPlanItemEvent OnItemDelete;
  TGVPlanItemEvent OnItemChange;
  TGVRequestEvent OnRequestItems;
  TGVPlanItemEvent OnItemSave;

protected:
  void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
  void SetItemClass(TGVPlanItemClass Value) { FItemClass = Value; }

  // Tells every link, then OnChange.
  virtual void Change();
  virtual void ItemChange(TGVPlanItem* Item);
  // Descendants delete the stored record here; raising keeps the item.
  virtual void ItemDelete(TGVPlanItem* Item);
  // Descendants store the item here.
  virtual void ItemSave(TGVPlanItem* Item);
  // Descendants read their storage here.
  virtual void DoRequestItems(vcl::TDateTime StartTime, vcl::TDateTime EndTime);

  void ImageListChange(vcl::TObject* Sender);

private:
  friend class TGVPlanItem;

  struct TGVRequest {
    vcl::TDateTime StartTime;
    vcl::TDateTime EndTime;
  };

  // Change at once, or pending inside a bracket.
  void Changed();
  // Item has left the list and is being freed: every link's ItemFreed, then Changed.
  void ItemGone(TGVPlanItem* Item);
  // Takes the next generation.
  void Touch();
  // Order keeping: the list is [sorted part | unsorted tail]; every read sorts first.
  void EnsureSorted() const;
  void ItemMoved(TGVPlanItem* Item);
  void Detach(TGVPlanItem* Item);
  // Calls Action for every item held at the start, in sort order, skipping items freed meanwhile.
  template <class F> void ForEachItemOfSnapshot(F Action);
  // DoRequestItems for a cached range; a read that raises marks the range failed, and any
  // read settles the marks inside its range. The error goes on.
  void ReadRange(vcl::TDateTime StartTime, vcl::TDateTime EndTime);
  // Reads again the failed ranges that meet the range.
  void RetryFailed(vcl::TDateTime StartTime, vcl::TDateTime EndTime);
  void MergeRequests();

  vcl::TListenerList<TGVPlannerLink> FLinks;
  bool FLinksClosed = false;  // set as the source is destroyed: it takes no more links
  mutable std::vector<TGVPlanItem*> FItems;
  mutable std::size_t FSortedCount = 0;  // length of the sorted part of FItems
  mutable bool FAllUnsorted = false;     // no part of FItems can be trusted to be sorted
  mutable int FPendingMoves = 0;         // single repositionings since the last sort
  bool FChangePending = false;
  int FUpdateCount = 0;
  vcl::TChangeLink* FImageChangeLink = nullptr;
  vcl::TCustomImageList* FImages = nullptr;
  bool FReadOnly = false;
  TGVPlanItemClass FItemClass;
  std::vector<TGVRequest> FRequests;
  std::vector<TGVRequest> FFailed;  // cached ranges whose last read raised
  std::uint64_t FGeneration = 0;
  // LongestDuration as measured at generation FLongestAt (0: not yet; a made source's
  // generation is above 0).
  mutable vcl::TDateTime FLongest = 0;
  mutable std::uint64_t FLongestAt = 0;
};

// TGVPlannerSource: the in-memory source. The application supplies the items, typically in
// OnRequestItems; none are stored in the form file.
class TGVPlannerSource : public TGVCustomSource {};

// ---------------------------------------------------------------------------------------------
// Display item layout. A container maps each item onto cells of CellDuration days from
// CellStart and lays the items of every group of overlapping cells out side by side in lanes.

class TGVDisplayItem : public vcl::TObject {
public:
  void Create(TGVDisplayItems* AOwner, TGVPlanItem* APlanItem, vcl::TDateTime AOffset);
  void Destroy() noexcept override;
  void Change();

  TGVDisplayItems* Owner() const { return FOwner; }
  TGVPlanItem* PlanItem() const { return FPlanItem; }
  vcl::TDateTime Offset() const { return FOffset; }
  int StartCell() const { return FStartCell; }
  double StartFraction() const { return FStartFraction; }
  int EndCell() const { return FEndCell; }
  double EndFraction() const { return FEndFraction; }
  int Lane() const { return FLane; }
  int LaneEnd() const { return FLaneEnd; }
  int LaneCount() const { return FLaneCount; }

private:
  friend class TGVDisplayItems;

  TGVDisplayItems* FOwner = nullptr;
  int FLaneEnd = 0;
  int FLaneCount = 0;
  int FEndCell = 0;
  int FStartCell = 0;
  int FLane = 0;
  TGVPlanItem* FPlanItem = nullptr;
  double FEndFraction = 0;
  double FStartFraction = 0;
  vcl::TDateTime FOffset = 0;
};

// Negative when A comes first in a container: all-day first, then earlier start, earlier end
// (each with its own offset), then the titles in descending order.
int CompareDisplayItems(const TGVDisplayItem* A, const TGVDisplayItem* B);

class TGVDisplayItems : public vcl::TObject {
public:
  void Create();
  void Destroy() noexcept override;

  int Count() const { return static_cast<int>(FItems.size()); }
  TGVDisplayItem* Items(int Index) const;

  TGVDisplayItem* Add(TGVPlanItem* PlanItem, vcl::TDateTime Offset);
  // Brackets nest; the layout is made once, when the outermost one closes.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void Clear();
  void Delete(int Index);
  // Frees Item when it belongs to this container.
  void Remove(TGVDisplayItem* Item);

  vcl::TDateTime CellStart() const { return FCellStart; }
  void SetCellStart(vcl::TDateTime Value);
  vcl::TDateTime CellDuration() const { return FCellDuration; }
  // Raises SCellDurationError for a duration that is not above zero.
  void SetCellDuration(vcl::TDateTime Value);

  // Sorts and lays out, unless a bracket is open.
  void Change(TGVDisplayItem* Item);
  void CalcItemCells(TGVDisplayItem* Item) const;
  void CalculateSpans();
  void SetGroupSpans(int First, int Last);

private:
  friend class TGVDisplayItem;

  // Lanes and widening of one group, the items at Members (indexes in list order): each
  // takes the lowest lane where every earlier member ends before its start (BothSides: that
  // no earlier member holds in its cells, for members out of StartCell order), then widens
  // over the lanes free beside it.
  void LayOutGroup(const std::vector<int>& Members, bool BothSides);

  std::vector<TGVDisplayItem*> FItems;
  int FUpdateCount = 0;
  vcl::TDateTime FCellStart = 0;
  vcl::TDateTime FCellDuration = 0;
};

// ---------------------------------------------------------------------------------------------
// TGVCustomCalendarProvider: names the day, month and year of a date in an alternate calendar.
// Descendants supply GetDateNames.

class TGVCustomCalendarProvider : public vcl::TComponent {
public:
  void Create(vcl::TComponent* AOwner) override;

  // The names of Date; the outputs arrive empty. The base raises EAbstractError.
  virtual void GetDateNames(vcl::TDateTime Date, std::string& DayName, std::string& MonthName,
                            std::string& YearName);

  vcl::TDateTime Date() const { return FDate; }
  void SetDate(vcl::TDateTime Value);
  const std::string& DayName() const { return FDayName; }
  const std::string& MonthName() const { return FMonthName; }
  const std::string& YearName() const { return FYearName; }

  // The one name of another date; Date and the names above stay as they are.
  std::string GetDayName(vcl::TDateTime Date);
  std::string GetMonthName(vcl::TDateTime Date);
  std::string GetYearName(vcl::TDateTime Date);

private:
  vcl::TDateTime FDate = 0;
  std::string FDayName;
  std::string FMonthName;
  std::string FYearName;
};

// The base planner control, its columns and its resources.
#include "GVBasePlanner.h"
