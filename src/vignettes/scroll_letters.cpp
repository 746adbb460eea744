/*
 * Runs a spelling game with moving glyphs. The spawner's delay keeps adding falling letters; one
 * that reaches the bottom burns, while a rising one hands its visual's name to the word, which
 * lights a matching slot or puts a lit one out. A full word is reported to the vignette and
 * replaced by the next. Letters do not free themselves: their callbacks set m_Dispose, and the
 * manager's Update later deletes them. The callbacks capture bare pointers, so listeners are
 * cleared before an animation is freed.
 */
#include "vignettes/scroll_letters.h"

#include <algorithm>

#include "core/frame_input.h"
#include "core/game_settings.h"
#include "platform/random.h"
#include "platform/sprite_wrappers.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/transform.h"
#include "services/sound_manager.h"
#include "vignettes/scroll_game.h"

namespace {

constexpr int32_t kHandCursor = 14;
constexpr int32_t kFrameMs = 33;
// With kBoostMs this sets what a click gains: 400 pixels a second for 300 ms is about 120 pixels,
// against 12 at the default speed of 40.
constexpr float kBoostSpeed = 400.0f;
constexpr float kBoostMs = 300.0f;
constexpr float kHitRadius = 20.0f;
constexpr float kUnlitAlpha = 0.45f;
constexpr int32_t kQKey = 'q';

// A visual over one of the vignette's glyph sprites, which stays the vignette's.
TVisual* SharedVisual(TFrameSprite* frames) {
  auto* visual = new TVisual(frames, kFrameMs, true, true);
  // Several nodes show the same sprite, so freeing it with one visual would break the others.
  visual->m_DisposeFrameSpriteOnDestroy = false;
  return visual;
}

// The name is also the key for matching: moving letters and slots both build it here, and
// TScrollsWord::AddLetter compares the two strings.
std::string LetterName(int32_t id) { return "Letter" + std::to_string(id); }

}  // namespace

// ---------------------------------------------------------------------------------------
// A moving glyph

TScrollLetter::TScrollLetter(TLBScrollsVignette* vignette, TScrollsLetterManager* manager, int32_t id, int32_t speed,
                             bool direction)
    : m_ID(id), m_ScrollVignette(vignette), m_LetterManager(manager), m_Direction(direction), m_LetterSpeed(speed) {
  SetName(LetterName(id));
  ClearVisuals(true);
  AddVisual(LetterName(id), SharedVisual(vignette->GetLetter(id)));
  SetCurrentVisualName(LetterName(id));
  SetAnchorToImageCenter();

  // Rising letters start at x 100 to 319 and falling ones at 595 to 794, and x stays the same
  // along the path. A fall of 525 pixels at speed 40 takes about 13 seconds.
  TVec3 from, to;
  if (m_Direction) {
    const float x = 100.0f + static_cast<float>(Random(220));
    from.SetVec(x, 720.0f, 0.0f);
    to.SetVec(x, 75.0f, 0.0f);
  } else {
    const float x = 595.0f + static_cast<float>(Random(200));
    from.SetVec(x, 75.0f, 0.0f);
    to.SetVec(x, 600.0f, 0.0f);
  }
  // The path is given its end alone, so the start must be in place before the animation begins.
  Transform()->m_Position = from;
  m_TravelAnim = std::make_unique<TLinePathAnim>(this, to, static_cast<float>(m_LetterSpeed), false, 5.0f);
  m_TravelAnim->AddOnStopAnimationListener([this] { OnTravelDone(); });
  m_TravelAnim->StartAnimation();
  m_Delay = std::make_unique<TDelayAnim>(false, kBoostMs, [this] { OnDelayDone(); });

  const float half = static_cast<float>(GetCurrentVisualWidth()) / 2.0f;
  const float halfHeight = static_cast<float>(GetCurrentVisualHeight()) / 2.0f;
  auto* circle = new TBoundingCircle(TVec3(half, halfHeight, 0), kHitRadius, "");
  // A circle that is refused still belongs to this constructor.
  if (!AddBoundingVolume(circle, 0)) delete circle;
  m_IsExecutingMouseEvents = true;
  m_CursorID = kHandCursor;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });

  // The manager's counter gives each letter's emitter its own name: GlyphBurnEmitter0,
  // GlyphBurnEmitter1 and so on.
  m_ParticleCount = manager->m_ParticleCounter;
  TParticleEmitterGroup* burn = AddParticleEmitter("GlyphBurn", "GlyphBurnEmitter" + std::to_string(m_ParticleCount),
                                                   nullptr, true, false, false);
  ++manager->m_ParticleCounter;
  if (burn != nullptr) {
    burn->LoadImageIntoVRAM();
    for (TParticleEmitter* emitter : burn->m_ParticleEmitters)
      emitter->SetOnStopEmitterCallBackFunction([this] { OnBurnDone(); });
  }
}

