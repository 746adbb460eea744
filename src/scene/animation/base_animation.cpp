/*
 * Runs the life cycle that animations share: starting and stopping, delivery of named listener
 * events, and the stored record. Start and stop change the running flag first, then tell the
 * active engine, then call the hook and finally the listeners, which live in one table keyed by
 * event name. Reading a record takes the kind byte, looks up a decoder in a process-wide table and
 * lets it build the object from the remaining bytes. A kind therefore has to be registered before
 * its first record is read.
 */
#include "scene/animation/base_animation.h"

#include <array>

#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/logger.h"
#include "scene/animation/animation_engine.h"

const char* const BaseAnimationOnStart = "BaseAnimationOnStart";
const char* const BaseAnimationOnStop = "BaseAnimationOnStop";
const char* const BaseAnimationOnFrame = "BaseAnimationOnFrame";

namespace {

// May be null, so callers test the result; without an engine the flags, hooks and listeners still
// work.
TAnimationEngine* Engine() { return ActiveAnimationEngine; }

// A function-local static is built on first use, so a registration made during static
// initialisation finds it ready. The empty braces set the entries to null, which DecodeAnim takes
// as no decoder.
std::array<TAnimDecoder, ENumAnims>& Decoders() {
  static std::array<TAnimDecoder, ENumAnims> decoders{};
  return decoders;
}

// Also guards the index into Decoders(): the kind comes from a signed byte in the stream, and -1
// or 100 would fall outside the 56 entries.
bool IsStoredKind(int32_t kind) {
  return kind == EAlphaAnim || kind == EC1SplineAnimation || kind == EScaleTimeAnim || kind == EAnimationPath ||
         kind == ERotateByTimeAnim;
}

}  // namespace

TBaseAnimation::TBaseAnimation(EAnimType kind)
    : m_Type(kind), m_listenerManager(std::make_unique<TListenerManager>(true)) {}

TBaseAnimation::TBaseAnimation(const TBaseAnimation& source)
    : TObject(source),
      m_DisposeListenersOnDestroy(source.m_DisposeListenersOnDestroy),
      m_Type(source.m_Type),
      m_listenerManager(source.m_listenerManager->Clone()) {}

TBaseAnimation::~TBaseAnimation() {
  // Must come before the listeners are disposed, because stopping a running animation still calls
  // the stop listeners in the table.
  TBaseAnimation::StopAnimation();
  // Also reached when the animation was not running, where StopAnimation returns before it gets to
  // the engine.
  if (TAnimationEngine* engine = Engine()) engine->AnimationDestroyed(this);
  if (m_DisposeListenersOnDestroy) m_listenerManager->DisposeListeners(true);
  // The table's own destruction then frees nothing more that was disposed above.
  m_listenerManager.reset();
}

// The flag is held twice, here for the destructor and Encode, and in the listener table; changing
// only one would let them disagree.
void TBaseAnimation::SetDisposeListenersOnDestroy(bool dispose) {
  m_DisposeListenersOnDestroy = dispose;
  m_listenerManager->m_disposeListeners = dispose;
}

bool TBaseAnimation::Run(float) { return false; }

std::unique_ptr<TBaseAnimation> TBaseAnimation::Clone() const {
  // Plain new, because std::make_unique cannot reach the protected copy constructor. A derived
  // class that does not override Clone yields only its base part.
  return std::unique_ptr<TBaseAnimation>(new TBaseAnimation(*this));
}

void TBaseAnimation::StartAnimation() {
  if (m_IsRunning) return;
  // Set before the hook and listeners, so a nested StartAnimation returns at once and a nested
  // StopAnimation takes effect. If the hook stops the animation, the start listeners still run
  // afterwards.
  m_IsRunning = true;
  if (TAnimationEngine* engine = Engine()) engine->AddAnimation(this);
  OnStartAnimation();
  ExecuteOnStartAnimationListeners();
}

void TBaseAnimation::StopAnimation() {
  if (!m_IsRunning) return;
  // Cleared first, so a stop listener that calls StopAnimation again does not recurse, and one
  // that calls StartAnimation really restarts it.
  m_IsRunning = false;
  if (TAnimationEngine* engine = Engine()) engine->RemoveAnimation(this);
  OnStopAnimation();
  ExecuteOnStopAnimationListeners();
}

void TBaseAnimation::Render(int32_t, int32_t, TMatrix*) {}

void TBaseAnimation::Encode(TBinaryWriter& out) const {
  out.I8(m_Type);
  out.Bool(m_DisposeListenersOnDestroy);
}

