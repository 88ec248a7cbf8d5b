// The package's string table.
#pragma once

#include <tembrel/platform/rtl/SysUtils.h>

extern const vcl::TResourceString SEndTimeError;
extern const vcl::TResourceString SCellDurationError;

// Dataset source.
extern const vcl::TResourceString SDBFieldNotMapped;     // "Property '%s' must be mapped to a field"
extern const vcl::TResourceString SDBKeyFieldRequired;   // "A key field name is required to modify data"
extern const vcl::TResourceString SDBItemNotFound;       // "The requested item could not be located"
extern const vcl::TResourceString SDBResourceMapping;    // "Error in resources mapping"
extern const vcl::TResourceString SDBResourceNotFound;   // "Item '%s' is linked to the resource ID '%s', but ..."
extern const vcl::TResourceString SDBSourceInactive;     // "The dataset source is not active"

// Planners.
extern const vcl::TResourceString SPositiveValueError;  // "Value must be 0 or larger"

// Painting and printing.
extern const vcl::TResourceString SPrintCanvas;  // "A Canvas is required for printing"
extern const vcl::TResourceString SPrintRect;    // "An invalid printing area has been specified"
extern const vcl::TResourceString SPrintPage;    // "The requested page is out of range"
extern const vcl::TResourceString SClockAM;      // "am"
extern const vcl::TResourceString SClockPM;      // "pm"

// Timeline planner.
extern const vcl::TResourceString SInvalidColCount;  // "ColCount must be a positive integer"

// Year planner.
extern const vcl::TResourceString SInvalidYearError;   // "Invalid year value"
extern const vcl::TResourceString SInvalidMonthError;  // "Invalid month value"

// Day planner.
extern const vcl::TResourceString SActiveDayError;  // "ActiveDayEnd cannot be smaller than ActiveDayStart"
extern const vcl::TResourceString SDayCountError;   // "DayCount must be 1 or larger"

// Outlook event sink.
extern const vcl::TResourceString SOutlookConnectError;   // "Unable to connect %s.\r%s"
extern const vcl::TResourceString SOutlookMethodsOnly;    // "%s only supports sinking of method calls!"
extern const vcl::TResourceString SOutlookNoEventSource;  // "No event source was given"

// Outlook source.
extern const vcl::TResourceString SItemFolderError;  // "Could not find a calendar folder for the item"
extern const vcl::TResourceString SOpenFolderError;  // "Could not open the calendar folder"
// "\"%s\" on %s is one occurrence of a recurring appointment: ..."
extern const vcl::TResourceString SOccurrenceError;

// Folder picker.
extern const vcl::TResourceString SOutlookFolderCaption;  // "Select Outlook Folder"
extern const vcl::TResourceString SOutlookFolderOK;       // "OK"
extern const vcl::TResourceString SOutlookFolderCancel;   // "Cancel"