TScrollLetter::~TScrollLetter() {
  // Freeing a running move or a burning emitter delivers its stop: not to this letter.
  m_TravelAnim->ClearOnStopAnimationListeners(true);
  // The end of a boost writes to m_TravelAnim, which is freed first below, so this listener has to
  // go too.
  m_Delay->ClearOnStopAnimationListeners(true);
  for (int32_t g = 0; g < GetNumParticleEmitterGroups(); ++g)
    for (TParticleEmitter* emitter : GetParticleEmitterGroup(g)->m_ParticleEmitters)
      if (emitter->m_OnStopEmitterCallBackDelayAnim != nullptr)
        emitter->m_OnStopEmitterCallBackDelayAnim->ClearOnStopAnimationListeners(true);
  m_TravelAnim.reset();
  m_Delay.reset();
}

void TScrollLetter::OnClick() {
  PlaySoundEvent("SFX_PressSymbol");
  m_TravelAnim->m_PixelsPerSec = kBoostSpeed;
  m_Delay->StartAnimation();  // a boost under way is not lengthened
}

// Returns to the speed the letter was made with; a later change of the manager's m_LetterSpeed
// does not reach it.
void TScrollLetter::OnDelayDone() { m_TravelAnim->m_PixelsPerSec = static_cast<float>(m_LetterSpeed); }

void TScrollLetter::OnTravelDone() {
  // DetachLetters may have marked the letter spent already; its arrival must then neither burn nor
  // count for the word.
  if (m_Dispose) return;
  if (!m_Direction) {
    Burn();
    return;
  }
  // Marked before the delivery, because AddLetter can finish the word and call into the vignette.
  // The object stays alive until a later manager update.
  m_Dispose = true;
  m_ScrollVignette->m_Word->AddLetter(CurrentVisualName());
}

void TScrollLetter::Burn() {
  PlaySoundEvent("SFX_SymbolBurn");
  // Without its emitter the burn would never end: the letter is spent at once.
  if (GetNumParticleEmitterGroups() == 0) {
    m_Dispose = true;
    return;
  }
  StartParticleEmitterGroup();
}

void TScrollLetter::OnBurnDone() { m_Dispose = true; }

// ---------------------------------------------------------------------------------------
// A place of the word

TLBLetterSlot::TLBLetterSlot(TLBScrollsVignette* vignette, int32_t id) : m_ScrollVignette(vignette), m_ID(id) {
  SetName("Slot" + std::to_string(id));
  m_Letter = new TSceneNode();
  m_Letter->SetName(LetterName(id));
  m_Letter->ClearVisuals(true);
  m_Letter->AddVisual(LetterName(id), SharedVisual(vignette->GetLetter(id)));
  // The current visual's name is the slot's whole lit state; there is no separate flag. Glyph 5 is
  // Letter5 when unlit and Letter5Glow when lit, so a lit slot drops out of AddLetter's search
  // until DeGlow restores the plain name.
  m_Letter->AddVisual(LetterName(id) + "Glow", SharedVisual(vignette->GetGlow(id)));
  m_Letter->SetCurrentVisualName(LetterName(id));
  m_Letter->SetAnchorToImageCenter();
  m_Letter->Transform()->m_Alpha = kUnlitAlpha;
  AddChild(m_Letter, true);
}

void TLBLetterSlot::Glow() {
  m_Letter->SetCurrentVisualName(LetterName(m_ID) + "Glow");
  m_Letter->Transform()->m_Alpha = 1.0f;
  PlaySoundEvent("SFX_SymbolCorrect");
}

void TLBLetterSlot::DeGlow() {
  m_Letter->SetCurrentVisualName(LetterName(m_ID));
  m_Letter->Transform()->m_Alpha = kUnlitAlpha;
}

