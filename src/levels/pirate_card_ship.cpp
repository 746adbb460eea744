#include "levels/pirate_card_ship.h"

#include <string>

#include "core/records/pirate_card_records.h"
#include "levels/pirate_card_cannon.h"
#include "levels/pirate_card_level.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"
#include "script/api/dialog_api.h"

namespace {
const std::string kArt = "DATA\\ART\\Chapter1\\Pirate_Card\\";
}  // namespace

TPirateCardShip::TPirateCardShip(TPirateCardLevel* level, const TVec3& position)
    : TBaseSceneNode(position, nullptr), m_PirateCardLevel(level), m_SaveState(level->SaveState()) {
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_PirateRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_Root);
  m_Ship = new TSceneNode("Ship", kArt + "pirate_ship.png", TVec3(0, 378, 0), m_Root, true);
  m_Coconuts = new TSceneNode("Coconuts", kArt + "coconuts.png", TVec3(274, 394, 0), m_Root, true);
  m_Coconuts->AddFrameBoundingFrame(0, false);
  m_Coconuts->m_IsExecutingMouseEvents = true;
  m_Coconuts->m_CursorID = 14;
  m_Coconuts->SetOnMouseLeftButtonPressCallBackFunction([this] { LoadCannon(); });
  m_Coconuts->Transform()->SetVisible(false);
  m_Cannon = new TPirateCardCannon(this, level, TVec3(360, 360, 0));
  m_Root->AddChild(m_Cannon, true);
  m_Cannon->Transform()->SetVisible(false);
}

void TPirateCardShip::AddPirate(TBaseSceneNode* pirate) { m_PirateRoot->AddChild(pirate, true); }

void TPirateCardShip::ApplySaveState() {
  if (m_SaveState == nullptr) return;
  if (m_SaveState->m_CannonPlaced) m_Cannon->Transform()->SetVisible(true);
  if (m_SaveState->m_CoconutPlaced) m_Coconuts->Transform()->SetVisible(true);
  if (m_SaveState->m_CloudPlaced) m_Transform->m_Position.Add(-165, 0, 0);
}

void TPirateCardShip::RevealMast() {
  if (m_SaveState != nullptr) m_SaveState->m_IsMastUp = true;
}

void TPirateCardShip::LoadCannon() {
  if (!m_Cannon->Transform()->Visible()) {
    ShowTip("TIP_PirateShip_CannonNotYetAdded");
  } else if (m_Cannon->CannonLoaded()) {
    ShowTip("TIP_PirateShip_CannonAlreadyLoaded");
  } else {
    PlaySoundEvent("SFX_Loading_Cannon");
    m_Cannon->LoadCannon();
    m_Coconuts->m_IsExecutingMouseEvents = false;
  }
}

void TPirateCardShip::OnCannonLoaded() { m_Coconuts->m_IsExecutingMouseEvents = true; }

void TPirateCardShip::EnableCannon() { m_Cannon->EnableCannon(); }
