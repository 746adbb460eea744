#pragma once
// Where a new particle starts, relative to its emitter: a point, a line, a ring, the frame
// between two rectangles, a Bezier curve, a polyline, or the dark pixels of an image.
// Every emitter owns exactly one shape; the emitter scales, turns and moves the position
// a shape gives (particle_emitter.h).
//
// Random draws come from the process-wide generator (platform/random.h), in the order
// each GetParticlePosition states, so one seed repeats a run.
//
// Stored form: a signed 32-bit kind number (its low byte is the kind) in front of the
// kind's own bytes, inside an emitter record. CreateEmitterShape reads both and
// EncodeEmitterShape writes them; each kind describes its bytes once for both ways.
//
// INI form: the keys of a shape lie in the section named after the emitter followed by
// "Shape"; missing or unreadable values read as 0 (vectors (0, 0, 0)) unless a kind
// gives another default. The polyline shape has no INI form.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base_object.h"
#include "platform/vectors.h"

class TBinaryReader;
class TBinaryWriter;
class TIniFile;
class TBezierFunction;
class TLineSegmentFunction;
struct TSprite;

enum TBaseEmitterShapeType : uint8_t {
  TPointEmitterShapeType = 0,
  TCircleEmitterShapeType = 1,
  TLineEmitterShapeType = 2,
  TRectangleEmitterShapeType = 3,
  TBezierEmitterShapeType = 4,
  TImageEmitterShapeType = 5,
  TLineSegmentEmitterShapeType = 6,
};

class TBaseEmitterShape : public TObject {
 public:
  TBaseEmitterShape() = default;
  ~TBaseEmitterShape() override = default;
  TBaseEmitterShape& operator=(const TBaseEmitterShape&) = delete;

  // --- virtual operations, in slot order --------------------------------------------
  // A start position relative to the emitter; attachedTo3D marks a 3-D node's emitter.
  // itemScaleX is passed by the emitter and used by no shape.
  virtual TVec3 GetParticlePosition(bool attachedTo3D, float itemScaleX) = 0;
  virtual TBaseEmitterShapeType GetType() const = 0;
  // The debug outline, moved by the emitter position.
  virtual void Render(const TVec3& emitterPosition, bool attachedTo3D);
  // A copy of the same kind; its item scale is left for the emitter to hand over.
  virtual std::unique_ptr<TBaseEmitterShape> Clone() const = 0;
  // Writes and reads the kind's bytes (those after the kind number).
  virtual void EncodeBinary(TBinaryWriter& out) const = 0;
  virtual void DecodeBinary(TBinaryReader& in) = 0;
  // Writes and reads the keys of the section name + "Shape".
  virtual void Encode(TIniFile& ini, const std::string& name) const = 0;
  virtual void Decode(const TIniFile& ini, const std::string& name) = 0;
  virtual bool CanEmitParticles() const { return true; }

  // Keeps a reference to the emitter's item-scale field, so the shape always sees its
  // current value.
  void SetItemScale(const TVec3& itemScale) { m_ItemScale = &itemScale; }
  // The emitter's item scale, or (1, 1, 1) before an emitter handed it over.
  const TVec3& ItemScale() const;

  const TVec3* m_ItemScale = nullptr;  // not owned: a field of the emitter
};

// Reads a kind number and the shape bytes that follow it. A kind outside 0..6 is refused
// (EBinaryFormatRefused): the record's length cannot be known past it.
std::unique_ptr<TBaseEmitterShape> CreateEmitterShape(TBinaryReader& in);
// Writes the kind number and the shape's bytes, as CreateEmitterShape reads them.
void EncodeEmitterShape(TBinaryWriter& out, const TBaseEmitterShape& shape);

class TPointEmitterShape : public TBaseEmitterShape {
 public:
  explicit TPointEmitterShape(const TVec3& point) : m_Point(point) {}
  explicit TPointEmitterShape(TBinaryReader& in) { DecodeBinary(in); }
  TVec3 GetParticlePosition(bool attachedTo3D, float itemScaleX) override;
  TBaseEmitterShapeType GetType() const override { return TPointEmitterShapeType; }
  void Render(const TVec3& emitterPosition, bool attachedTo3D) override;
  std::unique_ptr<TBaseEmitterShape> Clone() const override;
  void EncodeBinary(TBinaryWriter& out) const override;
  void DecodeBinary(TBinaryReader& in) override;
  void Encode(TIniFile& ini, const std::string& name) const override;
  void Decode(const TIniFile& ini, const std::string& name) override;

