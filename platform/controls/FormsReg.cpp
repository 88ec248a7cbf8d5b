// Form-file metadata of forms, labels and timers: the properties a form file of a
// simple dialog sets. TForm, TLabel and TTimer publish the control properties they use
// themselves, so they stand directly on TComponent here.
#include "classes/TypInfo.h"
#include "controls/ExtCtrls.h"
#include "controls/Forms.h"
#include "controls/StdCtrls.h"

namespace vcl {
namespace {

void RegisterFormClasses() {
  // Fonts, enumerations and event types of the controls come first.
  RegisterControlClasses();
  RegisterEnum<TPosition>("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                        "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
  RegisterEventType<TCloseQueryEvent>("TCloseQueryEvent");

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
