// XML content files: any bytes opened as a document. A document either raises EXmlError or
// gives a tree in which every child index, walked forwards, backwards or by jumps, gives
// the same child, the count matches the walk, and a child found by name is the first
// element of that name.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/os/xml_doc.h"

namespace {

std::string Describe(const TXNode* node) {
  if (node == nullptr) return "#comment";
  return node->GetName() + "|" + node->ReadValue() + "|" + std::to_string(node->GetNumChildren());
}

void Visit(const TXNode& node, int depth, int& budget) {
  if (depth > 200 || --budget < 0) return;
  const int32_t count = node.GetNumChildren();
  std::vector<std::string> forward;
  for (int32_t i = 0; i < count; ++i) forward.push_back(Describe(node.GetNode(i).get()));
  for (int32_t i = count - 1; i >= 0; --i) FUZZ_CHECK(Describe(node.GetNode(i).get()) == forward[i], "child %d", i);
  for (int32_t i = 0; i < count; i += 3) {
    const int32_t j = (i * 7 + 1) % count;
    FUZZ_CHECK(Describe(node.GetNode(j).get()) == forward[j], "child %d", j);
  }
  bool threw = false;
  try {
    node.GetNode(count);
  } catch (const std::out_of_range&) {
    threw = true;
  }
  FUZZ_CHECK(threw);
  for (int32_t i = 0; i < count; ++i) {
    const auto child = node.GetNode(i);
    if (child == nullptr) continue;
    const std::string name = child->GetName();
    bool ascii = name != "#text" && name != "#cdata-section";
    for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && c != '?';
    // Names are looked up as the file spells them and read back in the 8-bit code page:
    // the two agree for ASCII names ('?' may stand for a byte the code page lacks).
    // A name spelt in the file with bytes that are not UTF-8 reads back without them, so
    // its read-back spelling finds nothing: such names are not compared.
    const auto first = i < 32 && ascii ? node.GetNode(name) : nullptr;
    if (first != nullptr) {
      // The first element of this name comes at or before this one.
      int32_t at = 0;
      while (at < i) {
        const auto other = node.GetNode(at);
        if (other != nullptr && other->GetName() == name) break;
        ++at;
      }
      FUZZ_CHECK(Describe(first.get()) == forward[at], "%s", name.c_str());
      for (const char* attribute : {"name", "id", "value"}) {
        child->ReadString(attribute);
        child->ReadBoolean(attribute);
        try {
          child->ReadSingle(attribute);
        } catch (const EConvertError&) {
        }
        try {
          node.GetNodeString(name, "");
          node.GetNodeInteger(name, 0);
          node.GetNodeSingle(name, 0);
        } catch (const EConvertError&) {
        } catch (const EXmlError&) {
        }
      }
    }
    Visit(*child, depth + 1, budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = fuzz::Put("doc.xml", std::string(reinterpret_cast<const char*>(data), size));
  try {
    TXDoc doc(name);
    const auto root = doc.GetRootNode();
    if (root == nullptr) return 0;
    int budget = 2000;
    Visit(*root, 0, budget);
  } catch (const EXmlError&) {
  }
  return 0;
}
