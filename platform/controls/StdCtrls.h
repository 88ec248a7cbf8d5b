// Standard controls: the edit control (single or multi-line), labels and push buttons.
#pragma once

#include <string>

#include "controls/Controls.h"

namespace vcl {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// An edit control: text with a caret (shown at the insertion point while the edit has the
// focus), typed characters inserted at the caret (replacing the
// selection), Backspace and Delete, left and right margins (EM_SETMARGINS). With ES_MULTILINE
// in its style, Enter (and Shift+Enter) insert a line break and the text wraps.
class TCustomEdit : public TWinControl {
public:
  void Create(TComponent* AOwner) override;
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  // Caret and selection, in code points.
  int SelStart() const { return FSelStart; }
  void SetSelStart(int Value);
  int SelLength() const { return FSelLength; }
  void SetSelLength(int Value);
  void SelectAll();
  std::string SelText() const;
  int LeftMargin() const { return FLeftMargin; }
  int RightMargin() const { return FRightMargin; }
  bool Multiline() const;
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  TNotifyEvent OnChange;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void PaintWindow(HDC DC) override;
  void CMTextChanged(TMessage& Message) override;
  void CMCtl3DChanged(TMessage& Message) override;
  virtual void Change();

private:
  void Insert(const std::string& S);
  // The caret's place in the client area: at the end of the selection, on its line.
  TPoint CaretPoint();
  // Moves the caret to the insertion point when this edit has it.
  void UpdateCaret();
  TBorderStyle FBorderStyle = bsSingle;
  bool FReadOnly = false;
  int FSelStart = 0;
  int FSelLength = 0;
  int FLeftMargin = 0;
  int FRightMargin = 0;
  bool FModified = false;
};

class TEdit : public TCustomEdit {};

class TCustomLabel : public TGraphicControl {
public:
  void Create(TComponent* AOwner) override;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  // False: "&" is shown as typed, not as an accelerator underline.
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

protected:
  void Paint() override;
  void CMTextChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void AdjustBounds();

private:
  UINT TextFlags() const;
  bool FAutoSize = true;
  bool FShowAccelChar = true;
  bool FWordWrap = false;
  TAlignment FAlignment = taLeftJustify;
  bool FTransparent = false;
};

class TLabel : public TCustomLabel {};

// A push button: a click (mouse release over it, Space, or Enter/Escape as the default or
// cancel button) sets the form's ModalResult to the button's and runs the action or OnClick.
class TButton : public TWinControl {
public:
  void Create(TComponent* AOwner) override;
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }
  // Whether Enter clicks this button now (it is focused, or it is the default button and no
  // other button is focused).
  bool Active() const;
  void Click() override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void PaintWindow(HDC DC) override;
  void CMDialogKey(TWMKey& Message) override;
  void CMFocusChanged(TCMFocusChanged& Message) override;

private:
  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
  bool FPressed = false;
};

}  // namespace vcl
