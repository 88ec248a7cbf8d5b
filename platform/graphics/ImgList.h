// Image lists and their change links. A TChangeLink registered with an image list hears every
// change of it; freeing either side detaches the link.
#pragma once

#include <vector>

#include "classes/Classes.h"

namespace vcl {

class TCustomImageList;

class TChangeLink : public TObject {
public:
  void Create() {}
  void Destroy() override;

  TCustomImageList* Sender() const { return FSender; }
  void SetSender(TCustomImageList* Value) { FSender = Value; }
  virtual void Change();

  TNotifyEvent OnChange;

private:
  TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() override;

  int Width() const { return FWidth; }
  void SetWidth(int Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  virtual int Count() const { return FCount; }

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  // Tells every registered link (in registration order), then OnChange.
  virtual void Change();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  TNotifyEvent OnChange;

protected:
  // Lets descendants that hold images keep the count.
  void SetCount(int Value) { FCount = Value; }

private:
  std::vector<TChangeLink*> FClients;
  int FWidth = 16;
  int FHeight = 16;
  int FCount = 0;
  int FUpdateCount = 0;
  bool FChanged = false;
};

}  // namespace vcl
