#pragma once
// Objects around the sprite store's plain TSprite records, so that the scene graph can
// own, list, clone and move images in and out of video memory:
//   TSpriteWrp        owns one sprite (an image file, a blank image, a copy) or shows an
//                     outside one;
//   TFrameSprite      the ordered frames of an image node's visual.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/sprite.h"

class TSpriteWrp {
 public:
  // Loads the image file into the own sprite; with uploadNow the image goes to video
  // memory at once, otherwise only the pixels are read (for the loading thread).
  TSpriteWrp(const std::string& fileName, bool uploadNow);
  // Shows an outside sprite, neither copied nor owned.
  explicit TSpriteWrp(TSprite* outside);
  // A blank image of that size; with alpha every alpha byte is 0 (transparent).
  TSpriteWrp(int32_t width, int32_t height, bool renderTarget, bool hasAlpha, bool uploadNow);
  // A copy of the other wrapper's shown image in an own sprite.
  explicit TSpriteWrp(const TSpriteWrp& source);
  TSpriteWrp& operator=(const TSpriteWrp&) = delete;
  // Releases a texture lock, then disposes the own sprite (an outside one stays).
  ~TSpriteWrp();

  TSpriteWrp* Clone() const { return new TSpriteWrp(*this); }
  TSprite* GetSprite() const { return m_PSprite; }
  // Keeps the pixels when size and alpha mode already match (uploading when asked);
  // otherwise rebuilds the own sprite as the blank-image constructor does.
  void SetDimensions(int32_t width, int32_t height, bool renderTarget, bool hasAlpha, bool uploadNow);
  void LoadIntoVRAM();
  // Frees the textures and keeps the pixels.
  void UnloadFromVRAM();
  void UnlockTexture();
  bool IsWrappingOutsideSprite() const { return m_PSprite != &m_Sprite; }

  TSprite m_Sprite;
  TSprite* m_PSprite = &m_Sprite;
  bool m_SpriteLocked = false;

 private:
  void MakeBlank(int32_t width, int32_t height, bool renderTarget, bool hasAlpha, bool uploadNow);
};

class TFrameSprite {
 public:
  // Frames firstIndex .. firstIndex + count - 1, frame i loaded from
  // folder + "\" + baseName + i (zero-padded to digits) + ".png". The extension argument
  // is not used.
  TFrameSprite(const std::string& folder, const std::string& baseName, int32_t frameCount,
               const std::string& extension, int32_t firstIndex, int32_t digits, bool deferUpload);
  // One frame from the file; an empty name gives no frames.
  TFrameSprite(const std::string& fileName, bool deferUpload);
  // One frame wrapping the outside sprite.
  explicit TFrameSprite(TSprite* outside);
  // A clone of every frame, in order.
  explicit TFrameSprite(const TFrameSprite& source);
  TFrameSprite& operator=(const TFrameSprite&) = delete;
  ~TFrameSprite();

  TFrameSprite* Clone() const { return new TFrameSprite(*this); }
  // The frame's shown sprite; null for an index out of range.
  TSprite* GetFrame(int32_t index) const;
  int32_t GetNumFrames() const { return static_cast<int32_t>(m_Frames.size()); }
  void LoadImageIntoVRAM();
  void UnloadImageFromVRAM();

  static std::string AddLeadingZero(int32_t number, int32_t digits);
  // The file of one numbered frame.
  static std::string FrameFileName(const std::string& folder, const std::string& baseName, int32_t index,
                                   int32_t digits);

  std::vector<TSpriteWrp*> m_Frames;
  bool m_DiposeFramesOnDestroy = true;
};
