/*
 * Defines each string of the package's string table as a resource string that pairs an identifier
 * with its default English text, and defines gv::LoadedPackageVersion. Messages with %s are filled
 * by vcl::Format where the error is raised, so each specifier needs one argument there.
 * LoadedPackageVersion returns GV_PACKAGE_VERSION as it was when the library was compiled, while
 * gv::PackageVersion in a program's code is the value its own compilation saw; comparing the two
 * shows whether the program and library were built for the same package version.
 */
#include "GVConsts.h"

#include "GVVersion.h"

const vcl::TResourceString SEndTimeError{"SEndTimeError", "End time cannot be earlier than start time"};
const vcl::TResourceString SCellDurationError{"SCellDurationError", "Cell duration must be greater than zero"};

// The one %s gets the name of the unmapped property; the dataset source passes "StartTime",
// "EndTime" or "Title".
const vcl::TResourceString SDBFieldNotMapped{"SDBFieldNotMapped", "Property '%s' must be mapped to a field"};
const vcl::TResourceString SDBKeyFieldRequired{"SDBKeyFieldRequired", "A key field name is required to modify data"};
const vcl::TResourceString SDBItemNotFound{"SDBItemNotFound", "The requested item could not be located"};
const vcl::TResourceString SDBResourceMapping{"SDBResourceMapping", "Error in resources mapping"};
// Two %s: the dataset source passes the item's title first, then the text of the resource field.
const vcl::TResourceString SDBResourceNotFound{
    "SDBResourceNotFound", "Item '%s' is linked to the resource ID '%s', but the resource cannot be found"};
const vcl::TResourceString SDBSourceInactive{"SDBSourceInactive", "The dataset source is not active"};

const vcl::TResourceString SPositiveValueError{"SPositiveValueError", "Value must be 0 or larger"};

// Painting and printing.
const vcl::TResourceString SPrintCanvas{"SPrintCanvas", "A Canvas is required for printing"};
const vcl::TResourceString SPrintRect{"SPrintRect", "An invalid printing area has been specified"};
const vcl::TResourceString SPrintPage{"SPrintPage", "The requested page is out of range"};
const vcl::TResourceString SClockAM{"SClockAM", "am"};
const vcl::TResourceString SClockPM{"SClockPM", "pm"};

// Timeline planner.
const vcl::TResourceString SInvalidColCount{"SInvalidColCount", "ColCount must be a positive integer"};

// Year planner.
const vcl::TResourceString SInvalidYearError{"SInvalidYearError", "Invalid year value"};
const vcl::TResourceString SInvalidMonthError{"SInvalidMonthError", "Invalid month value"};

// Day planner.
const vcl::TResourceString SActiveDayError{"SActiveDayError", "ActiveDayEnd cannot be smaller than ActiveDayStart"};
const vcl::TResourceString SDayCountError{"SDayCountError", "DayCount must be 1 or larger"};

// Outlook event sink.
const vcl::TResourceString SOutlookConnectError{"SOutlookConnectError", "Unable to connect %s.\r%s"};
const vcl::TResourceString SOutlookMethodsOnly{"SOutlookMethodsOnly", "%s only supports sinking of method calls!"};
const vcl::TResourceString SOutlookNoEventSource{"SOutlookNoEventSource", "No event source was given"};

// Outlook source.
const vcl::TResourceString SItemFolderError{"SItemFolderError", "Could not find a calendar folder for the item"};
const vcl::TResourceString SOpenFolderError{"SOpenFolderError", "Could not open the calendar folder"};
// Two %s, so this message also needs two arguments in that order.
const vcl::TResourceString SOccurrenceError{
    "SOccurrenceError",
    "\"%s\" on %s is one occurrence of a recurring appointment: it cannot be saved or deleted on its own, "
    "since that would change the whole series"};

int gv::LoadedPackageVersion() { return GV_PACKAGE_VERSION; }

// Folder picker.
const vcl::TResourceString SOutlookFolderCaption{"SOutlookFolderCaption", "Select Outlook Folder"};
const vcl::TResourceString SOutlookFolderOK{"SOutlookFolderOK", "OK"};
const vcl::TResourceString SOutlookFolderCancel{"SOutlookFolderCancel", "Cancel"};
