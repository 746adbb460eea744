// The pop-up book's left page: the sky disc turns between day and night (the sun and the
// moon rise and set on springs), the star disc turns the clouds away or into view. Neither
// is saved: every opening starts at night without clouds.
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/popup_book.h"
#include "vignettes/popup_book_parts.h"

using namespace popup_book;

namespace {

TSceneNode* CentredPicture(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x, float y) {
  TSceneNode* node = NewPicture(name, file, parent, x, y);
  node->SetAnchorToImageCenter();
  return node;
}

// Turn by the angle with ease-in, then swing out; the disc takes no clicks meanwhile.
std::unique_ptr<TAnimationPath> SpinThenSwing(TSceneNode* disc, float angle, float ms, float amplitude, float frequency,
                                              float mass, TRotateByTimeAnim*& turn, TPendulumAnim*& swing) {
  turn = new TRotateByTimeAnim(disc, angle, ms, EEaseIn, false, false);
  swing = new TPendulumAnim(disc, amplitude, 40.0f, frequency, mass, false, true);
  auto path = std::make_unique<TAnimationPath>(turn, false);
  path->AddPathNode(swing);
  path->AddOnStartAnimationListener([disc] { disc->m_IsExecutingMouseEvents = false; });
  return path;
}

}  // namespace

void TU1PopupVignette::CreateSky() {
  const std::string art = kArt;
  m_Sky = CentredPicture("Sky", art + "Sky_disc.png", m_OpenBookRoot, 515.5f, 312.5f);
  m_Sky->AddBoundingVolume(new TBoundingCircle(TVec3(m_Sky->GetCurrentVisualWidth() / 2.0f,
                                                     m_Sky->GetCurrentVisualHeight() / 2.0f, 0),
                                               265.0f, "Sky"),
                           0);
  m_Sky->m_IsExecutingMouseEvents = true;
  m_Sky->m_CursorID = kHandCursor;
  m_Sky->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSkyPress(); });
  m_Moon = CentredPicture("Moon", art + "moon.png", m_OpenBookRoot, 635.0f, 81.0f);
  m_Sun = CentredPicture("Sun", art + "sun.png", m_OpenBookRoot, 368.0f, 412.0f);
  m_Stars = NewPicture("Stars", art + "Stars_clouds.png", m_OpenBookRoot, 515.0f, 312.0f);
  m_Stars->Transform()->m_Anchor.SetVec(194.0f, 197.0f, 0.0f);
  AddPixelHit(m_Stars);
  m_Stars->m_IsExecutingMouseEvents = true;
  m_Stars->m_CursorID = kHandCursor;
  m_Stars->SetOnMouseLeftButtonPressCallBackFunction([this] { OnStarsPress(); });
}

