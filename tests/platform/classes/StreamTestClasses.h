// Small component classes that publish every kind of property, for the form-file tests and
// the reader's fuzz target. Every setter and Loaded append to Log().
#pragma once

#include <string>
#include <vector>

#include "classes/Collections.h"
#include "classes/Streaming.h"

namespace streamtest {

using namespace vcl;

// A function-local static in an inline function, so every file that includes this header appends
// to one vector that lives for the whole run. Fixtures clear it themselves.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Registered below with names in enumerator order, so each name maps to its enumerator's value.
enum TAlign { alNone, alTop, alClient };
enum TStyle { stBold, stItalic, stUnderline };
using TStyles = TSet<TStyle, 8>;
using TKeyEvent = TEvent<void(TObject* Sender, int& Key)>;

// The default Color of TWidget and TTestItem, set in their Create and published as the Color
// default.
constexpr int32_t clNone = 0x1FFFFFFF;
// Also the only value that the colour test's converters name.
constexpr int32_t clRed = 0x0000FF;

class TTestFont : public TPersistent {
public:
  void Create() {}
  // Copies all four fields from another TTestFont, and hands anything else to TPersistent::Assign.
  void Assign(TPersistent* Source) override {
    if (auto* f = dynamic_cast<TTestFont*>(Source)) {
      FName = f->FName;
      FSize = f->FSize;
      FColor = f->FColor;
      FStyle = f->FStyle;
      return;
    }
    TPersistent::Assign(Source);
  }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& V) { FName = V; }
  int Size() const { return FSize; }
  void SetSize(int V) { FSize = V; }
  int32_t Color() const { return FColor; }
  void SetColor(int32_t V) { FColor = V; }
  TStyles Style() const { return FStyle; }
  void SetStyle(TStyles V) { FStyle = V; }

private:
  std::string FName = "Tahoma";
  int FSize = 8;
  int32_t FColor = 0;
  TStyles FStyle;
};

class TTestItem : public TCollectionItem {
public:
  // Sets -1 and clNone over the member initialisers, so a new item starts at its published
  // defaults.
  void Create(TCollection* Collection) override {
    TCollectionItem::Create(Collection);
    FImageIndex = -1;
    FColor = clNone;
  }
  const std::string& Name() const { return FName; }
  // Changed(false) reports only this item, which TTestItems records under the item's name. Each
  // setter returns early on an equal value, so no update is recorded then.
  void SetName(const std::string& V) {
    if (V == FName) return;
    FName = V;
    Changed(false);
  }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int V) {
    // Anything below -1 throws before the field changes, while -1, the published default, is
    // accepted.
    if (V < -1) throw EInvalidOperation("Image index out of range");
    if (V == FImageIndex) return;
    FImageIndex = V;
    Changed(false);
  }
  int32_t Color() const { return FColor; }
  void SetColor(int32_t V) {
    if (V == FColor) return;
    FColor = V;
    Changed(false);
  }
  TComponent* Buddy() const { return FBuddy; }
  void SetBuddy(TComponent* V) { FBuddy = V; }
  // An empty Name falls back to the base display name, which the collection test sees as the class
  // name.
  std::string GetDisplayName() override { return FName.empty() ? TCollectionItem::GetDisplayName() : FName; }
  // Goes through SetName, so a designer rename is an ordinary change with its update.
  void SetDisplayName(const std::string& V) override { SetName(V); }

protected:
  // Writes the fields directly and calls Changed once after all of them, so a copy makes one
  // update rather than one per field. Buddy is not copied.
  void AssignTo(TPersistent* Dest) override {
    if (auto* d = dynamic_cast<TTestItem*>(Dest)) {
      d->FName = FName;
      d->FImageIndex = FImageIndex;
      d->FColor = FColor;
      d->Changed(false);
      return;
    }
    TCollectionItem::AssignTo(Dest);
  }

private:
  std::string FName;
  int FImageIndex = 0;
  int32_t FColor = 0;
  TComponent* FBuddy = nullptr;
};

class TTestItems : public TOwnedCollection {
public:
  using TOwnedCollection::Create;
  // TWidget creates the collection with TTestItem as its item class, which is what the casts rely
  // on.
  TTestItem* Add() { return static_cast<TTestItem*>(TCollection::Add()); }
  TTestItem* Items(int I) const { return static_cast<TTestItem*>(TCollection::Items(I)); }
  std::vector<std::string> Updates;

protected:
  // A null Item means the whole collection changed, which is recorded as "*".
  void Update(TCollectionItem* Item) override {
    Updates.push_back(Item ? static_cast<TTestItem*>(Item)->Name() : std::string("*"));
  }
};

