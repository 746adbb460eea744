#pragma once
// The image node: a scene node showing one of several named frame animations (visuals).
// A visual is a frame list with one frame time for all frames, a start and end frame,
// looping, bounce and reverse play, and hit-volume hierarchies of its own, so that each
// animation can have its own hit shape. The node draws the current frame of the current
// visual as one textured quad.
//
// Visuals made from image files by the node defer their upload to video memory; the
// game core calls LoadImageIntoVRAM on the main thread once a screen set is loaded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/animation/listeners.h"
#include "scene/nodes/base_scene_node.h"

class TFrameSprite;
class tStringHash;
struct TSprite;

class TVisual : public TObject {
 public:
  // No frames, 33 ms, looping, not playing.
  TVisual();
  // One frame from the file; 33 ms, looping, playing.
  TVisual(const std::string& fileName, bool deferUpload);
  // One frame over the outside sprite; 33 ms, looping, playing.
  explicit TVisual(TSprite* sprite);
  // Takes the frame list over (may be null).
  TVisual(TFrameSprite* frames, int32_t frameDuration, bool looping, bool playing);
  // A deep copy: frames, hierarchies, timing and play state.
  TVisual(const TVisual& source);
  TVisual& operator=(const TVisual&) = delete;
  ~TVisual() override;

  std::unique_ptr<TVisual> Clone() const { return std::make_unique<TVisual>(*this); }

  // The current frame's sprite; null without frames.
  TSprite* GetFrame() const;
  TSprite* GetCurrentFrame() const { return GetFrame(); }
  // Clamped into 0 .. end frame.
  void SetCurrentFrameIndex(int32_t index);
  void IncrementFrame();
  void DecrementFrame();
  void StartVisual();
  void StopVisual();
  // Advances at most one frame per call (the rest of a long frame time is dropped).
  void Update(float frameTime);

  void AddFrameBoundingBox(int32_t hierarchyIndex);
  // False when the index is neither 0 nor valid (the caller keeps the volume).
  bool AddBoundingVolume(TBoundingVolume* volume, int32_t hierarchyIndex);
  bool AddBoundingHierarchy(TBoundingHierarchy* hierarchy, int32_t parentIndex);
  void UpdateBoundingVolumes(TMatrix* world, TMatrix* worldInvert, TCamera* camera);
  void RenderBoundingVolumes();
  // Replaces the frames with one frame from the file.
  void ReplaceVisual(const std::string& fileName, bool uploadNow);
  void UnloadImageFromVRAM();
  void LoadImageIntoVRAM();
  // Runs the end listeners.
  void PrepDestroy();

  // Append to the list (created on first use); the visual owns the listener.
  void AddOnFrameListener(TBaseAnimationListener* listener);
  void AddOnFrameListener(TBaseAnimationCallBack callBack);
  void AddOnEndFrameListener(TBaseAnimationListener* listener);
  void AddOnEndFrameListener(TBaseAnimationCallBack callBack);
  // Run every listener of the list, first to last.
  void ExecuteOnStartFrameListeners();
  void ExecuteOnEndFrameListeners();
  void ExecuteOnFrameListeners();

  TFrameSprite* Sprite() const { return m_FrameSprite; }
  int32_t NumFrames() const { return m_NumFrames; }
  int32_t StartFrame() const { return m_StartFrame; }
  int32_t EndFrame() const { return m_EndFrame; }
  int32_t CurrentFrameIndex() const { return m_CurrentFrameIndex; }
  int32_t FrameDuration() const { return m_FrameDuration; }
  void SetFrameDuration(int32_t ms) { m_FrameDuration = ms; }

  TFrameSprite* m_FrameSprite = nullptr;
  std::vector<TBoundingHierarchy*> m_BoundingHierarchies;  // owned
  int32_t m_FrameDuration = 33;
  float m_FrameDurationTimeLeft = 33;
  int32_t m_StartFrame = 0;
  int32_t m_EndFrame = 0;
  int32_t m_NumFrames = 0;
  int32_t m_CurrentFrameIndex = 0;
  bool m_AnimationIsPlaying = false;
  bool m_IsLoopingAnimation = true;
  bool m_ResetAnimationOnEndFrame = true;
  bool m_IsPlayingInReverse = false;
  bool m_Bounce = false;
  using TListenerVector = std::vector<TBaseAnimationListener*>;
  std::unique_ptr<TListenerVector> m_OnStartFrameListeners;
  std::unique_ptr<TListenerVector> m_OnEndFrameListeners;
  std::unique_ptr<TListenerVector> m_OnFrameListeners;
  bool m_DisposeListenersOnDestroy = true;
  bool m_DisposeFrameSpriteOnDestroy = true;

