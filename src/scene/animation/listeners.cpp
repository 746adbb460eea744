#include "scene/animation/listeners.h"

#include <algorithm>

#include "platform/hash_map.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

void TBaseAnimationListener::Run() {
  if (m_BaseAnimationCallBackFunction) m_BaseAnimationCallBackFunction();
}

std::unique_ptr<TBaseAnimationListener> TBaseAnimationListener::Clone() const {
  return std::make_unique<TBaseAnimationListener>(*this);
}

TTriggerListenerListener::TTriggerListenerListener(TBaseAnimationListener* listener, bool trigger,
                                                   bool resetTriggerOnRun)
    : m_Listener(listener), m_TriggerListener(trigger), m_ResetTriggerOnRun(resetTriggerOnRun) {}

TTriggerListenerListener::TTriggerListenerListener(bool trigger, TBaseAnimationCallBack callBack,
                                                   bool resetTriggerOnRun)
    : m_Listener(new TBaseAnimationListener(std::move(callBack))),
      m_TriggerListener(trigger),
      m_ResetTriggerOnRun(resetTriggerOnRun) {}

TTriggerListenerListener::TTriggerListenerListener(const TTriggerListenerListener& source)
    : TBaseAnimationListener(source),
      m_Listener(source.m_Listener ? source.m_Listener->Clone() : nullptr),
      m_TriggerListener(source.m_TriggerListener),
      m_ResetTriggerOnRun(source.m_ResetTriggerOnRun) {}

void TTriggerListenerListener::Run() {
  if (!m_TriggerListener) return;
  if (m_Listener) m_Listener->Run();
  if (m_ResetTriggerOnRun) m_TriggerListener = false;
}

std::unique_ptr<TBaseAnimationListener> TTriggerListenerListener::Clone() const {
  return std::make_unique<TTriggerListenerListener>(*this);
}

void THideSceneNodeListener::Run() {
  if (m_SceneNode != nullptr && m_SceneNode->Transform() != nullptr) m_SceneNode->Transform()->SetVisible(false);
}

void TShowSceneNodeListener::Run() {
  if (m_SceneNode != nullptr && m_SceneNode->Transform() != nullptr) m_SceneNode->Transform()->SetVisible(true);
}

std::function<void(const std::string& eventName)> SoundEventPlayer;

void TPlaySoundEventListener::Run() {
  if (SoundEventPlayer) SoundEventPlayer(m_SoundEvent);
}

void TFlipNodeListener::Run() {
  if (m_SceneNode == nullptr || m_SceneNode->Transform() == nullptr) return;
  TTransform* transform = m_SceneNode->Transform();
  if (m_FlipX) transform->m_FlipX = !transform->m_FlipX;
  if (m_FlipY) transform->m_FlipY = !transform->m_FlipY;
}

void TToggleMouseEventListener::Run() {
  if (m_SceneNode != nullptr) m_SceneNode->m_IsExecutingMouseEvents = m_ToggleValue;
}

// ---------------------------------------------------------------------------------------

// One running delivery. Frames live on the stack of ExecuteEvent and chain outward, so a
// listener may deliver another event of the same table.
struct TListenerManager::Delivery {
  Delivery* outer = nullptr;
  TListenerManager* manager = nullptr;  // null once the table has been freed
  const TListenerList* list = nullptr;
  std::vector<TBaseAnimationListener*> snapshot;
  std::vector<TBaseAnimationListener*> deferredFree;
};

TListenerManager::TListenerManager(bool disposeListeners)
    : m_disposeListeners(disposeListeners), m_eventHash(std::make_unique<tStringHash>(false, 10)) {}

TListenerManager::TListenerManager(const TListenerManager& source)
    : m_disposeListeners(source.m_disposeListeners), m_eventHash(std::make_unique<tStringHash>(false, 10)) {
  auto it = source.m_eventHash->getIterator();
  while (it->validEntry()) {
    const auto* list = static_cast<const TListenerList*>(it->getValue());
    for (TBaseAnimationListener* listener : list->m_Items) {
      TBaseAnimationListener* copy = listener->Clone().release();  // owned by the new table
      // The clone of a wrapper is as unreachable as the wrapper itself.
      if (source.m_OwnWrappers.count(listener) != 0) m_OwnWrappers.insert(copy);
      AddListener(it->getKey(), copy);
    }
    it->next();
  }
}

TListenerManager::~TListenerManager() {
  DisposeListeners(m_disposeListeners);
  for (Delivery* d = m_Delivery; d != nullptr; d = d->outer) d->manager = nullptr;
}

