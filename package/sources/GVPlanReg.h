// Unit GVPlanReg: the package's design-time registration. Register puts the seven components
// on the palette page "RE Rirozoza" and registers the property editors of the dataset source's
// field mappings and of an Outlook calendar's folder; the package library exports it as its
// design-time entry point.
#pragma once

#include <tembrel/platform/ide/DesignIntf.h>

// The field names of the dataset the mappings read (their source's DataSource), as a list.
class TGVFieldProperty : public vcl::TStringProperty {
public:
  vcl::TPropertyAttributes GetAttributes() override;
  // Nothing without a source, data source or dataset; EInvalidCast for other objects.
  void GetValues(const vcl::TGetStrProc& Proc) override;
};

// The field names of the resources dataset (the source's ResourcesSource), as a list.
class TGVResourceFieldProperty : public vcl::TStringProperty {
public:
  vcl::TPropertyAttributes GetAttributes() override;
  // Nothing without a source, data source or dataset; EInvalidCast for other objects.
  void GetValues(const vcl::TGetStrProc& Proc) override;
};

// An Outlook calendar's FolderPath, picked from the folders of its source's Outlook.
class TGVFolderPathProperty : public vcl::TStringProperty {
public:
  vcl::TPropertyAttributes GetAttributes() override;
  // Activates the calendar's source (it stays active) and shows the folder picker on its
  // namespace, calendar folders only; a confirmed folder becomes the value. Nothing for a
  // calendar without a source; Outlook's failures go to the inspector.
  void Edit() override;
};

// In the package's namespace, so that it cannot collide with a program's own Register; the IDE
// reaches it through the library's vclRegisterPackage.
namespace gv {
void Register();
}  // namespace gv
