// Form-file metadata of forms, labels, timers and fonts: the properties a form file of a
// simple dialog sets. TForm, TLabel and TTimer publish the control properties they use
// themselves, so they stand directly on TComponent here.
#include "classes/TypInfo.h"
#include "controls/ExtCtrls.h"
#include "controls/Forms.h"
#include "controls/StdCtrls.h"

namespace vcl {
namespace {

struct TCharsetName {
  TFontCharset Value;
  const char* Name;
};
constexpr TCharsetName CharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"}, {DEFAULT_CHARSET, "DEFAULT_CHARSET"}, {SYMBOL_CHARSET, "SYMBOL_CHARSET"}};

bool CharsetToIdent(int64_t Value, std::string& Ident) {
  for (const TCharsetName& n : CharsetNames)
    if (n.Value == Value) {
      Ident = n.Name;
      return true;
    }
  return false;
}

bool IdentToCharset(const std::string& Ident, int64_t& Value) {
  for (const TCharsetName& n : CharsetNames)
    if (SameText(Ident, n.Name)) {
      Value = n.Value;
      return true;
    }
  return false;
}

void RegisterFormClasses() {
  RegisterEnum<TFormBorderStyle>("TFormBorderStyle",
                                 {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
  RegisterEnum<TPosition>("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                        "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
  RegisterEnum<TFontStyle>("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  RegisterEventType<TNotifyEvent>("TNotifyEvent");
  RegisterEventType<TCloseQueryEvent>("TCloseQueryEvent");

  TTypeInfo* charset = IntegerAlias("TFontCharset");
  charset->MinValue = 0;
  charset->MaxValue = 255;
  RegisterIntegerConsts(charset, IdentToCharset, CharsetToIdent, [](const TGetStrProc& Proc) {
    for (const TCharsetName& n : CharsetNames) Proc(n.Name);
  });

  DefineClass<TFont, TPersistent>()
      .Property("Charset", &TFont::Charset, &TFont::SetCharset).Type(charset)
      .Property("Color", &TFont::Color, &TFont::SetColor).Type(ColorTypeInfo())
      .Property("Height", &TFont::Height, &TFont::SetHeight)
      .Property("Name", &TFont::Name, &TFont::SetName)
      .Property("Style", &TFont::Style, &TFont::SetStyle);

  DefineClass<TForm, TComponent>()
      .Property("Left", &TForm::Left, &TForm::SetLeft)
      .Property("Top", &TForm::Top, &TForm::SetTop)
      .Property("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle).Default(bsSizeable)
      .Property("Caption", &TForm::Caption, &TForm::SetCaption)
      .Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight)
      .Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth)
      .Property("Color", &TForm::Color, &TForm::SetColor).Type(ColorTypeInfo())
      .Property("Font", &TForm::Font, &TForm::SetFont)
      .Property("Position", &TForm::Position, &TForm::SetPosition).Default(poDesigned)
      .Field("OnCloseQuery", &TForm::OnCloseQuery);

  DefineClass<TLabel, TComponent>()
      .Property("Left", &TLabel::Left, &TLabel::SetLeft)
      .Property("Top", &TLabel::Top, &TLabel::SetTop)
      .Property("Width", &TLabel::Width, &TLabel::SetWidth)
      .Property("Height", &TLabel::Height, &TLabel::SetHeight)
      .Property("Caption", &TLabel::Caption, &TLabel::SetCaption);

  DefineClass<TTimer, TComponent>()
      .Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000)
      .Field("OnTimer", &TTimer::OnTimer);
}

// Published when the platform is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { RegisterFormClasses(); }
} Registrar;

}  // namespace
}  // namespace vcl
