#pragma once
// Read-only access to XML content files: TXDoc is one open document, TXNode one node
// of it. Nodes share the document, so a node stays readable after its TXDoc is gone.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

// A text that is not the number asked for.
class EConvertError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A file that is not well-formed XML, or a child value that holds more than text.
class EXmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Per-thread start and stop of the XML services. The reader underneath needs no
// per-thread set-up; the calls stay so every thread that reads XML brackets its work
// the same way.
void InitializeXML();
void UnInitializeXML();

class TXNode {
 public:
  TXNode(std::shared_ptr<pugi::xml_document> document, pugi::xml_node_struct* node);

  // Child nodes, comments included.
  int32_t GetNumChildren() const;
  // The child at index 0 .. count - 1; null when it is a comment. Raises
  // std::out_of_range for an index outside the children. Any index costs the same,
  // in any order: the first call lists the children once (so one TXNode is not read
  // from two threads at once).
  std::unique_ptr<TXNode> GetNode(int32_t index) const;
  // The first child element of that name, or null.
  std::unique_ptr<TXNode> GetNode(const std::string& name) const;

  // The element's name ("#text" for a text node).
  std::string GetName() const;
  // The attribute's text; empty when missing.
  std::string ReadString(const std::string& attribute) const;
  // True only when the attribute's text is "true" in any letter case.
  bool ReadBoolean(const std::string& attribute) const;
  // The attribute's text as a number; EConvertError when missing or not a number.
  float ReadSingle(const std::string& attribute) const;
  // The node's own text.
  std::string ReadValue() const;

  // The text of the first child element of that name, or def when there is none.
  // EXmlError when the child holds elements; EConvertError when a number is asked for
  // and the text is none.
  std::string GetNodeString(const std::string& name, const std::string& def) const;
  int32_t GetNodeInteger(const std::string& name, int32_t def) const;
  float GetNodeSingle(const std::string& name, float def) const;

 private:
  std::shared_ptr<pugi::xml_document> m_document;
  pugi::xml_node_struct* m_xmlNode;
  // The document never changes, so the list of children, made at the first need, stays true.
  mutable bool m_childrenListed = false;
  mutable std::vector<pugi::xml_node_struct*> m_children;
  const std::vector<pugi::xml_node_struct*>& Children() const;
};

class TXDoc {
 public:
  // Resolves the content name through the data archive (a loose file wins) and parses
  // it; a file found nowhere gives an empty document. EXmlError when it is not
  // well-formed.
  explicit TXDoc(const std::string& fileName);
  // Releases the file taken from the archive.
  ~TXDoc();
  TXDoc(const TXDoc&) = delete;
  TXDoc& operator=(const TXDoc&) = delete;

  // The document element, or null when the document is empty.
  std::unique_ptr<TXNode> GetRootNode() const;

  const std::string& FileName() const { return m_fileName; }
  const std::string& TempFileName() const { return m_TempFileName; }

 private:
  std::string m_fileName;
  std::string m_TempFileName;
  std::shared_ptr<pugi::xml_document> m_xmlDocument;
  bool m_autoIndent = false;
};
