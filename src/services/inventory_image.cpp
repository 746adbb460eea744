/*
 * Holds the description of an inventory picture and builds its scene nodes on demand. The
 * constructors pass through Init, which stores the values and may call GenerateSceneNode; that
 * hangs a root under this node, the visible picture under the root, and particle emitters on the
 * picture. Copying and saving use the description alone, so nodes are rebuilt and not carried
 * over. The powder builders at the end make ready pictures for named items and add a pulsing glow.
 */
#include "services/inventory_image.h"


#include "platform/binary_codec.h"
#include "platform/sprite_wrappers.h"
#include "platform/utilities.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/base_animation.h"
#include "scene/nodes/scene_node.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"
#include "scene/transform.h"
#include "services/inventory.h"

namespace {

// The reverse of the split in Init, so a copy can go through the same path: two names a and b
// become "a,b", and an empty list becomes empty text.
std::string JoinWithCommas(const std::vector<std::string>& pieces) {
  std::string text;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) text += ',';
    text += pieces[i];
  }
  return text;
}

}  // namespace

// For "art\key.png" the folder is "art\" and the stem "key"; each frame is folder, stem, padded
// number from 1 up and ".png". The stem ends at the first dot, so "key.v2.png" also gives "key",
// and the original extension is not kept. A count below 1 gives no frames.
std::vector<std::string> InventoryFrameFiles(const std::string& assetName, int32_t count) {
  const size_t slash = assetName.find_last_of("\\/:");
  const std::string folder = slash == std::string::npos ? std::string() : assetName.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? assetName : assetName.substr(slash + 1);
  const std::string stem = file.substr(0, file.find('.'));
  std::vector<std::string> frames;
  for (int32_t i = 1; i <= count; ++i) frames.push_back(folder + stem + TFrameSprite::AddLeadingZero(i, 2) + ".png");
  return frames;
}

// --- TInventoryImage ------------------------------------------------------------------

TInventoryImage::TInventoryImage() { Init("", "", "", 1, 33, false, false); }

TInventoryImage::TInventoryImage(const std::string& inventoryName, const std::string& assetName,
                                 const std::string& particleEmitters, int32_t numAssets, int32_t frameDuration,
                                 bool bounceAnim, bool generateNode) {
  Init(inventoryName, assetName, particleEmitters, numAssets, frameDuration, bounceAnim, generateNode);
}

// The base is default-constructed on purpose of the rebuild: parent, child nodes and animations of
// the source are not taken over, only its description.
TInventoryImage::TInventoryImage(const TInventoryImage& source, bool generateNode) : TBaseSceneNode() {
  Init(source.m_InventoryName, source.m_AssetName, JoinWithCommas(source.m_ParticleEmittersID), source.m_NumAssets,
       source.m_FrameDuration, source.m_BounceAnim, generateNode);
}

TInventoryImage::~TInventoryImage() {
  m_animations.clear();
  // The root leaves this node as it goes, so the base does not meet it again.
  delete m_Root;
  m_Root = nullptr;
  // The picture node hangs under the root and is not deleted separately; only the pointer is reset
  // here.
  m_InventoryImage = nullptr;
}

void TInventoryImage::Init(const std::string& inventoryName, const std::string& assetName,
                           const std::string& particleEmitters, int32_t numAssets, int32_t frameDuration,
                           bool bounceAnim, bool generateNode) {
  m_InventoryName = inventoryName;
  m_AssetName = assetName;
  SplitString(',', particleEmitters, m_ParticleEmittersID);
  m_NumAssets = numAssets;
  m_FrameDuration = frameDuration;
  m_BounceAnim = bounceAnim;
  // Comes last because building the nodes reads the fields set above.
  if (generateNode) GenerateSceneNode();
}

std::unique_ptr<TInventoryImage> TInventoryImage::CloneImage(bool generateNode) const {
  return std::make_unique<TInventoryImage>(*this, generateNode);
}

// Meant to run once per picture: a second call would replace m_Root while the earlier root still
// hangs under this node. Callers check the loaded state first.
void TInventoryImage::GenerateSceneNode() {
  m_Loaded = true;
  m_Root = new TBaseSceneNode();
  AddChild(m_Root, true);
  const std::string name = "Inventory: " + m_InventoryName;
  // Exactly one asset uses the file name as given. Any other number goes through
  // InventoryFrameFiles, so the plain file itself is not among the frames.
  if (m_NumAssets == 1) {
    m_InventoryImage = new TSceneNode(name, m_AssetName, true, false);
  } else {
    auto* frames = new TFrameSprite(std::string(), false);
    for (const std::string& file : InventoryFrameFiles(m_AssetName, m_NumAssets))
      frames->m_Frames.push_back(new TSpriteWrp(file, true));
    auto* visual = new TVisual(frames, m_FrameDuration, true, true);
    visual->m_Bounce = m_BounceAnim;
    m_InventoryImage = new TSceneNode(name, visual, true);
  }
  m_InventoryImage->SetName(name);
  m_Root->AddChild(m_InventoryImage, true);
  // Done once the node has its image, as the centre is derived from it.
  m_InventoryImage->SetAnchorToImageCenter();
  // Needs m_InventoryImage, since the emitters are attached to that node.
  AttachEmitters();
}

// If "Lamp Emitter0" is taken, the answer is "Lamp Emitter1" and the counter stays at 1; the next
// call tests 1 again and moves on once that name is in use. An item's icon and cursor share the
// inventory name, so the search keeps their emitters apart.
std::string TInventoryImage::NextEmitterName(int32_t& counter) const {
  for (;; ++counter) {
    std::string candidate = m_InventoryName + " Emitter" + std::to_string(counter);
    if (ActiveParticleEngine == nullptr || ActiveParticleEngine->GetEmitter(candidate) == nullptr) return candidate;
  }
}

