#pragma once
// The subtitles of a movie cut-scene: an XML file beside the movie lists its lines, each
// with a start time, a duration, a label, an optional voice-over and its placing. The
// engine keeps one display node per line under a root of its own, which the cut-scene
// player updates with the movie's time and renders on top of the movie.
//
// A file is outside input: one without its two sizes is refused, and an entry that is
// not an element or has no "Position" is skipped; each of these is logged as a warning.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vectors.h"
#include "scene/nodes/base_scene_node.h"

class TXNode;
class TSoundWrp;
class TTextSceneNode;
class TAlphaAnim;

class TSubtitle {
 public:
  TSubtitle();
  ~TSubtitle();  // stops a voice-over that still plays
  TSubtitle(const TSubtitle&) = delete;
  TSubtitle& operator=(const TSubtitle&) = delete;

  // A subtitle read from one entry element.
  static std::unique_ptr<TSubtitle> CreateDecode(const TXNode& node);
  void Decode(const TXNode& node);
  // Plays the voice-over once, when there is one.
  void PlayVO();

  float m_StartTime = 0;
  float m_Duration = 0;
  std::string m_TextLabel;
  std::string m_SoundFile;
  float m_MaxTextWidth = -1;
  std::string m_FontLabel;
  float m_FadeInDuration = 0;
  float m_FadeOutDuration = 0;
  TVec3 m_Position{0, 0, 0};
  uint8_t m_Justification = 1;
  uint8_t m_VerticalJustification = 1;
  uint8_t m_RedTint = 255;
  uint8_t m_GreenTint = 255;
  uint8_t m_BlueTint = 255;
  std::unique_ptr<TSoundWrp> m_SoundWrp;
};

// "Left", "Center", "Right" (and "Top", "Center", "Bottom") give 0, 1, 2; the words are
// compared exactly, any other word gives 0.
uint8_t SubtitleJustification(const std::string& word);
uint8_t SubtitleVerticalJustification(const std::string& word);

// One subtitle line in the scene graph: hidden until its line starts.
class TSubtitleDisplay : public TBaseSceneNode {
 public:
  TSubtitleDisplay(TSubtitle* subtitle, float videoX, float videoY, float videoWidth, float videoHeight);
  ~TSubtitleDisplay() override;

  void FadeIn();
  void FadeOut();

  TSubtitle* m_Subtitle;  // not owned
  TTextSceneNode* m_Text;  // a child
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
  // Faded in once already.
  bool m_Shown = false;
};

// How a line stands against the step of movie time from the previous update to this one.
enum TSubtitleShown : int32_t {
  ESubtitleNotYet = 0,
  ESubtitleStartsNow = 1,
  ESubtitleShowing = 2,
  ESubtitleEndsNow = 3,
  ESubtitleOver = 4
};
TSubtitleShown CheckSubtitleShown(const TSubtitle& subtitle, float previousTime, float currentTime);

class TSubtitleEngine {
 public:
  TSubtitleEngine();
  ~TSubtitleEngine();
  TSubtitleEngine(const TSubtitleEngine&) = delete;
  TSubtitleEngine& operator=(const TSubtitleEngine&) = delete;

  void ClearSubtitles();
  // The subtitles of a movie whose top-left corner is at (videoX, videoY) design units;
  // a missing file means no subtitles.
  void LoadSubtitle(const std::string& fileName, float videoX, float videoY);
  // videoTime: the movie's time in ms; dt: the frame time in ms.
  void Update(float videoTime, float dt);
  void Render();

  int32_t Count() const { return static_cast<int32_t>(m_Subtitles.size()); }
  TSubtitle* Subtitle(int32_t index) const { return m_Subtitles[static_cast<size_t>(index)].get(); }
  TSubtitleDisplay* Display(int32_t index) const { return m_SubtitleSceneNodes[static_cast<size_t>(index)]; }

  std::vector<std::unique_ptr<TSubtitle>> m_Subtitles;
  std::vector<TSubtitleDisplay*> m_SubtitleSceneNodes;  // children of the root
  float m_CurrentFrameElapsedTime = 0;
  float m_PrevFrameElapsedTime = 0;
  std::unique_ptr<TBaseSceneNode> m_Root;
};
