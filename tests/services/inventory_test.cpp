// The inventory model: stacking, uses and pieces, the held item, combinations, the item
// pictures and the inventory's piece of progress.save.
#include "services/inventory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "platform/render_test_support.h"
#include "platform/sprite_test_images.h"
#include "platform/sprite_wrappers.h"
#include "scene/animation/animation_engine.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/particle_file_builder.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/particles/particle_engine.h"
#include "scene/transform.h"
#include "services/inventory_image.h"
#include "test_support.h"

namespace {

// Drives a real inventory manager and compares what it holds, what it calls and what it stores
// with expected values. The fixture points the global hooks and the manager's callbacks at one
// list of words, so a test can check the order of calls as text. Item builds an item without scene
// nodes, and Give passes it to the manager, which owns it from then on unless it stacks on one of
// the same name. The list tests need no fixture, as they only split texts and build file names.
// The storage tests run Encode into a file and compare the bytes, or feed bytes to Decode; both
// move a position along that the caller holds.
std::unique_ptr<TInventoryItem> Item(const std::string& name, int32_t uses = 1, const std::string& combinations = "") {
  return std::make_unique<TInventoryItem>(name, combinations, uses, false, true, "", "", 1, 33, false, "", "", 1, 33,
                                          false, false);
}

// What the inventory asked of the game core, in order.
class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetContentRoot(dir_.path());
    ActiveAnimationEngine = &animations_;
    // The hooks are global and capture this fixture, so they must not stay installed after the
    // test. An item sent back by flight is noted as fly, one put straight into its slot as strip.
    // Adding an item leaves no word, because the add callback is not set here.
    InventoryHooks.SendToolToBar = [this](TInventoryItem* item) { calls_.push_back("fly " + item->m_Name); };
    InventoryHooks.AttachNodeToCursor = [this](TBaseSceneNode* node) {
      calls_.push_back("attach");
      attached_ = node;
    };
    InventoryHooks.ClearNodeOnCursor = [this] { calls_.push_back("clear"); };
    InventoryHooks.PutBackInToolbar = [this](TInventoryItem* item) { calls_.push_back("strip " + item->m_Name); };
    inventory_.m_OnItemOnCursorChangeCallBackFunction = [this](TInventoryItem* item) {
      calls_.push_back("cursor " + (item != nullptr ? item->m_Name : std::string("none")));
    };
    inventory_.SetOnRemoveItemCallBackFunction([this](TInventoryItem* item) { calls_.push_back("remove " + item->m_Name); });
  }
  void TearDown() override {
    // The items go first, while the hooks and the animation engine are still in place: clearing
    // reports each removed item and empties the cursor, and both write into calls_.
    inventory_.ClearInventory();
    // The hooks write into members that go before the manager does.
    inventory_.m_OnAddItemCallBackFunction = nullptr;
    inventory_.m_OnItemOnCursorChangeCallBackFunction = nullptr;
    inventory_.SetOnRemoveItemCallBackFunction(nullptr);
    InventoryHooks = TInventoryHooks();
    animations_.PrepDestroy();
    ActiveAnimationEngine = nullptr;
    SetContentRoot("");
  }
  // Adds the item and answers the held item of its name.
  TInventoryItem* Give(std::unique_ptr<TInventoryItem> item) {
    // The name is copied before the call because AddItem may take the item over and leave the
    // pointer null. If the item stacks, it stays in the parameter and is freed on return; the
    // answer is then the older item of that name.
    const std::string name = item->m_Name;
    inventory_.AddItem(item);
    return inventory_.GetItem(name);
  }
  // The tests look at the size of the picture and not at its colours, so the pixels just need to
  // be valid.
  void WritePng(const std::string& name, int w, int h) {
    WriteWholeFile(dir_ / name, sprite_images::EncodePng(w, h, 6, [](int x, int) {
      return sprite_images::TRgba{200, static_cast<uint8_t>(x), 0, 255};
    }));
  }

  TempDir dir_;
  TAnimationEngine animations_;
  TInventoryManager inventory_;
  std::vector<std::string> calls_;
  // The node last hung on the cursor. Clearing the cursor does not reset it, so it is worth
  // reading only right after an attach.
  TBaseSceneNode* attached_ = nullptr;
};

