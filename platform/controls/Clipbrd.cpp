/*
 * Holds clipboard text in one function-local static store; reads and writes go through the host's
 * Get and Set hooks when installed, else through the stored string.
 */
#include "controls/Clipbrd.h"

#include <utility>

namespace vcl {

namespace {
struct TClipboardStore {
  std::string Text;
  std::function<std::string()> Get;
  std::function<void(const std::string&)> Set;
};

TClipboardStore& Store() {
  static TClipboardStore store;
  return store;
}
}  // namespace

std::string TClipboard::AsText() const {
  const TClipboardStore& s = Store();
  return s.Get ? s.Get() : s.Text;
}

void TClipboard::SetAsText(const std::string& Value) {
  TClipboardStore& s = Store();
  if (s.Set)
    s.Set(Value);
  else
    s.Text = Value;
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

// Each hook is tested apart, so one can be set while the other stays empty.
void SetClipboardHooks(std::function<std::string()> Get, std::function<void(const std::string&)> Set) {
  Store().Get = std::move(Get);
  Store().Set = std::move(Set);
}

}  // namespace vcl
