// TXMLDocument over libxml2. Files are Windows file names. Parsing never touches the network,
// loads no external DTD and refuses documents that declare or use entities (beyond the
// predefined ones and character references), so nothing is expanded behind the reader's
// back. Whitespace text is kept with poPreserveWhiteSpace. Lookups (FindNode) never create
// nodes; they match an element's local or qualified name exactly.
// With doNodeAutoIndent a new child gets the indentation of its siblings, and a removed child
// takes its line's indentation with it.
//
// IXMLNode and IXMLNodeList are small handles into the active document; they are valid while
// it stays active. A file's byte order mark and CR LF line ends are kept when it is saved.
#pragma once

#include <string>

#include <tembrel/platform/classes/Classes.h>
#include <tembrel/platform/rtl/SysUtils.h>

namespace vcl {

VCL_EXCEPTION(EXMLDocError, Exception);
VCL_EXCEPTION(EDOMParseError, Exception);

namespace xmlconsts {
extern const TResourceString SNotActive;          // "No active document"
extern const TResourceString SNotSingleTextNode;  // "Element \"%s\" does not contain a single text node"
extern const TResourceString SEntitiesRefused;    // "Entities are not allowed in %s"
extern const TResourceString SParseError;         // "%s (line %d) in %s"
}  // namespace xmlconsts

enum TXMLDocOption { doNodeAutoCreate, doNodeAutoIndent, doAttrNull, doAutoPrefix, doNamespaceDecl, doAutoSave };
using TXMLDocOptions = TSet<TXMLDocOption, 8>;
enum TParseOption { poResolveExternals, poValidateOnParse, poPreserveWhiteSpace, poAsyncLoad };
using TParseOptions = TSet<TParseOption, 8>;
enum TNodeType {
  ntReserved, ntElement, ntAttribute, ntText, ntCData, ntEntityRef, ntEntity, ntProcessingInstr,
  ntComment, ntDocument, ntDocType, ntDocFragment, ntNotation
};

class TXMLDocument;
class IXMLNodeList;

class IXMLNode {
public:
  IXMLNode() = default;
  explicit operator bool() const { return FNode != nullptr; }
  bool operator==(const IXMLNode& Other) const { return FNode == Other.FNode; }

  std::string NodeName() const;   // qualified name of an element, "#text" and so on otherwise
  std::string LocalName() const;
  TNodeType NodeType() const;
  // An element whose children are text or CDATA only (or none).
  bool IsTextElement() const;
  // The text of a text element; EXMLDocError for an element with other children.
  std::string Text() const;
  // Replaces the node's text; EXMLDocError, with nothing changed, for text that is not UTF-8 of
  // characters XML can carry.
  void SetText(const std::string& Value) const;
  bool HasAttribute(const std::string& Name) const;
  // The attribute's value, empty when the element has none of that name.
  std::string Attributes(const std::string& Name) const;
  IXMLNodeList ChildNodes() const;
  IXMLNode AddChild(const std::string& TagName) const;

private:
  friend class IXMLNodeList;
  friend class TXMLDocument;
  IXMLNode(TXMLDocument* Doc, void* Node) : FDoc(Doc), FNode(Node) {}
  TXMLDocument* FDoc = nullptr;
  void* FNode = nullptr;  // xmlNodePtr
};

class IXMLNodeList {
public:
  int Count() const;
  IXMLNode Nodes(int Index) const;  // EListError when out of range
  IXMLNode operator[](int Index) const { return Nodes(Index); }
  IXMLNode First() const;
  // The first element child named Name (local or qualified name, case-sensitive), or none.
  IXMLNode FindNode(const std::string& Name) const;
  void Delete(int Index) const;
  int Remove(const IXMLNode& Node) const;  // its former index, -1 when not a child

private:
  friend class IXMLNode;
  friend class TXMLDocument;
  IXMLNodeList(TXMLDocument* Doc, void* Parent) : FDoc(Doc), FParent(Parent) {}
  TXMLDocument* FDoc = nullptr;
  void* FParent = nullptr;
};

class TXMLDocument : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;

  const std::string& FileName() const { return FFileName; }
  // Deactivates the document: it is read from the file when activated next.
  void SetFileName(const std::string& Value);
  bool Active() const { return FDoc != nullptr; }
  // Activating parses FileName (or starts an empty document when it is empty); EDOMParseError
  // when the file cannot be read or parsed.
  void SetActive(bool Value);
  TXMLDocOptions Options() const { return FOptions; }
  void SetOptions(TXMLDocOptions Value) { FOptions = Value; }
  TParseOptions ParseOptions() const { return FParseOptions; }
  void SetParseOptions(TParseOptions Value) { FParseOptions = Value; }
  const std::string& DOMVendorDesc() const { return FDOMVendorDesc; }
  void SetDOMVendorDesc(const std::string& Value) { FDOMVendorDesc = Value; }

  void LoadFromFile(const std::string& AFileName);
  void LoadFromXML(const std::string& XML);
  // Writes the document to AFileName, or to FileName when empty. EXMLDocError on failure.
  void SaveToFile(const std::string& AFileName = std::string());
  std::string XML() const;

  IXMLNode DocumentElement() const;
  IXMLNodeList ChildNodes() const;

private:
  friend class IXMLNode;
  friend class IXMLNodeList;
  void Parse(const std::string& Data, const std::string& Name);
  void CheckActive() const;
  void Release();

  std::string FFileName;
  TXMLDocOptions FOptions;
  TParseOptions FParseOptions;
  std::string FDOMVendorDesc;
  void* FDoc = nullptr;  // xmlDocPtr
  bool FBom = false;
  bool FCrLf = false;
  int FUtf16 = 0;  // the file's text: 0 bytes (UTF-8 and the like), 1 UTF-16 LE, 2 UTF-16 BE
};

}  // namespace vcl
