/*
 * Wraps a libxml2 tree so an XML document can be loaded, browsed, edited and saved while its
 * file's byte layout is kept. TXMLDocument owns the parsed tree in FDoc, and IXMLNode and
 * IXMLNodeList are light handles holding the document and a raw node pointer, so every read and
 * edit works directly on the live tree. Parse rejects text that is not well-formed or that
 * declares or references entities, and only then replaces the current tree and records the
 * source's UTF-16 form, byte-order mark and CR LF use, which XML() restores on output. Release
 * frees the tree, which leaves every handle into it dangling. With doNodeAutoIndent, AddChild and
 * Delete insert or remove the whitespace text around elements.
 */
#include "windows/XMLDoc.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <sstream>

#include "rtl/Lists.h"
#include "rtl/FileIO.h"
#include "rtl/Utf.h"
#include "windows/WinPaths.h"

namespace vcl {

namespace xmlconsts {
const TResourceString SNotActive{"SNotActive", "No active document"};
const TResourceString SNotSingleTextNode{"SNotSingleTextNode", "Element \"%s\" does not contain a single text node"};
const TResourceString SEntitiesRefused{"SEntitiesRefused", "Entities are not allowed in %s"};
const TResourceString SParseError{"SXMLParseError", "%s (line %d) in %s"};
const TResourceString SInvalidText{"SXMLInvalidText",
                                   "Text for \"%s\" holds a character XML cannot carry (byte %d)"};
}  // namespace xmlconsts

namespace {

// The handles store libxml2 nodes as void*, and libxml2 strings are unsigned char; these casts
// convert between the two without copying, so the pointer from X lives only as long as its string.
xmlNodePtr N(void* P) { return static_cast<xmlNodePtr>(P); }
const char* C(const xmlChar* S) { return reinterpret_cast<const char*>(S); }
const xmlChar* X(const std::string& S) { return reinterpret_cast<const xmlChar*>(S.c_str()); }

// CDATA counts as text, so IsTextElement and Text accept elements that mix plain text and CDATA
// sections.
bool IsText(xmlNodePtr P) { return P && (P->type == XML_TEXT_NODE || P->type == XML_CDATA_SECTION_NODE); }

// Only plain text nodes made wholly of spaces, tabs, CR and LF count; an empty text node is blank
// and null is not. AddChild and Delete read indentation through this test.
bool IsBlankText(xmlNodePtr P) {
  if (!P || P->type != XML_TEXT_NODE) return false;
  for (const xmlChar* c = P->content; c && *c; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return false;
  return true;
}

// An element item in a namespace with prefix x gives "x:item"; one in a default namespace gives
// just "item".
std::string QualifiedName(xmlNodePtr P) {
  std::string name = P->name ? C(P->name) : "";
  if (P->ns && P->ns->prefix) return std::string(C(P->ns->prefix)) + ":" + name;
  return name;
}

// The offset of the first byte of S that does not start an XML character (well-formed UTF-8 of
// #x9, #xA, #xD, #x20-#xD7FF, #xE000-#xFFFD or #x10000-#x10FFFF), or npos when all do.
std::size_t FirstNonXmlChar(const std::string& S) {
  for (std::size_t i = 0; i < S.size();) {
    char32_t c = 0;
    // A zero length is treated as a malformed sequence and stops the scan there. For "a\x01b" the
    // result is 1, since U+0001 lies outside every allowed range.
    const std::size_t len = DecodeUtf8(S, i, c);
    bool ok = len > 0 && (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                          (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF));
    if (!ok) return i;
    i += len;
  }
  return std::string::npos;
}

// An entity left as a reference (the parser resolves the predefined ones and character
// references itself): one that a DTD it did not read would have to declare.
bool HasEntityReference(xmlNodePtr P) {
  for (xmlNodePtr c = P->children; c; c = c->next)
    if (c->type == XML_ENTITY_REF_NODE || (c->type == XML_ELEMENT_NODE && HasEntityReference(c))) return true;
  return false;
}

// The form of a document's text from its first bytes: 0 bytes, 1 UTF-16 LE, 2 UTF-16 BE; Bom
// tells whether a UTF-16 byte-order mark starts it.
int Utf16Form(const std::string& D, bool& Bom) {
  // Past the end this yields 0x100, which equals no byte, so input shorter than two bytes falls
  // through to form 0.
  auto at = [&](std::size_t i) { return i < D.size() ? static_cast<unsigned char>(D[i]) : 0x100; };
  Bom = (at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF);
  // Without a mark, the first character '<' tells the order: bytes 3C 00 give little-endian, 00 3C
  // big-endian. A UTF-8 mark EF BB BF gives 0.
  if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == '<' && at(1) == 0)) return 1;
  if ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0 && at(1) == '<')) return 2;
  return 0;
}

