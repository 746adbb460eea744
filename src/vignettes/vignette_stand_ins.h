#pragma once
// The stand-in every vignette class is until its own close-up is built: a labelled
// placeholder picture in the middle of the screen, the gauge bound to the record's skip
// state and charging while open, and a click on the picture that closes it. Each class of
// the factory's table is a name for it, so the factory's rules and the sample work now;
// a close-up's own class replaces its row.
#include <string>

#include "core/save_state_registries.h"
#include "vignettes/vignette.h"
#include "vignettes/vignette_factory.h"

class TSceneNode;

class TVignetteStandIn : public TVignette {
 public:
  TVignetteStandIn(int32_t kind, TVignetteBaseSaveState* record);
  void OnVignetteOpened() override;
  bool GetStopWorld() const override;
  TVignetteBaseSaveState* Record() const { return m_Record; }
  // The placeholder's picture: data\Art\Vignettes\StandIns\<name>.png, 400 x 300, its
  // centre at (512, 315).
  static std::string PicturePath(const std::string& name);

  TSceneNode* m_Picture = nullptr;

 private:
  TVignetteBaseSaveState* m_Record;  // the profile's, not owned
};

#define VIGNETTE_STAND_IN_CLASS(Kind, Class, Frame, Record)                                    \
  class Class : public TVignetteStandIn {                                                      \
   public:                                                                                     \
    explicit Class(TVignetteBaseSaveState* record = nullptr) : TVignetteStandIn(Kind, record) {} \
  };
VIGNETTE_FACTORY_ROWS(VIGNETTE_STAND_IN_CLASS)
#undef VIGNETTE_STAND_IN_CLASS
