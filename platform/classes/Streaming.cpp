/*
 * Turns component trees to and from a readable text form. TParser lexes the text and builds a
 * syntax tree of objects, properties and values before any component is touched. TReader then
 * creates or fills the components from that tree and sets properties through their type
 * information. It holds back component references until the whole tree is read, and frees what it
 * made when anything fails. TWriter walks a root, the components nested in it and their stored
 * properties, and produces text in the same grammar. Both sides refuse nesting past MaxDepth, so
 * written text reads back.
 */
#include "classes/Streaming.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "classes/Collections.h"
#include "rtl/DateUtils.h"
#include "rtl/FileIO.h"
#include "rtl/Utf.h"

namespace vcl {

namespace rtlconsts {
// Each message has a key and a default text; its %s and %d slots are filled in order from the
// arguments given with it, as in AtLine below.
const TResourceString SParseError = {"SParseError", "%s on line %d"};
const TResourceString SIdentifierExpected = {"SIdentifierExpected", "Identifier expected"};
const TResourceString SCharExpected = {"SCharExpected", "'%s' expected"};
const TResourceString SInvalidNumber = {"SInvalidNumber", "Invalid numeric value"};
const TResourceString SInvalidString = {"SInvalidString", "Invalid string constant"};
const TResourceString SInvalidCharacter = {"SInvalidCharacter", "Invalid character %s"};
const TResourceString SObjectExpected = {"SObjectExpected", "Object expected"};
const TResourceString SEndOfFileExpected = {"SEndOfFileExpected", "End of file expected"};
const TResourceString SNestingTooDeep = {"SNestingTooDeep", "Objects nested too deeply"};
const TResourceString SErrorReading = {"SErrorReading", "Error reading %s: %s"};
const TResourceString SInvalidPropertyPath = {"SInvalidPropertyPath", "Invalid property path"};
const TResourceString SUnresolvedReference = {"SUnresolvedReference", "Unresolved reference to %s"};
const TResourceString SMethodNotFound = {"SMethodNotFound", "Method %s not found"};
const TResourceString SClassMismatch = {"SClassMismatch", "Class %s expected, found %s"};
const TResourceString SNotRegistered = {"SNotRegistered", "Class %s is not registered"};
const TResourceString SInvalidFloatValue = {"SInvalidFloatValue", "Cannot store a non-finite value in %s"};
}  // namespace rtlconsts

namespace {

// Objects nested deeper than this, and collections nested deeper than this within one object,
// are refused, by the reader and by the writer alike, so whatever is read can be written and
// read back. Sub-objects deeper than this within one object are taken for a cycle (writing).
constexpr int MaxDepth = 64;

std::string AtLine(const std::string& Problem, int Line) { return Format(rtlconsts::SParseError, {Problem, Line}); }

// ---------------------------------------------------------------------------------------------
// Syntax tree of a form file

struct TValueNode;

// Path is the dotted name as written, such as "Font.Size". The value sits behind a unique_ptr
// because TValueNode is still incomplete here and holds these nodes again through its items.
struct TPropNode {
  std::string Path;
  int Line = 0;
  std::unique_ptr<TValueNode> Value;
};

// One "item ... end" block of a collection value, with its properties in file order.
struct TItemNode {
  int Line = 0;
  std::vector<TPropNode> Props;
};

// One shape serves every value; only the fields that belong to Kind are filled, and the others
// keep their zero defaults.
struct TValueNode {
  enum TKind { vInteger, vFloat, vString, vIdent, vSet, vCollection } Kind = vInteger;
  int Line = 0;
  int64_t Int = 0;
  double Float = 0;
  std::string Text;                 // string value or identifier (dotted)
  std::vector<std::string> Elems;   // set
  std::vector<TItemNode> Items;     // collection
};

// Name is empty for "object TClass" written without a name. Every property comes before the first
// child, because the parser reads properties only until a nested object starts.
struct TObjectNode {
  int Line = 0;
  std::string Name;
  std::string ClassName;
  std::vector<TPropNode> Props;
  std::vector<TObjectNode> Children;
};

// ---------------------------------------------------------------------------------------------
// Lexer and parser

class TParser {
public:
  // Reads the first token at once, so FTok is valid before any parse call. FText is kept as a
  // reference, so Text must outlive the parser.
  explicit TParser(const std::string& Text) : FText(Text) { Next(); }

  // Only the end of the text may follow the root object's "end".
  TObjectNode ParseFile() {
    TObjectNode root = ParseObject(0);
    if (FTok != tEOF) Error(LoadResString(rtlconsts::SEndOfFileExpected));
    return root;
  }

private:
  // tSymbol and tString leave their text in FStr, tInteger in FInt, tFloat in FFloat, and tChar
  // its single punctuation character in FChar.
  enum TToken { tEOF, tSymbol, tString, tInteger, tFloat, tChar };

  // The line reported is where the current token began, not FLine, which may already be past it.
  [[noreturn]] void Error(const std::string& Msg) const { throw EParserError(AtLine(Msg, FTokLine)); }

  bool IsSymbol(const char* Word) const { return FTok == tSymbol && SameText(FStr, Word); }
  bool IsChar(char C) const { return FTok == tChar && FChar == C; }
  void ExpectChar(char C) {
    if (!IsChar(C)) Error(Format(rtlconsts::SCharExpected, {std::string(1, C)}));
    Next();
  }
  std::string ExpectIdent() {
    if (FTok != tSymbol) Error(LoadResString(rtlconsts::SIdentifierExpected));
    std::string s = FStr;
    Next();
    return s;
  }
  // Tokens skip whitespace, so "Font . Size" also gives "Font.Size".
  std::string ExpectDottedIdent() {
    std::string s = ExpectIdent();
    while (IsChar('.')) {
      Next();
      s += '.';
      s += ExpectIdent();
    }
    return s;
  }