std::u16string Utf16Units(const std::string& D, std::size_t From, bool BigEndian) {
  std::u16string u;
  // A trailing odd byte is dropped. Little-endian bytes 3C 00 make the unit 0x003C.
  for (std::size_t i = From; i + 1 < D.size(); i += 2) {
    auto hi = static_cast<unsigned char>(D[BigEndian ? i : i + 1]), lo = static_cast<unsigned char>(D[BigEndian ? i + 1 : i]);
    u.push_back(static_cast<char16_t>(hi << 8 | lo));
  }
  return u;
}

// Inverse of Utf16Units: each unit becomes two bytes in the chosen order, with no byte-order mark.
std::string Utf16Bytes(const std::u16string& U, bool BigEndian) {
  std::string d;
  d.reserve(U.size() * 2);
  for (char16_t c : U) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    d.push_back(BigEndian ? hi : lo);
    d.push_back(BigEndian ? lo : hi);
  }
  return d;
}

}  // namespace

// ---- IXMLNode ------------------------------------------------------------------------------------

std::string IXMLNode::NodeName() const {
  switch (N(FNode)->type) {
    case XML_ELEMENT_NODE: return QualifiedName(N(FNode));
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    default: return N(FNode)->name ? C(N(FNode)->name) : "";
  }
}

std::string IXMLNode::LocalName() const {
  // For elements this is the name without its prefix; other nodes answer their NodeName.
  return N(FNode)->type == XML_ELEMENT_NODE && N(FNode)->name ? C(N(FNode)->name) : NodeName();
}

TNodeType IXMLNode::NodeType() const {
  switch (N(FNode)->type) {
    case XML_ELEMENT_NODE: return ntElement;
    case XML_ATTRIBUTE_NODE: return ntAttribute;
    case XML_TEXT_NODE: return ntText;
    case XML_CDATA_SECTION_NODE: return ntCData;
    case XML_ENTITY_REF_NODE: return ntEntityRef;
    case XML_PI_NODE: return ntProcessingInstr;
    case XML_COMMENT_NODE: return ntComment;
    case XML_DOCUMENT_NODE: return ntDocument;
    case XML_DTD_NODE: return ntDocType;
    default: return ntReserved;
  }
}

bool IXMLNode::IsTextElement() const {
  // An element with no children also passes, and its Text is then empty.
  if (N(FNode)->type != XML_ELEMENT_NODE) return false;
  for (xmlNodePtr c = N(FNode)->children; c; c = c->next)
    if (!IsText(c)) return false;
  return true;
}

std::string IXMLNode::Text() const {
  xmlNodePtr p = N(FNode);
  // A non-element node answers its own content, such as a comment's text.
  if (p->type != XML_ELEMENT_NODE) return p->content ? C(p->content) : "";
  if (!IsTextElement()) throw EXMLDocError(Format(xmlconsts::SNotSingleTextNode, {NodeName()}));
  std::string r;
  for (xmlNodePtr c = p->children; c; c = c->next)
    if (c->content) r += C(c->content);
  return r;
}

void IXMLNode::SetText(const std::string& Value) const {
  xmlNodePtr p = N(FNode);
  // Refused before anything changes: the document must stay one that saves well-formed.
  std::size_t bad = FirstNonXmlChar(Value);
  if (bad != std::string::npos)
    throw EXMLDocError(Format(xmlconsts::SInvalidText, {NodeName(), static_cast<int>(bad) + 1}));
  if (p->type != XML_ELEMENT_NODE) {
    xmlNodeSetContentLen(p, X(Value), static_cast<int>(Value.size()));
    return;
  }
  // Every child goes, child elements included, so the element ends with exactly one text node.
  while (p->children) {
    xmlNodePtr c = p->children;
    xmlUnlinkNode(c);
    xmlFreeNode(c);
  }
  xmlAddChild(p, xmlNewDocTextLen(p->doc, X(Value), static_cast<int>(Value.size())));
}

