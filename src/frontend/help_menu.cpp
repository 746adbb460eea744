/*
 * Runs the help picture as a toggle: Show fades it in, and Show again while the visible flag is
 * set fades it out. The side effects hang on the fades' listeners. The start of the fade-in pauses
 * the level's animations; the start of the fade-out gives the count back, resumes the videos and
 * clears the flag; its end unloads the screen unless the flag has been set again.
 */
#include "frontend/help_menu.h"

#include "core/world.h"
#include "frontend/menu_count.h"
#include "frontend/menu_engine.h"
#include "frontend/quit_menu.h"
#include "platform/localisation.h"
#include "platform/sprite_wrappers.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/profile_api.h"
#include "services/cutscene_player.h"
#include "services/video.h"

namespace {

TMenuEngine* Menus() { return ActiveMenuEngine; }

TSceneNode* Ornament(TBaseSceneNode* parent, const char* name, TFrameSprite* frames, int32_t frameTime, float x,
                     float y) {
  auto* node = new TSceneNode(name, frames, frameTime, true);
  node->SetName(name);
  // The bounce flag belongs to the visual and not to the node, so it is set only where the node
  // has one.
  if (TVisual* visual = node->GetCurrentVisual()) visual->m_Bounce = true;
  node->m_Smoothed = true;
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

TFrameSprite* StarFrames() {
  return new TFrameSprite("data\\Art\\UI\\HeartStairs5ptStar", "HeartStair5ptStar", 16, ".png", 1, 2, true);
}

TFrameSprite* MoonFrames(const char* folder) { return new TFrameSprite(folder, "HeartStairMoon", 12, ".png", 1, 2, true); }

// The script video and the cut-scene video, whichever exist.
template <typename F>
void ForEachVideo(F f) {
  for (TVideo* video : {GlobalVideo.get(), CutsceneVideo.get()})
    if (video != nullptr) f(*video);
}

}  // namespace

THelpMenuCloseButton::THelpMenuCloseButton(THelpMenu* parent)
    : TRolloverButton(786, 681, "NormalClose", "OverClose", GetLocalizationFolder() + "Art\\UI\\help\\back_rollover.png",
                      1.0f, PixelHit),
      m_Parent(parent) {
  parent->m_background->AddChild(this, true);
}

void THelpMenuCloseButton::CallBack() { m_Parent->Close(); }

THelpMenu::THelpMenu() {
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_blackArea = MenuBlackCover(m_Root);
  m_background = MenuImage(m_Root, "Background", GetLocalizationFolder() + "Art\\UI\\help\\help_BG.jpg", 0, 0);
  m_background->Transform()->m_Alpha = 1.0f;
  m_background->m_IsExecutingMouseEvents = true;

  // The stars have different frame times, 60 and 45, so they do not swing in step. The moon and
  // its shadow share 75 and stay together.
  m_LeftStar = Ornament(m_background, "LeftStar", StarFrames(), 60, 147, 20);
  m_Moon = Ornament(m_background, "Moon", MoonFrames("data\\Art\\UI\\HeartStairsMoon"), 75, 427, 385);
  m_MoonShadow = Ornament(m_background, "MoonShadow", MoonFrames("data\\Art\\UI\\MoonShadow"), 75, 363, 405);
  m_RightStar = Ornament(m_background, "RightStar", StarFrames(), 45, 569, 168);

  m_Glint = MenuImage(m_background, "Glint", "data\\Art\\UI\\General\\sparkle.png", 705, 410);
  m_Glint->Transform()->m_Alpha = 0.0f;
  m_GlintPulse = std::make_unique<TAlphaPulsateAnim>(m_Glint, 0.0f, 1.0f, 2.0f, true, false, 0.0f);

  m_VignetteSparkle = new TBaseSceneNode(TVec3(875, 445, 0), m_background);
  m_VignetteSparkle->AddParticleEmitter("VignetteSparkle", "HelpMenuSparkle", nullptr, true, true, true);

  if (IsCollectorsEdition())
    m_CollectorsEditionHelp = MenuImage(m_background, "Help", GetLocalizationFolder() + "Art\\UI\\help\\CE.jpg", 542, 585);

  m_BackButton = new THelpMenuCloseButton(this);

  MakeScreenFades(this, m_FadeIn, m_FadeOut);
  m_FadeIn->AddOnStartAnimationListener([this] { OnFadeInStart(); });
  m_FadeIn->AddOnStopAnimationListener([this] { OnFadeInStop(); });
  m_FadeOut->AddOnStartAnimationListener([this] { OnFadeOutStart(); });
  m_FadeOut->AddOnStopAnimationListener([this] { OnFadeOutStop(); });
}

THelpMenu::~THelpMenu() {
  DropScreenFades(m_FadeIn, m_FadeOut);
  // The pulse works on m_Glint, so it goes while that node still exists.
  m_GlintPulse.reset();
}

// An open quit menu blocks both directions of the toggle, since it is tested before the flag.
void THelpMenu::Show() {
  TMenuEngine* menus = Menus();
  if (menus != nullptr && ScreenVisible(menus->QuitMenu())) return;
  m_GlintPulse->StartAnimation();
  // The flag is cleared when the fade-out starts, so a request during the fade-out does not land
  // here but takes the opening path below.
  if (visible) {
    Transform()->m_Alpha = 1.0f;
    m_FadeIn->StopAnimation();
    m_FadeOut->StartAnimation();
    return;
  }
  CountIn(m_Counted);
  ForEachVideo([](TVideo& video) {
    if (video.IsPlaying()) video.Pause();
  });
  // A request during the fade-out turns the screen round: visible is set first, so the
  // stopped fade-out keeps the screen.
  visible = true;
  m_FadeOut->StopAnimation();
  Transform()->SetVisible(true);
  Transform()->m_Alpha = 0.0f;
  if (menus != nullptr) menus->HideStars();
  m_FadeIn->StartAnimation();
}

void THelpMenu::Close() {
  // A second press would otherwise restart the fade and run its start listener again.
  if (m_FadeOut->IsRunning()) return;
  Transform()->m_Alpha = 1.0f;
  m_FadeIn->StopAnimation();
  m_FadeOut->StartAnimation();
  TMenuEngine* menus = Menus();
  // The stars return only if there is a pause menu to go back to.
  if (menus != nullptr && menus->PauseMenu() != nullptr) menus->ShowStars();
}

void THelpMenu::OnFadeInStart() { PauseLevelAnimations(); }

void THelpMenu::OnFadeOutStart() {
  // Counting out here, before the fade ends, lets OnFadeOutStop test for other screens: with one
  // more counted screen open the count is still above zero then.
  CountOut(m_Counted);
  ForEachVideo([](TVideo& video) {
    // A paused video still reports that it is playing, so the two tests together pick out the
    // paused ones and leave a stopped video stopped.
    if (video.IsPlaying() && video.IsPaused()) video.Play();
  });
  m_GlintPulse->StopAnimation();
  visible = false;
}

void THelpMenu::OnFadeOutStop() {
  if (visible) return;  // turned round by a show request
  // The level stays still while another counted screen is open.
  if (NumMenusOpen == 0) UnpauseLevelAnimations();
  Transform()->SetVisible(false);
  if (TMenuEngine* menus = Menus()) menus->UnloadHelpMenu();
}