class TWidget : public TComponent {
public:
  // Member initialisers give zero values, so Create must run to reach the published defaults
  // (Enabled true, Width 100, Color clNone, Styles bold). It also makes the font and collection
  // that Destroy frees.
  void Create(TComponent* AOwner) override {
    TComponent::Create(AOwner);
    FFont = New<TTestFont>();
    FItems = New<TTestItems>(this, TClassOf<TCollectionItem>::Of<TTestItem>());
    FEnabled = true;
    FWidth = 100;
    FColor = clNone;
    FStyles = {stBold};
  }
  void Destroy() noexcept override {
    // FreeAndNil clears each pointer as it frees it, so Items() and Font() return null afterwards.
    FreeAndNil(FItems);
    FreeAndNil(FFont);
    TComponent::Destroy();
  }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& V) {
    Note("Caption", V);
    FCaption = V;
  }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool V) {
    Note("Enabled", V ? "True" : "False");
    FEnabled = V;
  }
  int Width() const { return FWidth; }
  void SetWidth(int V) {
    // A negative width throws before Note, so refused values leave no log entry.
    if (V < 0) throw EInvalidOperation("Width must not be negative");
    Note("Width", IntToStr(V));
    FWidth = V;
  }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign V) {
    Note("Align", IntToStr(V));
    FAlign = V;
  }
  int32_t Color() const { return FColor; }
  void SetColor(int32_t V) {
    Note("Color", IntToStr(V));
    FColor = V;
  }
  double Ratio() const { return FRatio; }
  void SetRatio(double V) {
    Note("Ratio", FloatToStr(V));
    FRatio = V;
  }
  double Start() const { return FStart; }
  void SetStart(double V) {
    Note("Start", FloatToStr(V));
    FStart = V;
  }
  TStyles Styles() const { return FStyles; }
  void SetStyles(TStyles V) {
    Note("Styles", IntToStr(static_cast<int64_t>(V.ToBits())));
    FStyles = V;
  }
  TTestFont* Font() const { return FFont; }
  // Copies into the widget's own font through Assign, so the widget keeps owning FFont and does
  // not keep the argument.
  void SetFont(TTestFont* V) { FFont->Assign(V); }
  TTestItems* Items() const { return FItems; }
  TWidget* Buddy() const { return FBuddy; }
  // FreeNotification makes the buddy report its removal, and Notification then clears FBuddy.
  void SetBuddy(TWidget* V) {
    Note("Buddy", V ? V->Name() : std::string("nil"));
    FBuddy = V;
    if (V) V->FreeNotification(this);
  }
  TComponent* Link() const { return FLink; }
  void SetLink(TComponent* V) {
    Note("Link", V ? V->Name() : std::string("nil"));
    FLink = V;
    if (V) V->FreeNotification(this);
  }
  const std::string& Detail() const { return FDetail; }
  void SetDetail(const std::string& V) { FDetail = V; }
  // Detail is written only while Align is alClient.
  bool IsDetailStored() const { return FAlign == alClient; }

  void Loaded() override {
    TComponent::Loaded();
    // Logging the buddy's name shows whether the reference was resolved by the time Loaded runs.
    Log().push_back(Name() + ".Loaded" + (FBuddy ? " buddy=" + FBuddy->Name() : std::string()));
  }

  TNotifyEvent OnClick;
  TKeyEvent OnKey;
  // Password is registered with Stored(false), and Hidden is published only through TWideWidget.
  std::string Password;
  int Hidden = 0;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
    if (Operation == opRemove && AComponent == FLink) FLink = nullptr;
  }

private:
  // Entries look like Name.Prop=Value, with " (not loading)" added when csLoading is off. This
  // lets tests tell values set by the reader from values set in code.
  void Note(const char* Prop, const std::string& Value) {
    Log().push_back(Name() + "." + Prop + "=" + Value +
                    (ComponentState().Contains(csLoading) ? std::string() : std::string(" (not loading)")));
  }

  std::string FCaption;
  bool FEnabled = false;
  int FWidth = 0;
  TAlign FAlign = alNone;
  int32_t FColor = 0;
  double FRatio = 0;
  double FStart = 0;
  TStyles FStyles;
  TTestFont* FFont = nullptr;
  TTestItems* FItems = nullptr;
  TWidget* FBuddy = nullptr;
  TComponent* FLink = nullptr;
  std::string FDetail;
};