  // Past the end Peek gives '\0', so look-ahead of one or two characters never indexes outside the
  // text.
  char Peek(std::size_t Ahead = 0) const { return FPos + Ahead < FText.size() ? FText[FPos + Ahead] : '\0'; }
  bool AtEnd(std::size_t Ahead = 0) const { return FPos + Ahead >= FText.size(); }
  // Identifiers are ASCII only; a byte of 0x80 or more outside a string reaches the
  // invalid-character error.
  static bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }
  static bool IsHex(char C) { return IsDigit(C) || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }

  // Counting only '\n' makes CR LF one line. FTokLine is recorded after the whitespace, at the
  // token's first character.
  void Next() {
    while (!AtEnd()) {
      char c = Peek();
      if (c == '\n') ++FLine;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') ++FPos;
      else break;
    }
    FTokLine = FLine;
    if (AtEnd()) {
      FTok = tEOF;
      return;
    }
    char c = Peek();
    if (IsIdentStart(c)) {
      std::size_t start = FPos;
      while (!AtEnd() && (IsIdentStart(Peek()) || IsDigit(Peek()))) ++FPos;
      FStr.assign(FText, start, FPos - start);
      FTok = tSymbol;
    } else if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && (IsDigit(Peek(1)) || Peek(1) == '$'))) {
      ReadNumber();
    } else if (c == '\'' || c == '#') {
      ReadString();
    } else if (std::strchr("=:[]()<>,+.{}-", c)) {
      FChar = c;
      ++FPos;
      FTok = tChar;
    } else {
      // The byte is shown by its code: '@' gives "Invalid character #64".
      Error(Format(rtlconsts::SInvalidCharacter, {"#" + IntToStr(static_cast<unsigned char>(c))}));
    }
  }

  // Accepts an optional sign, then either $ followed by hex digits, or decimal digits with an
  // optional fraction and exponent.
  void ReadNumber() {
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
      negative = Peek() == '-';
      ++FPos;
    }
    // Hex is read as unsigned 64 bits: "$FF" is 255, and "$FFFFFFFFFFFFFFFF" becomes -1 after the
    // cast. More than 64 bits, no digits, or a letter right after the digits ("$1G") is refused.
    if (Peek() == '$') {
      ++FPos;
      std::size_t start = FPos;
      while (!AtEnd() && IsHex(Peek())) ++FPos;
      uint64_t v = 0;
      auto r = std::from_chars(FText.data() + start, FText.data() + FPos, v, 16);
      if (FPos == start || r.ec != std::errc() || IsIdentStart(Peek())) Error(LoadResString(rtlconsts::SInvalidNumber));
      FInt = static_cast<int64_t>(v);
      // Negating in unsigned arithmetic avoids signed overflow: "-$1" gives 0 - 1, which wraps to
      // the all-ones value and reads as -1.
      if (negative) FInt = static_cast<int64_t>(0 - v);
      FTok = tInteger;
      return;
    }
    std::size_t start = FPos;
    while (!AtEnd() && IsDigit(Peek())) ++FPos;
    bool isFloat = false;
    // The dot belongs to the number only with a digit after it, so in "1." the dot stays a
    // separate character token.
    if (Peek() == '.' && IsDigit(Peek(1))) {
      isFloat = true;
      ++FPos;
      while (!AtEnd() && IsDigit(Peek())) ++FPos;
    }
    // An exponent needs a digit, optionally signed, after the E. Adding 2 to FPos steps over the E
    // and its sign or first digit; "1e" alone is left for the check at the end of this function.
    if ((Peek() == 'e' || Peek() == 'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
      isFloat = true;
      FPos += 2;
      while (!AtEnd() && IsDigit(Peek())) ++FPos;
    }
    // The sign was read apart and only '-' is put back, because from_chars does not take a leading
    // '+'.
    std::string digits(FText, start, FPos - start);
    if (negative) digits.insert(0, 1, '-');
    if (isFloat) {
      // A type suffix (single, currency, date) may follow.
      if (std::strchr("sScCdD", Peek()) && Peek() != '\0' && !IsIdentStart(Peek(1)) && !IsDigit(Peek(1))) ++FPos;
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), FFloat);
      // "1e999" overflows and is refused like a non-finite result, the same rule the writer keeps.
      if (r.ec != std::errc() || !std::isfinite(FFloat)) Error(LoadResString(rtlconsts::SInvalidNumber));
      FTok = tFloat;
    } else {
      // Integers must fit in int64; "-9223372036854775808" is accepted, and one more is out of
      // range.
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), FInt);
      if (r.ec != std::errc()) Error(LoadResString(rtlconsts::SInvalidNumber));
      FTok = tInteger;
    }
    // A number must not run straight into a letter or digit: "12abc" and "1.5x" are errors.
    if (IsIdentStart(Peek()) || IsDigit(Peek())) Error(LoadResString(rtlconsts::SInvalidNumber));
  }

  // 'quoted' pieces ('' for a quote) and #nnn / #$hh character codes, adjacent.
  void ReadString() {
    // Quoted pieces and character codes join without spaces; 'It''s'#13#10'ok' gives It's, CR, LF,
    // ok.
    FStr.clear();
    for (;;) {
      // A quoted piece must close on its own line.
      if (Peek() == '\'') {
        ++FPos;
        for (;;) {
          if (AtEnd() || Peek() == '\n' || Peek() == '\r') Error(LoadResString(rtlconsts::SInvalidString));
          char c = Peek();
          ++FPos;
          if (c == '\'') {
            if (Peek() == '\'') {
              FStr += '\'';
              ++FPos;
              continue;
            }
            break;
          }
          FStr += c;
        }
      } else if (Peek() == '#') {
        // "#65" gives "A" and "#$263A" is read in base 16. The code point goes through AppendUtf8;
        // values beyond 0x10FFFF, surrogates and a '#' with no digits are refused.
        ++FPos;
        int base = 10;
        if (Peek() == '$') {
          base = 16;
          ++FPos;
        }
        std::size_t start = FPos;
        while (!AtEnd() && (base == 16 ? IsHex(Peek()) : IsDigit(Peek()))) ++FPos;
        uint32_t cp = 0;
        auto r = std::from_chars(FText.data() + start, FText.data() + FPos, cp, base);
        if (FPos == start || r.ec != std::errc() || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
          Error(LoadResString(rtlconsts::SInvalidString));
        AppendUtf8(FStr, cp);
      } else {
        // Whitespace or any other character ends the string; joining with '+' is left to
        // ParseValue.
        break;
      }
    }
    FTok = tString;
  }

  // Grammar: "object [Name:] Class", its properties, its nested objects, then "end". The root has
  // Depth 0, so at most 64 levels are read, the same limit WriteObject applies.
  TObjectNode ParseObject(int Depth) {
    if (Depth >= MaxDepth) Error(LoadResString(rtlconsts::SNestingTooDeep));
    if (!IsSymbol("object")) Error(LoadResString(rtlconsts::SObjectExpected));
    TObjectNode node;
    node.Line = FTokLine;
    Next();
    std::string first = ExpectIdent();
    // "object Button1: TButton" names the object; "object TButton" leaves the name empty.
    if (IsChar(':')) {
      Next();
      node.Name = first;
      node.ClassName = ExpectIdent();
    } else {
      node.ClassName = first;
    }
    while (!IsSymbol("end") && !IsSymbol("object")) node.Props.push_back(ParseProperty(0));
    while (!IsSymbol("end")) node.Children.push_back(ParseObject(Depth + 1));
    Next();
    return node;
  }

  // Depth counts collections nested within one object's properties, not object depth.
  TPropNode ParseProperty(int Depth) {
    TPropNode p;
    p.Line = FTokLine;
    p.Path = ExpectDottedIdent();
    ExpectChar('=');
    p.Value = ParseValue(Depth);
    return p;
  }

  std::unique_ptr<TValueNode> ParseValue(int Depth) {
    auto v = std::make_unique<TValueNode>();
    v->Line = FTokLine;
    switch (FTok) {
      case tInteger:
        v->Kind = TValueNode::vInteger;
        v->Int = FInt;
        Next();
        break;
      case tFloat:
        v->Kind = TValueNode::vFloat;
        v->Float = FFloat;
        Next();
        break;
      case tString:
        v->Kind = TValueNode::vString;
        v->Text = FStr;
        Next();
        // 'abc' + 'def' gives "abcdef"; a '+' must be followed by another string.
        while (IsChar('+')) {
          Next();
          if (FTok != tString) Error(LoadResString(rtlconsts::SInvalidString));
          v->Text += FStr;
          Next();
        }
        break;
      // Covers True, clRed, nil and dotted references such as Frame1.Button1.
      case tSymbol:
        v->Kind = TValueNode::vIdent;
        v->Text = ExpectDottedIdent();
        break;
      case tChar:
        if (IsChar('[')) {
          v->Kind = TValueNode::vSet;
          Next();
          // "[]" is an empty set.
          if (!IsChar(']')) {
            v->Elems.push_back(ExpectIdent());
            while (IsChar(',')) {
              Next();
              v->Elems.push_back(ExpectIdent());
            }
          }
          ExpectChar(']');
        } else if (IsChar('<')) {
          // A collection directly in an object's property has Depth 0 and counts as level 1; each
          // collection inside an item adds one, and reaching 64 is refused.
          if (Depth + 1 >= MaxDepth) Error(LoadResString(rtlconsts::SNestingTooDeep));
          v->Kind = TValueNode::vCollection;
          Next();
          while (!IsChar('>')) {
            // Only "item" blocks may appear between '<' and '>'.
            if (!IsSymbol("item")) Error(Format(rtlconsts::SCharExpected, {">"}));
            TItemNode item;
            item.Line = FTokLine;
            Next();
            while (!IsSymbol("end")) item.Props.push_back(ParseProperty(Depth + 1));
            Next();
            v->Items.push_back(std::move(item));
          }
          Next();
        } else {
          // Lists and binary data belong to properties this library does not define.
          Error(LoadResString(rtlconsts::SInvalidPropertyValue));
        }
        break;
      case tEOF:
        Error(LoadResString(rtlconsts::SInvalidPropertyValue));
    }
    return v;
  }

  // FLine is the line at FPos, while FTokLine is the line where the current token starts.
  const std::string& FText;
  std::size_t FPos = 0;
  int FLine = 1;
  TToken FTok = tEOF;
  int FTokLine = 1;
  std::string FStr;
  int64_t FInt = 0;
  double FFloat = 0;
  char FChar = 0;
};

