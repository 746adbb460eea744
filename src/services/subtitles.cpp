/*
 * Turns the XML line list of a movie into text nodes and shows each one when the movie reaches its
 * start time. LoadSubtitle makes a TSubtitle (the data and its voice-over) and a TSubtitleDisplay
 * (the node and its two fades) for each accepted entry, and stores the two at the same index of
 * two vectors. Update compares each line with the step from the previous movie time to the new one
 * and, by that index, fades its node in or out and starts its voice-over. The display points at
 * its line, so lines must outlive their nodes.
 */
#include "services/subtitles.h"

#include "platform/archive.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/xml_doc.h"
#include "platform/text/font_bank.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/sound_wrp.h"

namespace {

const char* const kSource = "Subtitles";

// A fade of no duration is immediate: a rate that reaches the end in any step, but stays
// finite so that a step of 0 ms leaves the alpha a number.
float FadeRate(float durationMs) { return durationMs > 0 ? 1000.0f / durationMs : 1.0e9f; }

// The value is clamped before the cast, as a plain cast would wrap: 300 becomes 255 here, not 44,
// and -5 becomes 0. A missing tint reads as 255, which leaves that colour at full strength.
uint8_t TintByte(const TXNode& node, const char* name) {
  const int32_t value = node.GetNodeInteger(name, 255);
  return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

}  // namespace

// ---- one line -------------------------------------------------------------------------

uint8_t SubtitleJustification(const std::string& word) {
  // A missing element and a wrong word differ: Decode passes "Center" when the element is absent,
  // while a word such as "center" matches nothing and falls through to left.
  if (word == "Left") return TLeftJustify;
  if (word == "Center") return TCenterJustify;
  if (word == "Right") return TRightJustify;
  return TLeftJustify;
}

uint8_t SubtitleVerticalJustification(const std::string& word) {
  if (word == "Top") return TVeritcleTopJustify;
  if (word == "Center") return TVeritcleCenterJustify;
  if (word == "Bottom") return TVeritcleBottomJustify;
  return TVeritcleTopJustify;
}

// This and the destructor are defined here because the header only declares TSoundWrp, and the
// unique_ptr member needs the full type to delete it.
TSubtitle::TSubtitle() = default;

TSubtitle::~TSubtitle() = default;

std::unique_ptr<TSubtitle> TSubtitle::CreateDecode(const TXNode& node) {
  auto subtitle = std::make_unique<TSubtitle>();
  subtitle->Decode(node);
  return subtitle;
}

// An exception that leaves this method makes LoadSubtitle skip the entry.
void TSubtitle::Decode(const TXNode& node) {
  m_StartTime = node.GetNodeSingle("StartTime", 0);
  m_Duration = node.GetNodeSingle("Duration", 0);
  m_TextLabel = node.GetNodeString("TextLabel", "");
  m_SoundFile = node.GetNodeString("SoundFile", "");
  m_MaxTextWidth = node.GetNodeSingle("MaxTextWidth", -1);
  m_FontLabel = node.GetNodeString("FontLabel", "");
  m_FadeInDuration = node.GetNodeSingle("FadeInDuration", 0);
  m_FadeOutDuration = node.GetNodeSingle("FadeOutDuration", 0);
  if (std::unique_ptr<TXNode> position = node.GetNode("Position")) {
    m_Position = TVec3(position->GetNodeSingle("X", 0), position->GetNodeSingle("Y", 0),
                       position->GetNodeSingle("Z", 0));
  }
  m_Justification = SubtitleJustification(node.GetNodeString("Justification", "Center"));
  m_VerticalJustification = SubtitleVerticalJustification(node.GetNodeString("VerticalJustification", "Center"));
  m_RedTint = TintByte(node, "RedTint");
  m_GreenTint = TintByte(node, "GreenTint");
  m_BlueTint = TintByte(node, "BlueTint");
  // The old sound goes first, so decoding an entry without a SoundFile into a used object leaves
  // no earlier voice-over behind. The new sound loads its file here, ahead of the moment it has to
  // play.
  m_SoundWrp.reset();
  if (!m_SoundFile.empty()) m_SoundWrp = std::make_unique<TSoundWrp>(m_SoundFile, 1.0f, false);
}

void TSubtitle::PlayVO() {
  if (m_SoundWrp != nullptr) m_SoundWrp->PlaySound();
}

// ---- its node -------------------------------------------------------------------------

TSubtitleDisplay::TSubtitleDisplay(TSubtitle* subtitle, float videoX, float videoY, float videoWidth,
                                   float videoHeight)
    : m_Subtitle(subtitle) {
  m_Text = new TTextSceneNode(GetLabel(subtitle->m_TextLabel), getFont(subtitle->m_FontLabel),
                              subtitle->m_MaxTextWidth,
                              static_cast<TTextSceneNodeJustification>(subtitle->m_Justification),
                              static_cast<TTextSceneNodeVerticleJustification>(subtitle->m_VerticalJustification),
                              1.0f, true, false);
  TTransform* tint = m_Text->Transform();
  // Tint bytes become factors from 0 to 1: 255 gives 1.0 and 51 gives 0.2.
  tint->m_Red = subtitle->m_RedTint / 255.0f;
  tint->m_Green = subtitle->m_GreenTint / 255.0f;
  tint->m_Blue = subtitle->m_BlueTint / 255.0f;
  AddChild(m_Text, true);
  float x = subtitle->m_Position.X();
  float y = subtitle->m_Position.Y();
  // A coordinate of exactly -1 asks for automatic placing; X then becomes the middle of the video.
  // With videoX 100 and a width of 800 that is 500. An absent X is read as 0 and stays 0.
  if (x == -1) x = videoX + videoWidth / 2;
  if (y == -1) {
    y = videoY + videoHeight;
    // The offset depends on the text's measured height, so the text node must exist by now. For a
    // video bottom at 500 and a block 40 high, y is 500 with top, 520 with center and 540 with
    // bottom justification.
    if (subtitle->m_VerticalJustification == TVeritcleCenterJustify) y += m_Text->GetTextBlockHeight() / 2;
    if (subtitle->m_VerticalJustification == TVeritcleBottomJustify) y += m_Text->GetTextBlockHeight();
  }
  const TVec3 position(x, y, subtitle->m_Position.Z());
  Transform()->m_Position = position;
  // Both fades drive the alpha of this node, not of the text child, whose transform carries the
  // tint. FadeRate turns 500 ms into a rate of 2.
  m_FadeInAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, FadeRate(subtitle->m_FadeInDuration), true);
  m_FadeOutAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, FadeRate(subtitle->m_FadeOutDuration), false);
  m_FadeOutAnim->AddOnStopAnimationListener(new THideSceneNodeListener(this));
}

