#pragma once
// The game's single 3-D camera: a look-at view and a perspective projection, computed
// once when the camera is made, and the mapping of world points to the design screen.
#include <cstdint>
#include <vector>

#include "platform/matrices.h"
#include "platform/vectors.h"

class TLight;

class TCamera {
 public:
  // Each vector may be null and then takes its default: position (0, 0, -200),
  // look-at direction (0, 0, 1), up (0, 1, 0). The camera keeps copies.
  TCamera(const TVec3* position, const TVec3* lookAtDirection, const TVec3* up, float fovy,
          float aspectRatio, float zNear, float zFar);

  // The height in world units of one design-screen unit at depth z.
  float GetCorrectiveScale(float z) const;
  TLight* GetLight(int32_t index) const { return m_Lights.at(static_cast<size_t>(index)); }
  int32_t GetNumLights() const { return static_cast<int32_t>(m_Lights.size()); }
  // Maps a world point to design-screen coordinates (1024 x 768, y down) in place.
  TVec3& ProjectPoint(TVec3& p) const;

  TMatrix m_ViewMatrix;
  TMatrix m_ViewInvertMatrix;
  TMatrix m_ProjectionMatrix;
  TMatrix m_ProjectionInvertMatrix;
  TMatrix m_ViewProjectionMatrix;
  TVec3 m_Position;
  TVec3 m_AdjustedPosition;
  TVec3 m_LookAtPos;
  TVec3 m_adjustedLookAtPos;
  TVec3 m_LookAtDirection;
  TVec3 m_adjustedLookAtDirection;
  TVec3 m_Up;
  float m_FOVY = 0;
  float m_AspectRatio = 0;
  float m_ZNear = 0;
  float m_ZFar = 0;
  // Nothing in the game adds lights to the camera; the list stays empty.
  std::vector<TLight*> m_Lights;
  bool m_UpdateViewProjectionMatrix = true;
  TVec3 m_headShift;
  TVec3 m_headShiftSecret;
  float m_followDist = 1.0f;
};