bool IXMLNode::HasAttribute(const std::string& Name) const {
  return N(FNode)->type == XML_ELEMENT_NODE && xmlHasNsProp(N(FNode), X(Name), nullptr) != nullptr;
}

std::string IXMLNode::Attributes(const std::string& Name) const {
  if (N(FNode)->type != XML_ELEMENT_NODE) return std::string();
  // The value libxml2 returns is copied before xmlFree releases it.
  xmlChar* v = xmlGetNoNsProp(N(FNode), X(Name));
  std::string r = v ? C(v) : "";
  xmlFree(v);
  return r;
}

// The list reads the node's children live, so it sees later additions and deletions.
IXMLNodeList IXMLNode::ChildNodes() const { return IXMLNodeList(FDoc, FNode); }

IXMLNode IXMLNode::AddChild(const std::string& TagName) const {
  xmlNodePtr parent = N(FNode);
  xmlNodePtr node = xmlNewDocNode(parent->doc, nullptr, X(TagName), nullptr);
  // A name without prefix joins the parent's default namespace.
  if (parent->ns && !parent->ns->prefix && TagName.find(':') == std::string::npos) node->ns = parent->ns;
  // The closing node is the blank text before the parent's end tag, such as the "\n" in "<a>\n
  // <b/>\n</a>".
  xmlNodePtr closing = FDoc->Options().Contains(doNodeAutoIndent) && IsBlankText(parent->last) ? parent->last : nullptr;
  if (!closing) {
    xmlAddChild(parent, node);
    return IXMLNode(FDoc, node);
  }
  // Indent like the last element child, or one step deeper than the closing tag.
  std::string indent;
  xmlNodePtr lastElement = nullptr;
  for (xmlNodePtr c = parent->last; c && !lastElement; c = c->prev)
    if (c->type == XML_ELEMENT_NODE) lastElement = c;
  // In "<a>\n  <b/>\n</a>" the text before b gives the indent "\n  ", yielding "<a>\n  <b/>\n
  // <new/>\n</a>"; with no element child, the closing "\n" plus two spaces is used.
  if (lastElement && IsBlankText(lastElement->prev))
    indent = C(lastElement->prev->content);
  else
    indent = std::string(C(closing->content)) + "  ";
  // The element goes in first: libxml2 merges a text node added next to another text node.
  xmlAddPrevSibling(closing, node);
  xmlAddPrevSibling(node, xmlNewDocText(parent->doc, X(indent)));
  return IXMLNode(FDoc, node);
}

// ---- IXMLNodeList --------------------------------------------------------------------------------

int IXMLNodeList::Count() const {
  int n = 0;
  // Every child counts, text, comment and processing-instruction nodes included, and the indices
  // of Nodes and Delete count them the same way.
  for (xmlNodePtr c = N(FParent)->children; c; c = c->next) ++n;
  return n;
}

IXMLNode IXMLNodeList::Nodes(int Index) const {
  int n = 0;
  for (xmlNodePtr c = N(FParent)->children; c; c = c->next, ++n)
    if (n == Index) return IXMLNode(FDoc, c);
  ListIndexError(Index);
}

// Gives an empty handle, false when tested, when there are no children.
IXMLNode IXMLNodeList::First() const { return IXMLNode(FDoc, N(FParent)->children); }

IXMLNode IXMLNodeList::FindNode(const std::string& Name) const {
  // "item" matches an element item with any prefix or none, while "x:item" matches only one whose
  // prefix is x.
  for (xmlNodePtr c = N(FParent)->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && ((c->name && Name == C(c->name)) || Name == QualifiedName(c)))
      return IXMLNode(FDoc, c);
  return IXMLNode();
}