// ---------------------------------------------------------------------------------------------
// Reader

class TReader {
public:
  // FindGlobal is held by reference, so the caller's function object must outlive Read.
  TReader(TComponent* Root, const TFindGlobalComponent& FindGlobal) : FRoot(Root), FFindGlobal(FindGlobal) {}

  // Reads Node into the root (made here when FRoot is null). Cleans up on failure.
  TComponent* Read(const TObjectNode& Node, TComponent* Owner) {
    // Tells Abandon whether the root was created here and must be freed.
    bool ownRoot = FRoot == nullptr;
    try {
      if (ownRoot) {
        FRoot = MakeComponent(Node, Owner);
      } else {
        // An existing root must carry the class named in the file; the message names its
        // registered class, or its ClassName when none is registered.
        TClassInfo* info = ClassInfoOf(FRoot);
        if (!info || !SameText(info->Name(), Node.ClassName))
          Fail(Node.Line, Format(rtlconsts::SClassMismatch, {info ? info->Name() : FRoot->ClassName(), Node.ClassName}));
        // The existing root joins FLoaded, so it also receives Loaded after the read.
        StartLoading(FRoot);
        if (!Node.Name.empty()) SetName(FRoot, Node);
      }
      // Event handler names are looked up among the root class's methods.
      FRootClass = ClassInfoOf(FRoot);
      ReadBody(FRoot, Node, 0);
      // References are set only after the whole tree exists, so a property may name a component
      // declared later in the file.
      FixupReferences();
      // Loaded runs on every loading component in the order they started, root first, and only
      // after every reference is set. Loading is cleared in a second pass, so none leaves that
      // state before all have had Loaded.
      for (TComponent* c : FLoaded) c->Loaded();
      for (TComponent* c : FLoaded) c->SetLoading(false);
    } catch (...) {
      // The original exception goes on to the caller once cleanup is done.
      Abandon(ownRoot);
      throw;
    }
    return FRoot;
  }

private:
  // Instance may be a sub-object or a collection item, not only a component. Target stays null
  // until the first pass of FixupReferences, and Within is a copy of FCollections taken when the
  // reference was read.
  struct TFixup {
    TPersistent* Instance;
    const TPropInfo* Prop;
    std::string Name;
    std::string Path;
    int Line;
    TComponent* Target = nullptr;
    std::vector<TCollection*> Within;  // the collections whose items hold the instance
  };

