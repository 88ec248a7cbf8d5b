// Forms, the screen, the application with its message loop, and the hint manager.
#pragma once

#include <string>
#include <vector>

#include <tembrel/platform/controls/Controls.h>

namespace vcl {

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon, 4>;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;

namespace formsconsts {
extern const TResourceString SCannotFocus;       // "Cannot focus a disabled or invisible window"
extern const TResourceString SCannotShowModal;   // "Cannot make a visible window modal"
extern const TResourceString SParentRequired;    // "Control '%s' has no parent window"
extern const TResourceString SCannotContainControls;  // "'%s' cannot contain controls"
extern const TResourceString SNoMessageToCome;   // "The message loop waits for input that will never come"
}  // namespace formsconsts

class TCustomForm : public TWinControl {
public:
  // Made in code, without a form resource.
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  TCanvas* Canvas() const { return FCanvas; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool Active() const;
  bool Modal() const { return FModal; }

  // Shows the form and runs the message loop until ModalResult is set (and the close is
  // allowed); the form is hidden again on every path.
  virtual TModalResult ShowModal();
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages queued so far have been handled.
  void Release();
  void FocusControl(TWinControl* Control);
  // Called when a control of the form receives the focus: CM_EXIT up the old chain, CM_ENTER
  // down the new one, CM_FOCUSCHANGED. False when the control is already taking the focus.
  bool SetFocusedControl(TWinControl* Control);
  // Forgets Control (and what it contains) as the active or focused control.
  void DefocusControl(TWinControl* Control, bool Removing);
  void SetFocus() override;
  bool CanFocus() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

protected:
  void CreateParams(TCreateParams& Params) override;
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  void UpdateShowing() override;
  void CMDialogKey(TWMKey& Message) override;
  void Dispatch(TMessage& Message) override;

private:
  void CloseModal();
  void ApplyPosition();
  void Activate();
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons;
  TPosition FPosition = poDesigned;
  bool FKeyPreview = false;
  TControlCanvas* FCanvas = nullptr;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TModalResult FModalResult = mrNone;
  bool FModal = false;
  bool FPositioned = false;
};

class TForm : public TCustomForm {};

class TScreen : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  // Setting a cursor other than crDefault shows it at once and everywhere.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // The cursor handle of an id (the same handle every time).
  HCURSOR Cursors(TCursor Id) const;
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int Index) const { return FForms.at(static_cast<std::size_t>(Index)); }
  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const;
  int Width() const;
  int Height() const;

private:
  friend class TCustomForm;
  TCursor FCursor = crDefault;
  std::vector<TCustomForm*> FForms;
};
TScreen* Screen();
// The cursor id of a handle (crDefault for null).
TCursor CursorIdOf(HCURSOR Cursor);

class THintWindow : public TCustomControl {
public:
  void Create(TComponent* AOwner) override;
  // The size the hint needs: the text wrapped at MaxWidth, plus the margins.
  virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData);
  // Shows the hint over Rect (screen coordinates).
  virtual void ActivateHint(const TRect& Rect, const std::string& AHint);
  void ReleaseHandle();
  bool Active() const { return FActive; }

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

private:
  bool FActive = false;
};

using TExceptionEvent = TEvent<void(TObject* Sender, const Exception& E)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;

class TApplication : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;

  void Initialize() {}
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }
  // The reading order that forms built in code take on (left to right unless set).
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
  TCustomForm* MainForm() const { return FMainForm; }
  // Makes a form owned by the application; the first one becomes the main form.
  template <class T> void CreateForm(T*& Reference) {
    Reference = New<T>(this);
    if (!FMainForm) FMainForm = Reference;
  }
  // Shows the main form and runs the message loop until Terminate (the main form closing).
  // Terminated is cleared first.
  void Run();
  void Terminate() { FTerminated = true; }
  // Forgets an earlier Terminate (for hosts and tests that run a loop again).
  void Restart() { FTerminated = false; }
  bool Terminated() const { return FTerminated; }
  void ProcessMessages();
  // Handles one message, or runs the idle processing and waits for the next one.
  void HandleMessage();
  // Idle processing: actions of the visible forms update, OnIdle fires.
  void Idle();

  // Reports the exception being handled (call inside a catch block): OnException when
  // assigned, else ShowException. EAbort is silent.
  void HandleException(TObject* Sender);
  void ShowException(const Exception& E);
  TExceptionEvent OnException;
  TIdleEvent OnIdle;

  // Hints
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  int HintPause() const { return FHintPause; }
  void SetHintPause(int Value) { FHintPause = Value; }
  int HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(int Value) { FHintShortPause = Value; }
  int HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(int Value) { FHintHidePause = Value; }
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  void CancelHint();
  // Shows the hint for the control under the cursor now (what the hint timer does).
  void ActivateHint(const TPoint& CursorPos);
  void HideHint();
  THintWindow* HintWindow() const { return FHintWindow; }
  // The control whose hint waits or shows.
  TControl* HintControl() const { return FHintControl; }
  // The last hint's cursor rectangle, in screen coordinates.
  TRect HintCursorRect() const { return FHintCursorRect; }
  // Called for every mouse move a control receives.
  void HintMouseMessage(TControl* Control, TMessage& Message);
  // A control that ends is forgotten by the hint manager.
  void ControlDestroyed(TControl* Control);

protected:
  // A main form that goes is forgotten.
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void StartHintTimer(int Delay);
  void StopHintTimer();
  std::string FTitle;
  bool FMainFormOnTaskBar = false;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FShowHint = true;
  int FHintPause = 500;
  int FHintShortPause = 50;
  int FHintHidePause = 2500;
  TColor FHintColor = clInfoBk;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  TRect FHintCursorRect;
  bool FHintActive = false;
  bool FHintTimerRunning = false;
};
TApplication* Application();

}  // namespace vcl