TEST_F(InventoryTest, ASecondItemOfAHeldNameStacksAndStaysWithTheCaller) {
  std::vector<TInventoryItem*> added;
  // Collects the pointers as they come, to show which object the callback gets when an item
  // stacks.
  inventory_.m_OnAddItemCallBackFunction = [&](TInventoryItem* item) { added.push_back(item); };
  auto first = Item("TOOL_Key");
  TInventoryItem* kept = first.get();
  // The answer tells whether the item was stacked: false means it joined the list as a new entry,
  // true that a held one was counted up.
  EXPECT_FALSE(inventory_.AddItem(first));
  EXPECT_EQ(first, nullptr) << "the list took the first one over";
  auto second = Item("TOOL_Key");
  EXPECT_TRUE(inventory_.AddItem(second));
  ASSERT_NE(second, nullptr) << "the stacked copy stays with the caller";
  ASSERT_EQ(inventory_.Inventory().size(), 1u);
  EXPECT_EQ(inventory_.Inventory()[0].get(), kept);
  EXPECT_EQ(kept->m_NumItems, 2);
  // The callback runs for the stacked item too, and it gets the copy that was passed in, not the
  // one that is kept. That copy still belongs to the caller, so a listener must not hold on to it.
  EXPECT_EQ(added, (std::vector<TInventoryItem*>{kept, second.get()}));
  // Names compare exactly.
  auto other = Item("tool_key");
  EXPECT_FALSE(inventory_.AddItem(other));
  EXPECT_EQ(inventory_.Inventory().size(), 2u);
  EXPECT_EQ(inventory_.GetItem("TOOL_KEY"), nullptr);
}

TEST_F(InventoryTest, ThreeUsesTimesTwoPiecesWhileHeld) {
  TInventoryItem* item = Give(Item("TOOL_Oil", 3));
  // This one stacks, which makes two pieces of three uses each, so it takes six removals to use
  // the item up.
  Give(Item("TOOL_Oil", 3));
  inventory_.SetItemOnCursor(item, false);
  calls_.clear();
  // Each row is the state after one removal. The third takes the last use of the first piece: the
  // pieces drop from 2 to 1, the uses start again at 3 and the item stays in the hand. The sixth
  // finds neither a use nor a piece left over.
  const struct {
    bool held;
    int32_t pieces, usesLeft;
    const char* calls;
  } steps[] = {
      {true, 2, 2, ""},
      {true, 2, 1, ""},
      {true, 1, 3, "remove TOOL_Oil;"},
      {true, 1, 2, ""},
      {true, 1, 1, ""},
      // The last use leaves the hand without a slot in the strip: the item is freed.
      {false, 0, 0, "remove TOOL_Oil;clear;cursor none;"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i + 1);
    calls_.clear();
    TInventoryItem* result = inventory_.RemoveItem("TOOL_Oil", true);
    std::string calls;
    for (const std::string& c : calls_) calls += c + ";";
    EXPECT_EQ(calls, steps[i].calls);
    // After the last use the item is freed, so the old pointer must not be read any more; this
    // branch asks the inventory alone.
    if (!steps[i].held) {
      EXPECT_EQ(result, nullptr);
      EXPECT_TRUE(inventory_.Inventory().empty());
      EXPECT_EQ(inventory_.GetItemOnCursor(), nullptr);
      EXPECT_EQ(inventory_.GetItemOnCursorName(), "");
      continue;
    }
    ASSERT_EQ(result, item);
    EXPECT_EQ(item->m_NumItems, steps[i].pieces);
    EXPECT_EQ(item->m_NumberOfUsesLeft, steps[i].usesLeft);
    EXPECT_EQ(inventory_.GetItemOnCursorName(), "TOOL_Oil");
  }
}

TEST_F(InventoryTest, RemovingWithoutFreeingHandsTheItemOver) {
  TInventoryItem* item = Give(Item("TOOL_Rag"));
  std::unique_ptr<TInventoryItem> removed;
  // With false the item leaves the list but is not freed. Its ownership goes into the third
  // argument, and the returned pointer is the same object, valid for as long as that owner lives.
  EXPECT_EQ(inventory_.RemoveItem(item, false, &removed), item);
  EXPECT_EQ(removed.get(), item);
  EXPECT_TRUE(inventory_.Inventory().empty());
}