  [[noreturn]] static void Fail(int Line, const std::string& Problem) { throw EReadError(AtLine(Problem, Line)); }
  [[noreturn]] static void FailProp(int Line, const std::string& Path, const std::string& Problem) {
    Fail(Line, Format(rtlconsts::SErrorReading, {Path, Problem}));
  }
  // Gives an exception raised by a setter the property and the line; its class stays.
  [[noreturn]] static void Rethrow(Exception& E, int Line, const std::string& Path) {
    E.SetMessage(AtLine(Format(rtlconsts::SErrorReading, {Path, E.Message()}), Line));
    // A bare throw rethrows the exception being handled, so Rethrow may only be called from inside
    // a catch block, as every caller here does.
    throw;
  }

  void StartLoading(TComponent* C) {
    C->SetLoading(true);
    FLoaded.push_back(C);
  }

  void SetName(TComponent* C, const TObjectNode& Node) {
    try {
      // Errors from naming are reported with the object's line and the name.
      C->SetName(Node.Name);
    } catch (Exception& e) {
      Rethrow(e, Node.Line, Node.Name);
    }
  }

  // Makes the component of Node, owned by Owner; when Container is given, nests it there.
  TComponent* MakeComponent(const TObjectNode& Node, TComponent* Owner, TComponent* Container = nullptr) {
    // The class must be registered, be a component class and be creatable; otherwise
    // EClassNotFound is raised with the line.
    TClassInfo* info = FindClassInfo(Node.ClassName);
    if (!info || !info->IsComponentClass() || !info->CanCreate())
      throw EClassNotFound(AtLine(Format(rtlconsts::SClassNotFound, {Node.ClassName}), Node.Line));
    TComponent* c = nullptr;
    try {
      c = info->CreateComponent(Owner);
    } catch (Exception& e) {
      Rethrow(e, Node.Line, Node.ClassName);
    }
    // Recorded as soon as it exists, so Abandon frees it if any later step fails.
    FCreated.push_back(c);
    StartLoading(c);
    // Nesting comes first, because it may move the component to the container's owner; the name is
    // then set where the component ends up.
    if (Container) Nest(c, Container, Node);
    if (!Node.Name.empty()) SetName(c, Node);
    return c;
  }

  // Gives C the component it is nested in as parent. One that takes it (a control) belongs,
  // like its container, to the container's owner (the root for the root's children); one that
  // does not stays owned by the container. A component that cannot be placed there is an error
  // of its line.
  void Nest(TComponent* C, TComponent* Container, const TObjectNode& Node) {
    try {
      C->SetParentComponent(Container);
    } catch (Exception& e) {
      Rethrow(e, Node.Line, Node.Name.empty() ? Node.ClassName : Node.Name);
    }
    TComponent* owner = Container->Owner();
    // Example: Panel1 in the root holds Button1, which is created owned by Panel1. If Button1
    // takes Panel1 as parent, it moves to Panel1's owner. Children of the root, containers without
    // an owner, and components that refused the parent stay where they are.
    if (Container == FRoot || !owner || C->GetParentComponent() != Container) return;
    Container->RemoveComponent(C);
    owner->InsertComponent(C);
  }

  void ReadBody(TComponent* C, const TObjectNode& Node, int Depth) {
    // The prefix names properties in messages: "Form1" for the root, "Form1.Button1" for any
    // component below it.
    std::string prefix = C == FRoot ? C->Name() : FRoot->Name() + "." + C->Name();
    for (const TPropNode& p : Node.Props) ReadProperty(C, p, prefix);
    // Each child is created owned by and nested in C, then filled recursively.
    for (const TObjectNode& child : Node.Children) {
      TComponent* c = MakeComponent(child, C, C);
      ReadBody(c, child, Depth + 1);
    }
    // csReading is cleared once this component's properties and children are read, while loading
    // lasts until Read ends.
    TComponentAccess::SetState(C, csReading, false);
  }

