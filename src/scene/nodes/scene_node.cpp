/*
 * Shows still images and frame animations as nodes of the scene tree. A TVisual steps through the
 * frames of a TFrameSprite by elapsed time, runs its listeners and holds the hit volumes of its
 * picture; a TSceneNode keeps visuals under names and works with the current one. Update places
 * the node and advances that visual, and Render later draws its current frame as a quad between
 * the two particle passes. Ownership runs through raw pointers, partly governed by dispose flags,
 * so it matters whether an add method took its argument or refused it.
 */
#include "scene/nodes/scene_node.h"
#include "scene/nodes/node_quad.h"

#include "platform/hash_map.h"
#include "platform/render/frame_draw.h"
#include "platform/sprite_wrappers.h"
#include "platform/vectors.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"

namespace {

// The pixel-mask hit volume asks the node for the image it shows right now.
TSprite* CurrentFrameOf(TSceneNode* node) {
  if (node == nullptr) return nullptr;
  TVisual* visual = node->GetCurrentVisual();
  return visual != nullptr ? visual->GetCurrentFrame() : nullptr;
}

// The hit test's lookup of an image node's current frame. Nodes are also built on the
// loading thread while the main thread hit-tests: the hook is written only when it is not
// installed yet, so building a node never writes what the main thread reads.
void InstallFrameLookup() {
  if (CurrentFrameSpriteLookup != &CurrentFrameOf) CurrentFrameSpriteLookup = &CurrentFrameOf;
}

// Adds the volume to the hierarchy at the index, or starts the first hierarchy with it. Index 0 is
// valid on an empty list, where it creates the entry; with two hierarchies 0 and 1 are valid,
// while 2 and -1 are refused. False means the volume was not taken and still belongs to the
// caller.
bool AddVolumeTo(std::vector<TBoundingHierarchy*>& hierarchies, TBoundingVolume* volume, int32_t index,
                 const std::string& firstName) {
  if (volume == nullptr) return false;
  const int32_t count = static_cast<int32_t>(hierarchies.size());
  if (index != 0 && (index < 0 || index >= count)) return false;
  if (hierarchies.empty()) {
    hierarchies.push_back(new TBoundingHierarchy(volume, firstName));
  } else {
    hierarchies[static_cast<size_t>(index)]->AddBoundingVolume(volume);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TVisual

TVisual::TVisual() { InitFrames(nullptr, 33, true, false); }

TVisual::TVisual(const std::string& fileName, bool deferUpload) {
  // A single image also runs as a looping animation: when its duration is over, the index goes
  // from 0 to 1 and back to 0, and both the frame and the end listeners run.
  InitFrames(new TFrameSprite(fileName, deferUpload), 33, true, true);
}

TVisual::TVisual(TSprite* sprite) { InitFrames(new TFrameSprite(sprite), 33, true, true); }

TVisual::TVisual(TFrameSprite* frames, int32_t frameDuration, bool looping, bool playing) {
  InitFrames(frames, frameDuration, looping, playing);
}

// The copy goes on from the source's frame and remaining time instead of starting over. Frames,
// listeners and hierarchies are cloned, so that neither visual's destructor deletes what the other
// still uses.
TVisual::TVisual(const TVisual& source)
    : TObject(),
      m_FrameSprite(source.m_FrameSprite != nullptr ? source.m_FrameSprite->Clone() : nullptr),
      m_FrameDuration(source.m_FrameDuration),
      m_FrameDurationTimeLeft(source.m_FrameDurationTimeLeft),
      m_StartFrame(source.m_StartFrame),
      m_EndFrame(source.m_EndFrame),
      m_NumFrames(source.m_NumFrames),
      m_CurrentFrameIndex(source.m_CurrentFrameIndex),
      m_AnimationIsPlaying(source.m_AnimationIsPlaying),
      m_IsLoopingAnimation(source.m_IsLoopingAnimation),
      m_ResetAnimationOnEndFrame(source.m_ResetAnimationOnEndFrame),
      m_IsPlayingInReverse(source.m_IsPlayingInReverse),
      m_Bounce(source.m_Bounce),
      m_OnStartFrameListeners(CloneList(source.m_OnStartFrameListeners)),
      m_OnEndFrameListeners(CloneList(source.m_OnEndFrameListeners)),
      m_OnFrameListeners(CloneList(source.m_OnFrameListeners)),
      m_DisposeListenersOnDestroy(source.m_DisposeListenersOnDestroy),
      m_DisposeFrameSpriteOnDestroy(source.m_DisposeFrameSpriteOnDestroy) {
  for (TBoundingHierarchy* h : source.m_BoundingHierarchies) m_BoundingHierarchies.push_back(h->Clone().release());
}

TVisual::~TVisual() {
  if (m_DisposeFrameSpriteOnDestroy) delete m_FrameSprite;
  m_FrameSprite = nullptr;
  // Hierarchies have no dispose flag: the visual frees them in any case, so the same one must not
  // be added to two visuals.
  for (TBoundingHierarchy* h : m_BoundingHierarchies) delete h;
  m_BoundingHierarchies.clear();
  FreeList(m_OnStartFrameListeners);
  FreeList(m_OnEndFrameListeners);
  FreeList(m_OnFrameListeners);
}

std::unique_ptr<TVisual::TListenerVector> TVisual::CloneList(const std::unique_ptr<TListenerVector>& list) {
  if (list == nullptr) return nullptr;
  auto copy = std::make_unique<TListenerVector>();
  for (TBaseAnimationListener* listener : *list) {
    // A null entry stays null, which keeps the positions the same; RunAll skips such entries.
    copy->push_back(listener != nullptr ? listener->Clone().release() : nullptr);
  }
  return copy;
}

void TVisual::FreeList(std::unique_ptr<TListenerVector>& list) {
  // With the flag off the listeners are left to their holder and just the vector goes.
  if (list != nullptr && m_DisposeListenersOnDestroy) {
    for (TBaseAnimationListener* listener : *list) delete listener;
  }
  list.reset();
}

void TVisual::RunAll(const std::unique_ptr<TListenerVector>& list) {
  // By index: a listener may add listeners to the list it runs from.
  if (list == nullptr) return;
  // The size is read again each round, so a listener added meanwhile runs in this same pass. A
  // listener must not destroy the visual, because the loop reads the list again after each Run.
  for (size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i] != nullptr) (*list)[i]->Run();
  }
}

void TVisual::AddOnFrameListener(TBaseAnimationListener* listener) {
  // The list is created on first use; until then null stands for no listeners, which RunAll,
  // CloneList and FreeList accept.
  if (m_OnFrameListeners == nullptr) m_OnFrameListeners = std::make_unique<TListenerVector>();
  m_OnFrameListeners->push_back(listener);
}

void TVisual::AddOnFrameListener(TBaseAnimationCallBack callBack) {
  AddOnFrameListener(new TBaseAnimationListener(std::move(callBack)));
}

void TVisual::AddOnEndFrameListener(TBaseAnimationListener* listener) {
  if (m_OnEndFrameListeners == nullptr) m_OnEndFrameListeners = std::make_unique<TListenerVector>();
  m_OnEndFrameListeners->push_back(listener);
}

void TVisual::AddOnEndFrameListener(TBaseAnimationCallBack callBack) {
  AddOnEndFrameListener(new TBaseAnimationListener(std::move(callBack)));
}

void TVisual::ExecuteOnStartFrameListeners() { RunAll(m_OnStartFrameListeners); }

void TVisual::ExecuteOnEndFrameListeners() { RunAll(m_OnEndFrameListeners); }

void TVisual::ExecuteOnFrameListeners() { RunAll(m_OnFrameListeners); }

// Sets the frame source and an inclusive frame range: five frames give 0 to 4 and a count of 5.
// Without frames the range is 0 to 0 and the count 0, and that count is what keeps Update from
// stepping. m_CurrentFrameIndex is left as it is.
void TVisual::InitFrames(TFrameSprite* frames, int32_t frameDuration, bool looping, bool playing) {
  m_FrameSprite = frames;
  m_FrameDuration = frameDuration;
  m_FrameDurationTimeLeft = static_cast<float>(frameDuration);
  m_IsLoopingAnimation = looping;
  m_AnimationIsPlaying = playing;
  const int32_t count = frames != nullptr ? frames->GetNumFrames() : 0;
  m_StartFrame = 0;
  m_EndFrame = count > 0 ? count - 1 : 0;
  m_NumFrames = count > 0 ? m_EndFrame - m_StartFrame + 1 : 0;
}

TSprite* TVisual::GetFrame() const {
  return m_FrameSprite != nullptr ? m_FrameSprite->GetFrame(m_CurrentFrameIndex) : nullptr;
}

// An index out of range is clamped, not refused: with m_EndFrame at 4, -2 becomes 0 and 9 becomes
// 4. No listeners run.
void TVisual::SetCurrentFrameIndex(int32_t index) {
  if (index < 0) index = 0;
  if (index > m_EndFrame) index = m_EndFrame;
  m_CurrentFrameIndex = index;
}

void TVisual::IncrementFrame() {
  ++m_CurrentFrameIndex;
  // With frames 0 to 4, stepping on from 4 gives 5, which wraps to 0 in a loop. Otherwise the
  // animation stops, resting on 4, or on 0 when m_ResetAnimationOnEndFrame is set.
  if (m_CurrentFrameIndex > m_EndFrame) {
    if (m_IsLoopingAnimation) {
      m_CurrentFrameIndex = m_StartFrame;
    } else {
      m_CurrentFrameIndex = m_ResetAnimationOnEndFrame ? 0 : m_EndFrame;
      m_AnimationIsPlaying = false;
    }
  }
}

void TVisual::DecrementFrame() {
  --m_CurrentFrameIndex;
  // The lower bound is a fixed 0, matching the test for the end of a reverse run in Update.
  if (m_CurrentFrameIndex < 0) {
    if (m_IsLoopingAnimation) {
      m_CurrentFrameIndex = m_EndFrame;
    } else {
      m_CurrentFrameIndex = 0;
      m_AnimationIsPlaying = false;
    }
  }
}

void TVisual::StartVisual() {
  m_AnimationIsPlaying = true;
  // Going on from a later frame counts as a resume and runs no start listeners. StopVisual goes
  // back to m_StartFrame, so the next start runs them. A loop that comes round in Update does not.
  if (m_CurrentFrameIndex == m_StartFrame) ExecuteOnStartFrameListeners();
}

void TVisual::StopVisual() {
  m_AnimationIsPlaying = false;
  m_CurrentFrameIndex = m_StartFrame;
}

void TVisual::Update(float frameTime) {
  if (!m_AnimationIsPlaying || m_NumFrames < 1 || m_FrameSprite == nullptr) return;
  m_FrameDurationTimeLeft -= frameTime;
  if (m_FrameDurationTimeLeft > 0) return;
  // At most one frame is stepped per call and the overshoot is dropped: with 5 left, a frame time
  // of 40 gives -35, one step and a full duration again. A slow program therefore slows the
  // animation down instead of skipping frames.
  m_FrameDurationTimeLeft = static_cast<float>(m_FrameDuration);
  if (m_IsPlayingInReverse) {
    DecrementFrame();
    // The index has already moved, so the listeners see the new frame.
    ExecuteOnFrameListeners();
    if (m_CurrentFrameIndex == 0) {
      // Back at 0 the range is swapped again and the forward run resumes, so frames 0 to 4 play as
      // 0 1 2 3 4 3 2 1 0 1 and so on, without showing either end twice in a row.
      if (m_Bounce) {
        std::swap(m_StartFrame, m_EndFrame);
        m_IsPlayingInReverse = false;
      }
      ExecuteOnEndFrameListeners();
    }
  } else {
    IncrementFrame();
    ExecuteOnFrameListeners();
    // The end counts as reached when the last frame comes up, not when its time has run out.
    if (m_CurrentFrameIndex == m_EndFrame) {
      if (m_Bounce) {
        // Swapped before the end listeners run, so they already see the new range and direction.
        std::swap(m_StartFrame, m_EndFrame);
        m_IsPlayingInReverse = true;
      }
      ExecuteOnEndFrameListeners();
    }
  }
}

void TVisual::AddFrameBoundingBox(int32_t hierarchyIndex) {
  TSprite* frame = GetFrame();
  if (frame == nullptr) return;
  const int32_t count = static_cast<int32_t>(m_BoundingHierarchies.size());
  // The same test as in AddVolumeTo, made before the box exists: a box refused there would have no
  // owner.
  if (hierarchyIndex != 0 && (hierarchyIndex < 0 || hierarchyIndex >= count)) return;
  // The box is in the image's own pixels, (0, 0) to (64, 32) for a 64 x 32 frame;
  // UpdateBoundingVolumes brings in the node's world matrix.
  auto* box = new TBoundingBox(TVec3(0, 0, 0),
                               TVec3(static_cast<float>(frame->Width), static_cast<float>(frame->Height), 0), "");
  AddVolumeTo(m_BoundingHierarchies, box, hierarchyIndex, "Bounding Box Frame");
}

bool TVisual::AddBoundingVolume(TBoundingVolume* volume, int32_t hierarchyIndex) {
  return AddVolumeTo(m_BoundingHierarchies, volume, hierarchyIndex, "");
}

// A negative parent index adds a top-level hierarchy, unlike in AddBoundingVolume, where it is
// refused. Any other index must name an existing entry, so 0 fails on an empty list. On false the
// hierarchy stays with the caller.
bool TVisual::AddBoundingHierarchy(TBoundingHierarchy* hierarchy, int32_t parentIndex) {
  if (hierarchy == nullptr) return false;
  if (parentIndex < 0) {
    m_BoundingHierarchies.push_back(hierarchy);
    return true;
  }
  if (parentIndex >= static_cast<int32_t>(m_BoundingHierarchies.size())) return false;
  m_BoundingHierarchies[static_cast<size_t>(parentIndex)]->AddBoundingHierarchy(hierarchy);
  return true;
}

void TVisual::UpdateBoundingVolumes(TMatrix* world, TMatrix* worldInvert, TCamera* camera) {
  for (TBoundingHierarchy* h : m_BoundingHierarchies) h->UpdateBoundingVolumes(world, worldInvert, camera);
}

void TVisual::RenderBoundingVolumes() {
  for (TBoundingHierarchy* h : m_BoundingHierarchies) h->RenderBoundingVolumes();
}

// Swaps the images while the duration, listeners, playing state and hit volumes stay, so a box
// made from the old frame keeps the old size. When the visual owns its old frame list, that list
// is deleted first, and sprites taken from it must not be used afterwards.
void TVisual::ReplaceVisual(const std::string& fileName, bool uploadNow) {
  if (m_DisposeFrameSpriteOnDestroy) delete m_FrameSprite;
  // The constructor asks whether to defer the upload, hence the negation.
  m_FrameSprite = new TFrameSprite(fileName, !uploadNow);
  // The new list has one frame (or none): the frame range follows it, so that the
  // current frame never points past the list.
  const int32_t count = m_FrameSprite->GetNumFrames();
  m_StartFrame = 0;
  m_EndFrame = count > 0 ? count - 1 : 0;
  m_NumFrames = count > 0 ? count : 0;
  m_CurrentFrameIndex = 0;
  // The new list was made here, so the visual must free it even if the one before was borrowed.
  m_DisposeFrameSpriteOnDestroy = true;
}

void TVisual::UnloadImageFromVRAM() {
  if (m_FrameSprite != nullptr) m_FrameSprite->UnloadImageFromVRAM();
}

void TVisual::LoadImageIntoVRAM() {
  if (m_FrameSprite != nullptr) m_FrameSprite->LoadImageIntoVRAM();
}

// Code waiting for the animation to end is told even when the node goes before the last frame.
void TVisual::PrepDestroy() { ExecuteOnEndFrameListeners(); }

// ---------------------------------------------------------------------------------------
// TSceneNode

TSceneNode::TSceneNode() : TBaseSceneNode(false) { Init("", new TVisual()); }

TSceneNode::TSceneNode(const std::string& visualName, TFrameSprite* frames, int32_t frameDuration, bool smoothed)
    : TBaseSceneNode(smoothed) {
  Init(visualName, new TVisual(frames, frameDuration, true, true));
}

TSceneNode::TSceneNode(const std::string& visualName, TVisual* visual, bool smoothed) : TBaseSceneNode(smoothed) {
  Init(visualName, visual);
}

TSceneNode::TSceneNode(const std::string& visualName, TSprite* sprite, bool smoothed) : TBaseSceneNode(smoothed) {
  Init(visualName, new TVisual(sprite));
}

TSceneNode::TSceneNode(const std::string& visualName, const std::string& folder, const std::string& baseName,
                       int32_t frameCount, const std::string& extension, int32_t frameDuration, int32_t firstIndex,
                       int32_t digits, bool smoothed, bool deferUpload)
    : TBaseSceneNode(smoothed) {
  auto* frames = new TFrameSprite(folder, baseName, frameCount, extension, firstIndex, digits, deferUpload);
  Init(visualName, new TVisual(frames, frameDuration, true, true));
}

TSceneNode::TSceneNode(const std::string& visualName, const std::string& fileName, bool smoothed, bool deferUpload)
    : TBaseSceneNode(smoothed) {
  // Without a file the node still gets an empty visual, so under a name that is not empty it can
  // carry hit volumes although it draws nothing.
  Init(visualName, fileName.empty() ? new TVisual() : new TVisual(fileName, deferUpload));
}

TSceneNode::TSceneNode(const std::string& visualName, const std::string& fileName, const TVec3& position,
                       TBaseSceneNode* parent, bool deferUpload)
    : TBaseSceneNode(position, nullptr) {
  Init(visualName, fileName.empty() ? new TVisual() : new TVisual(fileName, deferUpload));
  // The base was built without a parent; the node joins the tree once its visual is in place.
  if (parent != nullptr) parent->AddChild(this, true);
}

TSceneNode::TSceneNode(const TSceneNode& source)
    : TBaseSceneNode(source),
      m_Visuals(std::make_unique<tStringHash>(true, 10)),
      m_CurrentVisualName(source.m_CurrentVisualName),
      m_DisposeVisualsOnDestroy(source.m_DisposeVisualsOnDestroy),
      m_RenderToStencilBuffer(source.m_RenderToStencilBuffer) {
  InstallFrameLookup();
  for (auto it = source.m_Visuals->getIterator(); it->validEntry(); it->next()) {
    auto* visual = static_cast<TVisual*>(it->getValue());
    // Each visual is cloned under its old key, so the copied current name finds its counterpart in
    // the new table.
    m_Visuals->setValue(it->getKey(), visual != nullptr ? visual->Clone().release() : nullptr);
  }
}

TSceneNode::~TSceneNode() {
  if (m_Visuals != nullptr) {
    // With the flag off the visuals belong to someone else, and just the table entries go.
    if (m_DisposeVisualsOnDestroy) {
      m_Visuals->deleteAll();
    } else {
      m_Visuals->clear();
    }
  }
}

void TSceneNode::Init(const std::string& visualName, TVisual* visual) {
  InstallFrameLookup();
  m_Visuals = std::make_unique<tStringHash>(true, 10);
  m_CurrentVisualName = visualName;
  // A null visual leaves the table empty; GetVisual then returns null although a current name is
  // set.
  if (visual != nullptr) m_Visuals->setValue(visualName, visual);
  m_RenderToStencilBuffer = false;
  m_DisposeVisualsOnDestroy = true;
}

void TSceneNode::PrepDestroy() {
  if (!m_CurrentVisualName.empty()) {
    // The end listeners of the other visuals are not run.
    if (TVisual* visual = GetCurrentVisual()) visual->PrepDestroy();
  }
  TBaseSceneNode::PrepDestroy();
}

std::unique_ptr<TBaseSceneNode> TSceneNode::Clone() const {
  std::unique_ptr<TBaseSceneNode> copy(new TSceneNode(*this));
  copy->ChangeParent(nullptr);
  return copy;
}

// Points at the current visual's live list, so the result must be fetched again after the current
// visual changes or is destroyed.
std::vector<TBoundingHierarchy*>* TSceneNode::GetBoundingHierarchies() {
  TVisual* visual = GetCurrentVisual();
  return visual != nullptr ? &visual->m_BoundingHierarchies : nullptr;
}

// The original goes to the current visual and clones go to the others. The result speaks for the
// current visual alone: another visual with fewer hierarchies may refuse its clone without notice.
// On false the caller still owns the volume.
bool TSceneNode::AddBoundingVolume(TBoundingVolume* volume, int32_t hierarchyIndex, bool allVisuals) {
  TVisual* current = GetCurrentVisual();
  if (current == nullptr || volume == nullptr) return false;
  if (allVisuals) {
    for (TVisual* other : Visuals()) {
      if (other == current || other == nullptr) continue;
      std::unique_ptr<TBoundingVolume> copy = volume->Clone();
      // The visual takes the copy only when it has a place for it.
      if (other->AddBoundingVolume(copy.get(), hierarchyIndex)) static_cast<void>(copy.release());
    }
  }
  return current->AddBoundingVolume(volume, hierarchyIndex);
}

bool TSceneNode::AddBoundingHierarchy(TBoundingHierarchy* hierarchy, int32_t parentIndex) {
  TVisual* current = GetCurrentVisual();
  return current != nullptr && current->AddBoundingHierarchy(hierarchy, parentIndex);
}

// Each visual gets a box measured from its own current frame, where AddBoundingVolume would hand
// out copies of one size.
void TSceneNode::AddFrameBoundingFrame(int32_t hierarchyIndex, bool allVisuals) {
  TVisual* current = GetCurrentVisual();
  if (current == nullptr) return;
  current->AddFrameBoundingBox(hierarchyIndex);
  if (!allVisuals) return;
  for (TVisual* other : Visuals()) {
    if (other != current && other != nullptr) other->AddFrameBoundingBox(hierarchyIndex);
  }
}

void TSceneNode::UpdateBoundingVolumes(TCamera* camera) {
  if (TVisual* visual = GetCurrentVisual()) visual->UpdateBoundingVolumes(&m_WorldMatrix, &m_WorldInvertMatrix, camera);
}

void TSceneNode::RenderBoundingVolumes() {
  if (TVisual* visual = GetCurrentVisual()) visual->RenderBoundingVolumes();
}

void TSceneNode::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  TBaseSceneNode::Update(stack, camera, frameTime);
  // The base update runs for a hidden node too, but its animation stands still and later goes on
  // from the same frame and remaining time.
  if (!m_Transform->m_Visible) return;
  if (TVisual* visual = GetCurrentVisual()) visual->Update(frameTime);
}

