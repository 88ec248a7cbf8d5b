// Finds a tree node by the "\"-separated texts from a top-level node down.
#pragma once

#include <string>
#include <vector>

#include "controls/ComCtrls.h"

namespace gvtest {

// The node, or nullptr when no node has that path (the first of equal texts wins).
inline vcl::TTreeNode* FindNode(vcl::TTreeView* Tree, const std::string& Path) {
  std::vector<vcl::TTreeNode*> level = Tree->Items()->Roots();
  std::size_t start = 0;
  while (true) {
    std::size_t end = Path.find('\\', start);
    std::string name = Path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    vcl::TTreeNode* found = nullptr;
    for (vcl::TTreeNode* n : level)
      if (!found && n->Text() == name) found = n;
    if (!found || end == std::string::npos) return found;
    level.clear();
    for (int i = 0; i < found->Count(); ++i) level.push_back(found->Item(i));
    start = end + 1;
  }
}

}  // namespace gvtest