void IXMLNodeList::Delete(int Index) const {
  // An out-of-range Index fails inside Nodes before the tree changes.
  xmlNodePtr node = N(Nodes(Index).FNode);
  if (FDoc->Options().Contains(doNodeAutoIndent) && node->type == XML_ELEMENT_NODE && IsBlankText(node->prev) &&
      IsBlankText(node->next)) {
    // The element's line goes: drop the indentation before it, or the one after it when that
    // one is not the closing tag's, so the nodes after it keep their places in the list.
    xmlNodePtr blank = node->next == N(FParent)->last ? node->prev : node->next;
    xmlUnlinkNode(blank);
    xmlFreeNode(blank);
  }
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

int IXMLNodeList::Remove(const IXMLNode& Node) const {
  int n = 0;
  for (xmlNodePtr c = N(FParent)->children; c; c = c->next, ++n)
    if (c == Node.FNode) {
      // Delete walks the children again to reach index n.
      Delete(n);
      return n;
    }
  return -1;
}

// ---- TXMLDocument --------------------------------------------------------------------------------

void TXMLDocument::Create(TComponent* AOwner) {
  TComponent::Create(AOwner);
  // Auto-indent is off by default, and without poPreserveWhiteSpace whitespace-only text may be
  // dropped at parse time.
  FOptions = TXMLDocOptions{doNodeAutoCreate, doAttrNull, doAutoPrefix, doNamespaceDecl};
  FParseOptions = TParseOptions{};
}

void TXMLDocument::Destroy() noexcept {
  Release();
  TComponent::Destroy();
}

void TXMLDocument::Release() {
  // Also resets the recorded layout, so a new empty document saves as plain bytes with LF line
  // ends and no mark.
  if (FDoc) xmlFreeDoc(static_cast<xmlDocPtr>(FDoc));
  FDoc = nullptr;
  FBom = false;
  FCrLf = false;
  FUtf16 = 0;
}

void TXMLDocument::SetFileName(const std::string& Value) {
  Release();
  FFileName = Value;
}

void TXMLDocument::CheckActive() const {
  if (!FDoc) throw EXMLDocError(xmlconsts::SNotActive);
}

void TXMLDocument::Parse(const std::string& Data, const std::string& Name) {
  // A UTF-8 byte-order mark is left out of what the parser reads; skip also records that it was
  // there.
  std::size_t skip = Data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // The NOERROR and NOWARNING flags stop libxml2 printing diagnostics; the last error is still
  // read from the context below.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (!FParseOptions.Contains(poPreserveWhiteSpace)) options |= XML_PARSE_NOBLANKS;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw EDOMParseError(Format(xmlconsts::SParseError, {"out of memory", 0, Name}));
  // No encoding is passed, so the parser works out the encoding from the bytes themselves, UTF-16
  // included.
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, Data.data() + skip, static_cast<int>(Data.size() - skip), nullptr, nullptr, options);
  if (!doc || !ctxt->wellFormed) {
    std::string msg = ctxt->lastError.message ? Trim(ctxt->lastError.message) : "not well-formed";
    int line = ctxt->lastError.line;
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    throw EDOMParseError(Format(xmlconsts::SParseError, {msg, line, Name}));
  }
  xmlFreeParserCtxt(ctxt);
  bool entities = false;
  // A declared entity is refused even when nothing uses it.
  for (xmlDtdPtr dtd : {doc->intSubset, doc->extSubset})
    if (dtd && (dtd->entities || dtd->pentities)) entities = true;
  if (entities || HasEntityReference(reinterpret_cast<xmlNodePtr>(doc))) {
    xmlFreeDoc(doc);
    throw EDOMParseError(Format(xmlconsts::SEntitiesRefused, {Name}));
  }
  // Only an accepted document replaces the current one, so a failed parse leaves the old tree and
  // its handles as they were.
  Release();
  FDoc = doc;
  // Line ends are decided on the text, not on its bytes: in UTF-16 a character's bytes may
  // read 0D 0A.
  bool utf16Bom = false;
  // The raw data is examined, mark included, so a UTF-8 mark gives form 0.
  FUtf16 = Utf16Form(Data, utf16Bom);
  if (FUtf16) {
    std::u16string text = Utf16Units(Data, utf16Bom ? 2 : 0, FUtf16 == 2);
    FCrLf = text.find(u"\r\n") != std::u16string::npos;
    FBom = utf16Bom;
  } else {
    FCrLf = Data.find("\r\n") != std::string::npos;
    FBom = skip != 0;
  }
}

