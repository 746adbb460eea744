#pragma once
// The trace board: the player, holding the board's tool, drags the mouse over a hidden
// outline. Each frame of a stroke stamps brush sprites along the mouse's travel; the
// sprites are rendered into an off-screen canvas the outline's size. When the stroke ends
// (release, release outside, or the mouse leaving the area) the canvas is compared with
// the outline (sketch_compare.h): a good enough match, or the third stroke of the board's
// life whatever it covers, completes the sketch. The board tells its level through four
// callback lists and knows nothing of tasks, items given or achievements.
//
// Stamping: for t = 0, 0.1, ... 0.9 along the frame's segment a sprite is added where the
// point lies further than MinDistBetweenPoints from the segment's start (so never at
// t = 0, and a move of at most MinDistBetweenPoints / 0.9 adds none); the tool offset is
// added unless the held item is "debug". A stroke's first frame starts its own segment.
//
// Tips: "PUZZLE_Sketch_" + the node's name, with "_WrongItem" (another item, which leaves
// the cursor) or "_NoThisIsAllWrong" (a wiped stroke) behind it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "levels/sketch_compare.h"
#include "platform/vectors.h"
#include "scene/nodes/base_scene_node.h"

class TBatchSpriteSceneNode;
class TBoundingBox;
class TListenerManager;
class TParticleEmitter;
class TRenderToTextureSceneNode;
class TSceneNode;

class TSketchBoard : public TBaseSceneNode {
 public:
  using TCallback = std::function<void()>;

  TSketchBoard(const std::string& traceImagePath, const std::string& brushImagePath);
  ~TSketchBoard() override;

  void OnUpdate(float frameTime) override;

  // Each adds one more callback to its list; a list runs in the order of adding.
  void SetOnSketchStartCallback(TCallback callback);
  void SetOnSketchStopCallback(TCallback callback);
  void SetOnSketchCompleteCallback(TCallback callback);
  void SetOnSketchResetCallback(TCallback callback);

  // On: the strokes show in the scene and are rendered into the canvas. Off: they are only
  // in the canvas (shown through the display node or particles).
  void SetRenderBrushStroke(bool value);
  void SetRenderDisplay(bool value);
  void SetSpriteLimit(int32_t limit);
  // Grows or shrinks the mouse area around the outline's centre.
  void SetCollisionScale(float sx, float sy);
  // A clone of the named base emitter that emits from the canvas's inked pixels while a
  // stroke is drawn; a missing emitter is ignored.
  void AddParticleEmitter(const std::string& fileName);
  void AddParticleEmitter(TParticleEmitter* emitter);
  void SetAllEmitterImages(TSprite* sprite);
  void StartAllEmitters();

  // Compares the outline's current frame with the canvas; sizes that differ change
  // nothing.
  void HowMuchInCommon();
  void HowMuchInCommon(TSprite* traceSprite, TSprite* canvasSprite);
  bool IsMatchGoodEnough() const;
  void EvaluateAll() const;
  void EvaluateBlack() const;

  void OnDrawAreaPress();
  void OnDrawAreaRelease();
  void OnDrawAreaMouseOut();
  void OnDrawingStart();
  void OnDrawingStop();
  // Wipes the strokes (the count of strokes and the completion stay).
  void OnResetPress();
  void AddSprites();

  bool Complete() const { return m_complete; }
  bool IsDrawing() const { return m_isDrawing; }
  int32_t NumTries() const { return m_NumTries; }
  TRenderToTextureSceneNode* Canvas() const { return m_canvas; }
  TSceneNode* TraceImage() const { return m_traceImage; }
  TBatchSpriteSceneNode* BrushStroke() const { return m_brushStroke; }
  TBaseSceneNode* DrawArea() const { return m_DrawArea; }
  TBaseSceneNode* ParticleHolder() const { return m_particleEmitter; }
  TSceneNode* DisplayNode() const { return m_displayNode; }
  TBoundingBox* DrawVolume() const { return m_drawVolume; }
  bool RenderBrushStroke() const { return m_renderBrushStroke; }

  float m_minDistBetweenPoints = 0.5f;
  float m_matchAllFail = 0.78f;
  float m_matchAll = 0.88f;
  float m_matchBlack = 0.45f;
  float m_alphaThreshold = 10.0f;
  std::string m_toolName = "debug";
  TVec3 m_toolOffset{0, 0, 0};
  std::string m_sketchSound = "SFX_PlayerDraw";
  bool m_alignStrokeToMouse = false;
  bool m_allowMultipleTries = false;
  float m_match = 0.0f;
  float m_blackMatch = 0.0f;

 private:
  std::string TipKey() const { return "PUZZLE_Sketch_" + Name(); }
  void PauseEmitters();

  TBaseSceneNode* m_particleEmitter = nullptr;
  bool m_complete = false;
  bool m_prevDraw = false;
  TVec3 m_prevMouse{0, 0, 0};
  TVec3 m_currMouse{0, 0, 0};
  TBatchSpriteSceneNode* m_brushStroke = nullptr;
  TRenderToTextureSceneNode* m_canvas = nullptr;
  TSceneNode* m_displayNode = nullptr;
  TBaseSceneNode* m_DrawArea = nullptr;
  bool m_isDrawing = false;
  TSceneNode* m_traceImage = nullptr;
  std::unique_ptr<TListenerManager> m_listenerManager;
  TBoundingBox* m_drawVolume = nullptr;  // the mouse area's
  bool m_renderBrushStroke = true;
  TVec3 m_CollisionScale{1, 1, 1};
  int32_t m_NumTries = 0;
  float m_traceWidth = 0.0f;
  float m_traceHeight = 0.0f;
};

// Notes the sketch as drawn in the current profile's achievements (none without a profile).
void MarkSketchDone(int32_t sketch);