void TSceneNode::Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
                        bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) {
  // Hiding a node hides its whole subtree and skips OnRender as well.
  if (!m_Transform->m_Visible) return;
  const float a = alpha * m_Transform->m_Alpha;
  const float l = lightness * m_Transform->m_Lightness;
  const bool childVolumes = renderBoundingVolumes || m_IsRenderingBoundingVolumes;
  const bool childSmoothed = smoothed || m_Smoothed;
  // Kept as one loop that runs either before or after the node's own picture, as
  // m_renderChildrenFirst decides. Children get the products: 0.5 inherited times 0.5 here reaches
  // them as 0.25.
  auto renderChildren = [&] {
    for (size_t i = 0; i < m_Children.size(); ++i) {
      m_Children[i]->Render(width, height, a, l, childVolumes, childSmoothed, stencilPass, extraMatrix, toStencil,
                            camera);
    }
  };
  if (m_renderChildrenFirst) renderChildren();
  // The stencil rule holds back the node's own picture and particles; children and OnRender run in
  // either case.
  if (StencilRuleAllows(stencilPass)) {
    RenderParticleEmitterGroups(false, a);
    TVisual* visual = GetCurrentVisual();
    TSprite* frame = visual != nullptr ? visual->GetCurrentFrame() : nullptr;
    // A node without a frame, or fully transparent, skips its quad but still goes through its
    // particle groups.
    if (frame != nullptr && a != 0) {
      RenderQuad(width, height, a, l, childSmoothed, extraMatrix, toStencil, camera, frame);
    }
    RenderParticleEmitterGroups(true, a);
  }
  // OnRender gets the inherited alpha and lightness, not a and l, so a handler that wants the
  // node's values applied must multiply them in itself.
  OnRender(width, height, alpha, lightness, renderBoundingVolumes, smoothed, stencilPass, extraMatrix, toStencil,
           camera);
  if (!m_renderChildrenFirst) renderChildren();
  // Outlines come last, so they lie over the picture and the children.
  if (childVolumes && GetCurrentVisual() != nullptr) RenderBoundingVolumes();
}