  void ReadProperty(TPersistent* Instance, const TPropNode& Node, const std::string& Prefix) {
    // For the path, Node.Path keeps its dots: "Font.Style" on Button1 reads as
    // "Form1.Button1.Font.Style".
    std::string path = Prefix.empty() ? Node.Path : Prefix + "." + Node.Path;
    std::vector<std::string> parts = SplitPropertyPath(Node.Path);
    TPersistent* obj = Instance;
    // Each part but the last must lead to a sub-object or a csSubComponent component; the last
    // part is then looked up on that object.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      const TPropInfo* p = FindProp(obj, parts[i], Node.Line, path);
      TPersistent* sub = nullptr;
      if (p->Kind() == pkObject) {
        sub = dynamic_cast<TPersistent*>(p->GetObj(obj));
      } else if (p->Kind() == pkComponent) {
        auto* c = dynamic_cast<TComponent*>(p->GetObj(obj));
        if (c && c->ComponentStyle().Contains(csSubComponent)) sub = c;
      }
      if (!sub) FailProp(Node.Line, path, LoadResString(rtlconsts::SInvalidPropertyPath));
      obj = sub;
    }
    const TPropInfo* p = FindProp(obj, parts.back(), Node.Line, path);
    // Collection errors are not wrapped again, because they already carry the item's path and
    // line.
    if (p->Kind() == pkCollection) {
      // Each item's properties report their own errors.
      ReadValue(obj, p, *Node.Value, path);
      return;
    }
    try {
      ReadValue(obj, p, *Node.Value, path);
    } catch (EReadError&) {
      throw;
    } catch (Exception& e) {
      Rethrow(e, Node.Value->Line, path);
    }
  }

  static const TPropInfo* FindProp(TPersistent* Obj, const std::string& Name, int Line, const std::string& Path) {
    TClassInfo* info = ClassInfoOf(Obj);
    const TPropInfo* p = info ? info->FindProperty(Name) : nullptr;
    if (!p) FailProp(Line, Path, Format(rtlconsts::SUnknownProperty, {Name}));
    return p;
  }

  void ReadValue(TPersistent* Obj, const TPropInfo* P, const TValueNode& V, const std::string& Path) {
    auto invalid = [&]() { FailProp(V.Line, Path, LoadResString(rtlconsts::SInvalidPropertyValue)); };
    TPropKind kind = P->Kind();
    // Object and collection properties are filled in place, so only the other kinds need a setter.
    if (kind != pkObject && kind != pkCollection && !P->Writable())
      FailProp(V.Line, Path, Format(rtlconsts::SReadOnlyProperty, {P->Name}));
    const TTypeInfo* t = P->PropType;
    switch (kind) {
      case pkBoolean:
      case pkEnumeration: {
        // The identifier's position among the type's names is stored as the ordinal; any other
        // kind of value is invalid.
        int i = V.Kind == TValueNode::vIdent ? t->IndexOfName(V.Text) : -1;
        if (i < 0) invalid();
        P->SetOrd(Obj, i);
        break;
      }
      case pkInteger:
      case pkColor: {
        int64_t value = 0;
        if (V.Kind == TValueNode::vInteger) value = V.Int;
        else if (!(V.Kind == TValueNode::vIdent && t->FromIdent && t->FromIdent(V.Text, value))) invalid();
        if (value < t->MinValue || value > t->MaxValue) invalid();
        P->SetOrd(Obj, value);
        break;
      }
      case pkSet: {
        if (V.Kind != TValueNode::vSet) invalid();
        uint64_t bits = 0;
        for (const std::string& e : V.Elems) {
          int i = t->CompType->IndexOfName(e);
          // Element positions become bits: with names a, b, c the set [a, c] stores 0b101 = 5. A
          // repeated element sets the same bit again; positions from 64 up cannot fit.
          if (i < 0 || i >= 64) invalid();
          bits |= uint64_t(1) << i;
        }
        P->SetOrd(Obj, static_cast<int64_t>(bits));
        break;
      }
      case pkString:
        if (V.Kind != TValueNode::vString) invalid();
        P->SetStr(Obj, V.Text);
        break;
      case pkFloat:
      case pkDateTime: {
        double value = 0;
        // An integer is accepted for a float property, so "Ratio = 3" stores 3.0.
        if (V.Kind == TValueNode::vFloat) value = V.Float;
        else if (V.Kind == TValueNode::vInteger) value = static_cast<double>(V.Int);
        else invalid();
        if (kind == pkDateTime && !IsValidDateTime(value)) invalid();
        P->SetFloat(Obj, value);
        break;
      }
      case pkObject:
        // A plain object property takes no value of its own; its fields are set through dotted
        // paths.
        invalid();
        break;
      case pkCollection: {
        auto* coll = dynamic_cast<TCollection*>(P->GetObj(Obj));
        // The value must be a "< ... >" list and the property must hold a TCollection.
        if (V.Kind != TValueNode::vCollection || !coll) invalid();
        ReadCollection(coll, V, Path);
        break;
      }
      case pkComponent:
        if (V.Kind != TValueNode::vIdent) invalid();
        // "nil" clears at once; any other name waits for FixupReferences with the collections now
        // open.
        if (SameText(V.Text, "nil")) P->SetObj(Obj, nullptr);
        else FFixups.push_back({Obj, P, V.Text, Path, V.Line, nullptr, FCollections});
        break;
      case pkEvent: {
        if (V.Kind != TValueNode::vIdent) invalid();
        if (SameText(V.Text, "nil")) {
          P->SetMethod(Obj, nullptr, "");
          break;
        }
        // The handler must be a method of the root's class; it is bound to the root and handed to
        // the setter with its name.
        const TMethodInfo* m = FRootClass ? FRootClass->FindMethod(V.Text) : nullptr;
        if (!m) FailProp(V.Line, Path, Format(rtlconsts::SMethodNotFound, {V.Text}));
        std::any bound = m->Bind(FRoot);
        P->SetMethod(Obj, &bound, m->Name);
        break;
      }
    }
  }

  void ReadCollection(TCollection* Coll, const TValueNode& V, const std::string& Path) {
    // The bracket keeps item changes from reaching Update one by one; both exits call EndUpdate so
    // it always closes.
    Coll->BeginUpdate();
    try {
      // The items go, and with them the references still to be set on them (the same
      // collection given twice in one file).
      std::erase_if(FFixups, [&](const TFixup& F) {
        return std::find(F.Within.begin(), F.Within.end(), Coll) != F.Within.end();
      });
      Coll->Clear();
      // Fixups recorded while these items are read carry this collection in Within.
      FCollections.push_back(Coll);
      for (std::size_t i = 0; i < V.Items.size(); ++i) {
        TCollectionItem* item = Coll->Add();
        // Item messages read like "Form1.Grid.Columns[2].Width".
        std::string prefix = Path + "[" + IntToStr(static_cast<int64_t>(i)) + "]";
        for (const TPropNode& p : V.Items[i].Props) ReadProperty(item, p, prefix);
      }
    } catch (...) {
      // A nested ReadCollection has already popped its own entry, so only this collection's entry
      // is removed.
      if (!FCollections.empty() && FCollections.back() == Coll) FCollections.pop_back();
      Coll->EndUpdate();
      throw;
    }
    FCollections.pop_back();
    Coll->EndUpdate();
  }

  TComponent* Resolve(const std::string& Name) const {
    // Dotted names are first sought below the root, and then through the global finder when one is
    // given.
    TComponent* c = FindNestedComponent(FRoot, Name);
    if (!c && FFindGlobal) c = FFindGlobal(Name);
    return c;
  }

  // Every reference is resolved before any is set, so that a name resolving to nothing
  // leaves the components outside the file untouched.
  void FixupReferences() {
    for (TFixup& f : FFixups) {
      f.Target = Resolve(f.Name);
      if (!f.Target) FailProp(f.Line, f.Path, Format(rtlconsts::SUnresolvedReference, {f.Name}));
      // The target must be an instance of the property's declared class.
      if (!f.Prop->PropType->ClassType->IsInstance(f.Target))
        FailProp(f.Line, f.Path, LoadResString(rtlconsts::SInvalidPropertyValue));
    }
    for (TFixup& f : FFixups) {
      try {
        f.Prop->SetObj(f.Instance, f.Target);
      } catch (Exception& e) {
        Rethrow(e, f.Line, f.Path);
      }
    }
  }

  void Abandon(bool OwnRoot) {
    // Free the outermost components made here, the last first; each takes its own along.
    for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) {
      TComponent* c = *it;
      // A component whose owner was also created here is freed with that owner, so it is skipped.
      // When the root was created here, freeing it takes every component along.
      bool nested = std::find(FCreated.begin(), FCreated.end(), c->Owner()) != FCreated.end();
      if (!nested) c->Free();
    }
    // A root given by the caller survives; only its loading flag is reset.
    if (!OwnRoot && FRoot) FRoot->SetLoading(false);
  }

  TComponent* FRoot;
  TClassInfo* FRootClass = nullptr;
  const TFindGlobalComponent& FFindGlobal;
  std::vector<TComponent*> FCreated;
  std::vector<TComponent*> FLoaded;
  std::vector<TFixup> FFixups;
  // Ordered by opening: the last entry is the collection whose items are being read now.
  std::vector<TCollection*> FCollections;  // the collections being read, outermost first
};