TSubtitleDisplay::~TSubtitleDisplay() {
  // The fades point at this node: they leave the animation engine first.
  m_FadeInAnim.reset();
  m_FadeOutAnim.reset();
}

void TSubtitleDisplay::FadeIn() {
  m_Shown = true;
  // The fade-out is stopped before the node is made visible, so its stop listener cannot hide the
  // node afterwards. Alpha is set to 0 before the fade-in starts, so the text does not flash at
  // full strength.
  m_FadeOutAnim->StopAnimation();
  Transform()->SetVisible(true);
  Transform()->m_Alpha = 0;
  m_FadeInAnim->StartAnimation();
  LogStatus("Show Subtitle:" + m_Subtitle->m_TextLabel, kSource);
}

void TSubtitleDisplay::FadeOut() {
  // Stopped first, so that the two fades do not write the same alpha together.
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StartAnimation();
  LogStatus("Hide Subtitle:" + m_Subtitle->m_TextLabel, kSource);
}

// ---- the engine -----------------------------------------------------------------------

TSubtitleShown CheckSubtitleShown(const TSubtitle& subtitle, float previousTime, float currentTime) {
  // The duration includes the fade-out. Start 1000, duration 3000 and fade-out 500 give a fade
  // start of 3500: the step 990 to 1006 returns ESubtitleStartsNow, 3490 to 3506 ESubtitleEndsNow,
  // and 3506 to 3522 ESubtitleOver.
  const float fadeStart = subtitle.m_StartTime + subtitle.m_Duration - subtitle.m_FadeOutDuration;
  if (subtitle.m_StartTime > currentTime) return ESubtitleNotYet;
  if (fadeStart < previousTime) return ESubtitleOver;
  // A fade start equal to the current time still counts as showing and ends in the next step, so
  // with time running forward a line ends in one step only.
  if (fadeStart >= currentTime)
    return subtitle.m_StartTime >= previousTime ? ESubtitleStartsNow : ESubtitleShowing;
  return ESubtitleEndsNow;
}

TSubtitleEngine::TSubtitleEngine() : m_Root(std::make_unique<TBaseSceneNode>()) {}

TSubtitleEngine::~TSubtitleEngine() { ClearSubtitles(); }