void TU1PopupVignette::CreateSkyAnimations() {
  m_SkyRotationAnim = SpinThenSwing(m_Sky, 900.0f, 1500.0f, 10.0f, 3.0f, 20.0f, m_SkyRotateByAnim, m_SkyPendulumAnim);
  m_StarsRotationAnim =
      SpinThenSwing(m_Stars, 540.0f, 1000.0f, 7.0f, 4.0f, 30.0f, m_StarsRotateByAnim, m_StarsPendulumAnim);
  // Once the phoenix is up both discs stay still for good, even when a spin ends later.
  m_SkyRotationAnim->AddOnStopAnimationListener(
      [this] { m_Sky->m_IsExecutingMouseEvents = !m_saveState->m_PhoenixPositioned; });
  m_StarsRotationAnim->AddOnStopAnimationListener(
      [this] { m_Stars->m_IsExecutingMouseEvents = !m_saveState->m_PhoenixPositioned; });

  // The moon: its line (played in reverse it rises to 81), then a short pause beside its
  // spring, then a jiggle.
  m_MoonLinePathAnim = new TLinePathTimeAnim(m_Moon, TVec3(635, 81, 0), TVec3(635, 411, 0), 500.0f, false, false);
  m_MoonLinePathAnim->SetEaseType(EEaseIn);
  m_MoonLinePathAnim->m_IsPlayingInReverse = true;
  m_MoonSpringAnim = new TSpringAnim(m_Moon, EYAxis, 0.25f, 2.0f, 30.0f, 81.0f, -300.0f, 0.0f);
  m_MoonJiggleAnim = new TScaleJiggleAnim(m_Moon, 3.0f, 0.15f, 2.5f, ESquishSquash);
  m_MoonMovementAnim = std::make_unique<TAnimationPath>(m_MoonLinePathAnim, false);
  m_MoonMovementAnim->AddPathNode(new TDelayAnim(false, 200.0f));
  m_MoonMovementAnim->AddAnimationToLastNode(m_MoonSpringAnim);
  m_MoonMovementAnim->AddPathNode(m_MoonJiggleAnim);

  m_SunLinePathAnim = new TLinePathTimeAnim(m_Sun, TVec3(368, 90, 0), TVec3(368, 412, 0), 500.0f, false, false);
  m_SunLinePathAnim->SetEaseType(EEaseIn);
  m_SunSpringAnim = new TSpringAnim(m_Sun, EYAxis, 0.25f, 2.0f, 30.0f, 411.0f, -300.0f, 0.0f);
  m_SunJiggleAnim = new TScaleJiggleAnim(m_Sun, 3.0f, 0.15f, 2.5f, ESquishSquash);
  m_SunMovementAnim = std::make_unique<TAnimationPath>(m_SunLinePathAnim, false);
  m_SunMovementAnim->AddPathNode(new TDelayAnim(false, 250.0f));
  m_SunMovementAnim->AddAnimationToLastNode(m_SunSpringAnim);
  m_SunMovementAnim->AddAnimationToLastNode(m_SunJiggleAnim);

  // The opening's moon rise is a copy of the moon's movement as it stands now (to 81).
  m_MoonPopupAnim.reset(dynamic_cast<TAnimationPath*>(m_MoonMovementAnim->Clone().release()));
  m_MoonPopupAnim->SetSceneNode(m_Moon);
  m_MoonPopupLinePathAnim = dynamic_cast<TLinePathTimeAnim*>(m_MoonPopupAnim->m_PathNodes[0]->m_Animations[0]);
  m_MoonPopupSpringAnim = dynamic_cast<TSpringAnim*>(m_MoonPopupAnim->m_PathNodes[1]->m_Animations[1]);
  TSceneNode* sky = m_Sky;
  m_MoonPopupAnim->AddOnStartAnimationListener([sky] { sky->m_IsExecutingMouseEvents = false; });
  m_MoonPopupAnim->AddOnStopAnimationListener([sky] { sky->m_IsExecutingMouseEvents = true; });

  // The stars spring up: a swing, a bounce on y and a growth from nothing, together.
  auto* swing = new TPendulumDiffEqAnim(m_Stars, 0.0f, 0.5f, 1.0f, 0.5f, 30.0f, -100.0f, 0.0f, 0.0f, 0.0f);
  m_StarsPopupAnim = std::make_unique<TAnimationPath>(swing, false);
  m_StarsPopupAnim->AddAnimationToLastNode(new TSpringAnim(m_Stars, EYAxis, 0.2f, 2.0f, 30.0f, 312.0f, -300.0f, 0.0f));
  m_StarsPopupAnim->AddAnimationToLastNode(
      new TScaleTimeAnim(m_Stars, TVec3(0, 0, 1), TVec3(1, 1, 1), 300.0f, false, false));
  TSceneNode* stars = m_Stars;
  m_StarsPopupAnim->AddOnStartAnimationListener([stars] { stars->m_IsExecutingMouseEvents = false; });
  m_StarsPopupAnim->AddOnStopAnimationListener([stars] { stars->m_IsExecutingMouseEvents = true; });
}

void TU1PopupVignette::OnSkyPress() {
  m_SkyRotationAnim->StartAnimation();
  m_IsDay = !m_IsDay;
  if (m_IsDay) {
    m_MoonLinePathAnim->m_IsPlayingInReverse = false;
    m_MoonSpringAnim->m_Spring->m_AnchorPosition = 411.0f;
    m_SunLinePathAnim->m_IsPlayingInReverse = true;
    m_SunSpringAnim->m_Spring->m_AnchorPosition = 90.0f;
  } else {
    m_MoonLinePathAnim->m_IsPlayingInReverse = true;
    m_MoonSpringAnim->m_Spring->m_AnchorPosition = 81.0f;
    m_SunLinePathAnim->m_IsPlayingInReverse = false;
    m_SunSpringAnim->m_Spring->m_AnchorPosition = 412.0f;
  }
  m_MoonMovementAnim->StartAnimation();
  m_SunMovementAnim->StartAnimation();
  PlaySoundEvent("SFX_SkySpin");
}

void TU1PopupVignette::OnStarsPress() {
  m_StarsRotationAnim->StartAnimation();
  m_CloudsShowing = !m_CloudsShowing;
  PlaySoundEvent("SFX_StarSpin");
}
