// Standard controls: the edit control (single or multi-line), labels and push buttons.
#pragma once

#include <string>

#include <tembrel/platform/controls/Controls.h>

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
  // The clipboard commands and the one-step undo of the last change (typing in a row counts
  // as one change; an undo undone brings the change back). Cut and paste do nothing on a
  // read-only edit.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanUndo() const { return FCanUndo; }
  void Undo();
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
  void CMFontChanged(TMessage& Message) override;
  virtual void Change();

private:
  // Replaces the selection by S and puts the caret after it.
  void Insert(const std::string& S);
  // Remembers the text and selection for Undo before a change; a run of typed characters
  // keeps the state before its first one.
  void SaveUndo(bool Typing = false);
  // Selects from Anchor to Caret (code points, clamped); the caret shows at Caret.
  void SetSelection(int Anchor, int Caret);
  int CaretIndex() const { return FCaretAtStart ? FSelStart : FSelStart + FSelLength; }
  int AnchorIndex() const { return FCaretAtStart ? FSelStart + FSelLength : FSelStart; }
  // Where a caret before code point Index shows in the client area (its top left).
  TPoint PointOf(int Index);
  // The code point before which a click at (X, Y) puts the caret.
  int IndexAt(int X, int Y);
  // The caret's place in the client area.
  TPoint CaretPoint() { return PointOf(CaretIndex()); }
  // Makes the caret, a line of the font high, at the insertion point and shows it.
  void MakeCaret();
  // Moves the caret to the insertion point when this edit has it.
  void UpdateCaret();
  TBorderStyle FBorderStyle = bsSingle;
  bool FReadOnly = false;
  int FSelStart = 0;
  int FSelLength = 0;
  bool FCaretAtStart = false;  // the caret is at the selection's start, not its end
  bool FSelecting = false;     // the left button is down: moves extend the selection
  bool FChanging = false;      // the edit itself is setting its text
  bool FCanUndo = false;
  bool FTyping = false;        // the last change was typed, so a typed character joins it
  std::string FUndoText;
  int FUndoSelStart = 0;
  int FUndoSelLength = 0;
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