void TSubtitleEngine::ClearSubtitles() {
  // The nodes first: they hold their lines without owning them.
  m_SubtitleSceneNodes.clear();
  m_Root->ClearChildren(true, false);
  m_Subtitles.clear();
  // With both times at 0, a line that starts at 0 still counts as starting in the first step of
  // the next movie.
  m_CurrentFrameElapsedTime = 0;
  m_PrevFrameElapsedTime = 0;
}

void TSubtitleEngine::LoadSubtitle(const std::string& fileName, float videoX, float videoY) {
  // Clearing comes before every early return, so a missing or refused file leaves no lines of the
  // previous movie.
  ClearSubtitles();
  if (!pck_FileExists(fileName)) return;
  try {
    TXDoc document(fileName);
    std::unique_ptr<TXNode> root = document.GetRootNode();
    if (root == nullptr) return;
    float videoWidth = 0, videoHeight = 0;
    try {
      videoWidth = root->ReadSingle("VideoWidth");
      videoHeight = root->ReadSingle("VideoHeight");
    } catch (const EConvertError&) {
      LogWarning("Subtitle file without VideoWidth and VideoHeight refused: " + fileName, kSource);
      return;
    }
    const int32_t count = root->GetNumChildren();
    for (int32_t i = 0; i < count; ++i) {
      std::unique_ptr<TXNode> entry = root->GetNode(i);
      if (entry == nullptr || entry->GetName() == "#text") {
        LogWarning("Subtitle file " + fileName + ": entry " + std::to_string(i) + " is not an element, skipped",
                   kSource);
        continue;
      }
      // Decode would accept a missing Position and leave the line at 0, 0, so the check has to be
      // made here.
      if (entry->GetNode("Position") == nullptr) {
        LogWarning("Subtitle file " + fileName + ": entry " + std::to_string(i) + " without Position, skipped",
                   kSource);
        continue;
      }
      std::unique_ptr<TSubtitle> subtitle;
      try {
        subtitle = TSubtitle::CreateDecode(*entry);
      } catch (const std::exception& error) {
        LogWarning("Subtitle file " + fileName + ": entry " + std::to_string(i) + " skipped: " + error.what(),
                   kSource);
        continue;
      }
      // The display keeps the raw pointer. Moving the unique_ptr into the vector below does not
      // move the line itself, so that pointer stays valid.
      auto* display = new TSubtitleDisplay(subtitle.get(), videoX, videoY, videoWidth, videoHeight);
      display->Transform()->SetVisible(false);
      m_Root->AddChild(display, true);
      m_Subtitles.push_back(std::move(subtitle));
      m_SubtitleSceneNodes.push_back(display);
    }
  } catch (const EXmlError& error) {
    LogWarning("Subtitle file refused: " + fileName + ": " + error.what(), kSource);
    // Entries read before the error are dropped too: a file that fails as XML gives no lines at
    // all.
    ClearSubtitles();
    return;
  }
  m_Root->LoadImageIntoVRAM();
}

void TSubtitleEngine::Update(float videoTime, float dt) {
  m_PrevFrameElapsedTime = m_CurrentFrameElapsedTime;
  m_CurrentFrameElapsedTime = videoTime;
  // While the movie time stands still no line starts or ends, but the nodes below are still
  // updated with dt.
  if (m_CurrentFrameElapsedTime != m_PrevFrameElapsedTime) {
    for (size_t i = 0; i < m_Subtitles.size(); ++i) {
      const TSubtitleShown shown = CheckSubtitleShown(*m_Subtitles[i], m_PrevFrameElapsedTime, m_CurrentFrameElapsedTime);
      // The file lists its lines by start time: nothing behind one that has not started.
      if (shown == ESubtitleNotYet) break;
      // A line starting exactly at one update's time also counts as starting in the
      // next step; it is shown (and its voice-over played) once.
      if (shown == ESubtitleStartsNow && !m_SubtitleSceneNodes[i]->m_Shown) {
        m_SubtitleSceneNodes[i]->FadeIn();
        m_Subtitles[i]->PlayVO();
      } else if (shown == ESubtitleEndsNow) {
        m_SubtitleSceneNodes[i]->FadeOut();
      }
    }
  }
  TMatrix base;
  TMatrixStack stack{&base};
  m_Root->Update(stack, nullptr, dt);
}

void TSubtitleEngine::Render() { m_Root->Render(1024, 768, 1.0f, 1.0f, false, true, false, nullptr, false, nullptr); }
