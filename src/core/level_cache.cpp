#include "core/level_cache.h"

#include <SDL.h>

#include "core/app_main.h"
#include "core/level_file.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "platform/logger.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_store.h"
#include "platform/utilities.h"

std::vector<TSprite> LevelVisualSprites;

namespace {

std::string DisplayedFile;

void DisposeVisuals() {
  for (TSprite& sprite : LevelVisualSprites) DisposeSprite(sprite);
  LevelVisualSprites.clear();
}

}  // namespace

void CreateLevelCache() {}

void clearLevelCache() {
  DisposeVisuals();
  DisplayedFile.clear();
}

void LoadLevelData() {
  DisposeVisuals();
  // The sprites must not move once loaded: their records are registered by address.
  LevelVisualSprites = std::vector<TSprite>(static_cast<size_t>(std::max(0, CurrentScreenSet.nbVisuals)));
  for (size_t i = 0; i < LevelVisualSprites.size(); ++i) {
    CreateSprite(LevelVisualSprites[i]);
    LoadSprite(CurrentScreenSet.visual[i].filename, "", LevelVisualSprites[i]);
  }
  std::vector<TItemScriptSource> scripts;
  const int32_t count = std::min(CurrentScreenSet.nbItems, static_cast<int32_t>(CurrentScreenSet.item.size()));
  for (int32_t i = 0; i < count; ++i) {
    const TItemCoreStuff& item = CurrentScreenSet.item[static_cast<size_t>(i)];
    scripts.push_back(TItemScriptSource{item.key.key, CodeToString(item.source)});
  }
  DisplayedFile = loadedScreenSetFile;
  LoadLevelScripts(DisplayedFile, scripts);
}

void ClearLevelData() {
  for (TSprite& sprite : LevelVisualSprites) DisposeSpriteDetailed(sprite, false, true);
}

std::string CurrentLevelDisplayFile() { return DisplayedFile; }

void ManageAndRenderWaitingFrame() {
  BeginRendering();
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  if (ScreenWidth > 0 && ScreenHeight > 0) {
    RenderRotatedSprite(0.5f, 0.5651041865348816f, GetChrono() / 200.0f,
                        static_cast<float>(LoadingCursor.Width) / ScreenWidth,
                        static_cast<float>(LoadingCursor.Height) / ScreenHeight, 1.0f, 255, 255, 255, true,
                        &LoadingCursor);
  }
  EndRendering();
  SDL_Delay(10);
}