void TSceneNode::UnloadImageFromVRAM() {
  // All visuals are covered, not just the current one, so that switching later finds the images in
  // the same state.
  for (TVisual* visual : Visuals()) {
    if (visual != nullptr) visual->UnloadImageFromVRAM();
  }
  TBaseSceneNode::UnloadImageFromVRAM();
}

void TSceneNode::LoadImageIntoVRAM() {
  for (TVisual* visual : Visuals()) {
    if (visual != nullptr) visual->LoadImageIntoVRAM();
  }
  TBaseSceneNode::LoadImageIntoVRAM();
}

bool TSceneNode::AddVisual(const std::string& name, TVisual* visual) {
  // A name already in use is refused rather than replaced, and the visual then stays with the
  // caller.
  if (m_Visuals->containsKey(name)) return false;
  m_Visuals->setValue(name, visual);
  return true;
}

bool TSceneNode::AddVisual(const std::string& name, const std::string& fileName) {
  // Tested before the visual is created, so a refusal leaves nothing to free.
  if (m_Visuals->containsKey(name)) return false;
  // The upload is deferred; LoadImageIntoVRAM has to run before the image is in video memory.
  m_Visuals->setValue(name, new TVisual(fileName, true));
  return true;
}

bool TSceneNode::AddVisual(const std::string& name, TSprite* sprite) {
  if (m_Visuals->containsKey(name)) return false;
  m_Visuals->setValue(name, new TVisual(sprite));
  return true;
}