TEST_F(InventoryTest, TheDebugItemAndItemsNotHeldAreNeverUsedUp) {
  TInventoryItem* debug = Give(Item("debug"));
  // The item is found, yet the answer is null as for a name that is not held, and neither its uses
  // nor its place in the list change.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inventory_.RemoveItem("debug", true), nullptr);
  EXPECT_EQ(inventory_.GetItem("debug"), debug);
  EXPECT_EQ(debug->m_NumberOfUsesLeft, 1);
  auto stranger = Item("TOOL_Key");
  // Asking with a pointer does not help either: the item has to be in this inventory, or its uses
  // are left alone.
  EXPECT_EQ(inventory_.RemoveItem(stranger.get(), true), nullptr);
  EXPECT_EQ(stranger->m_NumberOfUsesLeft, 1);
  EXPECT_EQ(inventory_.RemoveItem("TOOL_Key", true), nullptr);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(InventoryTest, PuttingItemsOnTheCursorAndTakingThemOff) {
  TInventoryItem* key = Give(Item("TOOL_Key"));
  TInventoryItem* quill = Give(Item("TOOL_Quill"));
  auto stranger = Item("TOOL_Lamp");
  // The same name as the key but another object that was not added. It shows that asking for what
  // is already in the hand is decided by name, before anything else happens.
  auto twin = Item("TOOL_Key");
  enum Pick { None, Key, Quill, Stranger, Twin };
  // When the hand is to be emptied, sendBack picks the way home: true gives fly, false gives
  // strip. When another held item is asked for, true sends the old one back first, while false
  // just hangs the new one.
  const struct {
    Pick hold;    // what is held before
    Pick item;    // what is asked for
    bool sendBack;
    Pick after;
    const char* calls;
  } rows[] = {
      {None, Key, true, Key, "attach;cursor TOOL_Key;"},
      {Key, Twin, true, Key, ""},  // the held item's own name: nothing at all
      {Key, Key, true, Key, ""},
      {Key, Stranger, true, Key, ""},  // not in the inventory: nothing
      {Key, Stranger, false, Key, ""},
      {Key, None, true, None, "fly TOOL_Key;clear;cursor none;"},
      {Key, None, false, None, "strip TOOL_Key;clear;cursor none;"},
      {None, None, false, None, "cursor none;"},
      // Another item is hung without putting the held one back (callers take it off first).
      {Key, Quill, false, Quill, "attach;cursor TOOL_Quill;"},
      {Key, Quill, true, Quill, "fly TOOL_Key;clear;attach;cursor TOOL_Quill;"},
  };
  // The table cannot hold the pointers in a readable way, so it holds picks that are turned into
  // items here; None becomes null.
  auto pick = [&](Pick p) -> TInventoryItem* {
    switch (p) {
      case Key: return key;
      case Quill: return quill;
      case Stranger: return stranger.get();
      case Twin: return twin.get();
      default: return nullptr;
    }
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.hold) + " " + std::to_string(row.item) + " " + std::to_string(row.sendBack));
    // The field is set directly so that the starting state causes no calls. Each row is therefore
    // independent of the one before it, and calls_ holds what the one call below did.
    inventory_.m_ItemOnCursor = pick(row.hold);
    calls_.clear();
    inventory_.SetItemOnCursor(pick(row.item), row.sendBack);
    std::string calls;
    for (const std::string& c : calls_) calls += c + ";";
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(inventory_.GetItemOnCursor(), pick(row.after));
  }
}

TEST_F(InventoryTest, TheHeldPictureIsTheCursorPictureOrElseTheIconAtHalfAlpha) {
  // The two picture files need not exist: the last argument is false, so no scene nodes are built
  // and nothing is loaded from them.
  auto withCursor = std::make_unique<TInventoryItem>("TOOL_Lamp", "", 1, false, true, "icon.png", "", 1, 33, false,
                                                     "cursor.png", "", 1, 33, false, false);
  TInventoryItem* lamp = Give(std::move(withCursor));
  TInventoryItem* key = Give(Item("TOOL_Key"));
  ASSERT_EQ(key->m_CursorImage, nullptr);
  inventory_.SetItemOnCursor(lamp, false);
  EXPECT_EQ(attached_, lamp->m_CursorImage.get());
  // The half alpha is set on the transform of the picture itself, so it works for a picture
  // without nodes as well.
  EXPECT_FLOAT_EQ(lamp->m_CursorImage->Transform()->Alpha(), 0.5f);
  // The form that takes a name looks the item up first. The key has no cursor file, so its icon is
  // hung instead, and the lamp goes back because of the true.
  inventory_.SetItemOnCursor("TOOL_Key", true);
  EXPECT_EQ(attached_, key->m_IconImage.get());
  EXPECT_FLOAT_EQ(key->m_IconImage->Transform()->Alpha(), 0.5f);
  EXPECT_EQ(inventory_.GetItemOnCursor(), key);
  // A name not held leaves the cursor empty.
  inventory_.SetItemOnCursor("TOOL_Nothing", true);
  EXPECT_EQ(inventory_.GetItemOnCursor(), nullptr);
}

