#pragma once
// The stand-in every vignette class is until its own close-up is built: a labelled
// placeholder picture in the middle of the screen on the frame its factory row names, the
// gauge bound to the record's skip state and charging while open, and a click on the
// picture that closes it. The frame adds what every close-up of that shape does (a click
// outside closes it, a held item goes home; a persistent one neither veils nor stops the
// world). Each class of the stand-in rows is a name for it, so the factory's rules and the
// sample work now; a close-up's own class moves its row to the own-class rows.
#include <string>

#include "core/save_state_registries.h"
#include "vignettes/vignette_factory.h"
#include "vignettes/vignette_frames.h"

class TSceneNode;

// What every stand-in has, whatever its frame.
class TStandInPart {
 public:
  virtual ~TStandInPart() = default;
  TVignetteBaseSaveState* Record() const { return m_Record; }
  // The placeholder's picture: data\Art\Vignettes\StandIns\<name>.png, 400 x 300, its
  // centre at (512, 315).
  static std::string PicturePath(const std::string& name);

  TSceneNode* m_Picture = nullptr;

 protected:
  explicit TStandInPart(TVignetteBaseSaveState* record) : m_Record(record) {}
  // Adds the picture to the close-up's content, closing it on a click.
  void AddPicture(TVignette& vignette);
  void BindGauge(TVignette& vignette);

 private:
  TVignetteBaseSaveState* m_Record;  // the profile's, not owned
};

// The frame of each shape with the stand-in's geometry: the inside reaches 50 pixels
// beyond the picture on every side, (262, 115)-(762, 515) (the circle and the ellipse
// through that box's middle), so a release inside the frame but off the picture reaches
// the frame's inside.
template <TVignetteFrame F>
class TStandInFrame;

template <>
class TStandInFrame<TVignetteFrame::Persistent> : public TPersistentVignette {
 public:
  explicit TStandInFrame(int32_t kind) : TPersistentVignette(kind) {}
};
template <>
class TStandInFrame<TVignetteFrame::Circle> : public TCircleVignette {
 public:
  explicit TStandInFrame(int32_t kind) : TCircleVignette(kind, 512.0f, 315.0f, 250.0f) {}
};
template <>
class TStandInFrame<TVignetteFrame::Rectangle> : public TRectangleVignette {
 public:
  explicit TStandInFrame(int32_t kind) : TRectangleVignette(kind, 262.0f, 115.0f, 762.0f, 515.0f) {}
};
template <>
class TStandInFrame<TVignetteFrame::Ellipse> : public TEllipseVignette {
 public:
  explicit TStandInFrame(int32_t kind) : TEllipseVignette(kind, 512.0f, 315.0f, 250.0f, 200.0f) {}
};
template <>
class TStandInFrame<TVignetteFrame::CustomCollision> : public TCustomCollisionVignette {
 public:
  explicit TStandInFrame(int32_t kind);
};

template <TVignetteFrame F>
class TVignetteStandIn : public TStandInFrame<F>, public TStandInPart {
 public:
  TVignetteStandIn(int32_t kind, TVignetteBaseSaveState* record) : TStandInFrame<F>(kind), TStandInPart(record) {
    AddPicture(*this);
  }
  void OnVignetteOpened() override { BindGauge(*this); }
};

#define VIGNETTE_STAND_IN_CLASS(Kind, Class, Frame, Record)                                           \
  class Class : public TVignetteStandIn<TVignetteFrame::Frame> {                                      \
   public:                                                                                            \
    explicit Class(TVignetteBaseSaveState* record = nullptr) : TVignetteStandIn(Kind, record) {}      \
  };
VIGNETTE_STAND_IN_ROWS(VIGNETTE_STAND_IN_CLASS)
#undef VIGNETTE_STAND_IN_CLASS