void TListenerManager::AddListener(const std::string& name, TBaseAnimationListener* listener) {
  auto* list = static_cast<TListenerList*>(m_eventHash->getValue(name));
  if (list == nullptr) {
    list = new TListenerList();
    m_eventHash->setValue(name, list);
  }
  list->m_Items.push_back(listener);
}

void TListenerManager::AddListener(const std::string& name, TBaseAnimationCallBack callBack) {
  auto* wrapper = new TBaseAnimationListener(std::move(callBack));
  m_OwnWrappers.insert(wrapper);
  AddListener(name, wrapper);
}

TListenerList* TListenerManager::GetEvent(const std::string& name) const {
  return static_cast<TListenerList*>(m_eventHash->getValue(name));
}

void TListenerManager::ExecuteEvent(const std::string& name) {
  TListenerList* list = GetEvent(name);
  if (list == nullptr) return;
  Delivery frame;
  frame.outer = m_Delivery;
  frame.manager = this;
  frame.list = list;
  frame.snapshot = list->m_Items;  // the length is taken once, at the start
  m_Delivery = &frame;
  for (size_t i = 0; i < frame.snapshot.size(); ++i) {
    if (frame.snapshot[i] != nullptr) frame.snapshot[i]->Run();
  }
  // From here on `this` may be gone; only the frame is used.
  if (frame.manager != nullptr) frame.manager->m_Delivery = frame.outer;
  if (frame.outer != nullptr) {
    // The outer delivery is still inside the Run of one of these listeners.
    frame.outer->deferredFree.insert(frame.outer->deferredFree.end(), frame.deferredFree.begin(),
                                     frame.deferredFree.end());
  } else {
    for (TBaseAnimationListener* listener : frame.deferredFree) delete listener;
  }
}

int32_t TListenerManager::GetNumListeners(const std::string& name) const {
  const TListenerList* list = GetEvent(name);
  return list == nullptr ? 0 : static_cast<int32_t>(list->m_Items.size());
}

void TListenerManager::FreeListener(TBaseAnimationListener* listener) {
  m_OwnWrappers.erase(listener);
  if (m_Delivery == nullptr) {
    delete listener;
    return;
  }
  for (Delivery* d = m_Delivery; d != nullptr; d = d->outer) {
    for (auto& entry : d->snapshot) {
      if (entry == listener) entry = nullptr;
    }
  }
  m_Delivery->deferredFree.push_back(listener);
}

bool TListenerManager::IsRegistered(const TBaseAnimationListener* listener) const {
  for (auto it = m_eventHash->getIterator(); it->validEntry(); it->next()) {
    const auto* list = static_cast<const TListenerList*>(it->getValue());
    if (std::find(list->m_Items.begin(), list->m_Items.end(), listener) != list->m_Items.end()) return true;
  }
  return false;
}

void TListenerManager::ClearList(TListenerList& list, bool dispose) {
  // Entries cleared from a list that is being delivered are not run by that delivery.
  for (Delivery* d = m_Delivery; d != nullptr; d = d->outer) {
    if (d->list != &list) continue;
    for (auto& entry : d->snapshot) entry = nullptr;
  }
  std::vector<TBaseAnimationListener*> dropped;
  dropped.swap(list.m_Items);
  // One object may be registered several times, here or under other names: it is freed
  // once, when its last registration goes. Without dispose the other listeners stay
  // alive for their owners; the table's own wrappers have none.
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
    TBaseAnimationListener* listener = *it;
    if (!dispose && m_OwnWrappers.count(listener) == 0) continue;
    if (std::find(it + 1, dropped.rend(), listener) != dropped.rend()) continue;
    if (IsRegistered(listener)) continue;
    FreeListener(listener);
  }
}
void TListenerManager::ClearListeners(const std::string& name, bool dispose) {
  TListenerList* list = GetEvent(name);
  if (list != nullptr) ClearList(*list, dispose);
}

void TListenerManager::DisposeListeners(bool dispose) {
  std::vector<TListenerList*> lists;
  for (auto it = m_eventHash->getIterator(); it->validEntry(); it->next()) {
    lists.push_back(static_cast<TListenerList*>(it->getValue()));
  }
  // The lists stay in the map while they are emptied, so that an object registered in
  // several of them is freed with the last one.
  for (TListenerList* list : lists) ClearList(*list, dispose);
  m_eventHash->clear();
  for (TListenerList* list : lists) {
    for (Delivery* d = m_Delivery; d != nullptr; d = d->outer) {
      if (d->list == list) d->list = nullptr;
    }
    delete list;
  }
}
