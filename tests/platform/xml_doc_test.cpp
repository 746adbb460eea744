/*
 * Exercises the XML reader from file lookup down to typed values. The fixture points the content
 * root at a temporary directory holding one sample document, and the tests open documents, walk
 * children by index or name, and read attributes and child values as text, numbers and booleans.
 * Others check that index access stays correct and fast on long lists, that nodes stay usable
 * after their document is gone, and that a document can come from an archive or from a loose file,
 * which takes precedence.
 */
#include "platform/os/xml_doc.h"

#include <gtest/gtest.h>

#include "platform/vectors.h"
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/os/content_path.h"
#include "test_support.h"

namespace {

// By index the root has four children: Event, the comment, Event, Event. The blanks between
// elements are not counted. The accented attribute name and value are stored as UTF-8 here, while
// the reads below use a single byte for that letter in the result.
const char kEvents[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Events>\n"
    "  <Event name=\"SFX_ItemFound\" loop=\"TRUE\" volume=\"0.5\" bad=\"x\" caf\xC3\xA9=\"caf\xC3\xA9\">\n"
    "    <X>2.5</X><Y> -1 </Y><Count>0x10</Count><Text>\n      hello world\n    </Text><Nested><A/></Nested>\n"
    "    <Empty/><Word>abc</Word>\n"
    "  </Event>\n"
    "  <!-- a comment between elements -->\n"
    "  <Event name=\"Second\" loop=\"yes\" other=\"1\"/>\n"
    "  <Event name=\"Third\" loop=\"true\"/>\n"
    "</Events>\n";

class XmlDocTest : public ::testing::Test {
 protected:
  // With the content root set here, relative names such as data.pak in the archive test are found
  // inside the temporary directory.
  void SetUp() override {
    SetContentRoot(dir.path());
    WriteWholeFile(dir / "events.xml", kEvents);
  }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir;
};

TEST_F(XmlDocTest, ChildrenByIndexSkipCommentsAsNull) {
  TXDoc doc(dir / "events.xml");
  auto root = doc.GetRootNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), "Events");
  ASSERT_EQ(root->GetNumChildren(), 4);
  // The null entry is the comment: it takes up index 1 but yields no node, so the second Event
  // sits at index 2.
  const char* names[] = {"SFX_ItemFound", nullptr, "Second", "Third"};
  for (int32_t i = 0; i < 4; ++i) {
    auto node = root->GetNode(i);
    if (names[i] == nullptr) {
      EXPECT_EQ(node, nullptr) << i;
    } else {
      ASSERT_NE(node, nullptr) << i;
      EXPECT_EQ(node->GetName(), "Event");
      EXPECT_EQ(node->ReadString("name"), names[i]);
    }
  }
  EXPECT_THROW(root->GetNode(4), std::out_of_range);
  EXPECT_THROW(root->GetNode(-1), std::out_of_range);
}

TEST_F(XmlDocTest, ChildrenByIndexInAnyOrder) {
  // Elements, comments and text in a long list, read forwards, backwards and by jumps:
  // every index gives the same child whatever came before.
  const int kCount = 3000;
  std::string xml = "<List>";
  std::vector<std::string> expected;  // the name attribute, "#" for a comment, "=" for text
  for (int i = 0; i < kCount; ++i) {
    // The comment test comes first, so i = 38, which matches both patterns, becomes a comment.
    // Text never lands on two neighbouring indices, which matters because adjacent text would be
    // parsed as one child and shift every later index.
    if (i % 7 == 3) {
      xml += "<!-- c" + std::to_string(i) + " -->";
      expected.push_back("#");
    } else if (i % 11 == 5) {
      xml += "text" + std::to_string(i);
      expected.push_back("=");
    } else {
      xml += "<E name=\"" + std::to_string(i) + "\"/>";
      expected.push_back(std::to_string(i));
    }
  }
  xml += "</List>";
  WriteWholeFile(dir / "list.xml", xml);
  TXDoc doc(dir / "list.xml");
  auto root = doc.GetRootNode();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetNumChildren(), kCount);
  // Turns a child back into the notation of the expected list, so one string comparison checks
  // both its kind and its name.
  auto what = [&](int32_t i) -> std::string {
    auto node = root->GetNode(i);
    if (node == nullptr) return "#";
    return node->GetName() == "#text" ? "=" : node->ReadString("name");
  };
  std::vector<int32_t> order;
  for (int32_t i = 0; i < kCount; ++i) order.push_back(i);
  for (int32_t i = kCount - 1; i >= 0; --i) order.push_back(i);
  // Jumps forward by 143 at a time and wraps: i = 97 gives 768143 % 3000 = 143, i = 194 gives 286.
  // The largest product, 2910 * 7919, still fits in 32 bits.
  for (int32_t i = 0; i < kCount; i += 97) order.push_back((i * 7919) % kCount);
  order.insert(order.end(), {0, kCount - 1, 1, kCount - 2, kCount / 2, kCount / 2 + 1, kCount / 2 - 1, 0});
  int wrong = 0;
  // Mismatches are counted rather than reported one by one, so a broken walk gives one failure
  // instead of thousands.
  for (int32_t i : order) wrong += what(i) != expected[static_cast<size_t>(i)];
  EXPECT_EQ(wrong, 0);
  EXPECT_THROW(root->GetNode(kCount), std::out_of_range);
  EXPECT_EQ(what(kCount - 1), expected.back()) << "a refused index leaves the walk where it was";
}

