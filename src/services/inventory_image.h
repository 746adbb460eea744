#pragma once
// The two pictures of an inventory item: the icon shown in the toolbar strip and the
// picture hung on the cursor while the item is held. A picture is a scene node holding a
// still image or a numbered frame animation, with particle emitters on it; its values
// come from the item's definition and are stored with the item in progress.save.
//
// A picture of a catalogue definition keeps its values only (it is built on the loading
// thread); the copies handed to the player build their nodes at once, on the main
// thread. The picture owns its root node (and through it the picture node), its emitter
// names and the animations handed to it.
//
// The three coloured powders get hand-made pictures with a pulsing additive glow
// (CreateTPFPowderYellow and its two siblings), chosen by the item's name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/base_scene_node.h"

class TBaseAnimation;
class TInventoryItem;
class TSceneNode;

// The frame files of an animated picture: the folder of the path (with its trailing
// backslash), the file name up to its first dot, the frame number 1..count with at least
// two digits, then ".png". A count of 0 gives none.
std::vector<std::string> InventoryFrameFiles(const std::string& assetName, int32_t count);

class TInventoryImage : public TBaseSceneNode {
 public:
  // A default picture: empty names, no emitters, 1 asset, 33 ms, no bounce, no nodes.
  TInventoryImage();
  // particleEmitters: template names separated by commas.
  TInventoryImage(const std::string& inventoryName, const std::string& assetName, const std::string& particleEmitters,
                  int32_t numAssets, int32_t frameDuration, bool bounceAnim, bool generateNode);
  // A copy of the source's values (not of its nodes or animations).
  TInventoryImage(const TInventoryImage& source, bool generateNode);
  // Frees the animations, the root with the picture node, then the node itself.
  ~TInventoryImage() override;
  TInventoryImage& operator=(const TInventoryImage&) = delete;

  std::unique_ptr<TInventoryImage> CloneImage(bool generateNode) const;

  // Builds the root and the picture node and attaches the emitters; see the unit notes.
  void GenerateSceneNode();
  // The picture node's current frame size; 0 without nodes.
  int32_t GetCurrentVisualWidth() const;
  int32_t GetCurrentVisualHeight() const;
  // The picture frees the animation when it is freed.
  void AddAnimation(std::unique_ptr<TBaseAnimation> animation);

  // The picture record: name and asset (256-byte records), the emitter names (a count
  // and 256-byte records), asset count, frame duration, bounce byte.
  void Encode(int32_t handle, int32_t& position) const;
  // Reads the record over the values; with generateNode the nodes are built (a picture
  // that had nodes keeps them).
  void Decode(int32_t handle, int32_t& position, bool generateNode);

  bool IsLoaded() const { return m_Loaded; }
  const std::string& AssetName() const { return m_AssetName; }
  TBaseSceneNode* Root() const { return m_Root; }
  TSceneNode* InventoryImage() const { return m_InventoryImage; }
  const std::vector<std::string>& ParticleEmittersID() const { return m_ParticleEmittersID; }

  bool m_Loaded = false;
  TBaseSceneNode* m_Root = nullptr;        // a child of this node; freed with it
  TSceneNode* m_InventoryImage = nullptr;  // a child of m_Root
  std::string m_InventoryName;
  std::string m_AssetName;
  std::vector<std::string> m_ParticleEmittersID;
  int32_t m_NumAssets = 1;
  int32_t m_FrameDuration = 33;
  bool m_BounceAnim = false;
  std::vector<std::unique_ptr<TBaseAnimation>> m_animations;

 private:
  void Init(const std::string& inventoryName, const std::string& assetName, const std::string& particleEmitters,
            int32_t numAssets, int32_t frameDuration, bool bounceAnim, bool generateNode);
  // The first free instance name for the next emitter; counter runs on across the
  // picture's emitters.
  std::string NextEmitterName(int32_t& counter) const;
  void AttachEmitters();
};

// The hand-made pictures of the coloured powders: both pictures from the colour's icon
// file, a pulsing additive glow under the icon's picture node, the pulse handed to the
// cursor picture. Each sets the item's m_UniqueItem.
void CreateTPFPowderYellow(TInventoryItem& item);
void CreateTPFPowderRed(TInventoryItem& item);
void CreateTPFPowderBlue(TInventoryItem& item);
