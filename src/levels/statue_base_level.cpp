/*
 * Runs a stage of four marionettes that are dropped in, pushed and given instruments by script
 * calls. Each marionette is a node holding stills and clips, of which one at most is visible, and
 * a clip's stop callback moves it on to its next still. Progress goes into the level's save record
 * before a clip starts, and each entry rebuilds the stage from that record by running the same
 * steps without animation. The Leaving flag cuts the callbacks off from the game while the level
 * is being left or destroyed.
 */
#include "levels/statue_base_level.h"

#include "levels/level_factory.h"
#include "levels/tree_room_common.h"
#include "platform/logger.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/glint_api.h"
#include "script/api/item_state_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/video.h"
#include "services/video_scene_node.h"

namespace {

constexpr int32_t kMainGround = 1;
const std::string kArt = "DATA\\ART\\Chapter3\\CH3_HUB_MINI_GAME\\";
const std::string kVideos = "DATA\\Videos\\";

// What sets one marionette apart. The letter goes into its file names: "V" gives M_V_Root.png and
// M_V_Play_x264.mp4.
struct TMuppetRow {
  const char* letter;  // of the file names
  float rootX, rootY;
  bool hasDrop;
  const char* sound;
  const char* clickArea;
  float x, y;  // on the statue base
};

// Indexed by EMuppet, so the rows must keep the enum's order. Only the horn has a drop clip of its
// own; the other three arrive together in the level's M_Enter.mp4.
const TMuppetRow kMuppets[ENumMuppets] = {
    {"V", 0, 0, false, "SFX_PlaceViolin", "CRECT_Violin", 144, 155},
    {"T", 2, 1, false, "SFX_PlaceTimpani", "CRECT_Timpani", 328, 143},
    {"C", 0, 0, false, "SFX_PlaceCello", "CRECT_Cello", 435, 112},
    {"H", 0, 0, true, "SFX_PlaceHorn", "CRECT_FrenchHorn", 647, 107},
};

TVideoSceneNode* AddClip(TBaseSceneNode* parent, const std::string& file) {
  auto* clip = new TVideoSceneNode(file, "");
  parent->AddChild(clip, true);
  return clip;
}

// A clip that cannot play has already delivered its stop (its end steps ran); the log
// says why.
void PlayLogged(TVideoSceneNode* clip) {
  // The stop callback can run inside this call, so callers show the clip and tell the level of its
  // start beforehand. Code that follows a call has to ask again whether the clip is playing, as
  // ApplySaveState does.
  clip->Play();
  if (!clip->Video()->IsPlaying()) LogError("Level video " + clip->Video()->VideoFileName() + " could not be played");
}

void StopQuietly(TVideoSceneNode* clip) {
  // A marionette without a drop clip passes null here.
  if (clip == nullptr) return;
  TVideo* video = clip->Video();
  if (!video->IsPlaying()) return;
  // The stop callback stays: the level's Leaving flag keeps it from game steps.
  clip->Stop();
}

}  // namespace

// ---- the marionette ---------------------------------------------------------------------

TStatueBaseMuppet::TStatueBaseMuppet(TStatueBaseLevel* level, EMuppet id) : m_level(level), m_id(id) {
  const TMuppetRow& row = kMuppets[id];
  const std::string letter = row.letter;
  m_root = new TSceneNode("root", kArt + "M_" + letter + "_Root.png", TVec3(row.rootX, row.rootY, 0), this, true);
  m_playRoot = new TSceneNode("play", kArt + "M_" + letter + "_Play_Root.png", TVec3(0, 0, 0), this, true);
  if (row.hasDrop) {
    m_dropVid = AddClip(this, kVideos + "M_" + letter + "_Enter_x264.mp4");
    m_dropVid->Video()->SetOnStopCallbackFunction([this] {
      // The level's stop notice is given here and not in OnDropVidStop, because Drop(false) calls
      // that method directly without having started a clip.
      if (m_level->Leaving()) return;
      m_level->OnMuppetVidStop();
      OnDropVidStop();
    });
  }
  m_playVid = AddClip(this, kVideos + "M_" + letter + "_Play_x264.mp4");
  m_playVid->Video()->SetOnStopCallbackFunction([this] {
    if (!m_level->Leaving()) OnPlayVidStop();
  });
  m_pushVid = AddClip(this, kVideos + "M_" + letter + "_Push_x264.mp4");
  m_pushVid->Video()->SetOnStopCallbackFunction([this] {
    if (!m_level->Leaving()) OnPushVidStop();
  });
  const std::string sound = row.sound;
  m_playAudioDelay = std::make_unique<TDelayAnim>(false, 0.0f, [sound] { PlaySoundEvent(sound); });
  Transform()->m_Position = TVec3(row.x, row.y, 0);
  // Nothing is visible until Drop or a restored record shows a part.
  Show(EPartNone);
}

