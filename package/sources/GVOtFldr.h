// Unit GVOtFldr: a modal dialog that shows the folders of a logged-on Outlook namespace as a
// tree, optionally only those of given item types and the folders on the way to them, and
// gives the "\"-separated path of the folder the user picks.
#pragma once

#include <cstdint>
#include <string>

#include "GVOutlook.h"
#include <tembrel/platform/controls/ActnList.h>
#include <tembrel/platform/controls/ComCtrls.h>
#include <tembrel/platform/controls/Forms.h>
#include <tembrel/platform/controls/StdCtrls.h>
#include <tembrel/platform/graphics/ImgList.h>

// Outlook's item types, numbered as Outlook numbers them (0 to 7).
enum TGVOutlookItemType : uint8_t {
  itMail,
  itAppointment,
  itContact,
  itTask,
  itJournal,
  itNote,
  itPost,
  itDistributionList
};
// The item-type filter of the picker; empty means every folder.
using TGVOutlookItemTypes = vcl::TSet<TGVOutlookItemType, 8>;

class TSelectOutlookFolderForm : public vcl::TForm {
public:
  TGVOutlookItemTypes ItemTypes() const { return FItemTypes; }
  void SetItemTypes(TGVOutlookItemTypes Value) { FItemTypes = Value; }
  // The chosen folder's path once OK has run; before that the path the dialog was given.
  const std::string& FolderPath() const { return FFolderPath; }
  void SetFolderPath(const std::string& Value) { FFolderPath = Value; }
  vcl::TLabel* PromptLabel() const { return FPromptLabel; }
  vcl::TTreeView* TreeView() const { return FTreeView; }
  vcl::TButton* OKButton() const { return FOKButton; }
  vcl::TButton* CancelButton() const { return FCancelButton; }
  vcl::TImageList* ImageList() const { return FImageList; }
  vcl::TAction* OKAction() const { return FOKAction; }

  // Fills the tree with the folders of NameSpace under the filter. A failure reading the
  // top-level folders propagates (the nodes added so far stay); a failure within one folder's
  // subtree only ends that subtree. The screen cursor shows the hourglass meanwhile and is the
  // default again on every path.
  void LoadFolderTree(_NameSpace* NameSpace);

  // The OK action's handlers: enabled on a node that may be chosen; builds the path and closes.
  void OKActionUpdate(vcl::TObject* Sender);
  void OKActionExecute(vcl::TObject* Sender);

private:
  friend TSelectOutlookFolderForm* CreateSelectFolderForm();
  bool InFilter(uint8_t ItemType) const;
  // Adds Folder's node under ParentNode (nullptr: top level) with its subtree; false when the
  // node did not stay. Any exception inside ends the subtree with false.
  bool AddFolderNode(vcl::IDispatch* NameSpace, vcl::IDispatch* Folder, vcl::TTreeNode* ParentNode);
  // True when Folder is the namespace's default folder of Kind; false on any failure.
  static bool IsDefaultFolder(vcl::IDispatch* NameSpace, vcl::IDispatch* Folder, int Kind);

  TGVOutlookItemTypes FItemTypes;
  std::string FFolderPath;
  vcl::TLabel* FPromptLabel = nullptr;
  vcl::TTreeView* FTreeView = nullptr;
  vcl::TButton* FOKButton = nullptr;
  vcl::TButton* FCancelButton = nullptr;
  vcl::TImageList* FImageList = nullptr;
  vcl::TActionList* FActionList = nullptr;
  vcl::TAction* FOKAction = nullptr;
};

// Builds the dialog, owned by the application, with its controls laid out, its glyphs loaded
// and nothing in the tree. Raises EResNotFound when the glyph bitmap is missing.
TSelectOutlookFolderForm* CreateSelectFolderForm();

// Shows the folders of NameSpace (those of ItemTypes and the folders on the way to them; every
// folder when ItemTypes is empty) under Prompt and lets the user pick one. True with the
// chosen folder's path in FolderPath when the user confirms; false with FolderPath unchanged
// otherwise. A failure reading the top-level folders propagates; the dialog is freed on every
// path.
bool SelectOutlookFolder(_NameSpace* NameSpace, const std::string& Prompt, std::string& FolderPath,
                         TGVOutlookItemTypes ItemTypes);