void TBaseAnimation::Decode(TBinaryReader& in) {
  bool dispose = true;
  in.Bool(dispose);
  SetDisposeListenersOnDestroy(dispose);
}

void TBaseAnimation::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position);
  // Resolves to the virtual overload, so a derived class writes its own full record through this
  // call.
  Encode(out);
}

void TBaseAnimation::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  Decode(in);
}

void TBaseAnimation::AddOnFrameListener(TBaseAnimationListener* listener) {
  m_listenerManager->AddListener(BaseAnimationOnFrame, listener);
}
void TBaseAnimation::AddOnFrameListener(TBaseAnimationCallBack callBack) {
  m_listenerManager->AddListener(BaseAnimationOnFrame, std::move(callBack));
}
void TBaseAnimation::ExecuteOnFrameListeners() { m_listenerManager->ExecuteEvent(BaseAnimationOnFrame); }

void TBaseAnimation::AddOnStartAnimationListener(TBaseAnimationListener* listener) {
  m_listenerManager->AddListener(BaseAnimationOnStart, listener);
}
void TBaseAnimation::AddOnStartAnimationListener(TBaseAnimationCallBack callBack) {
  m_listenerManager->AddListener(BaseAnimationOnStart, std::move(callBack));
}
void TBaseAnimation::ExecuteOnStartAnimationListeners() { m_listenerManager->ExecuteEvent(BaseAnimationOnStart); }

void TBaseAnimation::AddOnStopAnimationListener(TBaseAnimationListener* listener) {
  m_listenerManager->AddListener(BaseAnimationOnStop, listener);
}
void TBaseAnimation::AddOnStopAnimationListener(TBaseAnimationCallBack callBack) {
  m_listenerManager->AddListener(BaseAnimationOnStop, std::move(callBack));
}
void TBaseAnimation::ExecuteOnStopAnimationListeners() { m_listenerManager->ExecuteEvent(BaseAnimationOnStop); }
int32_t TBaseAnimation::GetNumOnStopAnimationListener() const {
  return m_listenerManager->GetNumListeners(BaseAnimationOnStop);
}
void TBaseAnimation::ClearOnStopAnimationListeners(bool dispose) {
  m_listenerManager->ClearListeners(BaseAnimationOnStop, dispose);
}

void TBaseAnimation::AddListener(const std::string& name, TBaseAnimationListener* listener) {
  m_listenerManager->AddListener(name, listener);
}
int32_t TBaseAnimation::GetNumListeners(const std::string& name) const {
  return m_listenerManager->GetNumListeners(name);
}
void TBaseAnimation::ExecuteListeners(const std::string& name) { m_listenerManager->ExecuteEvent(name); }
void TBaseAnimation::ClearListeners(const std::string& name, bool dispose) {
  m_listenerManager->ClearListeners(name, dispose);
}

// ---------------------------------------------------------------------------------------

void EncodeAnim(const TBaseAnimation& animation, TBinaryWriter& out) { animation.Encode(out); }

void EncodeAnim(const TBaseAnimation& animation, int32_t handle, int32_t& position) {
  TBinaryWriter out(handle, position);
  EncodeAnim(animation, out);
}

std::unique_ptr<TBaseAnimation> DecodeAnim(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  return DecodeAnim(in);
}

std::unique_ptr<TBaseAnimation> DecodeAnim(TBinaryReader& in) {
  int8_t kind = 0;
  in.I8(kind);
  // The kind is tested before it is used as an index. Kind 5 gives null without touching the
  // table, and kind 4 gives entry 4, which is null too until a decoder is registered.
  TAnimDecoder decoder = IsStoredKind(kind) ? Decoders()[kind] : nullptr;
  if (decoder == nullptr) {
    const std::string message = "DecodeAnim: animation kind " + std::to_string(kind) + " cannot be read";
    LogError(message, "DecodeAnim");
    throw EAnimFormatError(message);
  }
  return decoder(in);
}

TAnimDecoder RegisterAnimDecoder(EAnimType kind, TAnimDecoder decoder) {
  if (!IsStoredKind(kind)) {
    LogError("RegisterAnimDecoder: animation kind " + std::to_string(kind) + " is not read from files",
             "RegisterAnimDecoder");
    return nullptr;
  }
  // Handing back the old entry lets a caller restore it later by registering it again; registering
  // null removes the kind. A null result can mean either a refused kind or an empty entry.
  TAnimDecoder previous = Decoders()[kind];
  Decoders()[kind] = decoder;
  return previous;
}