  TVec3 m_Point;
};

class TLineEmitterShape : public TBaseEmitterShape {
 public:
  TLineEmitterShape(const TVec3& point1, const TVec3& point2, float radius)
      : m_Point1(point1), m_Point2(point2), m_Radius(radius) {}
  explicit TLineEmitterShape(TBinaryReader& in) { DecodeBinary(in); }
  TVec3 GetParticlePosition(bool attachedTo3D, float itemScaleX) override;
  TBaseEmitterShapeType GetType() const override { return TLineEmitterShapeType; }
  void Render(const TVec3& emitterPosition, bool attachedTo3D) override;
  std::unique_ptr<TBaseEmitterShape> Clone() const override;
  void EncodeBinary(TBinaryWriter& out) const override;
  void DecodeBinary(TBinaryReader& in) override;
  void Encode(TIniFile& ini, const std::string& name) const override;
  void Decode(const TIniFile& ini, const std::string& name) override;

  TVec3 m_Point1;
  TVec3 m_Point2;
  float m_Radius = 0;
};

class TCircleEmitterShape : public TBaseEmitterShape {
 public:
  TCircleEmitterShape(float outerRadius, float innerRadius, const TVec3& center = TVec3(0, 0, 0))
      : m_OuterRadius(outerRadius), m_InnerRadius(innerRadius), m_Center(center) {}
  explicit TCircleEmitterShape(TBinaryReader& in) { DecodeBinary(in); }
  // The radius (not the area) is uniform; the centre follows the emitter's item scale.
  TVec3 GetParticlePosition(bool attachedTo3D, float itemScaleX) override;
  TBaseEmitterShapeType GetType() const override { return TCircleEmitterShapeType; }
  void Render(const TVec3& emitterPosition, bool attachedTo3D) override;
  std::unique_ptr<TBaseEmitterShape> Clone() const override;
  void EncodeBinary(TBinaryWriter& out) const override;
  void DecodeBinary(TBinaryReader& in) override;
  void Encode(TIniFile& ini, const std::string& name) const override;
  void Decode(const TIniFile& ini, const std::string& name) override;

  float m_OuterRadius = 0;
  float m_InnerRadius = 0;
  // The angle of the latest start position; the emitter aims velocities by it.
  float m_RotationOfLastParticle = 0;
  TVec3 m_Center;
};

// The number of straight pieces of a debug circle of the radius.
int32_t CircleOutlineSegments(float radius);

class TRectangleEmitterShape : public TBaseEmitterShape {
 public:
  TRectangleEmitterShape(const TVec3& outerMin, const TVec3& outerMax, const TVec3& innerMin, const TVec3& innerMax,
                         float rotation);
  explicit TRectangleEmitterShape(TBinaryReader& in) { DecodeBinary(in); }
  void Init(const TVec3& outerMin, const TVec3& outerMax, const TVec3& innerMin, const TVec3& innerMax,
            float rotation);
  // The frame between the two rectangles as four bands of equal chance.
  TVec3 GetParticlePosition(bool attachedTo3D, float itemScaleX) override;
  TBaseEmitterShapeType GetType() const override { return TRectangleEmitterShapeType; }
  void Render(const TVec3& emitterPosition, bool attachedTo3D) override;
  std::unique_ptr<TBaseEmitterShape> Clone() const override;
  void EncodeBinary(TBinaryWriter& out) const override;
  void DecodeBinary(TBinaryReader& in) override;
  void Encode(TIniFile& ini, const std::string& name) const override;
  void Decode(const TIniFile& ini, const std::string& name) override;

  TVec3 m_OuterMin;
  TVec3 m_OuterMax;
  TVec3 m_InnerMin;
  TVec3 m_InnerMax;
  float m_Rotation = 0;
};

class TBezierEmitterShape : public TBaseEmitterShape {
 public:
  // Takes the function over.
  TBezierEmitterShape(std::unique_ptr<TBezierFunction> function, float radius, float rotation);
  explicit TBezierEmitterShape(TBinaryReader& in);
  ~TBezierEmitterShape() override;
  TVec3 GetParticlePosition(bool attachedTo3D, float itemScaleX) override;
  TBaseEmitterShapeType GetType() const override { return TBezierEmitterShapeType; }
  void Render(const TVec3& emitterPosition, bool attachedTo3D) override;
  // Copies the nodes as they are, also a curve of fewer than three nodes.
  std::unique_ptr<TBaseEmitterShape> Clone() const override;
  void EncodeBinary(TBinaryWriter& out) const override;
  void DecodeBinary(TBinaryReader& in) override;
  // The curve's keys start with "Bezier"; Decode replaces the curve with the one read.
  void Encode(TIniFile& ini, const std::string& name) const override;
  void Decode(const TIniFile& ini, const std::string& name) override;