TEST_F(XmlDocTest, ChildrenByIndexCostTheSameInAnyOrder) {
  // 64k children read alternately from both ends (0, n - 1, 1, n - 2, ...) take about as
  // long as reading them in order: no index costs a walk along the list.
  const int32_t kCount = 65536;
  std::string xml = "<List>";
  for (int32_t i = 0; i < kCount; ++i) xml += "<E/>";
  xml += "</List>";
  WriteWholeFile(dir / "long.xml", xml);
  TXDoc doc(dir / "long.xml");
  auto root = doc.GetRootNode();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetNumChildren(), kCount);
  // Times one full pass in which index(k) names the child to read at step k. The count proves that
  // every read gave a node, so a fast pass cannot come from failed lookups.
  auto seconds = [&](auto index) {
    const auto t0 = std::chrono::steady_clock::now();
    int32_t found = 0;
    for (int32_t k = 0; k < kCount; ++k) found += root->GetNode(index(k)) != nullptr;
    EXPECT_EQ(found, kCount);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  const double inOrder = seconds([](int32_t k) { return k; });
  // k = 0, 1, 2, 3 gives 0, 65535, 1, 65534, and the two ends meet in the middle, so this pass
  // reads the same children as the ordered one, once each.
  const double bothEnds = seconds([&](int32_t k) { return k % 2 == 0 ? k / 2 : kCount - 1 - k / 2; });
  // Stepping along the list from the previously read child would take about two billion steps in
  // this order. The factor and the fixed 0.2 s leave room for timing noise on a busy machine.
  EXPECT_LT(bothEnds, 5 * inOrder + 0.2) << inOrder << " s in order, " << bothEnds << " s from both ends";
}

TEST_F(XmlDocTest, AttributesAreText) {
  TXDoc doc(dir / "events.xml");
  auto root = doc.GetRootNode();
  auto first = root->GetNode(0);
  auto second = root->GetNode(2);
  auto third = root->GetNode(3);
  EXPECT_TRUE(first->ReadBoolean("loop"));  // "TRUE"
  EXPECT_TRUE(third->ReadBoolean("loop"));
  EXPECT_FALSE(second->ReadBoolean("loop"));   // "yes"
  EXPECT_FALSE(second->ReadBoolean("other"));  // "1"
  EXPECT_FALSE(second->ReadBoolean("missing"));
  EXPECT_EQ(second->ReadString("missing"), "");
  EXPECT_FLOAT_EQ(first->ReadSingle("volume"), 0.5f);
  // A number has no fallback here: unreadable text and a missing attribute both raise, whereas a
  // missing string reads as empty and a missing boolean as false.
  EXPECT_THROW(first->ReadSingle("bad"), EConvertError);
  EXPECT_THROW(first->ReadSingle("missing"), EConvertError);
  // Non-ASCII text comes back in the 8-bit code page.
  EXPECT_EQ(first->ReadString("caf\xC3\xA9"), "caf\xE9");
}

