#pragma once
// A named store of ready-made animations read from a bank file (".sat"): hand-tuned
// motion, such as the fairies' flights of the toad poster cave, authored outside the game.
// Content asks for an animation by name (any letter case) and binds it to its own node;
// the bank keeps owning it, so the user stops it before the bank goes.
//
// Bank file, little-endian, from the start: a 32-bit entry count, then per entry a
// 256-byte name buffer (a length byte and up to 255 characters) and one stored animation
// (kind byte first, as DecodeAnim reads it). No header, no entry lengths.
#include <memory>
#include <string>

#include "platform/hash_map.h"

class TBaseAnimation;

class TAnimationTank {
 public:
  TAnimationTank();
  // Logs four error-level lines around freeing the animations and the table.
  ~TAnimationTank();
  TAnimationTank(const TAnimationTank&) = delete;
  TAnimationTank& operator=(const TAnimationTank&) = delete;

  void LoadAnimations(const std::string& fileName) { LoadAnimationsBinary(fileName); }
  // A missing file is logged and adds nothing; a file that ends early, or an entry whose
  // kind cannot be rebuilt, stops the load with a logged error and keeps the entries read
  // before it.
  void LoadAnimationsBinary(const std::string& fileName);
  // The animation stored under the name, or null.
  TBaseAnimation* GetAnimation(const std::string& name) const;
  // Empties the table; with dispose the animations are freed too.
  void ClearAnimations(bool dispose);
  int32_t Count() const { return m_animations->count(); }

  bool DisposeAnimationsOnDestroy() const { return m_disposeAnimationsOnDestroy; }
  void SetDisposeAnimationsOnDestroy(bool value) { m_disposeAnimationsOnDestroy = value; }

 private:
  std::unique_ptr<tStringHash> m_animations;
  bool m_disposeAnimationsOnDestroy = true;
};
