#pragma once
// The scroll game's moving glyphs, the word being spelt and the spawner. Nine glyphs each
// stand for a group of letters (ABC, DEF, ... YZ). Falling glyphs come down the right side
// and burn at the bottom; a caught one comes back up the left side as a rising glyph, and
// a rising glyph that reaches the top is delivered to the word. The sprites are the
// vignette's: every node here shows them without owning them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/scene_node.h"

class TDelayAnim;
class TLBScrollsVignette;
class TLinePathAnim;
class TScrollsLetterManager;
class TTriggerListenerListener;

class TScrollLetter : public TSceneNode {
 public:
  // direction: true rising (left side, bottom to top), false falling (right side).
  TScrollLetter(TLBScrollsVignette* vignette, TScrollsLetterManager* manager, int32_t id, int32_t speed,
                bool direction);
  ~TScrollLetter() override;

  void OnClick();
  void OnDelayDone();
  void OnTravelDone();
  void OnBurnDone();
  void Burn();

  int32_t m_ID;
  TLBScrollsVignette* m_ScrollVignette;
  TScrollsLetterManager* m_LetterManager;
  bool m_Dispose = false;
  bool m_Direction;
  std::unique_ptr<TDelayAnim> m_Delay;
  std::unique_ptr<TLinePathAnim> m_TravelAnim;
  int32_t m_LetterSpeed;
  int32_t m_ParticleCount = 0;
};

// One place of the word: unlit (plain glyph at 0.45) or lit (glowing glyph at 1.0).
class TLBLetterSlot : public TBaseSceneNode {
 public:
  TLBLetterSlot(TLBScrollsVignette* vignette, int32_t id);
  void Glow();
  void DeGlow();

  TLBScrollsVignette* m_ScrollVignette;
  int32_t m_ID;
  TSceneNode* m_Letter = nullptr;  // a child
};

class TScrollsWord : public TBaseSceneNode {
 public:
  static constexpr int32_t kMaxSlots = 6;
  static constexpr int32_t kWords = 5;
  // The glyphs of word w; past the table there is no word.
  static std::vector<int32_t> WordGlyphs(int32_t wordID);

  explicit TScrollsWord(TLBScrollsVignette* vignette);
  // Delivers a letter by its visual's name ("Letter" + glyph).
  void AddLetter(const std::string& visualName);
  // On to the next word.
  void Reset();

  TLBScrollsVignette* m_ScrollsVignette;
  std::array<TLBLetterSlot*, kMaxSlots> m_LetterSlot{};  // children
  std::vector<TLBLetterSlot*> m_Done;
  int32_t m_LetterCount = 0;
  int32_t m_WordID = 0;

 private:
  void BuildSlots();
};

class TScrollsLetterManager : public TBaseSceneNode {
 public:
  static constexpr int32_t kGlyphs = 9;
  explicit TScrollsLetterManager(TLBScrollsVignette* parent);
  ~TScrollsLetterManager() override;

  void Start();
  void Stop();
  void SetDelayTime(int32_t ms);
  void AddCalLetter(int32_t id);
  // The least-spawned glyph, ties broken at random; its count goes up.
  int32_t GetIndex();
  void OnDelayDone();
  // Frees the spent letters, then the developer's word skip, then the tree below.
  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;
  // Takes every letter out of the scene and marks it spent; the next update (or the
  // manager's end) frees it. A letter may be the one whose move is ending right now, so
  // it is not freed on the spot.
  void DetachLetters();

  TLBScrollsVignette* m_Parent;
  std::vector<TScrollLetter*> m_Letters;     // falling
  std::vector<TScrollLetter*> m_CalLetters;  // rising
  int32_t m_ParticleCounter = 0;
  std::unique_ptr<TDelayAnim> m_Delay;
  TTriggerListenerListener* m_TLL = nullptr;  // m_Delay's
  std::array<int32_t, kGlyphs> m_LetterCounts{};  // falling letters spawned per glyph
  int32_t m_DelayTime = 3000;
  int32_t m_LetterSpeed = 40;

 private:
  void FreeSpent(std::vector<TScrollLetter*>& letters);
};