TEST_F(XmlDocTest, ChildValues) {
  TXDoc doc(dir / "events.xml");
  auto event = doc.GetRootNode()->GetNode("Event");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->ReadString("name"), "SFX_ItemFound");  // the first of that name
  // The second argument is returned when the child is absent. A child that exists but cannot be
  // converted raises instead, as Word and Empty show below.
  EXPECT_FLOAT_EQ(event->GetNodeSingle("X", 9), 2.5f);
  EXPECT_FLOAT_EQ(event->GetNodeSingle("Y", 9), -1.0f);
  EXPECT_FLOAT_EQ(event->GetNodeSingle("Missing", 9), 9.0f);
  // The text 0x10 is read as hexadecimal, giving 16.
  EXPECT_EQ(event->GetNodeInteger("Count", 0), 16);
  EXPECT_EQ(event->GetNodeInteger("Missing", -3), -3);
  EXPECT_EQ(event->GetNodeString("Text", "d"), "hello world");  // layout blanks dropped
  // An element that is present but empty yields an empty string, not the default.
  EXPECT_EQ(event->GetNodeString("Empty", "d"), "");
  EXPECT_EQ(event->GetNodeString("Missing", "d"), "d");
  // Nested holds an element instead of text, so it has no value to return.
  EXPECT_THROW(event->GetNodeString("Nested", "d"), EXmlError);
  EXPECT_THROW(event->GetNodeInteger("Word", 0), EConvertError);
  EXPECT_THROW(event->GetNodeSingle("Empty", 0), EConvertError);
  EXPECT_EQ(event->GetNode("Text")->ReadValue(), "hello world");
  EXPECT_EQ(event->GetNode("Nowhere"), nullptr);

  // Starting from 7 in all three components shows that Decode overwrites Z with 0 when the element
  // has no Z child, rather than keeping the old value.
  TVec3 v(7, 7, 7);
  v.Decode(*event);
  EXPECT_EQ(v.ToString(), "(2.500,-1.000,0.000)");
}

TEST_F(XmlDocTest, NodesOutliveTheirDocument) {
  std::unique_ptr<TXNode> root;
  {
    TXDoc doc(dir / "events.xml");
    // The root node is moved out of the block, so the read below happens after the document has
    // been destroyed.
    root = doc.GetRootNode();
  }
  EXPECT_EQ(root->GetNode(3)->ReadString("name"), "Third");
}

TEST_F(XmlDocTest, MissingFileIsAnEmptyDocumentAndBrokenFileRaises) {
  TXDoc missing(dir / "nowhere.xml");
  EXPECT_EQ(missing.GetRootNode(), nullptr);
  WriteWholeFile(dir / "broken.xml", "<A><B></A>");
  EXPECT_THROW(TXDoc broken(dir / "broken.xml"), EXmlError);
}

// A one-entry archive in the game's format: header, scrambled contents, directory.
std::string OneEntryArchive(const std::string& name, const std::string& contents,
                            const std::string& key) {
  // Appends the value low byte first, whatever the byte order of the machine running the test.
  auto putU32 = [](std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string out = "BASPACK";
  // The contents start at byte 15: 7 for the tag plus two 4-byte numbers. The directory follows
  // them, so 29 bytes of contents put it at offset 44.
  putU32(out, static_cast<uint32_t>(15 + contents.size()));
  putU32(out, 64);
  for (size_t i = 0; i < contents.size(); ++i) {
    // The key repeats over the contents, so it must not be empty: the remainder by its size would
    // divide by zero.
    out += static_cast<char>(contents[i] ^ key[i % key.size()]);
  }
  std::string entry = name;
  // The name field has a fixed width of 255 bytes, padded with zeros; a longer name would be cut.
  entry.resize(255, '\0');
  out += entry;
  putU32(out, 15);
  putU32(out, static_cast<uint32_t>(contents.size()));
  return out;
}

TEST_F(XmlDocTest, ArchivedFilesAreExtractedAndReleased) {
  WriteWholeFile(dir / "data.pak",
                 OneEntryArchive("\\DATA\\Tasks.xml", "<Tasks><Task id=\"7\"/></Tasks>", "k3y"));
  ASSERT_TRUE(pck_SetDataSource("data.pak", "k3y"));
  std::string extracted;
  {
    // The entry is stored as \DATA\Tasks.xml, so this lookup has to ignore both letter case and
    // the leading backslash.
    TXDoc doc("data\\tasks.xml");
    // The path is copied out because it is checked again after the document is gone.
    extracted = doc.TempFileName();
    EXPECT_TRUE(std::filesystem::exists(extracted));
    auto root = doc.GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetNode(0)->ReadString("id"), "7");
  }
  EXPECT_FALSE(std::filesystem::exists(extracted));  // released with the document
  // A loose file with the same name wins over the archive.
  WriteWholeFile(dir / "data/Tasks.xml", "<Loose/>");
  {
    TXDoc doc("DATA\\TASKS.XML");
    EXPECT_EQ(doc.GetRootNode()->GetName(), "Loose");
  }
  // Destroying a document removes the file it extracted, but must leave a loose file it merely
  // read.
  EXPECT_TRUE(std::filesystem::exists(dir / "data/Tasks.xml"));
  pck_End();
}

}  // namespace
