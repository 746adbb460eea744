/*
 * Reads a bank's entries in sequence into a table keyed by name and lends out plain pointers from
 * it. Entries carry no length, so a failure at one leaves the start of the next unknown and ends
 * the load. Loading adds to whatever the table already holds.
 */
#include "levels/animation_tank.h"

#include "platform/binary_codec.h"
#include "platform/logger.h"
#include "platform/open_content_file.h"
#include "scene/animation/base_animation.h"

TAnimationTank::TAnimationTank() : m_animations(std::make_unique<tStringHash>(false, 10)) {}

TAnimationTank::~TAnimationTank() {
  LogError("Animation Tank Dispose");
  // With the flag off, the animations are left alive here and whoever holds them has to free them.
  ClearAnimations(m_disposeAnimationsOnDestroy);
  LogError("Animation Tank Dispose1");
  m_animations.reset();
  LogError("Animation Tank Dispose2");
  LogError("Animation Tank Dispose3");
}

void TAnimationTank::LoadAnimationsBinary(const std::string& fileName) {
  TOpenContentFile file(fileName, false);
  if (file.handle() < 0) {
    LogError("Animation bank " + fileName + " cannot be opened", "TAnimationTank");
    return;
  }
  int32_t position = 0;
  // Both counters live outside the try so that the catch can report progress, for example 3 of 10
  // entries.
  int32_t count = 0;
  int32_t loaded = 0;
  try {
    TBinaryReader in(file.handle(), position, file.size());
    in.I32(count);
    for (int32_t i = 0; i < count; ++i) {
      std::string name;
      in.Name(name);
      std::unique_ptr<TBaseAnimation> animation = DecodeAnim(in);
      if (!animation) break;
      // Names are distinct in a well-formed bank; a repeated one replaces the earlier.
      if (TObject* previous = m_animations->remove(name)) delete previous;
      // The table takes over ownership here; until this point the unique_ptr frees the animation
      // if something throws.
      m_animations->setValue(name, animation.release());
      ++loaded;
    }
  } catch (const std::runtime_error& error) {
    // The level that loads the bank is built on the loading thread: a broken bank costs
    // its missing animations, not the screen set.
    LogError("Animation bank " + fileName + " stopped after " + std::to_string(loaded) + " of " +
                 std::to_string(count) + " entries: " + error.what(),
             "TAnimationTank");
  }
}

TBaseAnimation* TAnimationTank::GetAnimation(const std::string& name) const {
  return dynamic_cast<TBaseAnimation*>(m_animations->getValue(name));
}

void TAnimationTank::ClearAnimations(bool dispose) {
  if (!m_animations) return;
  if (dispose)
    m_animations->deleteAll();
  else
    m_animations->clear();
}