void TInventoryImage::AttachEmitters() {
  // Collected separately because the loop is walking the member list, which is replaced only at
  // the end.
  std::vector<std::string> kept;
  int32_t counter = 0;
  for (const std::string& templateName : m_ParticleEmittersID) {
    if (templateName.empty()) continue;
    // Kept before the engine is asked, so a missing engine or template does not lose the name from
    // later copies and saves.
    kept.push_back(templateName);
    if (ActiveParticleEngine == nullptr) continue;
    const std::string instance = NextEmitterName(counter);
    // The engine logs a missing template; only that emitter is then missing.
    TParticleEmitter* emitter = ActiveParticleEngine->AddEmitter(instance, templateName, true, false);
    if (emitter == nullptr) continue;
    emitter->LoadImageIntoVRAM();
    m_InventoryImage->AddParticleEmitter(emitter, true, true, true);
  }
  m_ParticleEmittersID = kept;
}

// Answers 0 until the nodes are built, as does the height below.
int32_t TInventoryImage::GetCurrentVisualWidth() const {
  return m_InventoryImage != nullptr ? m_InventoryImage->GetCurrentVisualWidth() : 0;
}

int32_t TInventoryImage::GetCurrentVisualHeight() const {
  return m_InventoryImage != nullptr ? m_InventoryImage->GetCurrentVisualHeight() : 0;
}

void TInventoryImage::AddAnimation(std::unique_ptr<TBaseAnimation> animation) {
  // Takes ownership; an empty pointer is dropped so the list holds only real animations.
  if (animation != nullptr) m_animations.push_back(std::move(animation));
}

// Writes the description only. Nodes and the loaded state are not stored, and Decode must read the
// fields in this same order.
void TInventoryImage::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "inventory picture", "InventoryImage");
  out.Name(m_InventoryName);
  out.Name(m_AssetName);
  EncodeStringList(m_ParticleEmittersID, handle, position);
  out.I32(m_NumAssets);
  out.I32(m_FrameDuration);
  out.Bool(m_BounceAnim);
}

void TInventoryImage::Decode(int32_t handle, int32_t& position, bool generateNode) {
  TBinaryReader in(handle, position);
  in.Name(m_InventoryName);
  in.Name(m_AssetName);
  m_ParticleEmittersID.clear();
  DecodeStringList(m_ParticleEmittersID, handle, position);
  in.I32(m_NumAssets);
  in.I32(m_FrameDuration);
  in.Bool(m_BounceAnim);
  // The loaded check prevents a second root under this node.
  if (generateNode && !m_Loaded) GenerateSceneNode();
}

// --- the coloured powders -------------------------------------------------------------

namespace {

struct TPowderFiles {
  const char* icon;
  const char* overlay;
};

void BuildPowder(TInventoryItem& item, const TPowderFiles& files) {
  // Nodes are requested at once because the code below reaches into m_InventoryImage, which is
  // null until GenerateSceneNode has run.
  item.m_IconImage = std::make_unique<TInventoryImage>(item.m_Name, files.icon, "", 1, 33, false, true);
  item.m_CursorImage = std::make_unique<TInventoryImage>(item.m_Name, files.icon, "", 1, 33, false, true);
  auto* glow = new TSceneNode("glow", files.overlay, true, false);
  glow->SetName("glow");
  TTransform& t = *glow->Transform();
  t.m_Scale = TVec3(0.8f, 0.8f, 1.0f);
  // A negative alpha draws the glow additively at its absolute value.
  t.m_Alpha = -1.0f;
  const TVec3& cursorAnchor = item.m_CursorImage->m_InventoryImage->Transform()->Anchor();
  // Subtracting the anchor turns a fixed point into an offset from it: an anchor of (32, 32) would
  // give (-7, 2.5).
  t.m_Position = TVec3(25.0f - cursorAnchor.X(), 34.5f - cursorAnchor.Y(), 0.0f);
  glow->SetAnchorToImageCenter();
  item.m_IconImage->m_InventoryImage->AddChild(glow, true);
  // Between -1 and -0: the additive glow fades out and back in every two seconds.
  auto pulse = std::make_unique<TAlphaPulsateAnim>(glow, -1.0f, -0.0f, 1.0f, true, false, 0.0f);
  // Started before the move below, which leaves this pointer empty.
  pulse->StartAnimation();
  item.m_CursorImage->AddAnimation(std::move(pulse));
  // Set here as well, so an item is marked even when a powder function is called directly.
  item.m_UniqueItem = true;
}

}  // namespace

// The three powder functions differ only in their two files. The struct keeps bare pointers, which
// is fine for string literals as they last for the whole run.
void CreateTPFPowderYellow(TInventoryItem& item) {
  BuildPowder(item, {"DATA\\ART\\Chapter3\\Toad_Poster\\icons\\PowderYellow_icon.png",
                     "DATA\\ART\\Chapter3\\Toad_Poster\\icons\\yellow_add.png"});
}

void CreateTPFPowderRed(TInventoryItem& item) {
  BuildPowder(item, {"DATA\\ART\\Chapter3\\Toad_Poster\\icons\\PowderRed_icon.png",
                     "DATA\\ART\\Chapter3\\Toad_Poster\\icons\\red_add.png"});
}

void CreateTPFPowderBlue(TInventoryItem& item) {
  BuildPowder(item, {"DATA\\ART\\Chapter3\\Toad_Poster\\icons\\PowderBlue_icon.png",
                     "DATA\\ART\\Chapter3\\Toad_Poster\\icons\\blue_add.png"});
}