TStatueBaseMuppet::~TStatueBaseMuppet() {
  for (TVideoSceneNode* clip : {m_dropVid, m_playVid, m_pushVid})
    if (clip != nullptr) {
      // The callback goes before the stop: it would ask the level for its Leaving flag, and the
      // level may already be partly destroyed when its nodes are freed.
      clip->Video()->SetOnStopCallbackFunction(nullptr);
      clip->Stop();
    }
  tree_room::QuietFree(m_playAudioDelay);
}

const char* TStatueBaseMuppet::ClickArea() const { return kMuppets[m_id].clickArea; }

bool TStatueBaseMuppet::AnyVideoPlaying() const {
  for (TVideoSceneNode* clip : {m_dropVid, m_playVid, m_pushVid})
    if (clip != nullptr && clip->Video()->IsPlaying()) return true;
  return false;
}

// Makes the given part the only visible one; EPartNone hides them all. Asking for a part whose
// node is null hides the rest and shows nothing, which is why Drop tests m_dropVid before it shows
// the clip.
void TStatueBaseMuppet::Show(EPart part) {
  m_shown = part;
  const std::pair<TBaseSceneNode*, EPart> parts[] = {{m_root, EPartRoot},
                                                     {m_playRoot, EPartPlayRoot},
                                                     {m_dropVid, EPartDropVid},
                                                     {m_playVid, EPartPlayVid},
                                                     {m_pushVid, EPartPushVid}};
  for (const auto& [node, which] : parts)
    if (node != nullptr) node->Transform()->SetVisible(which == part);
}

void TStatueBaseMuppet::StopVideos() {
  for (TVideoSceneNode* clip : {m_dropVid, m_playVid, m_pushVid}) StopQuietly(clip);
}

void TStatueBaseMuppet::Drop(bool animated) {
  // Recorded before the clip plays, so leaving in the middle of it still finds the marionette in
  // place on the next entry.
  m_level->OnMuppetDrop(m_id);
  if (m_dropVid != nullptr) Show(EPartDropVid);
  MoveToBottomLayer();
  if (!animated) {
    // Without animation the end step runs at once, giving the same resting state as a finished
    // clip.
    OnDropVidStop();
    return;
  }
  if (m_dropVid == nullptr) return;
  PlaySoundEvent("SFX_PlaceMuppet");
  m_level->OnMuppetVidStart();
  PlayLogged(m_dropVid);
}

void TStatueBaseMuppet::OnDropVidStop() {
  Show(EPartRoot);
  SetItemActiveVisible(ClickArea(), true);
  // The glint's group bears the click area's name, by which PlaceInstrument removes it again.
  AddGlint(ClickArea(), ClickArea());
}

void TStatueBaseMuppet::PlaceInstrument(bool animated) {
  m_level->OnMuppetPlaceInstrument(m_id);
  Show(EPartPlayRoot);
  // Undoes what OnDropVidStop switched on. When the record is restored, Drop(false) therefore has
  // to come first; the other way round, the area and its glint would stay on.
  SetItemActiveVisible(ClickArea(), false);
  RemoveGlintGroup(ClickArea());
  // Kept as the band has always done it: the horn raises the music on every entry once
  // it holds its instrument.
  if (m_id == EHorn) IncMusicLayer();
  if (animated) PlayMusic(true);
}