TEST_F(InventoryTest, ClearingFreesEveryItemAndEmptiesTheCursor) {
  TInventoryItem* key = Give(Item("TOOL_Key"));
  Give(Item("TOOL_Quill"));
  inventory_.SetItemOnCursor(key, false);
  calls_.clear();
  inventory_.ClearInventory();
  // The items are reported in list order before the cursor is emptied. The held key is neither
  // flown nor put back into a slot, since there is no longer an inventory for it to return to.
  EXPECT_EQ(calls_, (std::vector<std::string>{"remove TOOL_Key", "remove TOOL_Quill", "clear", "cursor none"}));
  EXPECT_TRUE(inventory_.Inventory().empty());
  EXPECT_EQ(inventory_.GetItemOnCursor(), nullptr);
}

TEST(InventoryListsTest, CombinationTexts) {
  // Semicolons part the pairs and commas the two names of a pair. Both result lists keep the same
  // length, so an index in one fits the other; a pair that is skipped leaves no gap, which is why
  // TOOL_C stands at index 0 in the row with the lone TOOL_A.
  const struct {
    const char* text;
    std::vector<std::string> combine, formed;
  } rows[] = {
      {"TOOL_A,TOOL_B;TOOL_C,TOOL_D", {"TOOL_A", "TOOL_C"}, {"TOOL_B", "TOOL_D"}},
      {"TOOL_A , TOOL_B", {"TOOL_A"}, {"TOOL_B"}},
      {"", {}, {}},
      {"TOOL_A,TOOL_B;", {"TOOL_A"}, {"TOOL_B"}},
      {"TOOL_A;TOOL_C,TOOL_D", {"TOOL_C"}, {"TOOL_D"}},  // a pair of one piece is skipped
      {"TOOL_A,TOOL_B,TOOL_X", {"TOOL_A"}, {"TOOL_B"}},  // further pieces are ignored
      {"\"TOOL A\",\"TOOL B\"", {"TOOL A"}, {"TOOL B"}},  // quotes keep a piece whole
      {"TOOL_A TOOL_B", {"TOOL_A"}, {"TOOL_B"}},         // a blank ends a piece
      {"\tTOOL_A,\x01TOOL_B", {"TOOL_A"}, {"TOOL_B"}},   // codes 1 to 32 are blanks
      {"TOOL_A,", {"TOOL_A"}, {""}},                     // a final separator: an empty piece
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto item = Item("TOOL_Z", 1, row.text);
    EXPECT_EQ(item->m_CombineItems, row.combine);
    EXPECT_EQ(item->m_FormedItems, row.formed);
  }
}