void TXMLDocument::SetActive(bool Value) {
  // Activating an already active document does not read its file again.
  if (Value == Active()) return;
  if (!Value) {
    Release();
    return;
  }
  if (FFileName.empty()) {
    // The new document has no root, so DocumentElement returns an empty handle until one is added.
    FDoc = xmlNewDoc(X("1.0"));
    return;
  }
  std::string host = win::HostPath(FFileName);
  std::ifstream in(host, std::ios::binary);
  if (host.empty() || !in) throw EDOMParseError(Format(rtlconsts::SFileOpenError, {FFileName, LoadResString(rtlconsts::SFileNotFound)}));
  std::stringstream ss;
  ss << in.rdbuf();
  Parse(ss.str(), FFileName);
}

void TXMLDocument::LoadFromFile(const std::string& AFileName) {
  // SetFileName has already released the document, so a file that cannot be read or parsed leaves
  // it inactive.
  SetFileName(AFileName);
  Release();
  SetActive(true);
}

void TXMLDocument::LoadFromXML(const std::string& XML) {
  // The name is cleared even when parsing fails; "XML" names the source in error messages.
  FFileName.clear();
  Parse(XML, "XML");
}

std::string TXMLDocument::XML() const {
  CheckActive();
  xmlDocPtr doc = static_cast<xmlDocPtr>(FDoc);
  xmlChar* mem = nullptr;
  int size = 0;
  // Written in the encoding the parsed document declared, or libxml2's default when there is none.
  xmlDocDumpMemoryEnc(doc, &mem, &size, doc->encoding ? C(doc->encoding) : nullptr);
  std::string r = mem ? std::string(C(mem), static_cast<std::size_t>(size)) : std::string();
  xmlFree(mem);
  if (FUtf16) {
    // Back in the file's own byte order, byte-order mark and line ends, whatever the writer made.
    bool bom = false;
    // The writer's output may be UTF-16 in either order or bytes; both are brought to UTF-16 units
    // before the file's own form is applied.
    int form = Utf16Form(r, bom);
    std::u16string text = form ? Utf16Units(r, bom ? 2 : 0, form == 2) : Utf8ToUtf16(r), lines;
    for (char16_t c : text) {
      if (c == u'\n' && FCrLf) lines += u'\r';
      lines += c;
    }
    return (FBom ? std::string(FUtf16 == 2 ? "\xFE\xFF" : "\xFF\xFE") : std::string()) + Utf16Bytes(lines, FUtf16 == 2);
  }
  // A file read with CR LF gets it back on every line, whatever line ends the writer used.
  if (FCrLf) r = StringReplace(r, "\n", "\r\n");
  return FBom ? "\xEF\xBB\xBF" + r : r;
}

void TXMLDocument::SaveToFile(const std::string& AFileName) {
  std::string name = AFileName.empty() ? FFileName : AFileName;
  // XML() fails first when nothing is active, before any file is touched.
  std::string data = XML();
  std::string host = win::HostPath(name);
  std::string error = "invalid file name";
  // The "invalid file name" text is reported when the name has no host path; otherwise
  // TryAtomicWriteFile supplies the message.
  if (host.empty() || !TryAtomicWriteFile(host, data, error))
    throw EXMLDocError(Format(rtlconsts::SFileCreateError, {name, error}));
}

IXMLNode TXMLDocument::DocumentElement() const {
  CheckActive();
  return IXMLNode(const_cast<TXMLDocument*>(this), xmlDocGetRootElement(static_cast<xmlDocPtr>(FDoc)));
}

IXMLNodeList TXMLDocument::ChildNodes() const {
  CheckActive();
  // The document's own children: the root element plus any comments or processing instructions
  // around it.
  return IXMLNodeList(const_cast<TXMLDocument*>(this), FDoc);
}

}  // namespace vcl