// ---------------------------------------------------------------------------------------------
// Writer

class TWriter {
public:
  // FOut only grows, so each TWriter is meant for one Write.
  explicit TWriter(TComponent* Root) : FRoot(Root), FRootClass(ClassInfoOf(Root)) {}

  std::string Write() {
    WriteObject(FRoot, 0);
    return FOut;
  }

private:
  // Two spaces per level: level 3 gives six spaces.
  static std::string Indent(int N) { return std::string(static_cast<std::size_t>(N) * 2, ' '); }

  // The registered info must match the object's own class, since the name written is the class the
  // reader will create.
  static TClassInfo* ExactClass(TObject* Obj) {
    TClassInfo* info = ClassInfoOf(Obj);
    if (!info || !info->IsClassOf(Obj)) throw EWriteError(Format(rtlconsts::SNotRegistered, {Obj->ClassName()}));
    return info;
  }

  // Level is also the object's depth.
  void WriteObject(TComponent* C, int Level) {
    // Same limit as ParseObject, so the reader never refuses what is written.
    if (Level >= MaxDepth) throw EWriteError(LoadResString(rtlconsts::SNestingTooDeep));
    TClassInfo* info = ExactClass(C);
    // Gives "object Button1: TButton", or "object TButton" when unnamed.
    FOut += Indent(Level) + "object " + (C->Name().empty() ? "" : C->Name() + ": ") + info->Name() + "\n";
    WriteProperties(C, "", Level + 1, 0);
    for (TComponent* child : Nested(C)) WriteObject(child, Level + 1);
    FOut += Indent(Level) + "end\n";
  }

  // The owner the reader gives a component nested in Container that takes it as parent.
  TComponent* ChildOwner(TComponent* Container) const { return Container == FRoot ? FRoot : Container->Owner(); }

  // True when C is written in the file (the root, or a component below it that is not a
  // sub-component).
  bool Written(TComponent* C) const {
    // Walks the owners up to the root; a sub-component anywhere on the way, or a chain that never
    // reaches the root, keeps C out of the file.
    for (; C && C != FRoot; C = C->Owner())
      if (C->ComponentStyle().Contains(csSubComponent)) return false;
    return C == FRoot;
  }

  // True when C is written nested in its parent component rather than in its owner.
  bool UnderParent(TComponent* C) const {
    TComponent* parent = C->GetParentComponent();
    // The parent must itself be written, and C must already have the owner the reader would give
    // it under that parent.
    return parent && Written(parent) && C->Owner() == ChildOwner(parent);
  }

  // The components written nested in C, as the reader nests them back: those C owns that no
  // parent takes, in ownership order, and C's children that the reader gives back to
  // ChildOwner(C), in their order as children. The root's children take the places they have
  // among its owned components; another container's follow the components it owns.
  std::vector<TComponent*> Nested(TComponent* C) const {
    // Example: the root Form1 owns Panel1 (parent Form1), Timer1 (no parent) and Button1 (parent
    // Panel1). Form1's children are [Panel1], so Form1 writes Panel1 in its own slot, then Timer1;
    // Button1 is skipped there. Panel1 owns nothing, so Button1 is appended from its children.
    std::vector<TComponent*> children;
    for (TComponent* child : C->ChildComponents())
      if (!child->ComponentStyle().Contains(csSubComponent) && child->Owner() == ChildOwner(C) && Written(child))
        children.push_back(child);
    std::vector<TComponent*> out;
    std::size_t next = 0;
    for (int i = 0; i < C->ComponentCount(); ++i) {
      TComponent* owned = C->Components(i);
      if (owned->ComponentStyle().Contains(csSubComponent)) continue;
      if (!UnderParent(owned))
        out.push_back(owned);
      else if (owned->GetParentComponent() == C && next < children.size())
        out.push_back(children[next++]);
    }
    // Children not met among C's owned components, owned elsewhere such as by the container's
    // owner, follow at the end.
    out.insert(out.end(), children.begin() + static_cast<std::ptrdiff_t>(next), children.end());
    return out;
  }