TEST(InventoryListsTest, SplittingEmitterNames) {
  // Blanks around a piece are dropped, but a comma or blank within quotes belongs to the piece.
  // Two quotes in a row inside a quoted piece stand for one, and an empty text gives no piece at
  // all, not one empty piece.
  const struct {
    const char* text;
    std::vector<std::string> pieces;
  } rows[] = {
      {"A,,B", {"A", "", "B"}},  {"A,", {"A", ""}},          {"", {}},
      {"  A ,  B ", {"A", "B"}}, {"\"x, y\",z", {"x, y", "z"}}, {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
  };
  for (const auto& row : rows) {
    // Built without nodes, the picture keeps the empty names in its list. They are dropped once
    // nodes are built, as the emitter test further down shows.
    auto picture = std::make_unique<TInventoryImage>("TOOL_Z", "", row.text, 1, 33, false, false);
    EXPECT_EQ(picture->m_ParticleEmittersID, row.pieces) << row.text;
  }
}

TEST(InventoryListsTest, TheCombinationOfANameListedTwiceIsTheFirst) {
  // TOOL_A is in the list at index 0 and at index 1; the search stops at the first match and gives
  // TOOL_B, so TOOL_C cannot be reached.
  auto item = Item("TOOL_Z", 1, "TOOL_A,TOOL_B;TOOL_A,TOOL_C;TOOL_D,TOOL_E");
  auto a = Item("TOOL_A");
  auto d = Item("TOOL_D");
  auto lower = Item("tool_a");
  EXPECT_EQ(item->GetCombineItem(a.get()), "TOOL_B");
  EXPECT_EQ(item->GetCombineItem(d.get()), "TOOL_E");
  // The comparison is exact in case. No match and a null item both give an empty name, so a caller
  // can test for that alone.
  EXPECT_EQ(item->GetCombineItem(lower.get()), "");
  EXPECT_EQ(item->GetCombineItem(nullptr), "");
}

TEST(InventoryListsTest, FrameFilesOfAnimatedPictures) {
  EXPECT_EQ(InventoryFrameFiles("DATA\\ART\\icons\\key.png", 3),
            (std::vector<std::string>{"DATA\\ART\\icons\\key01.png", "DATA\\ART\\icons\\key02.png",
                                      "DATA\\ART\\icons\\key03.png"}));
  // The name is cut at its first dot, not at the last, so b.c.png turns into b01.png and the c is
  // lost. A name without an extension gets .png as well.
  EXPECT_EQ(InventoryFrameFiles("a\\b.c.png", 1), (std::vector<std::string>{"a\\b01.png"}));
  EXPECT_EQ(InventoryFrameFiles("key", 1), (std::vector<std::string>{"key01.png"}));
  EXPECT_TRUE(InventoryFrameFiles("a\\key.png", 0).empty());
  // The numbers start at 1 and are filled up to two digits; from 100 on they simply grow wider.
  EXPECT_EQ(InventoryFrameFiles("a\\key.png", 100).back(), "a\\key100.png");
}

TEST_F(InventoryTest, AnAnimatedPictureLoopsItsNumberedFrames) {
  // The files are written in lower case with forward slashes, while the picture asks for ART with
  // a backslash, so this also relies on the content path look-up to bring the two together.
  for (const char* frame : {"art/key01.png", "art/key02.png", "art/key03.png"}) WritePng(frame, 6, 4);
  TInventoryImage picture("TOOL_Key", "ART\\key.png", "", 3, 80, true, true);
  ASSERT_TRUE(picture.IsLoaded());
  ASSERT_NE(picture.m_Root, nullptr);
  // The nodes form a chain: the picture owns a root node, and the node that carries the visual
  // hangs below that root.
  EXPECT_EQ(picture.m_Root->Parent(), &picture);
  ASSERT_NE(picture.m_InventoryImage, nullptr);
  EXPECT_EQ(picture.m_InventoryImage->Parent(), picture.m_Root);
  EXPECT_EQ(picture.m_InventoryImage->Name(), "Inventory: TOOL_Key");
  TVisual* visual = picture.m_InventoryImage->GetCurrentVisual();
  ASSERT_NE(visual, nullptr);
  ASSERT_EQ(visual->NumFrames(), 3);
  EXPECT_EQ(visual->Sprite()->m_Frames[2]->GetSprite()->m_Name, "ART\\key03.png");
  EXPECT_EQ(visual->FrameDuration(), 80);
  EXPECT_TRUE(visual->m_IsLoopingAnimation);
  EXPECT_TRUE(visual->m_Bounce);
  EXPECT_EQ(picture.GetCurrentVisualWidth(), 6);
  // The anchor is the middle of the frame, 6 by 4 giving 3 and 2, so the picture is centred on its
  // position.
  EXPECT_FLOAT_EQ(picture.m_InventoryImage->Transform()->Anchor().X(), 3.0f);
  EXPECT_FLOAT_EQ(picture.m_InventoryImage->Transform()->Anchor().Y(), 2.0f);

  // A still picture is the one file; values only, no nodes, for the catalogue.
  WritePng("art/lamp.png", 8, 2);
  TInventoryImage still("TOOL_Lamp", "ART\\lamp.png", "", 1, 33, false, true);
  EXPECT_EQ(still.GetCurrentVisualHeight(), 2);
  TInventoryImage bare("TOOL_Lamp", "ART\\lamp.png", "", 1, 33, false, false);
  EXPECT_FALSE(bare.IsLoaded());
  EXPECT_EQ(bare.m_Root, nullptr);
  EXPECT_EQ(bare.GetCurrentVisualWidth(), 0);
}

TEST_F(InventoryTest, EmittersTakeTheFirstFreeNumbersAndEmptyNamesAreDropped) {
  TestLog log;
  EmitterPlan a, b;
  a.type = "A";
  b.type = "B";
  WriteWholeFile(dir_ / "data/particles/p.dat", ParticleFile(7, {a, b}));
  TParticleEngine engine;
  engine.LoadDatFile("data\\particles\\p.dat");
  // Pictures take their emitters from this global engine, so it has to be set, with its templates
  // loaded, before the first picture is built.
  ActiveParticleEngine = &engine;
  {
    // Of the four pieces the empty one is dropped. Missing stays in the list of names, but has no
    // template and gives no group, so three names lead to two groups, numbered 0 and 1.
    TInventoryImage first("TOOL_Key", "", "A,,B,Missing", 1, 33, false, true);
    EXPECT_EQ(first.m_ParticleEmittersID, (std::vector<std::string>{"A", "B", "Missing"}));
    EXPECT_EQ(first.m_InventoryImage->GetNumParticleEmitterGroups(), 2);
    EXPECT_NE(engine.GetEmitter("TOOL_Key Emitter0"), nullptr);
    EXPECT_NE(engine.GetEmitter("TOOL_Key Emitter1"), nullptr);
    EXPECT_TRUE(log.Has("Base Emitter \"Missing\" Does Not Exist")) << log.Text();
    // A second copy at the same time takes the next free numbers (the missing template
    // registered nothing, so its number is free again).
    auto second = first.CloneImage(true);
    // The numbers are searched per item name across all live pictures. With 0 and 1 still taken by
    // the first copy, the clone gets 2 and 3; sharing a name would make two pictures fight over
    // one emitter.
    EXPECT_EQ(second->m_InventoryImage->GetParticleEmitterGroup(0)->GetEmitter(0),
              engine.GetEmitter("TOOL_Key Emitter2"));
    EXPECT_EQ(second->m_InventoryImage->GetParticleEmitterGroup(1)->GetEmitter(0),
              engine.GetEmitter("TOOL_Key Emitter3"));
    EXPECT_NE(engine.GetEmitter("TOOL_Key Emitter3"), nullptr);
  }
  EXPECT_EQ(engine.GetEmitter("TOOL_Key Emitter0"), nullptr) << "freed with its picture";
  // The engine is a local object, so the global pointer is taken back before it goes. The pictures
  // above sit in an inner block for the same reason: they free their emitters while the engine
  // still exists.
  ActiveParticleEngine = nullptr;
}

// --- stored form --------------------------------------------------------------------------

std::string Rec(const std::string& text) {
  // A stored text takes 256 bytes whatever its length: one byte for the length, the characters,
  // then zeros. TOOL_Oil gives the byte 8, its 8 characters and 247 zeros. The text may have 255
  // characters at most, or the length no longer fits its byte.
  std::string bytes(256, '\0');
  bytes[0] = static_cast<char>(text.size());
  bytes.replace(1, text.size(), text);
  return bytes;
}
// Puts the lowest byte first by shifting, so the expected bytes do not depend on the machine: 258
// becomes 2, 1, 0, 0. The cast to unsigned keeps the shifts well defined for negative values.
std::string I32(int32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return bytes;
}
std::string B(bool v) { return std::string(1, v ? '\1' : '\0'); }

// The bytes that Encode wrote at position 0 of a fresh file.
template <class Write>
std::string Encoded(const TempDir& dir, Write write) {
  // The same file name serves each call in a test, so callers work with the returned bytes and not
  // with the file.
  const std::string path = dir / "piece.bin";
  int32_t handle = -1;
  int32_t ignored = 0;
  OpenFichier(path, handle, ignored);
  int32_t position = 0;
  write(handle, position);
  // Closed before it is read back, so that all written bytes have reached the file.
  CloseFichier(handle);
  return ReadWholeFile(path);
}

// The counterpart of Encoded: puts the bytes into a file and calls read with the open handle and a
// position of 0, which read moves along.
template <class Read>
void Decoded(const TempDir& dir, const std::string& bytes, Read read) {
  const std::string path = dir / "piece.bin";
  WriteWholeFile(path, bytes);
  int32_t handle = -1, size = 0;
  OpenFichierRead(path, handle, size);
  int32_t position = 0;
  read(handle, position);
  CloseFichier(handle);
}

TEST_F(InventoryTest, TheBytesOfOneItemRecord) {
  TInventoryItem item("TOOL_Lamp", "TOOL_Oil,TOOL_LitLamp", 3, true, false, "ART\\lamp.png", "Glow, Dust", 4, 50, true,
                      "ART\\lampc.png", "", 1, 33, false, false);
  // Uses, uses left and pieces get three different values (3, 1 and 2), so two swapped fields
  // would show in the bytes.
  item.m_NumItems = 2;
  item.m_NumberOfUsesLeft = 1;
  // Each list is stored as its count followed by that many 256 byte texts, and each picture
  // repeats the item's name before its path. The order is the file format: moving a field would
  // make existing saves unreadable.
  const std::string expected = Rec("TOOL_Lamp") + I32(2) + I32(3) + I32(1) + B(true) + B(false) +
                               I32(1) + Rec("TOOL_Oil") +        // combines with
                               I32(1) + Rec("TOOL_LitLamp") +    // forms
                               Rec("TOOL_Lamp") + Rec("ART\\lamp.png") + I32(2) + Rec("Glow") + Rec("Dust") +
                               I32(4) + I32(50) + B(true) +      // icon picture
                               B(true) +                          // a cursor picture follows
                               Rec("TOOL_Lamp") + Rec("ART\\lampc.png") + I32(0) + I32(1) + I32(33) + B(false);
  EXPECT_EQ(Encoded(dir_, [&](int32_t h, int32_t& p) { item.Encode(h, p); }), expected);

  // Without a cursor picture the record ends with a single false byte and nothing behind it; the
  // reader uses that byte to decide whether another picture follows.
  TInventoryItem noCursor("TOOL_Key", "", 1, false, true, "k.png", "", 1, 33, false, "", "", 1, 33, false, false);
  EXPECT_EQ(Encoded(dir_, [&](int32_t h, int32_t& p) { noCursor.Encode(h, p); }),
            Rec("TOOL_Key") + I32(1) + I32(1) + I32(1) + B(false) + B(true) + I32(0) + I32(0) + Rec("TOOL_Key") +
                Rec("k.png") + I32(0) + I32(1) + I32(33) + B(false) + B(false));
}

TEST_F(InventoryTest, APowderItemIsStoredWithoutPicturesAndRebuildsThem) {
  // The clone is made with nodes, which is what turns a powder into a unique item; the plain
  // constructor alone does not.
  auto powder = TInventoryItem("TOOL_TPFPowderRed").Clone(true);
  ASSERT_TRUE(powder->m_UniqueItem);
  // The leading 1 is the manager's count of items. The record stops after the two empty
  // combination lists, without even the byte that tells of a cursor picture, so the reader has to
  // know from the name that no pictures follow.
  const std::string expected =
      I32(1) + Rec("TOOL_TPFPowderRed") + I32(1) + I32(1) + I32(1) + B(false) + B(true) + I32(0) + I32(0);
  const std::string bytes = Encoded(dir_, [&](int32_t h, int32_t& p) {
    TInventoryManager one;
    one.AddItem(powder);
    one.Encode(h, p);
  });
  EXPECT_EQ(bytes, expected);

  // Decoding builds the pictures again from the name, so the paths checked below come from code
  // and not from the file.
  Decoded(dir_, bytes, [&](int32_t h, int32_t& p) { inventory_.Decode(h, p); });
  EXPECT_EQ(inventory_.GetItemOnCursor(), nullptr);
  TInventoryItem* loaded = inventory_.GetItem("TOOL_TPFPowderRed");
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->m_UniqueItem);
  ASSERT_NE(loaded->m_IconImage, nullptr);
  ASSERT_NE(loaded->m_CursorImage, nullptr);
  EXPECT_EQ(loaded->m_IconImage->AssetName(), "DATA\\ART\\Chapter3\\Toad_Poster\\icons\\PowderRed_icon.png");
  EXPECT_EQ(loaded->m_CursorImage->AssetName(), loaded->m_IconImage->AssetName());
  // The glow hangs under the icon's picture node; its pulse belongs to the cursor picture.
  const auto& under = loaded->m_IconImage->m_InventoryImage->Children();
  ASSERT_EQ(under.size(), 1u);
  auto* glow = dynamic_cast<TSceneNode*>(under[0]);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->Name(), "glow");
  EXPECT_FLOAT_EQ(glow->Transform()->Alpha(), -1.0f);
  EXPECT_FLOAT_EQ(glow->Transform()->Scale().X(), 0.8f);
  EXPECT_FLOAT_EQ(glow->Transform()->Position().X(), 25.0f);
  EXPECT_FLOAT_EQ(glow->Transform()->Position().Y(), 34.5f);
  EXPECT_TRUE(loaded->m_IconImage->m_animations.empty());
  ASSERT_EQ(loaded->m_CursorImage->m_animations.size(), 1u);
  auto* pulse = dynamic_cast<TAlphaPulsateAnim*>(loaded->m_CursorImage->m_animations[0].get());
  ASSERT_NE(pulse, nullptr);
  // The animation is owned by the cursor picture but moves a node that hangs under the icon
  // picture, so the two pictures of a powder depend on each other and cannot be replaced one at a
  // time.
  EXPECT_EQ(pulse->GetSceneNode(), glow);
  EXPECT_FLOAT_EQ(pulse->m_MinAlpha, -1.0f);
  EXPECT_FLOAT_EQ(pulse->m_MaxAlpha, -0.0f);
  EXPECT_FALSE(pulse->m_UseTimer);

  // Without scene nodes (a catalogue definition) the powders are plain items.
  TInventoryItem plain("TOOL_TPFPowderBlue");
  EXPECT_FALSE(plain.m_UniqueItem);
  // The false asks for no nodes, and the call then reports that it made nothing unique.
  EXPECT_FALSE(plain.GenerateUniqueItem(false));
}

