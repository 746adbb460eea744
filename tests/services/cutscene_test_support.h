#pragma once
// The cut-scene player started on a back end over a content folder of the test's own,
// and ended with everything it loaded before the drawing test checks its sprites.
#include "../platform/drawing_test_support.h"
#include "platform/os/content_path.h"
#include "services/cutscene_player.h"
#include "test_support.h"

class CutsceneDrawingTest : public DrawingTest {
 protected:
  // False when the back end cannot open here (no display).
  bool OpenPlayer(TRendererType type) {
    SetContentRoot(dir_.path());
    if (!Open(type)) return false;
    InitializeCutSceneEngine();
    return true;
  }
  void TearDown() override {
    CutSceneClear();
    EndCutSceneEngine();
    SetContentRoot("");
    DrawingTest::TearDown();
  }
  TempDir dir_;
};
