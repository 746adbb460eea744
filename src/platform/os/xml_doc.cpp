/*
 * Parses an XML content file into a pugixml document and hands out nodes that read names,
 * attributes and child values from it. TXDoc fetches the file, parses it and gives the root; every
 * further node comes from a TXNode and shares ownership of the document. Text leaves as code page
 * 1252, converted from the parser's UTF-8. Missing items yield null, a default or an empty string,
 * except in ReadSingle, while text that is no number raises EConvertError.
 */
#include "platform/os/xml_doc.h"

#include <filesystem>

#include <pugixml.hpp>

#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/ini_file.h"
#include "platform/os/utf16_reader.h"

namespace {

// The reader hands out UTF-8; the engine's 8-bit strings use the Windows code page.
std::string To8Bit(const char* utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

// CDATA counts as text as well, so both kinds are joined in OwnText.
bool IsText(const pugi::xml_node& n) {
  return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// The text of a node: its own value for a text node, else its text children joined;
// without the layout blanks around it, as DOM readers give element text.
std::string OwnText(const pugi::xml_node& node) {
  std::string text;
  if (IsText(node)) {
    text = node.value();
  } else {
    for (const pugi::xml_node& child : node.children()) {
      // Comments and elements between the pieces are skipped: "a", a comment and "b" read as "ab".
      if (IsText(child)) text += child.value();
    }
  }
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  const size_t e = text.find_last_not_of(" \t\r\n");
  return To8Bit(text.substr(b, e - b + 1).c_str());
}

// A child value must be plain text.
std::string ChildText(const pugi::xml_node& child) {
  // Only elements are refused; a comment inside the value does no harm, as OwnText passes over it.
  for (const pugi::xml_node& n : child.children()) {
    if (n.type() == pugi::node_element) {
      throw EXmlError(std::string("Element ") + child.name() + " holds more than text");
    }
  }
  return OwnText(child);
}

float ToSingle(const std::string& text) {
  double value = 0;
  if (!ParseFloatText(text, value)) {
    throw EConvertError("'" + text + "' is not a valid floating point value");
  }
  return static_cast<float>(value);
}

}  // namespace

void InitializeXML() {}
void UnInitializeXML() {}

// The node is a bare pointer into memory owned by the document, so the shared pointer must be held
// as long as the node is.
TXNode::TXNode(std::shared_ptr<pugi::xml_document> document, pugi::xml_node_struct* node)
    : m_document(std::move(document)), m_xmlNode(node) {}

// The flag, not an empty list, records that the walk was done, so a childless node is not walked
// again. The const readers can fill the list because both members are mutable.
const std::vector<pugi::xml_node_struct*>& TXNode::Children() const {
  if (!m_childrenListed) {
    for (pugi::xml_node n = pugi::xml_node(m_xmlNode).first_child(); n; n = n.next_sibling())
      m_children.push_back(n.internal_object());
    m_childrenListed = true;
  }
  return m_children;
}

int32_t TXNode::GetNumChildren() const { return static_cast<int32_t>(Children().size()); }

std::unique_ptr<TXNode> TXNode::GetNode(int32_t index) const {
  const std::vector<pugi::xml_node_struct*>& children = Children();
  if (index < 0 || static_cast<size_t>(index) >= children.size()) {
    throw std::out_of_range("Child index " + std::to_string(index) + " out of bounds");
  }
  const pugi::xml_node n(children[static_cast<size_t>(index)]);
  // Comments keep their place in the count and the indexes, so a loop over the children must test
  // each result for null.
  if (n.type() == pugi::node_comment) return nullptr;
  return std::make_unique<TXNode>(m_document, n.internal_object());
}

std::unique_ptr<TXNode> TXNode::GetNode(const std::string& name) const {
  const pugi::xml_node child = pugi::xml_node(m_xmlNode).child(name.c_str());
  if (!child) return nullptr;
  return std::make_unique<TXNode>(m_document, child.internal_object());
}

std::string TXNode::GetName() const {
  const pugi::xml_node node(m_xmlNode);
  // Text nodes carry no name in pugixml, so fixed names are supplied for them.
  if (node.type() == pugi::node_pcdata) return "#text";
  if (node.type() == pugi::node_cdata) return "#cdata-section";
  return To8Bit(node.name());
}

std::string TXNode::ReadString(const std::string& attribute) const {
  const pugi::xml_attribute a = pugi::xml_node(m_xmlNode).attribute(attribute.c_str());
  return a ? To8Bit(a.value()) : std::string();
}

bool TXNode::ReadBoolean(const std::string& attribute) const {
  // A missing attribute reads as an empty string and is therefore false.
  return LowerCaseAscii(ReadString(attribute)) == "true";
}

float TXNode::ReadSingle(const std::string& attribute) const {
  const pugi::xml_attribute a = pugi::xml_node(m_xmlNode).attribute(attribute.c_str());
  // Unlike ReadString, a missing attribute is an error here, because no number could mark its
  // absence.
  if (!a) throw EConvertError("Attribute " + attribute + " is missing");
  return ToSingle(To8Bit(a.value()));
}

std::string TXNode::ReadValue() const { return OwnText(pugi::xml_node(m_xmlNode)); }

std::string TXNode::GetNodeString(const std::string& name, const std::string& def) const {
  const pugi::xml_node child = pugi::xml_node(m_xmlNode).child(name.c_str());
  return child ? ChildText(child) : def;
}

int32_t TXNode::GetNodeInteger(const std::string& name, int32_t def) const {
  const pugi::xml_node child = pugi::xml_node(m_xmlNode).child(name.c_str());
  // The default replaces only a missing child; one that is present but does not parse raises
  // instead.
  if (!child) return def;
  const std::string text = ChildText(child);
  int32_t value = 0;
  if (!ParseIntegerText(text, value)) {
    throw EConvertError("'" + text + "' is not a valid integer value");
  }
  return value;
}

float TXNode::GetNodeSingle(const std::string& name, float def) const {
  const pugi::xml_node child = pugi::xml_node(m_xmlNode).child(name.c_str());
  return child ? ToSingle(ChildText(child)) : def;
}

TXDoc::TXDoc(const std::string& fileName)
    : m_fileName(fileName), m_xmlDocument(std::make_shared<pugi::xml_document>()) {
  m_TempFileName = pck_LoadFile(fileName, true);
  LogStatus("Opening XML: " + fileName);
  std::error_code ec;
  // Without a regular file the parse is skipped and the document stays empty, so GetRootNode
  // returns null rather than the constructor failing.
  if (!m_TempFileName.empty() && std::filesystem::is_regular_file(m_TempFileName, ec)) {
    // parse_default drops comments; the added flag keeps them, so that they count as children.
    const pugi::xml_parse_result result = m_xmlDocument->load_file(
        m_TempFileName.c_str(), pugi::parse_default | pugi::parse_comments);
    if (!result) {
      // A destructor does not run when its constructor throws, so the file has to be released here
      // first.
      pck_EndFile(m_TempFileName);
      throw EXmlError(fileName + ": " + result.description() + " at offset " +
                      std::to_string(result.offset));
    }
  }
  LogStatus("XML Finished: " + fileName);
}

// Nodes still in use are unaffected, since they read from the parsed document in memory and not
// from this file.
TXDoc::~TXDoc() { pck_EndFile(m_TempFileName); }

std::unique_ptr<TXNode> TXDoc::GetRootNode() const {
  // document_element passes over comments that stand before the root element.
  const pugi::xml_node root = m_xmlDocument->document_element();
  if (!root) return nullptr;
  return std::make_unique<TXNode>(m_xmlDocument, root.internal_object());
}