TEST_F(InventoryTest, ARoundTripKeepsTheItemsAndMergesRecordsOfOneName) {
  for (const char* file : {"art/lamp.png", "art/lampc.png"}) WritePng(file, 4, 4);
  {
    // The source manager lives in an inner block and is gone before the checks, so the loaded
    // items cannot lean on anything of it.
    TInventoryManager saved;
    auto lamp = std::make_unique<TInventoryItem>("TOOL_Lamp", "TOOL_Oil,TOOL_LitLamp", 3, true, false,
                                                 "ART\\lamp.png", "", 1, 33, false, "ART\\lampc.png", "", 1, 40,
                                                 true, true);
    saved.AddItem(lamp);
    auto key = Item("TOOL_Key");
    saved.AddItem(key);
    // The key is in the hand when the inventory is written. It is still stored as an ordinary
    // item, but the fact that it was held is lost.
    saved.SetItemOnCursor(saved.GetItem("TOOL_Key"), false);
    // Two uses left of three, to show that a partly used item does not come back full.
    saved.GetItem("TOOL_Lamp")->m_NumberOfUsesLeft = 2;
    const std::string bytes = Encoded(dir_, [&](int32_t h, int32_t& p) { saved.Encode(h, p); });
    Decoded(dir_, bytes, [&](int32_t h, int32_t& p) { inventory_.Decode(h, p); });
  }
  ASSERT_EQ(inventory_.Inventory().size(), 2u);
  EXPECT_EQ(inventory_.GetItemOnCursor(), nullptr) << "the held item is not stored";
  const TInventoryItem& lamp = *inventory_.Inventory()[0];
  EXPECT_EQ(lamp.m_Name, "TOOL_Lamp");
  EXPECT_EQ(lamp.m_NumberOfUses, 3);
  EXPECT_EQ(lamp.m_NumberOfUsesLeft, 2);
  EXPECT_TRUE(lamp.m_RenderCursorIconInInventory);
  EXPECT_FALSE(lamp.m_RenderCursor);
  EXPECT_EQ(lamp.m_FormedItems, (std::vector<std::string>{"TOOL_LitLamp"}));
  ASSERT_NE(lamp.m_CursorImage, nullptr);
  EXPECT_TRUE(lamp.m_CursorImage->IsLoaded()) << "loaded pictures build their nodes";
  EXPECT_EQ(lamp.m_CursorImage->m_FrameDuration, 40);
  EXPECT_EQ(lamp.m_CursorImage->GetCurrentVisualWidth(), 4);
  EXPECT_EQ(inventory_.Inventory()[1]->m_CursorImage, nullptr) << "no cursor record, no cursor picture";

  // Two records of one name: one item of count 2; the second copy is freed (the
  // sanitizer build would report it otherwise).
  auto one = Item("TOOL_Key");
  const std::string record = Encoded(dir_, [&](int32_t h, int32_t& p) { one->Encode(h, p); });
  TInventoryManager merged;
  // The count says 2 and the same record follows twice. Decoding adds each one as if it were newly
  // found, so the second stacks on the first.
  Decoded(dir_, I32(2) + record + record, [&](int32_t h, int32_t& p) { merged.Decode(h, p); });
  ASSERT_EQ(merged.Inventory().size(), 1u);
  EXPECT_EQ(merged.Inventory()[0]->m_NumItems, 2);
}

TEST_F(InventoryTest, AFileCutShortRaisesTheEndOfFileError) {
  auto one = Item("TOOL_Key");
  const std::string record = Encoded(dir_, [&](int32_t h, int32_t& p) { one->Encode(h, p); });
  // The first cut leaves the count alone, the second ends inside the 256 byte name, and the third
  // lacks just the last byte, the one that tells of a cursor picture. A short file must raise the
  // error in each case rather than give a half-read item.
  for (size_t cut : {size_t{4}, size_t{4 + 100}, size_t{4 + record.size() - 1}}) {
    TInventoryManager cutShort;
    EXPECT_THROW(Decoded(dir_, (I32(1) + record).substr(0, cut),
                         [&](int32_t h, int32_t& p) { cutShort.Decode(h, p); }),
                 EEngineError)
        << cut;
  }
}

}  // namespace