// Publishes Width again with another default, and a property only some builds publish.
class TWideWidget : public TWidget {};

// Its methods are registered by name below, so event properties in form files can name them.
// KeyPress zeroes the key it is given.
class TTestForm : public TWidget {
public:
  void FormClick(TObject* Sender) { Log().push_back("FormClick"); }
  void PanelClick(TObject* Sender) { Log().push_back("PanelClick"); }
  void KeyPress(TObject* Sender, int& Key) { Key = 0; }
};

// A component that is not a TWidget, for references of the wrong class.
class TGadget : public TComponent {};

inline void RegisterStreamTestClasses() {
  // The static flag makes registration run once, however many tests call it.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEnum<TAlign>("TAlign", {"alNone", "alTop", "alClient"});
  RegisterEnum<TStyle>("TStyle", {"stBold", "stItalic", "stUnderline"});
  RegisterEventType<TNotifyEvent>("TNotifyEvent");
  DefineClass<TTestFont, TPersistent>()
      .Property("Color", &TTestFont::Color, &TTestFont::SetColor).Type(ColorTypeInfo()).Default(0)
      .Property("Name", &TTestFont::Name, &TTestFont::SetName)
      .Property("Size", &TTestFont::Size, &TTestFont::SetSize).Default(8)
      .Property("Style", &TTestFont::Style, &TTestFont::SetStyle).Default(TStyles{});
  DefineClass<TTestItem, TCollectionItem>()
      .Property("Color", &TTestItem::Color, &TTestItem::SetColor).Type(ColorTypeInfo()).Default(clNone)
      .Property("Name", &TTestItem::Name, &TTestItem::SetName)
      .Property("ImageIndex", &TTestItem::ImageIndex, &TTestItem::SetImageIndex).Type(IntegerAlias("TImageIndex")).Default(-1)
      .Property("Buddy", &TTestItem::Buddy, &TTestItem::SetBuddy);
  DefineClass<TTestItems, TOwnedCollection>();
  // Properties() lists the inherited Name and Tag first, then these in the order given here.
  DefineClass<TWidget, TComponent>()
      .Property("Caption", &TWidget::Caption, &TWidget::SetCaption)
      .Property("Enabled", &TWidget::Enabled, &TWidget::SetEnabled).Default(true)
      .Property("Width", &TWidget::Width, &TWidget::SetWidth).Default(100)
      .Property("Align", &TWidget::Align, &TWidget::SetAlign).Default(alNone)
      .Property("Color", &TWidget::Color, &TWidget::SetColor).Type(ColorTypeInfo()).Default(clNone)
      .Property("Ratio", &TWidget::Ratio, &TWidget::SetRatio)
      .Property("Start", &TWidget::Start, &TWidget::SetStart).Type(DateTimeTypeInfo())
      .Property("Styles", &TWidget::Styles, &TWidget::SetStyles).Default(TStyles{stBold})
      .Property("Font", &TWidget::Font, &TWidget::SetFont)
      .Property("Items", &TWidget::Items)
      .Property("Buddy", &TWidget::Buddy, &TWidget::SetBuddy)
      .Property("Link", &TWidget::Link, &TWidget::SetLink)
      .Property("Detail", &TWidget::Detail, &TWidget::SetDetail).Stored(&TWidget::IsDetailStored)
      .Field("Password", &TWidget::Password).Stored(false)
      .Field("Hidden", &TWidget::Hidden).PublishedWhen(false)
      .Field("OnClick", &TWidget::OnClick)
      .Field("OnKey", &TWidget::OnKey);
  // Width keeps its inherited place with default 200, while Hidden, unpublished in TWidget, is
  // appended with default 0.
  DefineClass<TWideWidget, TWidget>().Publish("Width").Default(200).Publish("Hidden").Default(0);
  DefineClass<TTestForm, TWidget>()
      .Method("FormClick", &TTestForm::FormClick)
      .Method("PanelClick", &TTestForm::PanelClick)
      .Method("KeyPress", &TTestForm::KeyPress);
  DefineClass<TGadget, TComponent>();
}

}  // namespace streamtest
