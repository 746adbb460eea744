/*
 * Builds the scroll close-up and runs it from the first word to the win. Construction makes the
 * background, the nodes, the animations that point at them, and then applies the save record;
 * destruction frees animations, nodes and glyph frames in that order. Each frame the iris and the
 * rings test glyphs before the base class updates. WordDone counts words in the save record and
 * calls CheckWin; SetWinState is reached from there or from OnSkip, and its delay ends in
 * OnDelayDone, which closes the close-up. Lightning runs beside this as a loop of flicker and
 * random wait.
 */
#include "vignettes/scroll_game.h"

#include <string>

#include "core/engine_interfaces.h"
#include "core/game_engine.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/random.h"
#include "platform/sprite_wrappers.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFolder = "data\\ART\\Chapter2\\Book_Bridge\\Scroll_Vignette\\";
// One step of an 8-bit alpha, so even the faintest painted pixel can count as part of the scroll.
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
// Shared by the word, sun ray, king and fire fades, so they all run at one pace; the lightning
// flickers have their own numbers.
constexpr float kFadePerSec = 2.0f;
constexpr float kSunMoveMs = 2000.0f;
// The sun's resting places: at the start, then after each word (the fourth and fifth only
// by a skip).
constexpr float kSunAt[6][2] = {{234, 263}, {224, 253}, {219, 248}, {213, 241}, {205, 233}, {198, 226}};
// The index is the glyph number given to GetLetter and GetGlow, so the order matters. Each name
// stands for two pictures: entry 0 loads ABC.png and ABC_add.png.
const char* const kGlyphFiles[TLBScrollsVignette::kGlyphs] = {"ABC", "DEF", "GHI", "JKL", "MNO",
                                                              "PQR", "STU", "VWX", "YZ"};

std::string Art(const std::string& file) { return std::string(kFolder) + file; }
// Pictures that contain written words come from the localisation folder; those without text come
// through Art.
std::string LocalArt(const std::string& file) {
  return GetLocalizationFolder() + "Art\\Minigames\\scroll\\" + file;
}

// Made without a parent, because it is needed before the base class, and so before any root node,
// exists. An unreadable picture is logged and the node is still returned, so the caller never gets
// null.
TSceneNode* NewScrollBackground() {
  TSceneNode* node = NewPicture("ScrollsBKG", Art("BKG.png"), nullptr, 59.0f, 0.0f);
  if (node->GetCurrentVisualWidth() <= 0 || node->GetCurrentVisualHeight() <= 0)
    LogError("Scroll game: its background " + Art("BKG.png") + " could not be read");
  // The volume follows the painted pixels, so transparent parts of the picture do not count as
  // scroll; CreateObjects lays boxes over those.
  auto* volume = new TPixelPerfectCollision(node, kPixelAlphaThreshold, "");
  if (!node->AddBoundingVolume(volume, 0)) delete volume;
  return node;
}

// A plain node carrying a clone of the base emitter, not started.
TBaseSceneNode* NewEmitterNode(const std::string& name, TBaseSceneNode* parent, float x, float y) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  parent->AddChild(node, true);
  return node;
}

// Called once for each emitter on a node. The steam node takes two, and the single group start in
// SetWinState serves both.
void AddEmitter(TBaseSceneNode* node, const std::string& base, const std::string& name) {
  node->AddParticleEmitter(base, name, nullptr, true, false, false);
}

// A word picture's burst: a child at the picture's centre.
TBaseSceneNode* NewWordBurst(TSceneNode* picture, const std::string& name) {
  // The position is in the picture's own coordinates: a picture 100 by 60 gets its burst at 50,
  // 30. The picture must already be loaded, since its size is read here.
  TBaseSceneNode* node = NewEmitterNode(name, picture, static_cast<float>(picture->GetCurrentVisualWidth()) / 2.0f,
                                        static_cast<float>(picture->GetCurrentVisualHeight()) / 2.0f);
  AddEmitter(node, "Words_explode", name);
  return node;
}

TBaseSceneNode* NewGroup(const std::string& name, TBaseSceneNode* parent) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  // Alpha 0 keeps the whole group unseen. The word's fade later works on this one node and so
  // brings up symbol and word together.
  node->Transform()->m_Alpha = 0.0f;
  parent->AddChild(node, true);
  return node;
}