  void WriteProperties(TPersistent* Obj, const std::string& Prefix, int Level, int Depth) {
    // Depth counts sub-objects and collection items within one object, matching the reader's
    // collection depth.
    if (Depth >= MaxDepth) throw EWriteError(Format(rtlconsts::SInvalidPropertyPath, {}));
    TClassInfo* info = ClassInfoOf(Obj);
    if (!info) throw EWriteError(Format(rtlconsts::SNotRegistered, {Obj->ClassName()}));
    for (const TPropInfo* p : info->Properties()) {
      // Properties that are not stored are not written at all, not even their sub-objects.
      if (!p->IsStored(Obj)) continue;
      std::string name = Prefix + p->Name;
      switch (p->Kind()) {
        case pkObject:
          // Sub-object fields come out with dotted names, such as "Font.Size = 10", whether or not
          // the property itself has a setter.
          if (auto* sub = dynamic_cast<TPersistent*>(p->GetObj(Obj))) WriteProperties(sub, name + ".", Level, Depth + 1);
          continue;
        case pkCollection:
          if (auto* coll = dynamic_cast<TCollection*>(p->GetObj(Obj))) WriteCollection(coll, name, Level, Depth);
          continue;
        case pkComponent: {
          auto* c = dynamic_cast<TComponent*>(p->GetObj(Obj));
          if (c && c->ComponentStyle().Contains(csSubComponent)) {
            WriteProperties(c, name + ".", Level, Depth + 1);
            continue;
          }
          break;
        }
        default:
          break;
      }
      // Only writable values that differ from their default appear.
      if (!p->Writable() || p->IsDefaultValue(Obj)) continue;
      std::string value;
      // When ValueText refuses a value, the whole line is left out.
      if (ValueText(Obj, p, value, Level + 1)) FOut += Indent(Level) + name + " =" + value + "\n";
    }
  }

  void WriteCollection(TCollection* Coll, const std::string& Name, int Level, int Depth) {
    // Produces "Columns = <", then for each item "item", its properties and "end", then ">"; an
    // empty collection gives "Columns = <>".
    FOut += Indent(Level) + Name + " = <";
    for (int i = 0; i < Coll->Count(); ++i) {
      FOut += "\n" + Indent(Level + 1) + "item\n";
      // Items go one level deeper, as the parser counts them.
      WriteProperties(Coll->Items(i), "", Level + 2, Depth + 1);
      FOut += Indent(Level + 1) + "end";
    }
    FOut += ">\n";
  }

  // The value as written after "Name =" (with its leading blank or line break); false when
  // the value cannot be written (a reference to an unnamed component, a handler the root
  // does not publish).
  bool ValueText(TPersistent* Obj, const TPropInfo* P, std::string& Out, int Level) {
    const TTypeInfo* t = P->PropType;
    switch (P->Kind()) {
      case pkBoolean:
      case pkEnumeration: {
        int64_t v = P->GetOrd(Obj);
        // An ordinal with no name cannot be read back, so the write fails.
        if (v < 0 || v >= static_cast<int64_t>(t->Names.size()))
          throw EWriteError(Format(rtlconsts::SErrorReading, {P->Name, LoadResString(rtlconsts::SInvalidPropertyValue)}));
        Out = " " + t->Names[static_cast<std::size_t>(v)];
        return true;
      }
      case pkInteger:
      case pkColor: {
        int64_t v = P->GetOrd(Obj);
        std::string ident;
        // ToIdent may give a name, such as a color name; otherwise the decimal value is written.
        Out = " " + (t->ToIdent && t->ToIdent(v, ident) ? ident : IntToStr(v));
        return true;
      }
      case pkSet: {
        uint64_t bits = static_cast<uint64_t>(P->GetOrd(Obj));
        std::string s;
        // Bits go from low to high: 5 with names a, b, c gives "[a, c]". A set bit with no name
        // fails the write.
        for (std::size_t i = 0; i < 64 && bits; ++i, bits >>= 1) {
          if (!(bits & 1)) continue;
          if (i >= t->CompType->Names.size())
            throw EWriteError(Format(rtlconsts::SErrorReading, {P->Name, LoadResString(rtlconsts::SInvalidPropertyValue)}));
          if (!s.empty()) s += ", ";
          s += t->CompType->Names[i];
        }
        Out = " [" + s + "]";
        return true;
      }
      case pkString:
        Out = StringText(P->GetStr(Obj), Level);
        return true;
      case pkFloat:
      case pkDateTime: {
        double v = P->GetFloat(Obj);
        if (!std::isfinite(v)) throw EWriteError(Format(rtlconsts::SInvalidFloatValue, {P->Name}));
        if (P->Kind() == pkDateTime && !IsValidDateTime(v))
          throw EWriteError(P->Name + ": " + Format(rtlconsts::SDateTimeOutOfRange, {FloatToStr(v)}));
        std::string s = FloatToStr(v);
        // A value that looks like an integer gets ".0", so 3 is written "3.0" and comes back as a
        // float token.
        if (s.find_first_of(".eE") == std::string::npos) s += ".0";
        Out = " " + s;
        return true;
      }
      case pkComponent: {
        std::string ref = ReferenceName(dynamic_cast<TComponent*>(P->GetObj(Obj)));
        // A reference without a path, such as one to an unnamed component, is left out.
        if (ref.empty()) return false;
        Out = " " + ref;
        return true;
      }
      case pkEvent: {
        std::string handler = P->GetMethodName(Obj);
        // Only handlers that the root class publishes are written, as the reader looks them up
        // there.
        if (handler.empty() || !FRootClass || !FRootClass->FindMethod(handler)) return false;
        Out = " " + handler;
        return true;
      }
      case pkObject:
      case pkCollection:
        break;
    }
    return false;
  }