void TStatueBaseMuppet::PlayMusic(bool animated) {
  Show(EPartPlayVid);
  MoveToBottomLayer();
  if (!animated) {
    OnPlayVidStop();
    return;
  }
  // The level's music gives way to the marionette's own sound; OnPlayVidStop starts it again.
  StopMusicSequence();
  m_level->OnMuppetVidStart();
  m_playAudioDelay->StartAnimation();
  PlayLogged(m_playVid);
}

// Skipped when the level is being left, so a clip cut short by the exit does not restart this
// level's music.
void TStatueBaseMuppet::OnPlayVidStop() {
  m_level->OnMuppetVidStop();
  Show(EPartPlayRoot);
  PlayCurrentLevelMusic();
}

// Changes nothing in the record. It ends on the root still, the pose without an instrument, so it
// is meant for a marionette that has not been given one.
void TStatueBaseMuppet::Push() {
  PlaySoundEvent("SFX_PushMuppet");
  m_level->OnMuppetVidStart();
  MoveToBottomLayer();
  Show(EPartPushVid);
  PlayLogged(m_pushVid);
}

void TStatueBaseMuppet::OnPushVidStop() {
  m_level->OnMuppetVidStop();
  Show(EPartRoot);
}

// ---- the level ----------------------------------------------------------------------------

TStatueBaseLevel::TStatueBaseLevel(TStatueBaseSaveState* record)
    : TBaseLevelSceneGraph("STATUEBASE", EStatueBase),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TStatueBaseLevel")),
      m_saveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  // Without a record from the caller the level works on a private one, so the code below uses
  // m_saveState without a null test.
  CreateObjects();
}

TStatueBaseLevel::~TStatueBaseLevel() {
  m_Leaving = true;
  if (m_dropVid != nullptr) {
    m_dropVid->Video()->SetOnStopCallbackFunction(nullptr);
    m_dropVid->Stop();
  }
}

void TStatueBaseLevel::CreateObjects() {
  m_muppetRoot = new TBaseSceneNode();
  AddNode(0, m_muppetRoot, kMainGround);
  for (int i = 0; i < ENumMuppets; ++i) {
    m_muppets[i] = new TStatueBaseMuppet(this, static_cast<EMuppet>(i));
    m_muppetRoot->AddChild(m_muppets[i], true);
  }
  // This one clip brings in the violin, timpani and cello marionettes; they stay hidden until it
  // stops and OnDropStop puts each in its place.
  m_dropVid = AddClip(m_muppetRoot, kVideos + "M_Enter.mp4");
  m_dropVid->Transform()->m_Position = TVec3(141, 109, 0);
  m_dropVid->Video()->SetOnStopCallbackFunction([this] {
    if (!m_Leaving) OnDropStop();
  });
}

void TStatueBaseLevel::OnScreenEnter() {
  // Must come before ApplySaveState, which may start the entry clip: with the flag still set from
  // the last exit, that clip's stop would be ignored and the three marionettes would not appear.
  m_Leaving = false;
  ApplySaveState();
}

void TStatueBaseLevel::ApplySaveState() {
  for (TStatueBaseMuppet* muppet : m_muppets) {
    const EMuppet id = muppet->Id();
    muppet->Reset();
    if (m_saveState->GetMuppetPlaced(id) && m_saveState->GetMuppetDropped(id)) {
      muppet->Drop(false);
      if (m_saveState->GetInstrumentPlaced(id)) muppet->PlaceInstrument(false);
    }
  }
  // The violin stands for all three. On a first visit the loop above restores nothing, the three
  // are recorded as dropped and the clip plays; on the second the loop sets them down and this
  // block is skipped.
  if (!m_saveState->GetMuppetDropped(EViolin)) {
    PlaySoundEvent("SFX_DropMuppets");
    for (EMuppet id : {EViolin, ETimpani, ECello}) OnMuppetDrop(id);
    OnMuppetVidStart();
    PlayLogged(m_dropVid);
  }
  // A clip left running on an earlier visit must not leave the band's areas off.
  bool playing = m_dropVid->Video()->IsPlaying();
  for (TStatueBaseMuppet* muppet : m_muppets) playing = playing || muppet->AnyVideoPlaying();
  if (!playing) EnableMouse(true);
}

