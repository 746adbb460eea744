#pragma once
// A small real world for the library pop-up book's moving parts: the book's close-up
// (kind 36) open over a plain screen set, a part hung on its root, and a stand-in for
// the book that holds the record's flags and notes every call the part makes into it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "core/save_state_registries.h"
#include "scene/nodes/base_scene_node.h"
#include "services/glints.h"
#include "vignettes/library_popup_statue.h"
#include "vignettes/vignette.h"

namespace content_test {

struct FakeBook : TLBPopupBookHooks {
  bool librarianRaised = false, swirlSelected = false, leverRevealed = false, doorsOpened = false,
       beaconTaken = false;
  bool decals[4] = {false, false, false, false};
  std::vector<std::string> calls;
  float lockedFor = 0;
  TGlintManager* glints = nullptr;
  // Asked on the statue's release, as the book does to set its flag.
  std::function<bool()> statueComplete;
  std::function<bool()> leftMostComplete;
  // Where the book passes the laser's start on (its sun chain).
  std::function<void()> laserFadeIn;
  // Where the book passes a placed decal on (its floor code).
  std::function<void(int32_t)> onDecalPlace;

  bool IsLibrarianRaised() const override { return librarianRaised; }
  bool IsSwirlSelected() const override { return swirlSelected; }
  bool IsLeverRevealed() const override { return leverRevealed; }
  bool IsDoorsOpened() const override { return doorsOpened; }
  bool IsBeaconTaken() const override { return beaconTaken; }
  bool IsDecalPlaced(int32_t type) const override { return decals[type & 3]; }
  void OnStatueTabRelease() override {
    calls.push_back("OnStatueTabRelease");
    if (statueComplete && statueComplete()) librarianRaised = true;
  }
  void LockWheel(float ms) override {
    calls.push_back("LockWheel");
    lockedFor = ms;
  }
  void OnLaserFadeInStart() override {
    calls.push_back("OnLaserFadeInStart");
    if (laserFadeIn) laserFadeIn();
  }
  void OnLaserFadeOutStart() override { calls.push_back("OnLaserFadeOutStart"); }
  void OnDecalPlace(int32_t type) override {
    calls.push_back("OnDecalPlace " + std::to_string(type));
    decals[type & 3] = true;
    if (onDecalPlace) onDecalPlace(type);
  }
  void OnLeftBookCaseTabRelease() override {
    calls.push_back("OnLeftBookCaseTabRelease");
    if (leftMostComplete && leftMostComplete()) leverRevealed = true;
  }
  void OnLeftBookCaseLeverPress() override {
    calls.push_back("OnLeftBookCaseLeverPress");
    doorsOpened = true;
  }
  TGlintManager* BookGlintManager() override { return glints; }
  bool Called(const std::string& name) const {
    for (const std::string& c : calls)
      if (c == name) return true;
    return false;
  }
};

class LBPopupPartsWorld : public ContentWorld {
 protected:
  LBPopupPartsWorld() {
    art.Manifest("vignettes");
    art.Manifest("library_popup");
    art.Declare("DATA\\ART\\Chapter2\\Pop_up_Book\\note1.png", 300, 200);
    art.Declare("DATA\\ART\\Chapter2\\Pop_up_Book\\note2.png", 300, 200);
    sounds = {"SFX_Tab",         "SFX_LaserJesusFire", "SFX_PlaceDecal",    "SFX_MasterRing",
              "SFX_RevealLever", "SFX_PullLever",      "SFX_OpenVig",       "SFX_Sun",
              "SFX_StatueTabStart", "SFX_StatueTabReveal", "SFX_MastermindComplete"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_OPEN_STATUE_DOOR\"><Step label=\"PULL_STATUE_TAB\"/><Step label=\"PULL_TAB\"/>"
        "<Step label=\"PULL_LEVER\"/></Task>"
        "<Task label=\"TASK_OPEN_FLOOR\"><Step label=\"PLACE_FLOWER_DECAL\"/><Step label=\"PLACE_BUTTERFLY_DECAL\"/>"
        "<Step label=\"PLACE_LEAF_DECAL\"/><Step label=\"PLACE_SNOWFLAKE_DECAL\"/>"
        "<Step label=\"COMPLETE_MASTERMIND\"/></Task></Tasks>";
    screenSets = {{"PARTS", "data\\Parts.level", "data\\Art\\levels\\parts.jpg", {}, "Main",
                   {"TOOL_CRSpringBookDecal", "TOOL_CRSummerBookDecal", "TOOL_CRFallBookDecal",
                    "TOOL_CRWinterBookDecal", "TOOL_Other", "debug"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("PARTS");
  }
  // Opens the book's close-up and returns the node to hang a part on (at the screen's
  // top-left, so a part's own positions are screen positions).
  TBaseSceneNode* OpenBookRoot(VignetteHost& host) {
    host.Open("LBPopup");
    ContentClock::Step(600);
    TVignette* book = host.Get("LBPopup");
    EXPECT_NE(book, nullptr);
    if (book == nullptr) return nullptr;
    book_.glints = book->m_glintManager.get();
    return book->m_VignetteRoot;
  }
  // Hangs the part under the root with its pictures uploaded, and runs a frame so its
  // world matrices are known.
  template <class P>
  P* Hang(TBaseSceneNode* root, P* part) {
    root->AddChild(part, true);
    part->LoadImageIntoVRAM();
    ContentClock::Frame();
    return part;
  }
  void Hold(const std::string& item) {
    GiveItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(item, false);
  }
  bool Has(const std::string& item) {
    for (const std::string& name : Inventory())
      if (name == item) return true;
    return false;
  }
  FakeBook book_;
};

}  // namespace content_test