// ---------------------------------------------------------------------------------------
// The word

std::vector<int32_t> TScrollsWord::WordGlyphs(int32_t wordID) {
  // No row may be longer than kMaxSlots, since BuildSlots fills m_LetterSlot without checking.
  switch (wordID) {
    case 0:
      return {0, 5, 6};  // A R T
    case 1:
      return {7, 5, 2, 6, 1};  // W R I T E
    case 2:
      return {4, 6, 6, 2, 0};  // M U S I C
    case 3:
      return {7, 5, 2, 6, 1};
    case 4:
      return {6, 0, 6, 3, 5, 6};
    default:
      return {};
  }
}

TScrollsWord::TScrollsWord(TLBScrollsVignette* vignette) : m_ScrollsVignette(vignette) {
  SetName("Word");
  BuildSlots();
}

void TScrollsWord::BuildSlots() {
  // A word past the table has no glyphs: the count becomes 0, no slot is made and AddLetter
  // ignores what arrives.
  const std::vector<int32_t> glyphs = WordGlyphs(m_WordID);
  m_LetterCount = static_cast<int32_t>(glyphs.size());
  for (int32_t i = 0; i < m_LetterCount; ++i) {
    auto* slot = new TLBLetterSlot(m_ScrollsVignette, glyphs[static_cast<size_t>(i)]);
    slot->Transform()->m_Position.SetVec(87.0f + 53.0f * static_cast<float>(i), 70.0f, 0.0f);
    AddChild(slot, true);
    m_LetterSlot[static_cast<size_t>(i)] = slot;
  }
}

// The loop needs the old word's m_LetterCount, which BuildSlots then overwrites. m_Done holds bare
// pointers to the slots deleted here, so it is emptied too.
void TScrollsWord::Reset() {
  ++m_WordID;
  m_Done.clear();
  for (int32_t i = 0; i < m_LetterCount; ++i) {
    TLBLetterSlot*& slot = m_LetterSlot[static_cast<size_t>(i)];
    RemoveChild(slot, true);
    delete slot;
    slot = nullptr;
  }
  BuildSlots();
}

// Lights the first unlit slot with this glyph. In word 2, {4, 6, 6, 2, 0}, the first Letter6
// lights slot 1 and the second slot 2; a third matches nothing and counts as wrong.
void TScrollsWord::AddLetter(const std::string& visualName) {
  TLBLetterSlot* match = nullptr;
  for (int32_t i = 0; i < m_LetterCount && match == nullptr; ++i) {
    TLBLetterSlot* slot = m_LetterSlot[static_cast<size_t>(i)];
    if (slot->m_Letter->CurrentVisualName() == visualName) match = slot;
  }
  if (match != nullptr) {
    match->Glow();
    m_Done.push_back(match);
    if (static_cast<int32_t>(m_Done.size()) == m_LetterCount) {
      PlaySoundEvent("SFX_WordComplete");
      // The vignette is told while m_WordID and the slots still belong to the finished word; Reset
      // then deletes them, match included.
      m_ScrollsVignette->WordDone();
      Reset();
    } else {
      PlaySoundEvent("SFX_SymbolCorrect");
    }
    return;
  }
  if (m_Done.empty()) return;
  // The slot lit last stays while another one is lit.
  const int32_t count = static_cast<int32_t>(m_Done.size());
  // With three slots lit, Random(2) picks place 0 or 1, so the newest, at 2, is spared.
  const int32_t k = count == 1 ? 0 : Random(count - 1);
  m_Done[static_cast<size_t>(k)]->DeGlow();
  m_Done.erase(m_Done.begin() + k);
}

// ---------------------------------------------------------------------------------------
// The spawner

TScrollsLetterManager::TScrollsLetterManager(TLBScrollsVignette* parent) : m_Parent(parent) {
  SetName("LetterManager");
  // The delay owns this listener; the bare pointer is kept so that Start and Stop can switch it.
  m_TLL = new TTriggerListenerListener(true, [this] { OnDelayDone(); }, false);
  m_Delay = std::make_unique<TDelayAnim>(m_TLL, static_cast<float>(m_DelayTime), false);
}