void TStatueBaseLevel::OnDropStop() {
  for (EMuppet id : {EViolin, ETimpani, ECello}) m_muppets[id]->Drop(false);
  // One notice for the one clip, matching the single OnMuppetVidStart in ApplySaveState, although
  // three marionettes were set down.
  OnMuppetVidStop();
}

// Also reached through Drop(false) on every restore, where it only writes the same values again.
void TStatueBaseLevel::OnMuppetDrop(EMuppet id) {
  m_saveState->SetMuppetPlaced(id, true);
  m_saveState->SetMuppetDropped(id, true);
}

void TStatueBaseLevel::OnMuppetPlaceInstrument(EMuppet id) { m_saveState->SetInstrumentPlaced(id, true); }

// False switches all five areas off; true switches on those the record still allows. The horn's
// two areas are never on together: with no marionette there CRECT_PlaceMarrionette is on, once it
// stands CRECT_FrenchHorn is, and with the horn placed neither.
void TStatueBaseLevel::EnableMouse(bool enabled) {
  const TStatueBaseSaveState& r = *m_saveState;
  SetItemActiveVisible("CRECT_Violin", enabled && !r.GetInstrumentPlaced(EViolin));
  SetItemActiveVisible("CRECT_Timpani", enabled && !r.GetInstrumentPlaced(ETimpani));
  SetItemActiveVisible("CRECT_Cello", enabled && !r.GetInstrumentPlaced(ECello));
  SetItemActiveVisible("CRECT_FrenchHorn", enabled && r.GetMuppetPlaced(EHorn) && !r.GetInstrumentPlaced(EHorn));
  SetItemActiveVisible("CRECT_PlaceMarrionette", enabled && !r.GetMuppetPlaced(EHorn));
}

void TStatueBaseLevel::OnScreenExit() {
  // Set before the clips are stopped, since their stop callbacks read it.
  m_Leaving = true;
  StopQuietly(m_dropVid);
  for (TStatueBaseMuppet* muppet : m_muppets) muppet->StopVideos();
}

void TStatueBaseLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                       std::string& result) {
  struct TCall {
    const char* name;
    EMuppet id;
    int kind;  // 0 instrument, 1 drop, 2 push
  };
  // Each script name leads to a marionette and a kind of step: "PLACE_MUPPET" gives EHorn and 1,
  // so the horn's marionette drops with its clip.
  static const TCall kCalls[] = {
      {"PLACE_VIOLIN", EViolin, 0}, {"PLACE_TIMPANI", ETimpani, 0}, {"PLACE_CELLO", ECello, 0},
      {"PLACE_HORN", EHorn, 0},     {"PLACE_MUPPET", EHorn, 1},     {"PUSH_VIOLIN", EViolin, 2},
      {"PUSH_TIMPANI", ETimpani, 2}, {"PUSH_CELLO", ECello, 2},      {"PUSH_HORN", EHorn, 2},
  };
  // The names are compared as the script wrote them.
  for (const TCall& call : kCalls) {
    if (functionName != call.name) continue;
    // Cleared only for a name from the table; for others the result reaches the base class as it
    // came.
    result.clear();
    TStatueBaseMuppet* muppet = m_muppets[call.id];
    if (call.kind == 0) muppet->PlaceInstrument(true);
    if (call.kind == 1) muppet->Drop(true);
    if (call.kind == 2) muppet->Push();
    return;
  }
  TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
}
