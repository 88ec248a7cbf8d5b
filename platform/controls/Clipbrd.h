// The clipboard of the application: text that edit controls cut or copy and paste. A host may
// connect it to the desktop's clipboard through SetClipboardHooks.
#pragma once

#include <functional>
#include <string>

namespace vcl {

class TClipboard {
public:
  // The text on the clipboard; empty when there is none.
  std::string AsText() const;
  void SetAsText(const std::string& Value);
};

// The one clipboard.
TClipboard* Clipboard();

// Where the clipboard's text goes and comes from instead of the process's own store (both
// empty: the process's own store again).
void SetClipboardHooks(std::function<std::string()> Get, std::function<void(const std::string&)> Set);

}  // namespace vcl