void ClearStops(TBaseAnimation* animation) {
  if (animation != nullptr) animation->ClearOnStopAnimationListeners(true);
}

}  // namespace

// Delegates so that one background pointer can go both to the base class, which needs it for
// collision, and to m_background.
TLBScrollsVignette::TLBScrollsVignette(TLBScrollsSaveState* saveState)
    : TLBScrollsVignette(saveState, NewScrollBackground()) {}

TLBScrollsVignette::TLBScrollsVignette(TLBScrollsSaveState* saveState, TSceneNode* background)
    : TCustomCollisionVignette(background, ELBScrolls), m_background(background), m_saveState(saveState) {
  // This is done in the body because m_ownRecord is declared after m_saveState: during the
  // initialiser list it would not have been constructed yet. From here on m_saveState is used
  // without a null check.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = new TBaseSceneNode();
  m_root->SetName("root");
  m_root->AddChild(m_background, true);
  EnableSkip(m_saveState);
  SetSkipActive(true);
  m_VignetteRoot->AddChild(m_root, true);
  // The order is fixed: the animations take pointers to the nodes, and applying the record moves
  // nodes and starts animations.
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TLBScrollsVignette::~TLBScrollsVignette() {
  // Freeing a running animation delivers its stop: not to this half-freed close-up.
  for (TBaseAnimation* animation :
       std::initializer_list<TBaseAnimation*>{m_FireFadeOut.get(), m_KingFadeOut.get(), m_SunRaysFadeIn.get(),
                                              m_ArtFadeIn.get(), m_MusicFadeIn.get(), m_WriteFadeIn.get(),
                                              m_SunFirstMove.get(), m_SunSecondMove.get(), m_SunThirdMove.get(),
                                              m_SunFourthMove.get(), m_SunFifthMove.get(), m_Flicker1.get(),
                                              m_Flicker2.get(), m_Flicker3.get(), m_FlashDelayAnim.get(),
                                              m_WInDelay.get(), m_HandJiggle.get()})
    ClearStops(animation);
  // Only dropped, since the listener belongs to m_FlashDelayAnim.
  m_TriggerListenerListener = nullptr;
  // The animations hold pointers into the node tree, so they are freed by hand here. Left to the
  // member destructors, they would outlive the tree deleted below.
  m_FireFadeOut.reset();
  m_KingFadeOut.reset();
  m_SunRaysFadeIn.reset();
  m_ArtFadeIn.reset();
  m_MusicFadeIn.reset();
  m_WriteFadeIn.reset();
  m_SunFirstMove.reset();
  m_SunSecondMove.reset();
  m_SunThirdMove.reset();
  m_SunFourthMove.reset();
  m_SunFifthMove.reset();
  m_Flicker1.reset();
  m_Flicker2.reset();
  m_Flicker3.reset();
  m_FlashDelayAnim.reset();
  m_WInDelay.reset();
  m_HandJiggle.reset();
  // The tree (letters and slots show the glyph frames) before the frames.
  m_VignetteRoot->RemoveChild(m_root, true);
  // It is detached first, so that m_VignetteRoot is not left with a deleted child when the base
  // class is destroyed.
  delete m_root;
  m_root = nullptr;
  m_background = nullptr;
  m_VignetteCollisionArea = nullptr;  // it went with the root
  for (auto& sprite : m_Letter) sprite.reset();
  for (auto& sprite : m_Glow) sprite.reset();
}

// The caller borrows the frame; this object keeps ownership. Index 8 is the last valid one, and -1
// or 9 gives null.
TFrameSprite* TLBScrollsVignette::GetLetter(int32_t n) const {
  return n >= 0 && n < kGlyphs ? m_Letter[static_cast<size_t>(n)].get() : nullptr;
}

TFrameSprite* TLBScrollsVignette::GetGlow(int32_t n) const {
  return n >= 0 && n < kGlyphs ? m_Glow[static_cast<size_t>(n)].get() : nullptr;
}

void TLBScrollsVignette::CreateObjects() {
  // The frames come before the nodes because letters and slots show them.
  for (int32_t n = 0; n < kGlyphs; ++n) {
    m_Letter[static_cast<size_t>(n)] = std::make_unique<TFrameSprite>(Art(std::string(kGlyphFiles[n]) + ".png"), true);
    m_Glow[static_cast<size_t>(n)] = std::make_unique<TFrameSprite>(Art(std::string(kGlyphFiles[n]) + "_add.png"), true);
  }
  TSceneNode* bg = m_background;
  m_Fire = NewPicture("KingAndFire", Art("fire.png"), bg, 526, 312);
  m_King = NewPicture("King", Art("king.png"), bg, 477, 11);
  // The last argument is the starting alpha: -1 is fully lit additive drawing, 0 is unseen.
  m_KingHand = NewPicture("KingHand", Art("king_hand_add.png"), bg, 572, 88, -1.0f);
  m_KingHandEmitter = NewEmitterNode("KingHandEmitter", bg, 603, 120);
  AddEmitter(m_KingHandEmitter, "King_hand", "KingHandEmitter");
  m_Sun = NewPicture("Sun", Art("sun.png"), bg, kSunAt[0][0], kSunAt[0][1]);
  // A child of the sun, so it follows every sun move without an animation of its own.
  m_SunGlow = NewPicture("SunGlow", Art("sun_add.png"), m_Sun, 0, 0, -1.0f);
  m_SunRays = NewPicture("SunRays", Art("sunrays_add.png"), bg, 40, 69, 0.0f);
  m_CloudMask = NewPicture("CloudMask", Art("MASK_cloud.png"), bg, 167, 196);
  m_Lightning1 = NewPicture("Lightning1", Art("lightning_left_add.png"), bg, 608, 169, 0.0f);
  m_Lightning2 = NewPicture("Lightning2", Art("lightning_mid_add.png"), bg, 690, 94, 0.0f);
  m_Lightning3 = NewPicture("Lightning3", Art("lightning_right_add.png"), bg, 797, 208, 0.0f);

  m_ArtBack = NewPicture("ArtBackground", LocalArt("art_word.png"), bg, 570, 466);
  m_Art = NewGroup("Art", bg);
  m_ArtSymbol = NewPicture("ArtSymbol", Art("art_left_add.png"), m_Art, 292, 234);
  // The glowing word lies over its plain twin, shifted a few pixels left and up: 567, 463 over
  // 570, 466. If one of the pair is moved, the other must follow.
  m_ArtWord = NewPicture("ArtWord", LocalArt("art_right_add.png"), m_Art, 570 - 3, 466 - 3);
  m_MusicBack = NewPicture("MusicBackground", LocalArt("music_word.png"), bg, 748, 355);
  m_Music = NewGroup("Music", bg);
  m_MusicSymbol = NewPicture("MusicSymbol", Art("music_left_add.png"), m_Music, 52, 235);
  m_MusicWord = NewPicture("MusicWord", LocalArt("music_right_add.png"), m_Music, 748 - 3, 355 - 3);
  m_WriteBack = NewPicture("WriteBackground", LocalArt("write_word.png"), bg, 582, 292);
  m_Write = NewGroup("Write", bg);
  m_WriteSymbol = NewPicture("WriteSymbol", Art("write_left_add.png"), m_Write, 107, 105);
  m_WriteWord = NewPicture("WriteWord", LocalArt("write_right_add.png"), m_Write, 582 - 3, 292 - 4);
  // These come after the pictures because each burst is placed from its picture's size. As
  // children of the pictures they also belong to the word groups.
  m_ArtSymbolEmitter = NewWordBurst(m_ArtSymbol, "ArtSymbolEmitter");
  m_ArtWordEmitter = NewWordBurst(m_ArtWord, "ArtWordEmitter");
  m_MusicSymbolEmitter = NewWordBurst(m_MusicSymbol, "MusicSymbolEmitter");
  m_MusicWordEmitter = NewWordBurst(m_MusicWord, "MusicWordEmitter");
  m_WriteSymbolEmitter = NewWordBurst(m_WriteSymbol, "WriteSymbolEmitter");
  m_WriteWordEmitter = NewWordBurst(m_WriteWord, "WriteWordEmitter");

  m_Word = new TScrollsWord(this);
  bg->AddChild(m_Word, true);

  // The rings show only through a window over the left of the scroll.
  m_CrowRoot = new TBaseSceneNode();
  m_CrowRoot->SetName("CrowRoot");
  // The count is a tenth of the radius in each ring, so neighbouring crow places lie about 63
  // apart along the path in all three (2 * pi * 200 / 20). The middle ring turns against the other
  // two.
  m_CrowRing1 = new TCrowCircle(200, 6, 20, this, 1);
  m_CrowRing2 = new TCrowCircle(300, 9, 30, this, -1);
  m_CrowRing3 = new TCrowCircle(400, 13, 40, this, 1);
  m_CrowRoot->AddChild(m_CrowRing1, true);
  m_CrowRoot->AddChild(m_CrowRing2, true);
  m_CrowRoot->AddChild(m_CrowRing3, true);
  // The black picture is stretched to 330 by 500, so the window covers x 50 to 380 and y 130 to
  // 630. The rings' centre at 210, 590 lies near its lower edge, so mainly their upper arcs show.
  m_CrowMask = NewPicture("CrowMask", "DATA\\ART\\black.png", nullptr, 50, 130);
  const int32_t maskWidth = m_CrowMask->GetCurrentVisualWidth();
  const int32_t maskHeight = m_CrowMask->GetCurrentVisualHeight();
  // An unreadable mask has no size; the scale is then left alone instead of dividing by zero.
  if (maskWidth > 0 && maskHeight > 0)
    m_CrowMask->Transform()->m_Scale.SetVec(330.0f / static_cast<float>(maskWidth),
                                            500.0f / static_cast<float>(maskHeight), 1.0f);
  m_Stencil = new TStencilSceneNode(m_CrowMask, m_CrowRoot);
  m_Stencil->SetName("CrowStencil");
  bg->AddChild(m_Stencil, true);

  // Boxes over the transparent parts of the scene: two gaps close, the rest only swallow.
  struct TBox {
    // Address of the member that receives the node, so that the loop below can fill all six.
    TBaseSceneNode** field;
    const char* name;
    float x0, y0, x1, y1;
    bool closes;
  };
  // Coordinates are relative to the background, which itself stands at x 59. The first box, -59 to
  // 0, therefore covers the strip from 0 to 59 to the left of the scroll.
  const TBox boxes[] = {{&m_LeftBoundingBox, "LeftBoundingBox", -59, 0, 0, 768, true},
                        {&m_LeftMidBoundingBox, "LeftMidBoundingBox", 0, 0, 50, 768, false},
                        {&m_BottomBoundingBox, "BottomBoundingBox", 50, 500, 383, 768, false},
                        {&m_MidLeftBoundingBox, "MidLeftBoundingBox", 383, 0, 424, 768, false},
                        {&m_MidBoundingBox, "MidBoundingBox", 424, 0, 480, 768, true},
                        {&m_RightBoundingBox, "RightBoundingBox", 480, 0, 700, 768, false}};
  for (const TBox& b : boxes) {
    auto* node = new TBaseSceneNode();
    node->SetName(b.name);
    auto* box = new TBoundingBox(TVec3(b.x0, b.y0, 0), TVec3(b.x1, b.y1, 0), "");
    if (!node->AddBoundingVolume(box, 0)) delete box;
    // The handlers capture only this, never b, because the table is gone when the function
    // returns.
    node->m_IsExecutingMouseEvents = true;
    if (b.closes)
      node->SetOnMouseLeftButtonReleaseCallBackFunction([this] { ClickClose(); });
    else
      node->SetOnMouseLeftButtonReleaseCallBackFunction([this] { ClickDrown(); });
    bg->AddChild(node, true);
    *b.field = node;
  }

  m_Iris = new TScrollIris(this);
  bg->AddChild(m_Iris, true);
  // The rings and the iris are built before this pointer is set, which works because they read
  // m_LetterManager only in their Update.
  m_LetterManager = new TScrollsLetterManager(this);
  bg->AddChild(m_LetterManager, true);
  m_PenHand = NewPicture("PenHand", Art("hand.png"), bg, 37, 467);
  m_KingPoof = NewEmitterNode("KingPoof", bg, 558, 237);
  AddEmitter(m_KingPoof, "King_poof", "Poof");
  m_RainEmitter = NewEmitterNode("RainEmitter", bg, 543, 23);
  AddEmitter(m_RainEmitter, "Rain", "RainEmitter");
  m_SteamEmitter = NewEmitterNode("SteamEmitter", bg, 710, 739);
  AddEmitter(m_SteamEmitter, "Fire_steam1", "Steam1");
  AddEmitter(m_SteamEmitter, "Fire_steam2", "Steam2");
}

void TLBScrollsVignette::CreateAnimations() {
  // Towards -1: drawn additively, so these fade the glowing pictures in.
  m_SunRaysFadeIn = std::make_unique<TAlphaAnim>(m_SunRays, -1.0f, 0.0f, kFadePerSec, false);
  // Builds the move from one resting place to the next: sunMove(0) goes from 234, 263 to 224, 253
  // in two seconds. The highest usable argument is 4, as the end point is read at from + 1.
  auto sunMove = [this](int32_t from) {
    return std::make_unique<TLinePathTimeAnim>(m_Sun, TVec3(kSunAt[from][0], kSunAt[from][1], 0),
                                               TVec3(kSunAt[from + 1][0], kSunAt[from + 1][1], 0), kSunMoveMs, false,
                                               false);
  };
  m_SunFirstMove = sunMove(0);
  m_SunSecondMove = sunMove(1);
  m_SunThirdMove = sunMove(2);
  m_SunFourthMove = sunMove(3);
  m_SunFifthMove = sunMove(4);
  // Each flicker reports its end to OnFlashEnd, which starts the wait for the next flash; without
  // this listener the lightning would stop after one flicker.
  auto flicker = [this](TSceneNode* lightning) {
    auto anim = std::make_unique<TAlphaRandomAnim>(lightning, -1.0f, -0.1f, 30.0f, 75.0f, true, 500.0f, true, 0.0f);
    anim->AddOnStopAnimationListener([this] { OnFlashEnd(); });
    return anim;
  };
  m_Flicker1 = flicker(m_Lightning1);
  m_Flicker2 = flicker(m_Lightning2);
  m_Flicker3 = flicker(m_Lightning3);
  m_TriggerListenerListener = new TTriggerListenerListener(true, [this] { OnDelayEnd(); }, false);
  // OnFlashEnd sets a fresh duration before it starts this delay, so the 5.0 is only an initial
  // value.
  m_FlashDelayAnim = std::make_unique<TDelayAnim>(m_TriggerListenerListener, 5.0f, false);
  m_HandJiggle = std::make_unique<TShakeAnim>(m_PenHand, TVec3(5, 5, 0), TVec3(-5, -5, 0), 100.0f, true, false, 0.0f);
  m_ArtFadeIn = std::make_unique<TAlphaAnim>(m_Art, -1.0f, 0.0f, kFadePerSec, false);
  m_MusicFadeIn = std::make_unique<TAlphaAnim>(m_Music, -1.0f, 0.0f, kFadePerSec, false);
  m_WriteFadeIn = std::make_unique<TAlphaAnim>(m_Write, -1.0f, 0.0f, kFadePerSec, false);
  // Plain alpha here, unlike the glowing pictures: the same false runs it down from 1 to 0, so
  // king and fire disappear.
  m_KingFadeOut = std::make_unique<TAlphaAnim>(m_King, 0.0f, 1.0f, kFadePerSec, false);
  m_FireFadeOut = std::make_unique<TAlphaAnim>(m_Fire, 0.0f, 1.0f, kFadePerSec, false);
  m_WInDelay = std::make_unique<TDelayAnim>(false, 3000.0f, [this] { OnDelayDone(); });
}

void TLBScrollsVignette::ApplySaveState() {
  TLBScrollsSaveState& r = *m_saveState;
  EnableSkip(&r);
  // The range check keeps the index inside kSunAt. The sun is placed at once instead of being
  // moved there.
  if (r.m_NumWordsDone >= 1 && r.m_NumWordsDone <= 5)
    m_Sun->Transform()->m_Position.SetVec(kSunAt[r.m_NumWordsDone][0], kSunAt[r.m_NumWordsDone][1], 0.0f);
  // The tests build on each other: a count of 2 passes the first two, lights Art and Write and
  // resets the word twice. A skipped game, stored as 5, passes all three. The picture order must
  // match that in WordDone.
  if (r.m_NumWordsDone >= 1) {
    m_Word->Reset();
    m_ArtFadeIn->StartAnimation();
  }
  if (r.m_NumWordsDone >= 2) {
    m_WriteFadeIn->StartAnimation();
    m_Word->Reset();
  }
  if (r.m_NumWordsDone >= 3) {
    m_MusicFadeIn->StartAnimation();
    m_SunRaysFadeIn->StartAnimation();
    m_Word->Reset();
  }
  // The win such a record still owes (sounds, task step, music) runs on the main thread,
  // when the close-up opens: opening checks for it.
}

void TLBScrollsVignette::OnLoadToVRAM() {
  // The glyph frames are held by this class and not by the node tree, so they are loaded here
  // before the base class does its part.
  for (auto& sprite : m_Letter) sprite->LoadImageIntoVRAM();
  for (auto& sprite : m_Glow) sprite->LoadImageIntoVRAM();
  TCustomCollisionVignette::OnLoadToVRAM();
}

bool TLBScrollsVignette::Update(float frameTime) {
  // Order decides who gets a glyph: if crows of two rings touch the same one, the ring updated
  // first eats it, and the later one finds it already flagged.
  m_Iris->Update();
  m_CrowRing1->Update();
  m_CrowRing2->Update();
  m_CrowRing3->Update();
  return TCustomCollisionVignette::Update(frameTime);
}

void TLBScrollsVignette::OnVignetteOpened() {
  TCustomCollisionVignette::OnVignetteOpened();
  // Switched on before the first flicker starts, so that the flash and wait loop can carry on;
  // closing switches it off again.
  m_TriggerListenerListener->m_TriggerListener = true;
  m_LetterManager->Start();
  m_CrowRing1->Start();
  m_CrowRing2->Start();
  m_CrowRing3->Start();
  m_Flicker1->StartAnimation();
  m_HandJiggle->StartAnimation();
  // The king's alpha stays exactly 1 until his fade-out runs, so the sparkle at his hand is not
  // started again once he has faded.
  if (m_King->Transform()->m_Alpha == 1.0f) m_KingHandEmitter->StartParticleEmitterGroup();
  // It follows the starts above because a win stops the letter manager and the hand again; run
  // earlier, it would be undone by them.
  CheckWin();
  StopSoundEvent("SFX_BooksFlapping");
  PlaySoundEvent("SFX_CalligrapherWriting");
  PlaySoundEvent("SFX_BirdRotate");
}

void TLBScrollsVignette::OnVignetteClosed() {
  // With the listener off, a wait that ends after closing no longer calls OnDelayEnd, so the
  // lightning loop breaks. The next opening restarts it through m_Flicker1.
  m_TriggerListenerListener->m_TriggerListener = false;
  m_LetterManager->m_TLL->m_TriggerListener = false;
  m_CrowRing1->Stop();
  m_CrowRing2->Stop();
  m_CrowRing3->Stop();
  m_KingHandEmitter->StopParticleEmitterGroup();
  TCustomCollisionVignette::OnVignetteClosed();
  PlaySoundEvent("SFX_BooksFlapping");
  StopSoundEvent("SFX_CalligrapherWriting");
  StopSoundEvent("SFX_BirdRotate");
}

void TLBScrollsVignette::OnFlashEnd() {
  // The wait is 0 to 3999 milliseconds, so a flash can follow the last one almost at once.
  m_FlashDelayAnim->SetDuration(static_cast<float>(Random(4000)));
  m_FlashDelayAnim->StartAnimation();
}

void TLBScrollsVignette::OnDelayEnd() {
  PlaySoundEvent("SFX_Lightning");
  // Random(3) gives 0, 1 or 2; default is the case for 2.
  switch (Random(3)) {
    case 0:
      m_Flicker1->StartAnimation();
      break;
    case 1:
      m_Flicker2->StartAnimation();
      break;
    default:
      m_Flicker3->StartAnimation();
      break;
  }
}

void TLBScrollsVignette::WordDone() {
  // The count is raised first, so done includes the word just spelled. It lives in the save
  // record, which is how progress survives closing.
  const int32_t done = ++m_saveState->m_NumWordsDone;
  if (done == 1) {
    m_ArtFadeIn->StartAnimation();
    m_ArtSymbolEmitter->StartParticleEmitterGroup();
    m_ArtWordEmitter->StartParticleEmitterGroup();
    m_SunFirstMove->StartAnimation();
    // Rings go from 3 to 5 and, after the second word, to 7 degrees per second. At the same steps
    // the letter delay shrinks from 2800 to 2600 and the letter speed rises from 50 to 60.
    for (TCrowCircle* ring : {m_CrowRing1, m_CrowRing2, m_CrowRing3}) ring->SetSpeed(5);
    m_LetterManager->SetDelayTime(2800);
    m_LetterManager->m_LetterSpeed = 50;
  } else if (done == 2) {
    m_WriteFadeIn->StartAnimation();
    m_WriteSymbolEmitter->StartParticleEmitterGroup();
    m_WriteWordEmitter->StartParticleEmitterGroup();
    m_SunSecondMove->StartAnimation();
    for (TCrowCircle* ring : {m_CrowRing1, m_CrowRing2, m_CrowRing3}) ring->SetSpeed(7);
    m_LetterManager->SetDelayTime(2600);
    m_LetterManager->m_LetterSpeed = 60;
  } else {
    // No new pace is set for the third word, since CheckWin below ends the game in the same call.
    m_MusicFadeIn->StartAnimation();
    m_MusicSymbolEmitter->StartParticleEmitterGroup();
    m_MusicWordEmitter->StartParticleEmitterGroup();
    m_SunRaysFadeIn->StartAnimation();
    m_SunThirdMove->StartAnimation();
  }
  CheckWin();
}

void TLBScrollsVignette::CheckWin() {
  // Exactly 3, so a record stored as 5 by a skip does not win again when the close-up opens;
  // OnSkip calls SetWinState itself.
  if (m_saveState->m_NumWordsDone == 3) SetWinState();
}

void TLBScrollsVignette::SetWinState() {
  StopSoundEvent("SFX_BirdRotate");
  StopSoundEvent("SFX_CalligrapherWriting");
  IncMusicLayer();
  SetSkipActive(false);
  SetTaskStepComplete("TASK_CREATE_BRIDGE", "COMPLETE_SCROLL_GAME");
  SetGlobalFriendlyValue("G_ScrollGameFinished", 1.0f);
  m_Sun->Transform()->m_Position.SetVec(kSunAt[5][0], kSunAt[5][1], 0.0f);
  // All the fades are started, not just the last one, because a skip can arrive before any word
  // has been lit.
  m_ArtFadeIn->StartAnimation();
  m_WriteFadeIn->StartAnimation();
  m_MusicFadeIn->StartAnimation();
  m_SunRaysFadeIn->StartAnimation();
  PlaySoundEvent("SFX_SunAppear");
  m_HandJiggle->StopAnimation();
  m_LetterManager->Stop();
  // The iris and the rings keep updating after the win; they pass over letters that have no
  // parent.
  m_LetterManager->DetachLetters();
  m_RainEmitter->StartParticleEmitterGroup();
  m_KingHandEmitter->StopParticleEmitterGroup();
  // The glowing hand is a child of the background, not of the king, so his fade does not reach it
  // and it has to be hidden separately.
  m_KingHand->Transform()->SetVisible(false);
  // OnDelayDone sets m_Done once the three seconds have passed. A win replayed on a later opening
  // then skips the fade-outs, the steam and poof, and the automatic close.
  if (!m_saveState->m_Done) {
    m_KingFadeOut->StartAnimation();
    m_FireFadeOut->StartAnimation();
    m_WInDelay->StartAnimation();
    m_SteamEmitter->StartParticleEmitterGroup();
    m_KingPoof->StartParticleEmitterGroup();
  }
  m_saveState->SetCompleted(true);
}

void TLBScrollsVignette::OnDelayDone() {
  if (m_saveState->m_Done) return;
  // Marked before closing, so a second end of the delay returns above and cannot close the
  // close-up again. Without an engine or a vignette manager the record is still marked, but
  // nothing closes.
  m_saveState->m_Done = true;
  if (TGameEngine* engine = PublishedGameEngine())
    if (engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(m_VignetteType, false);
}

// Bound to the two boxes over the gaps. It leaves the save record untouched, so the words done so
// far are kept.
void TLBScrollsVignette::ClickClose() {
  if (TGameEngine* engine = PublishedGameEngine())
    if (engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(m_VignetteType, false);
}

void TLBScrollsVignette::OnSkip() {
  // Stored as 5 so that ApplySaveState puts the sun at kSunAt[5], the same place SetWinState gives
  // it.
  m_saveState->m_NumWordsDone = 5;
  SetWinState();
  TCustomCollisionVignette::OnSkip();
}
