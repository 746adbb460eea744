// The item catalogue: item files read in order up to the first missing one, sections up
// to the first gap, defaults, duplicates, and the copies it hands out.
#include "services/inventory_catalogue.h"

#include <gtest/gtest.h>

#include "platform/hash_map.h"
#include "platform/os/content_path.h"
#include "platform/render_test_support.h"
#include "services/inventory.h"
#include "platform/render/sprite.h"
#include "platform/sprite_wrappers.h"
#include "scene/nodes/scene_node.h"
#include "services/inventory_image.h"
#include "test_support.h"

namespace {

// Writes small item files under a temporary content root, builds a catalogue from a list of screen
// sets and compares what it holds with the text. The root is set before a catalogue is built,
// because the files are looked for under it. Definition reads the master hash and sees the stored
// definition itself, while GetInventoryItem hands out a new object with scene nodes. The last test
// swaps the temporary root for the sample content and looks at real pictures.
class InventoryCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  // The content root is shared state that outlives the fixture, so it is replaced here; otherwise
  // a later test would still look into this test's directory.
  void TearDown() override { SetContentRoot(""); }
  // The place has to match what InventoryItemFileOf gives for the same screen set, or the
  // catalogue finds no file. STUDY goes to data/levels/STUDY.ini below the root.
  void WriteItems(const std::string& screenSet, const std::string& text) {
    WriteWholeFile(dir_ / ("data/levels/" + screenSet + ".ini"), text);
  }
  static std::vector<std::string> Files(std::initializer_list<const char*> screenSets) {
    std::vector<std::string> files;
    for (const char* name : screenSets) files.push_back(InventoryItemFileOf(name));
    return files;
  }
  // The catalogue keeps the ownership, so the pointer must not outlive it. A name that is not in
  // the hash gives null, which the tests use to show absence. The cast is unchecked and relies on
  // the hash holding nothing but items.
  static const TInventoryItem* Definition(const TInventoryItemsManager& catalogue, const std::string& name) {
    return static_cast<const TInventoryItem*>(catalogue.MasterInventoryItemHash().getValue(name));
  }

  TempDir dir_;
};

TEST_F(InventoryCatalogueTest, SectionsEndAtTheFirstGapAndFilesAtTheFirstMissingOne) {
  WriteItems("STUDY",
             "[ItemToFind 0]\r\nItemName=TOOL_Key\r\n"
             "[ItemToFind 1]\r\nItemName=TOOL_Quill\r\n"
             "[ItemToFind 3]\r\nItemName=TOOL_Lost\r\n");
  // This file exists although it is not reached, so that a missing TOOL_Attic proves the walk
  // stopped and not that there was nothing to read.
  WriteItems("ATTIC", "[ItemToFind 0]\r\nItemName=TOOL_Attic\r\n");
  // GARDEN has no item file: the walk ends there, before ATTIC.
  TInventoryItemsManager catalogue(Files({"STUDY", "GARDEN", "ATTIC"}));
  // Sections 0 and 1 of STUDY make the two. Section 3 lies behind the missing section 2 and is not
  // read.
  EXPECT_EQ(catalogue.MasterInventoryItemHash().count(), 2);
  EXPECT_NE(Definition(catalogue, "TOOL_Key"), nullptr);
  EXPECT_NE(Definition(catalogue, "TOOL_Quill"), nullptr);
  EXPECT_EQ(Definition(catalogue, "TOOL_Lost"), nullptr);
  EXPECT_EQ(Definition(catalogue, "TOOL_Attic"), nullptr);
}