bool TSceneNode::AddVisual(const std::string& name, TFrameSprite* frames, int32_t frameDuration) {
  // On a refusal the frame list is not taken over either.
  if (m_Visuals->containsKey(name)) return false;
  m_Visuals->setValue(name, new TVisual(frames, frameDuration, true, true));
  return true;
}

TVisual* TSceneNode::GetVisual(const std::string& name) const {
  // While no current name is set, the answer is null for any name, even one that is in the table.
  if (m_CurrentVisualName.empty() || m_Visuals == nullptr || m_Visuals->getCount() == 0) return nullptr;
  return static_cast<TVisual*>(m_Visuals->getValue(name));
}

void TSceneNode::SetCurrentVisualName(const std::string& name) {
  // An unknown name leaves the current visual as it is.
  if (!m_Visuals->containsKey(name)) return;
  m_CurrentVisualName = name;
  // While another visual was current, this one's volumes did not follow the node. They are placed
  // now, so that a hit test before the next Update does not use an old position.
  UpdateBoundingVolumes(nullptr);
}

// Without dispose the caller needs its own pointers to the visuals, because the table no longer
// leads to them.
void TSceneNode::ClearVisuals(bool dispose) {
  if (dispose) {
    m_Visuals->deleteAll();
  } else {
    m_Visuals->clear();
  }
  // Adding a visual does not set this name, so after clearing, SetCurrentVisualName must pick one
  // before the node shows anything again.
  m_CurrentVisualName.clear();
}