  std::string ReferenceName(TComponent* C) const { return GetComponentPath(FRoot, C); }

  // A string as quoted pieces and #nnn codes; long strings continue on further lines with '+'.
  std::string StringText(const std::string& S, int Level) const {
    // A line is closed once it reaches 64 characters and more text remains.
    constexpr std::size_t LineWidth = 64;
    std::vector<std::string> lines(1);
    bool quoted = false;
    auto open = [&]() {
      if (!quoted) lines.back() += '\'';
      quoted = true;
    };
    auto close = [&]() {
      if (quoted) lines.back() += '\'';
      quoted = false;
    };
    for (std::size_t i = 0; i < S.size();) {
      unsigned char c = static_cast<unsigned char>(S[i]);
      char32_t cp = 0;
      // n is the length of the sequence DecodeUtf8 reads at i, zero when there is none; ASCII
      // bytes are never decoded.
      std::size_t n = c >= 0x80 ? DecodeUtf8(S, i, cp) : 0;
      // Printable ASCII is quoted, with a quote written twice.
      if (c >= 32 && c < 127) {
        open();
        lines.back() += c == '\'' ? std::string("''") : std::string(1, static_cast<char>(c));
        ++i;
      } else if (c < 32 || c == 127 || n > 0) {
        close();
        lines.back() += "#" + IntToStr(n > 0 ? cp : c);
        i += n > 0 ? n : 1;
      } else {
        // A byte outside any UTF-8 sequence travels as it is.
        open();
        lines.back() += static_cast<char>(c);
        ++i;
      }
      if (lines.back().size() >= LineWidth && i < S.size()) {
        close();
        lines.emplace_back();
      }
    }
    close();
    // A single line follows one blank, and an empty string is written ''. Longer text puts each
    // piece on its own indented line, joined with " +" as ParseValue joins them.
    if (lines.size() == 1) return " " + (lines[0].empty() ? std::string("''") : lines[0]);
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      out += "\n" + Indent(Level) + lines[k];
      if (k + 1 < lines.size()) out += " +";
    }
    return out;
  }

  TComponent* FRoot;
  TClassInfo* FRootClass;
  std::string FOut;
};

}  // namespace

// "Font.Style" gives {"Font", "Style"}, "a..b" gives {"a", "", "b"}, and "" gives {""}. There is
// always one element at least, so parts.back() in ReadProperty is valid.
std::vector<std::string> SplitPropertyPath(const std::string& Path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = Path.find('.', start);
    parts.push_back(Path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

// Null or unnamed components give "". Below the root, the owners' names are joined without the
// root's: Button1 owned by Frame1, owned by the root, gives "Frame1.Button1". An unnamed owner on
// the way gives "".
std::string GetComponentPath(TComponent* Root, TComponent* Component) {
  if (!Component || Component->Name().empty()) return "";
  if (Component == Root) return Component->Name();
  std::string path = Component->Name();
  for (TComponent* o = Component->Owner(); o; o = o->Owner()) {
    if (o == Root) return path;
    if (o->Name().empty()) return "";
    path = o->Name() + "." + path;
  }
  // Outside the file: its owner's name and its own.
  TComponent* owner = Component->Owner();
  return owner ? owner->Name() + "." + Component->Name() : Component->Name();
}

// Each part is looked up in the component found so far: "Frame1.Button1" finds Frame1 in the root,
// then Button1 in Frame1. Failing that, a path equal to the root's name gives the root.
TComponent* FindNestedComponent(TComponent* Root, const std::string& Path) {
  if (!Root) return nullptr;
  TComponent* c = Root;
  for (const std::string& part : SplitPropertyPath(Path)) {
    c = c->FindComponent(part);
    if (!c) break;
  }
  if (!c && SameText(Path, Root->Name())) c = Root;
  return c;
}

// The whole text is parsed first, so a syntax error is raised before any component exists.
TComponent* ReadComponentText(const std::string& Text, TComponent* Owner, const TFindGlobalComponent& FindGlobal) {
  TObjectNode root = TParser(Text).ParseFile();
  TReader reader(nullptr, FindGlobal);
  return reader.Read(root, Owner);
}

// The root already exists, so no owner is passed and nothing of the root is freed on failure.
void ReadComponentTextInto(TComponent* Root, const std::string& Text, const TFindGlobalComponent& FindGlobal) {
  TObjectNode root = TParser(Text).ParseFile();
  TReader reader(Root, FindGlobal);
  reader.Read(root, nullptr);
}

std::string WriteComponentText(TComponent* Root) { return TWriter(Root).Write(); }

// Binary mode keeps the bytes as they are, line endings included; errno names the cause of a
// failed open.
TComponent* ReadComponentFile(const std::string& FileName, TComponent* Owner, const TFindGlobalComponent& FindGlobal) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFOpenError(Format(rtlconsts::SFileOpenError, {FileName, std::strerror(errno)}));
  std::ostringstream text;
  text << in.rdbuf();
  return ReadComponentText(text.str(), Owner, FindGlobal);
}

// The text is built in full first, so an EWriteError is raised before the file is touched.
void WriteComponentFile(TComponent* Root, const std::string& FileName) {
  // The old file is replaced only by a whole new one; a failed write leaves it as it was.
  AtomicWriteFile(FileName, WriteComponentText(Root));
}

}  // namespace vcl