TEST_F(InventoryCatalogueTest, ADuplicateNameKeepsTheFirstAndNamesTheLaterSpelling) {
  TestLog log;
  WriteItems("STUDY", "[ItemToFind 0]\r\nItemName=TOOL_Key\r\nNumberOfUses=4\r\n");
  // The name differs from the first one in case alone, and the uses differ (9 against 4), so the
  // kept definition shows which file it came from.
  WriteItems("GARDEN", "[ItemToFind 0]\r\nItemName=tool_key\r\nNumberOfUses=9\r\n");
  TInventoryItemsManager catalogue(Files({"STUDY", "GARDEN"}));
  EXPECT_EQ(catalogue.MasterInventoryItemHash().count(), 1);
  const std::string text = log.Text();
  const size_t line = text.find(":Duplicate Inventory Item Name: tool_key\r\n");
  ASSERT_NE(line, std::string::npos) << text;
  // The warning mark must start right after the last line break before the message, which puts
  // both on one line. If the message is on the first line of the log, rfind finds no break and
  // answers npos; adding 1 wraps that to 0, the start of the text, so the comparison still holds.
  EXPECT_EQ(text.rfind("== WARNING ==:", line), text.rfind('\n', line) + 1) << "a warning line";
  const TInventoryItem* kept = Definition(catalogue, "TOOL_KEY");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->m_Name, "TOOL_Key");
  EXPECT_EQ(kept->m_NumberOfUses, 4);
}

