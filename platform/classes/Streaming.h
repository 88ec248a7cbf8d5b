// The text form file: reading components from it and writing them to it.
//
//   object Form1: TForm1
//     Caption = 'Planner'#13#10'demo'
//     Font.Name = 'Tahoma'
//     Filter = [flNormal, flAllDay]
//     Source = Source1
//     OnClick = FormClick
//     Resources = <
//       item
//         Name = 'Room'
//       end>
//     object Source1: TSource
//     end
//   end
//
// Nested objects are components owned by the enclosing one. Values are integers (decimal or
// $hex), floats, identifiers (True/False, enumeration values, named integers such as colours,
// component references by name, event handlers by the name of a published method of the
// root), quoted strings with #nnn character codes joined by '+', sets and collections.
//
// Reading first parses the whole text, then makes the components, marks each csLoading and
// sets its properties through their setters in file order; component references are resolved
// once everything is read (names inside the file first, then the caller's lookup for names of
// components outside it), and then every loaded component gets Loaded, in reading order, and
// leaves the loading state. Any fault raises an exception whose message names the problem and
// the line ("... on line N"): syntax errors EParserError, unknown classes EClassNotFound, other
// problems EReadError; exceptions raised by a setter keep their class and get the line added.
// The components made so far are then freed and no reference outside the file is set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <tembrel/platform/classes/TypInfo.h>

namespace vcl {

VCL_EXCEPTION(EParserError, Exception);

namespace rtlconsts {
extern const TResourceString SParseError;            // "%s on line %d"
extern const TResourceString SIdentifierExpected;    // "Identifier expected"
extern const TResourceString SCharExpected;          // "'%s' expected"
extern const TResourceString SInvalidNumber;         // "Invalid numeric value"
extern const TResourceString SInvalidString;         // "Invalid string constant"
extern const TResourceString SInvalidCharacter;      // "Invalid character %s"
extern const TResourceString SObjectExpected;        // "Object expected"
extern const TResourceString SEndOfFileExpected;     // "End of file expected"
extern const TResourceString SNestingTooDeep;        // "Objects nested too deeply"
extern const TResourceString SErrorReading;          // "Error reading %s: %s"
extern const TResourceString SInvalidPropertyPath;   // "Invalid property path"
extern const TResourceString SUnresolvedReference;   // "Unresolved reference to %s"
extern const TResourceString SMethodNotFound;        // "Method %s not found"
extern const TResourceString SClassMismatch;         // "Class %s expected, found %s"
extern const TResourceString SNotRegistered;         // "Class %s is not registered"
extern const TResourceString SInvalidFloatValue;     // "Cannot store a non-finite value in %s"
}  // namespace rtlconsts

// Finds a component outside the file by the name the file uses ("DataModule1.Source1").
using TFindGlobalComponent = std::function<TComponent*(const std::string& Name)>;

// Reads a form file into a new root of the class the file names, owned by Owner.
TComponent* ReadComponentText(const std::string& Text, TComponent* Owner = nullptr,
                              const TFindGlobalComponent& FindGlobal = nullptr);
// Reads a form file into an existing root of the file's class. On failure the components
// made are freed; the root keeps the properties set before the fault.
void ReadComponentTextInto(TComponent* Root, const std::string& Text,
                           const TFindGlobalComponent& FindGlobal = nullptr);
// Writes Root, its stored properties and the components it owns (EWriteError for a class
// that is not defined or a value the file cannot hold).
std::string WriteComponentText(TComponent* Root);

// The name by which a form file with root Root refers to Component: Root's own name, the
// path of names below Root ("Panel1.Button1"), or Owner.Name for a component outside it.
// Empty when the component cannot be named (it or an owner on the way has no name).
std::string GetComponentPath(TComponent* Root, TComponent* Component);
// The component a form file with root Root means by Path (Root's name or a path below it).
TComponent* FindNestedComponent(TComponent* Root, const std::string& Path);
// "Font.Name" -> {"Font", "Name"}.
std::vector<std::string> SplitPropertyPath(const std::string& Path);

// The same through files (EFOpenError / EFCreateError when the file cannot be used).
TComponent* ReadComponentFile(const std::string& FileName, TComponent* Owner = nullptr,
                              const TFindGlobalComponent& FindGlobal = nullptr);
void WriteComponentFile(TComponent* Root, const std::string& FileName);

}  // namespace vcl