int32_t TSceneNode::GetCurrentVisualWidth() const {
  TVisual* visual = GetCurrentVisual();
  TSprite* frame = visual != nullptr ? visual->GetCurrentFrame() : nullptr;
  return frame != nullptr ? frame->Width : 0;
}

int32_t TSceneNode::GetCurrentVisualHeight() const {
  TVisual* visual = GetCurrentVisual();
  TSprite* frame = visual != nullptr ? visual->GetCurrentFrame() : nullptr;
  return frame != nullptr ? frame->Height : 0;
}

void TSceneNode::SetAnchorToImageCenter() {
  // Measured once from the present frame: 65 x 32 gives (32.5, 16), and without a frame the anchor
  // is zero. It does not follow a later change of image, so it has to be set again then.
  m_Transform->m_Anchor = TVec3(static_cast<float>(GetCurrentVisualWidth()) / 2.0f,
                                static_cast<float>(GetCurrentVisualHeight()) / 2.0f, 0);
}

void TSceneNode::ReplaceCurrentVisualAsset(const std::string& fileName, bool uploadNow) {
  if (TVisual* visual = GetCurrentVisual()) visual->ReplaceVisual(fileName, uploadNow);
}

// Returns a snapshot of the pointers, which may include null where AddVisual was given null;
// callers test each entry.
std::vector<TVisual*> TSceneNode::Visuals() const {
  std::vector<TVisual*> visuals;
  if (m_Visuals == nullptr) return visuals;
  for (auto it = m_Visuals->getIterator(); it->validEntry(); it->next()) {
    visuals.push_back(static_cast<TVisual*>(it->getValue()));
  }
  return visuals;
}

void TSceneNode::RenderQuad(int32_t width, int32_t height, float alpha, float lightness, bool smoothed,
                            TMatrix* extraMatrix, bool toStencil, TCamera* camera, TSprite* frame) {
  RenderNodeQuad(*this, width, height, alpha, lightness, smoothed, extraMatrix, toStencil, camera, frame);
}