TEST_F(InventoryCatalogueTest, ValuesAndDefaults) {
  // TOOL_Lamp sets nearly everything and TOOL_Plain nearly nothing, which covers values and
  // defaults in one file. Pictures stand in sections of their own, named after the item with Icon
  // or Cursor behind it.
  WriteItems("STUDY",
             "[ItemToFind 0]\r\nItemName=TOOL_Lamp\r\nRenderInventoryCursorInInventory=1\r\n"
             "Combinations=TOOL_Oil,TOOL_LitLamp; TOOL_Match , TOOL_Fire\r\nNumberOfUses=3\r\nRenderCursor=0\r\n"
             "[TOOL_Lamp Icon]\r\nFilePath=ART\\lamp.png\r\nParticleEmitters=Glow,Dust\r\nNumAssets=4\r\n"
             "FrameDuration=50\r\nBounceAnim=1\r\n"
             "[TOOL_Lamp Cursor]\r\nFilePath=ART\\lampc.png\r\n"
             "[ItemToFind 1]\r\nItemName=TOOL_Plain\r\n"
             "[TOOL_Plain Cursor]\r\nFilePath=\r\nNumAssets=5\r\n");
  TInventoryItemsManager catalogue(Files({"STUDY"}));
  const TInventoryItem* lamp = Definition(catalogue, "TOOL_Lamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(lamp->m_RenderCursorIconInInventory);
  EXPECT_FALSE(lamp->m_RenderCursor);
  EXPECT_EQ(lamp->m_NumberOfUses, 3);
  EXPECT_EQ(lamp->m_NumberOfUsesLeft, 3);
  // Each pair is split over two parallel lists, partner and result at the same index: TOOL_Oil at
  // 0 forms TOOL_LitLamp at 0. The blanks around the second pair are dropped.
  EXPECT_EQ(lamp->m_CombineItems, (std::vector<std::string>{"TOOL_Oil", "TOOL_Match"}));
  EXPECT_EQ(lamp->m_FormedItems, (std::vector<std::string>{"TOOL_LitLamp", "TOOL_Fire"}));
  EXPECT_EQ(lamp->m_IconImage->m_AssetName, "ART\\lamp.png");
  EXPECT_EQ(lamp->m_IconImage->m_ParticleEmittersID, (std::vector<std::string>{"Glow", "Dust"}));
  EXPECT_EQ(lamp->m_IconImage->m_NumAssets, 4);
  EXPECT_EQ(lamp->m_IconImage->m_FrameDuration, 50);
  EXPECT_TRUE(lamp->m_IconImage->m_BounceAnim);
  EXPECT_FALSE(lamp->m_IconImage->IsLoaded()) << "definitions carry no nodes";
  ASSERT_NE(lamp->m_CursorImage, nullptr);
  // The cursor section gives just a path, so it falls back to 1 frame and 33; it does not inherit
  // the 4 and 50 of the icon.
  EXPECT_EQ(lamp->m_CursorImage->m_NumAssets, 1);
  EXPECT_EQ(lamp->m_CursorImage->m_FrameDuration, 33);

  // No icon section: a still icon without a file; an empty cursor path: no cursor picture.
  const TInventoryItem* plain = Definition(catalogue, "TOOL_Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->m_NumberOfUses, 1);
  EXPECT_TRUE(plain->m_RenderCursor);
  EXPECT_FALSE(plain->m_RenderCursorIconInInventory);
  EXPECT_TRUE(plain->m_CombineItems.empty());
  ASSERT_NE(plain->m_IconImage, nullptr);
  EXPECT_EQ(plain->m_IconImage->m_AssetName, "");
  EXPECT_EQ(plain->m_IconImage->m_NumAssets, 1);
  EXPECT_EQ(plain->m_IconImage->m_FrameDuration, 33);
  EXPECT_FALSE(plain->m_IconImage->m_BounceAnim);
  // The section exists and even has NumAssets=5, but the empty path alone decides that there is no
  // picture.
  EXPECT_EQ(plain->m_CursorImage, nullptr);
}

TEST_F(InventoryCatalogueTest, EachLookUpIsAFreshCopyWithNodes) {
  WriteItems("STUDY", "[ItemToFind 0]\r\nItemName=TOOL_Key\r\nCombinations=TOOL_Box,TOOL_OpenBox\r\n");
  TInventoryItemsManager catalogue(Files({"STUDY"}));
  // The spelling asked for does not matter, and the copy carries the name as the file spells it.
  auto first = catalogue.GetInventoryItem("tool_KEY");
  auto second = catalogue.GetInventoryItem("TOOL_Key");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(first.get(), Definition(catalogue, "TOOL_Key"));
  EXPECT_EQ(first->m_Name, "TOOL_Key");
  EXPECT_EQ(first->m_FormedItems, (std::vector<std::string>{"TOOL_OpenBox"}));
  EXPECT_TRUE(first->m_IconImage->IsLoaded());
  // Freeing one copy before the next look-up shows that copies take nothing away from the
  // definition: the third still has its combination list.
  first.reset();
  auto third = catalogue.GetInventoryItem("TOOL_Key");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->m_FormedItems, (std::vector<std::string>{"TOOL_OpenBox"}));
  EXPECT_EQ(catalogue.GetInventoryItem("TOOL_Nothing"), nullptr);
}

TEST_F(InventoryCatalogueTest, TheSampleStudysFindableItemsComeWithTheirPictures) {
  // Replaces the root from SetUp, so this test depends on the files of the sample and on their
  // sizes.
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  TInventoryItemsManager catalogue(Files({"STUDY", "GARDEN", "ATTIC"}));
  auto quill = catalogue.GetInventoryItem("TOOL_Quill");
  auto key = catalogue.GetInventoryItem("TOOL_Key");
  ASSERT_NE(quill, nullptr);
  ASSERT_NE(key, nullptr);
  // The icons are the size of a toolbar slot; the key's cursor is larger.
  EXPECT_EQ(quill->m_IconImage->GetCurrentVisualWidth(), 48);
  EXPECT_EQ(quill->m_CursorImage, nullptr);
  // The key's icon is animated, so the width is checked on each of its three frames and not just
  // on the current one.
  TVisual* frames = key->m_IconImage->m_InventoryImage->GetCurrentVisual();
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->NumFrames(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(frames->Sprite()->GetFrame(i)->Width, 48) << i;
  ASSERT_NE(key->m_CursorImage, nullptr);
  EXPECT_EQ(key->m_CursorImage->GetCurrentVisualHeight(), 64);
  EXPECT_FALSE(key->m_RenderCursor);
}

}  // namespace