 private:
  // Start, end and count from the frame list.
  static void RunAll(const std::unique_ptr<TListenerVector>& list);
  static std::unique_ptr<TListenerVector> CloneList(const std::unique_ptr<TListenerVector>& list);
  void FreeList(std::unique_ptr<TListenerVector>& list);
  void InitFrames(TFrameSprite* frames, int32_t frameDuration, bool looping, bool playing);
};

class TSceneNode : public TBaseSceneNode {
 public:
  // An empty visual under the empty name: renders nothing.
  TSceneNode();
  TSceneNode(const std::string& visualName, TFrameSprite* frames, int32_t frameDuration, bool smoothed);
  TSceneNode(const std::string& visualName, TVisual* visual, bool smoothed);
  TSceneNode(const std::string& visualName, TSprite* sprite, bool smoothed);
  // A numbered sequence: folder + "\" + baseName + number (zero-padded to digits) + ".png".
  TSceneNode(const std::string& visualName, const std::string& folder, const std::string& baseName,
             int32_t frameCount, const std::string& extension, int32_t frameDuration, int32_t firstIndex,
             int32_t digits, bool smoothed, bool deferUpload);
  // One frame from the file (an empty name gives the empty visual).
  TSceneNode(const std::string& visualName, const std::string& fileName, bool smoothed, bool deferUpload);
  // As the previous one, not smoothed, at the position, appended to the parent.
  TSceneNode(const std::string& visualName, const std::string& fileName, const TVec3& position,
             TBaseSceneNode* parent, bool deferUpload);
  ~TSceneNode() override;

  // --- overrides ------------------------------------------------------------------------
  void PrepDestroy() override;
  std::unique_ptr<TBaseSceneNode> Clone() const override;
  std::vector<TBoundingHierarchy*>* GetBoundingHierarchies() override;
  bool AddBoundingVolume(TBoundingVolume* volume, int32_t hierarchyIndex) override {
    return AddBoundingVolume(volume, hierarchyIndex, false);
  }
  // With allVisuals every other visual gets a clone of the volume at the same index.
  bool AddBoundingVolume(TBoundingVolume* volume, int32_t hierarchyIndex, bool allVisuals);
  bool AddBoundingHierarchy(TBoundingHierarchy* hierarchy, int32_t parentIndex) override;
  void UpdateBoundingVolumes(TCamera* camera) override;
  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;
  void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
              bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) override;
  void RenderBoundingVolumes() override;
  void UnloadImageFromVRAM() override;
  void LoadImageIntoVRAM() override;
  virtual void AddFrameBoundingFrame(int32_t hierarchyIndex, bool allVisuals);

  // --- visuals --------------------------------------------------------------------------
  // False (the caller keeps the visual) when the name is taken.
  bool AddVisual(const std::string& name, TVisual* visual);
  bool AddVisual(const std::string& name, const std::string& fileName);
  bool AddVisual(const std::string& name, TSprite* sprite);
  bool AddVisual(const std::string& name, TFrameSprite* frames, int32_t frameDuration);
  // Null when absent, when the current name is empty or when the map is empty.
  TVisual* GetVisual(const std::string& name) const;
  TVisual* GetCurrentVisual() const { return GetVisual(m_CurrentVisualName); }
  // Only a name in the map becomes current; the visual's frame and play state stay.
  void SetCurrentVisualName(const std::string& name);
  const std::string& CurrentVisualName() const { return m_CurrentVisualName; }
  void ClearVisuals(bool dispose);
  int32_t GetCurrentVisualWidth() const;
  int32_t GetCurrentVisualHeight() const;
  void SetAnchorToImageCenter();
  void ReplaceCurrentVisualAsset(const std::string& fileName, bool uploadNow);
  // Every visual, in the map's order.
  std::vector<TVisual*> Visuals() const;

  std::unique_ptr<tStringHash> m_Visuals;
  std::string m_CurrentVisualName;
  bool m_DisposeVisualsOnDestroy = true;
  bool m_RenderToStencilBuffer = false;

 protected:
  TSceneNode(const TSceneNode& source);

 private:
  void Init(const std::string& visualName, TVisual* visual);
  void RenderQuad(int32_t width, int32_t height, float alpha, float lightness, bool smoothed, TMatrix* extraMatrix,
                  bool toStencil, TCamera* camera, TSprite* frame);
};