  std::unique_ptr<TBezierFunction> m_BezierFunction;
  float m_Radius = 0;
  float m_Rotation = 0;
};

class TLineSegmentEmitterShape : public TBaseEmitterShape {
 public:
  // Clones the source's polyline and copies radius and rotation.
  explicit TLineSegmentEmitterShape(const TLineSegmentEmitterShape& source);
  explicit TLineSegmentEmitterShape(TBinaryReader& in);
  ~TLineSegmentEmitterShape() override;
  // The parameter runs along the stored length of the polyline.
  TVec3 GetParticlePosition(bool attachedTo3D, float itemScaleX) override;
  TBaseEmitterShapeType GetType() const override { return TLineSegmentEmitterShapeType; }
  void Render(const TVec3& emitterPosition, bool attachedTo3D) override;
  std::unique_ptr<TBaseEmitterShape> Clone() const override;
  void EncodeBinary(TBinaryWriter& out) const override;
  void DecodeBinary(TBinaryReader& in) override;
  // No INI form: Encode writes nothing and Decode leaves the shape as it is.
  void Encode(TIniFile& ini, const std::string& name) const override;
  void Decode(const TIniFile& ini, const std::string& name) override;

  std::unique_ptr<TLineSegmentFunction> m_LineSegmentFunction;
  float m_Radius = 0;
  float m_Rotation = 0;
};

// The image an image shape's INI form names when it names none.
extern const char* const kDefaultEmitterShapeImage;

// Emits from the pixels of an image, weighted by how dark they are: a pixel's weight is
// 255 minus its blue byte, so pixels with blue 255 never emit. A pixel is found from a
// random target through the running sums of the weights.
class TImageEmitterShape : public TBaseEmitterShape {
 public:
  // Loads the image (not uploaded) and builds the tables; an empty or missing path gives
  // a shape without data.
  TImageEmitterShape(const std::string& imagePath, const TVec3& center, const TVec3& scale, float rotation);
  // Reads the stored form, then loads the image it names.
  explicit TImageEmitterShape(TBinaryReader& in);
  TVec3 GetParticlePosition(bool attachedTo3D, float itemScaleX) override;
  TBaseEmitterShapeType GetType() const override { return TImageEmitterShapeType; }
  void Render(const TVec3& emitterPosition, bool attachedTo3D) override;
  // Built from the path again: the image is loaded anew and the tables rebuilt.
  std::unique_ptr<TBaseEmitterShape> Clone() const override;
  void EncodeBinary(TBinaryWriter& out) const override;
  void DecodeBinary(TBinaryReader& in) override;
  // Decode loads the image it names (kDefaultEmitterShapeImage when the key is missing)
  // and rebuilds the tables; a missing scale reads as (1, 1, 1).
  void Encode(TIniFile& ini, const std::string& name) const override;
  void Decode(const TIniFile& ini, const std::string& name) override;
  bool CanEmitParticles() const override;

  void Init(const std::string& imagePath, const TVec3& center, const TVec3& scale, float rotation);
  // Builds the tables from the sprite's pixels (without a sprite the sizes become 0 and
  // the tables stay); frees the sprite's pixels when asked to.
  void Init(TSprite* sprite, const TVec3& center, const TVec3& scale, float rotation, bool disposeSprite);
  void SetImage(TSprite* sprite, bool disposeSprite);
  // Drops the tables (base emitters keep none); m_canEmit keeps its value.
  void ClearImageData();

  std::string m_ImagePath;
  std::vector<int32_t> m_RandomDataArray;
  std::vector<uint8_t> m_ImageData;
  int32_t m_ImageWidth = 0;
  int32_t m_ImageHeight = 0;
  int32_t m_ArrayLength = 0;
  int32_t m_RandomLimit = 0;
  TVec3 m_Scale{1, 1, 1};
  TVec3 m_Center;
  float m_Rotation = 0;
  bool m_canEmit = false;
};
