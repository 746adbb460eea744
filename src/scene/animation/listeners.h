#pragma once
// Listeners: small objects registered under an event name on an animation and run, in
// the order of registration, when the animation delivers that event ("BaseAnimationOnStart",
// "BaseAnimationOnStop", "BaseAnimationOnFrame", and events of single classes such as
// "OnHold" and "OnFadeOut"). A family of ready-made listeners covers the common
// reactions of content code: run another listener once, hide or show a node, play a
// named sound event, flip a node, switch a node's mouse events on or off.
//
// No lock: listeners run on the thread that delivers the event.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base_object.h"

class TBaseSceneNode;
class tStringHash;

// A parameterless callback bound to its object.
using TBaseAnimationCallBack = std::function<void()>;

class TBaseAnimationListener : public TObject {
 public:
  TBaseAnimationListener() = default;
  explicit TBaseAnimationListener(TBaseAnimationCallBack callBack) : m_BaseAnimationCallBackFunction(std::move(callBack)) {}
  TBaseAnimationListener(const TBaseAnimationListener& source) = default;
  TBaseAnimationListener& operator=(const TBaseAnimationListener&) = delete;

  // Calls the callback when one is set.
  virtual void Run();
  // A new listener of the same class with the same settings.
  virtual std::unique_ptr<TBaseAnimationListener> Clone() const;

  TBaseAnimationCallBack m_BaseAnimationCallBackFunction;
};

// Runs its inner listener while the trigger is set; with reset-on-run the trigger falls
// after each run, so the inner listener runs once until content sets it again.
class TTriggerListenerListener : public TBaseAnimationListener {
 public:
  // Takes the listener over.
  TTriggerListenerListener(TBaseAnimationListener* listener, bool trigger, bool resetTriggerOnRun);
  TTriggerListenerListener(bool trigger, TBaseAnimationCallBack callBack, bool resetTriggerOnRun);
  // The copy holds its own clone of the inner listener.
  TTriggerListenerListener(const TTriggerListenerListener& source);
  void Run() override;
  std::unique_ptr<TBaseAnimationListener> Clone() const override;

  std::unique_ptr<TBaseAnimationListener> m_Listener;
  bool m_TriggerListener;
  bool m_ResetTriggerOnRun;
};

// Hides the node (clears its visible and active flags).
class THideSceneNodeListener : public TBaseAnimationListener {
 public:
  explicit THideSceneNodeListener(TBaseSceneNode* node) : m_SceneNode(node) {}
  void Run() override;
  std::unique_ptr<TBaseAnimationListener> Clone() const override {
    return std::make_unique<THideSceneNodeListener>(*this);
  }
  TBaseSceneNode* m_SceneNode;  // not owned
};

// Shows the node (sets its visible and active flags).
class TShowSceneNodeListener : public TBaseAnimationListener {
 public:
  explicit TShowSceneNodeListener(TBaseSceneNode* node) : m_SceneNode(node) {}
  void Run() override;
  std::unique_ptr<TBaseAnimationListener> Clone() const override {
    return std::make_unique<TShowSceneNodeListener>(*this);
  }
  TBaseSceneNode* m_SceneNode;  // not owned
};

// Plays a named sound event through the sound services, which lie above the scene graph:
// the engine's assembly installs the player at start-up; until then nothing plays.
extern std::function<void(const std::string& eventName)> SoundEventPlayer;

// Plays a named sound event.
class TPlaySoundEventListener : public TBaseAnimationListener {
 public:
  explicit TPlaySoundEventListener(std::string soundEvent) : m_SoundEvent(std::move(soundEvent)) {}
  void Run() override;
  std::unique_ptr<TBaseAnimationListener> Clone() const override {
    return std::make_unique<TPlaySoundEventListener>(*this);
  }
  std::string m_SoundEvent;
};

// Toggles the node's horizontal and/or vertical flip on each run.
class TFlipNodeListener : public TBaseAnimationListener {
 public:
  TFlipNodeListener(TBaseSceneNode* node, bool flipX, bool flipY) : m_SceneNode(node), m_FlipX(flipX), m_FlipY(flipY) {}
  void Run() override;
  std::unique_ptr<TBaseAnimationListener> Clone() const override {
    return std::make_unique<TFlipNodeListener>(*this);
  }
  TBaseSceneNode* m_SceneNode;  // not owned
  bool m_FlipX;
  bool m_FlipY;
};

// Sets the node's mouse-events flag to the value.
class TToggleMouseEventListener : public TBaseAnimationListener {
 public:
  TToggleMouseEventListener(TBaseSceneNode* node, bool value) : m_SceneNode(node), m_ToggleValue(value) {}
  void Run() override;
  std::unique_ptr<TBaseAnimationListener> Clone() const override {
    return std::make_unique<TToggleMouseEventListener>(*this);
  }
  TBaseSceneNode* m_SceneNode;  // not owned
  bool m_ToggleValue;
};

// The listeners of one event, in registration order.
class TListenerList : public TObject {
 public:
  std::vector<TBaseAnimationListener*> m_Items;
};

// The table from event name (without regard to letter case) to listeners that every
// animation owns.
//
// Delivery runs over a snapshot of the list taken when it starts: listeners added during
// a delivery run from the next one on; listeners cleared during a delivery are not run
// by it, and those that are freed stay alive until the delivery has finished, so that a
// listener may clear its own event or free the animation that delivers it.
class TListenerManager {
 public:
  explicit TListenerManager(bool disposeListeners);
  // A new table with the same dispose flag and a clone of every listener, in order,
  // under the same names.
  TListenerManager(const TListenerManager& source);
  TListenerManager& operator=(const TListenerManager&) = delete;
  // DisposeListeners with the table's own flag.
  ~TListenerManager();
  std::unique_ptr<TListenerManager> Clone() const { return std::make_unique<TListenerManager>(*this); }

  void AddListener(const std::string& name, TBaseAnimationListener* listener);
  // Wraps the callback in a new listener. Nobody else can reach that wrapper, so the
  // table frees it whenever it drops it, even on a clear or destruction without dispose.
  void AddListener(const std::string& name, TBaseAnimationCallBack callBack);
  // The name's list, or null when nothing was ever registered under it.
  TListenerList* GetEvent(const std::string& name) const;
  void ExecuteEvent(const std::string& name);
  void ExecuteListeners(const std::string& name) { ExecuteEvent(name); }
  int32_t GetNumListeners(const std::string& name) const;
  // Empties the name's list; with dispose the listener objects are freed (last first).
  // Without dispose only the callback wrappers the table built itself are freed. An
  // object registered more than once is freed once, when no registration is left.
  void ClearListeners(const std::string& name, bool dispose);
  // Empties every list as ClearListeners does, frees the lists and empties the map.
  void DisposeListeners(bool dispose);

  bool m_disposeListeners;

 private:
  struct Delivery;
  void ClearList(TListenerList& list, bool dispose);
  // Is the object in any list of the table.
  bool IsRegistered(const TBaseAnimationListener* listener) const;
  // Frees the listener now, or after the running deliveries when one may still visit it.
  void FreeListener(TBaseAnimationListener* listener);

  std::unique_ptr<tStringHash> m_eventHash;
  // The callback wrappers this table built and has not freed yet.
  std::unordered_set<TBaseAnimationListener*> m_OwnWrappers;
  Delivery* m_Delivery = nullptr;  // innermost running delivery, if any
};
