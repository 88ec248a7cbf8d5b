// Form-file metadata of the control classes: the properties and events a control may publish.
// They are declared here without being published; each published control class publishes
// the ones it shows (Publish), with its own defaults where they differ.
#include "classes/TypInfo.h"
#include "controls/Controls.h"

namespace vcl {
namespace {

// Pairs a charset value with the identifier that stands for it in a form file.
struct TCharsetName {
  TFontCharset Value;
  const char* Name;
};
// Only these three charsets have names; CharsetToIdent returns false for any other value, and
// IdentToCharset accepts no other identifier.
constexpr TCharsetName CharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"}, {DEFAULT_CHARSET, "DEFAULT_CHARSET"}, {SYMBOL_CHARSET, "SYMBOL_CHARSET"}};

// Searches the table by value; on a match it writes the name into Ident and returns true,
// otherwise it leaves Ident untouched and returns false.
bool CharsetToIdent(int64_t Value, std::string& Ident) {
  for (const TCharsetName& n : CharsetNames)
    if (n.Value == Value) {
      Ident = n.Name;
      return true;
    }
  return false;
}

// Searches the table by name with SameText and takes the first match; on failure Value is left
// untouched and false is returned.
bool IdentToCharset(const std::string& Ident, int64_t& Value) {
  for (const TCharsetName& n : CharsetNames)
    if (SameText(Ident, n.Name)) {
      Value = n.Value;
      return true;
    }
  return false;
}

// Each base class is defined above the classes derived from it (TGraphicsObject before TFont,
// TControl before TWinControl before TCustomControl), and the enums and event types come first, so
// every property and event type used below is already registered.
void DefineControlClasses() {
  // These identifiers are how form files name the TAlign values; the same holds for each enum list
  // that follows.
  RegisterEnum<TAlign>("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
  RegisterEnum<TAnchorKind>("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
  RegisterEnum<TBiDiMode>("TBiDiMode",
                          {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
  RegisterEnum<TDragMode>("TDragMode", {"dmManual", "dmAutomatic"});
  RegisterEnum<TBorderStyle>("TBorderStyle",
                             {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
  // The names of the single styles that make up the font's Style set.
  RegisterEnum<TFontStyle>("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  RegisterEnum<TFontPitch>("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
  // Registers the event types by name, so that the OnXxx fields declared below have named types.
  RegisterEventType<TNotifyEvent>("TNotifyEvent");
  RegisterEventType<TMouseEvent>("TMouseEvent");
  RegisterEventType<TMouseMoveEvent>("TMouseMoveEvent");
  RegisterEventType<TKeyEvent>("TKeyEvent");
  RegisterEventType<TKeyPressEvent>("TKeyPressEvent");
  RegisterEventType<TDragOverEvent>("TDragOverEvent");
  RegisterEventType<TDragDropEvent>("TDragDropEvent");
  RegisterEventType<TStartDragEvent>("TStartDragEvent");
  RegisterEventType<TEndDragEvent>("TEndDragEvent");
  RegisterEventType<TMouseActivateEvent>("TMouseActivateEvent");

  DefineClass<TGraphicsObject, TPersistent>();
  // TFontCharset is an integer type limited to 0 through 255, so it is held apart from plain
  // integers for the name converters registered next.
  TTypeInfo* charset = IntegerAlias("TFontCharset");
  charset->MinValue = 0;
  charset->MaxValue = 255;
  // Hooks the two converters to the alias, together with a lister that hands each table name to
  // Proc in table order.
  RegisterIntegerConsts(charset, IdentToCharset, CharsetToIdent, [](const TGetStrProc& Proc) {
    for (const TCharsetName& n : CharsetNames) Proc(n.Name);
  });
  // As the class library stores a font: everything but the pitch is always written.
  DefineClass<TFont, TGraphicsObject>()
      .Property("Charset", &TFont::Charset, &TFont::SetCharset)
      .Type(charset)
      .Property("Color", &TFont::Color, &TFont::SetColor)
      .Type(ColorTypeInfo())
      .Property("Height", &TFont::Height, &TFont::SetHeight)
      .Property("Name", &TFont::Name, &TFont::SetName)
      .Property("Pitch", &TFont::Pitch, &TFont::SetPitch)
      .Default(fpDefault)
      .Property("Style", &TFont::Style, &TFont::SetStyle);
  // With the default 0, each limit is left out of the form while it is 0 and written as soon as it
  // is set.
  DefineClass<TSizeConstraints, TPersistent>()
      .Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight)
      .Default(0)
      .Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth)
      .Default(0)
      .Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)
      .Default(0)
      .Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth)
      .Default(0);

  // Every property and event here is marked PublishedWhen(false), so TControl itself publishes
  // none of them. BiDiMode, Color, Ctl3D, Font and ShowHint are stored only while the matching
  // Parent flag is false, because the parent supplies the value otherwise. Left, Top, Width and
  // Height have no default, and the events are declared as plain fields rather than through
  // accessors.
  DefineClass<TControl, TComponent>()
      .Property("Left", &TControl::Left, &TControl::SetLeft).PublishedWhen(false)
      .Property("Top", &TControl::Top, &TControl::SetTop).PublishedWhen(false)
      .Property("Width", &TControl::Width, &TControl::SetWidth).PublishedWhen(false)
      .Property("Height", &TControl::Height, &TControl::SetHeight).PublishedWhen(false)
      .Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone).PublishedWhen(false)
      .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors)
      .Default(TAnchors{akLeft, akTop})
      .PublishedWhen(false)
      .Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode)
      .Default(bdLeftToRight)
      .Stored([](TControl* C) { return !C->ParentBiDiMode(); })
      .PublishedWhen(false)
      .Property("Color", &TControl::Color, &TControl::SetColor)
      .Type(ColorTypeInfo())
      .Stored([](TControl* C) { return !C->ParentColor(); })
      .PublishedWhen(false)
      .Property("Constraints", &TControl::Constraints, &TControl::SetConstraints).PublishedWhen(false)
      .Property("Ctl3D", &TControl::Ctl3D, &TControl::SetCtl3D)
      .Stored([](TControl* C) { return !C->ParentCtl3D(); })
      .PublishedWhen(false)
      .Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor)
      .Type(IntegerAlias("TCursor"))
      .Default(crDrag)
      .PublishedWhen(false)
      .Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual).PublishedWhen(false)
      .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).PublishedWhen(false)
      .Property("Font", &TControl::Font, &TControl::SetFont)
      .Stored([](TControl* C) { return !C->ParentFont(); })
      .PublishedWhen(false)
      .Property("Hint", &TControl::Hint, &TControl::SetHint).PublishedWhen(false)
      .Property("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode)
      .Default(true)
      .PublishedWhen(false)
      .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true).PublishedWhen(false)
      .Property("ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D).Default(true).PublishedWhen(false)
      .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true).PublishedWhen(false)
      .Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Default(true)
      .PublishedWhen(false)
      .Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu).PublishedWhen(false)
      .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Stored([](TControl* C) { return !C->ParentShowHint(); })
      .PublishedWhen(false)
      .Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true).PublishedWhen(false)
      .Field("OnClick", &TControl::OnClick).PublishedWhen(false)
      .Field("OnDblClick", &TControl::OnDblClick).PublishedWhen(false)
      .Field("OnDragDrop", &TControl::OnDragDrop).PublishedWhen(false)
      .Field("OnDragOver", &TControl::OnDragOver).PublishedWhen(false)
      .Field("OnEndDrag", &TControl::OnEndDrag).PublishedWhen(false)
      .Field("OnMouseActivate", &TControl::OnMouseActivate).PublishedWhen(false)
      .Field("OnMouseDown", &TControl::OnMouseDown).PublishedWhen(false)
      .Field("OnMouseEnter", &TControl::OnMouseEnter).PublishedWhen(false)
      .Field("OnMouseLeave", &TControl::OnMouseLeave).PublishedWhen(false)
      .Field("OnMouseMove", &TControl::OnMouseMove).PublishedWhen(false)
      .Field("OnMouseUp", &TControl::OnMouseUp).PublishedWhen(false)
      .Field("OnStartDrag", &TControl::OnStartDrag).PublishedWhen(false);
  // Adds the tab and keyboard or focus members, also unpublished; TabOrder defaults to -1 and
  // TabStop to false.
  DefineClass<TWinControl, TControl>()
      .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1).PublishedWhen(false)
      .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false).PublishedWhen(false)
      .Field("OnEnter", &TWinControl::OnEnter).PublishedWhen(false)
      .Field("OnExit", &TWinControl::OnExit).PublishedWhen(false)
      .Field("OnKeyDown", &TWinControl::OnKeyDown).PublishedWhen(false)
      .Field("OnKeyPress", &TWinControl::OnKeyPress).PublishedWhen(false)
      .Field("OnKeyUp", &TWinControl::OnKeyUp).PublishedWhen(false);
  // Defines no members of its own, so it carries the TWinControl list unchanged.
  DefineClass<TCustomControl, TWinControl>();
}

}  // namespace

// The comma expression runs DefineControlClasses and then yields true to initialize the local
// static, so the definitions run once however often this is called. If the definitions throw, the
// static stays uninitialized and the next call tries again.
void RegisterControlClasses() {
  static const bool Done = (DefineControlClasses(), true);
  (void)Done;
}

namespace {
// Published when the platform is loaded, before any form can be read.
const struct TRegistrar {
  // Runs during static initialization of this file. Because it goes through
  // RegisterControlClasses, an earlier call from elsewhere does not define the classes a second
  // time.
  TRegistrar() { RegisterControlClasses(); }
} Registrar;
}  // namespace

}  // namespace vcl