TScrollsLetterManager::~TScrollsLetterManager() {
  m_Delay->ClearOnStopAnimationListeners(true);
  m_TLL = nullptr;
  m_Delay.reset();
  // Letters taken out of the tree are still in the lists; those in it go with the tree,
  // but freeing them here keeps one owner for all.
  for (std::vector<TScrollLetter*>* list : {&m_Letters, &m_CalLetters}) {
    for (TScrollLetter* letter : *list) {
      if (letter->GetParent() == this) RemoveChild(letter, true);
      delete letter;
    }
    list->clear();
  }
}

void TScrollsLetterManager::Start() {
  m_TLL->m_TriggerListener = true;
  m_Delay->SetDuration(static_cast<float>(m_DelayTime));
  m_Delay->StartAnimation();
}

void TScrollsLetterManager::Stop() {
  // Lowered before the stop, so that cutting the wait short does not reach OnDelayDone, which
  // would spawn a letter and start the delay again.
  m_TLL->m_TriggerListener = false;
  m_Delay->StopAnimation();
}

// A wait already running keeps its length; Start and OnDelayDone pick up the new value.
void TScrollsLetterManager::SetDelayTime(int32_t ms) { m_DelayTime = ms; }

// Starting from zero counts, nine calls give each glyph once, in random order. If glyphs 1 and 2
// stand at 0 and the rest at 1, the draw is between those two.
int32_t TScrollsLetterManager::GetIndex() {
  int32_t least = m_LetterCounts[0];
  std::vector<int32_t> candidates = {0};
  for (int32_t i = 1; i < kGlyphs; ++i) {
    const int32_t count = m_LetterCounts[static_cast<size_t>(i)];
    if (count < least) {
      least = count;
      candidates = {i};
    } else if (count == least) {
      candidates.push_back(i);
    }
  }
  const int32_t id = candidates[static_cast<size_t>(Random(static_cast<int32_t>(candidates.size())))];
  ++m_LetterCounts[static_cast<size_t>(id)];
  return id;
}

void TScrollsLetterManager::OnDelayDone() {
  const int32_t id = GetIndex();
  auto* letter = new TScrollLetter(m_Parent, this, id, m_LetterSpeed, false);
  AddChild(letter, true);
  m_Letters.push_back(letter);
  // The next wait takes the interval as it is now.
  m_Delay->SetDuration(static_cast<float>(m_DelayTime));
  m_Delay->StartAnimation();
}

// Leaves m_LetterCounts alone, so rising letters do not affect which glyph falls next.
void TScrollsLetterManager::AddCalLetter(int32_t id) {
  auto* letter = new TScrollLetter(m_Parent, this, id, m_LetterSpeed, true);
  AddChild(letter, true);
  m_CalLetters.push_back(letter);
}

void TScrollsLetterManager::FreeSpent(std::vector<TScrollLetter*>& letters) {
  std::vector<size_t> spent;
  for (size_t i = 0; i < letters.size(); ++i)
    if (letters[i]->m_Dispose) spent.push_back(i);
  // Erasing from the back keeps the other indices valid: with places 1 and 3 spent, removing 3
  // first leaves 1 where it was.
  for (auto it = spent.rbegin(); it != spent.rend(); ++it) {
    TScrollLetter* letter = letters[*it];
    if (letter->GetParent() == this) RemoveChild(letter, true);
    letters.erase(letters.begin() + static_cast<std::ptrdiff_t>(*it));
    delete letter;
  }
}

void TScrollsLetterManager::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  // Deleting here, and not in the letters' callbacks, keeps a letter alive while its own callback
  // is still running.
  FreeSpent(m_Letters);
  FreeSpent(m_CalLetters);
  // A developer's shortcut: Q moves on to the next word without counting one.
  if (DebugMode && IsKeyReleased(kQKey)) m_Parent->m_Word->Reset();
  TBaseSceneNode::Update(stack, camera, frameTime);
}

// The lists keep their entries, which is how FreeSpent or the destructor finds the letters
// afterwards.
void TScrollsLetterManager::DetachLetters() {
  for (std::vector<TScrollLetter*>* list : {&m_Letters, &m_CalLetters})
    for (TScrollLetter* letter : *list) {
      if (letter->GetParent() == this) RemoveChild(letter, true);
      letter->m_Dispose = true;
    }
}
