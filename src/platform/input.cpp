#include "platform/input.h"

#include <mutex>

#include <SDL.h>

#include "platform/debug_text.h"
#include "platform/utilities.h"

TMouse MouseState;
bool MouseLeftDown = false;
bool MouseLeftLatch = false;
bool MouseLeftPressed = false;
bool MouseLeftReleased = false;
bool MouseMiddleDown = false;
bool MouseMiddleReleased = false;
bool MouseRightDown = false;
bool MouseRightReleased = false;
bool ScrollResetPending = false;
TKeyTableEntry KeyTable[256];
std::vector<TKeyPress> KeyPresses;
bool WindowActive = true;

namespace {

// The mouse sample is written by the main thread's poll and copied by GetMouseInput, which
// the loading thread calls too (the mouse handler is built by the start-up job): both hold
// this lock, so a copy never sees a half-written sample.
std::mutex MouseSampleLock;

// Key-table entries whose key went up in this poll; lowered at the start of the next.
int32_t ReleasedKeys[256];
int32_t ReleasedCount = 0;
uint8_t* KeyStatePointer = nullptr;
int32_t KeyStateCount = 0;
uint32_t ModState = 0;
SDL_Event CurrentEvent;
// A left press raised its edge among this poll's events, and where the pointer was then.
bool LeftPressedThisPoll = false;
int32_t LeftPressX = 0;
int32_t LeftPressY = 0;

uint32_t PressCount = 0;  // the number of the latest key-down

void AddReleased(int32_t index) {
  for (int32_t i = 0; i < ReleasedCount; ++i)
    if (ReleasedKeys[i] == index) return;
  if (ReleasedCount < 256) ReleasedKeys[ReleasedCount++] = index;
}

void OnButtonDown(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      MouseLeftDown = true;
      if (!MouseLeftLatch) {
        MouseLeftPressed = true;
        MouseLeftLatch = true;
        LeftPressedThisPoll = true;
        LeftPressX = CurrentEvent.button.x;
        LeftPressY = CurrentEvent.button.y;
      }
      break;
    case SDL_BUTTON_MIDDLE: MouseMiddleDown = true; break;
    case SDL_BUTTON_RIGHT: MouseRightDown = true; break;
    case SDL_BUTTON_WHEELUP:
    case SDL_BUTTON_WHEELDOWN: {
      std::lock_guard<std::mutex> lock(MouseSampleLock);
      MouseState.Scroll = button == SDL_BUTTON_WHEELUP ? 1 : -1;
      break;
    }
    default: break;
  }
}

void OnButtonUp(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      if (MouseLeftDown) {
        MouseLeftReleased = true;
        MouseLeftDown = false;
        MouseLeftLatch = false;
      }
      break;
    case SDL_BUTTON_MIDDLE:
      if (MouseMiddleDown) {
        MouseMiddleReleased = true;
        MouseMiddleDown = false;
      }
      break;
    case SDL_BUTTON_RIGHT:
      if (MouseRightDown) {
        MouseRightReleased = true;
        MouseRightDown = false;
      }
      break;
    case SDL_BUTTON_WHEELUP:
    case SDL_BUTTON_WHEELDOWN: ScrollResetPending = true; break;
    default: break;
  }
}

void OnKeyDown(const SDL_KeyboardEvent& key) {
  // Every event is a press of its own: the library sends no second key-down for a key
  // held down (its key repeat is never switched on).
  RecordKeyDown(key.keysym.unicode, key.keysym.scancode);
  if (key.keysym.sym == SDLK_SPACE) MouseRightDown = true;
}

void OnKeyUp(const SDL_KeyboardEvent& key) {
  // Released by scan code: the key-up event carries no character, and one key may have
  // produced several (small and capital letter).
  for (int32_t i = 0; i < 256; ++i)
    if (KeyTable[i].ScanCode == key.keysym.scancode) AddReleased(i);
  if (key.keysym.sym == SDLK_SPACE && MouseRightDown) {
    MouseRightReleased = true;
    MouseRightDown = false;
  }
}

// Motion events are never read here: the pointer's position is sampled (poll_Mouse). Queued,
// they fill the library's queue (127 events) whenever the pointer moves while the game does
// not poll (a screen set loading behind the waiting frames, a long frame), and the library
// then drops the button events that come after them: a lost release leaves the left button
// latched, and the player's next click raises no press at all. So they are not queued.
// Switching a type off empties the whole queue: what it holds is taken out first and put
// back. Once per start of the library's event loop (it starts with every type on).
void StopQueuingMotion() {
  if (SDL_EventState(SDL_MOUSEMOTION, SDL_QUERY) == SDL_IGNORE) return;
  SDL_Event kept[128];
  SDL_PumpEvents();
  const int count = SDL_PeepEvents(kept, 128, SDL_GETEVENT, SDL_ALLEVENTS & ~SDL_MOUSEMOTIONMASK);
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  for (int i = 0; i < count; ++i) SDL_PushEvent(&kept[i]);
}

void OnActive(const SDL_ActiveEvent& active) {
  for (uint8_t bit : {static_cast<uint8_t>(SDL_APPACTIVE), static_cast<uint8_t>(SDL_APPINPUTFOCUS)}) {
    if ((active.state & bit) == 0) continue;
    WindowActive = active.gain != 0;
    if (active.gain == 0) DebugLog("Window Inactive");
  }
}

}  // namespace

void poll_KeyBoard() {
  KeyStatePointer = SDL_GetKeyState(&KeyStateCount);
  ModState = static_cast<uint32_t>(SDL_GetModState());
}

void poll_Mouse() {
  int x = 0, y = 0;
  const uint8_t buttons = SDL_GetMouseState(&x, &y);
  std::lock_guard<std::mutex> lock(MouseSampleLock);
  MouseState.X = x;
  MouseState.Y = y;
  MouseState.Left = (buttons & SDL_BUTTON(1)) != 0;
  MouseState.Middle = (buttons & SDL_BUTTON(2)) != 0;
  MouseState.Right = (buttons & SDL_BUTTON(3)) != 0;
}

void PollEvents() {
  StopQueuingMotion();
  poll_KeyBoard();
  poll_Mouse();
  for (int32_t i = 0; i < ReleasedCount; ++i) KeyTable[ReleasedKeys[i]].Pressed = false;
  ReleasedCount = 0;
  KeyPresses.clear();
  if (ScrollResetPending) {
    std::lock_guard<std::mutex> lock(MouseSampleLock);
    MouseState.Scroll = 0;
  }
  ScrollResetPending = false;
  SDL_EnableUNICODE(1);
  LeftPressedThisPoll = false;
  while (SDL_PollEvent(&CurrentEvent) != 0) {
    switch (CurrentEvent.type) {
      case SDL_QUIT:
        // Later events stay queued for the next poll.
        GameRunning = false;
        return;
      case SDL_MOUSEBUTTONDOWN: OnButtonDown(CurrentEvent.button.button); break;
      case SDL_MOUSEBUTTONUP: OnButtonUp(CurrentEvent.button.button); break;
      case SDL_KEYDOWN: OnKeyDown(CurrentEvent.key); break;
      case SDL_KEYUP: OnKeyUp(CurrentEvent.key); break;
      case SDL_ACTIVEEVENT: OnActive(CurrentEvent.active); break;
      default: break;
    }
  }
  // The sample was read before this poll's events: a press among them would raise its edge
  // a frame before the sample shows the button down, so the game would take the click
  // (and put a held item back) while the scene's nodes see no press yet, and the node
  // would get the press a frame later with an empty hand. The sample shows it at once, and
  // where it happened: when a move and a press come within one slow frame, the position
  // read before the events is the old one, and the press would go to the node the pointer
  // has just left (the release then lands elsewhere and no click is made at all).
  if (LeftPressedThisPoll) {
    std::lock_guard<std::mutex> lock(MouseSampleLock);
    MouseState.Left = true;
    MouseState.X = LeftPressX;
    MouseState.Y = LeftPressY;
  }
}

void GetMouseInput(TMouse& mouse) {
  std::lock_guard<std::mutex> lock(MouseSampleLock);
  mouse = MouseState;
}

bool GetKeyState(int32_t key) { return key >= 0 && key < 256 && KeyTable[key].Pressed; }

void ClearKeyState(int32_t key) {
  if (key < 0 || key >= 256) return;
  KeyTable[key].Pressed = false;
  std::erase_if(KeyPresses, [key](const TKeyPress& press) { return press.Code == key; });
}

void RecordKeyDown(int32_t code, int32_t scanCode) {
  if (code < 0 || code >= 256) return;
  KeyTable[code].Pressed = true;
  KeyTable[code].ScanCode = scanCode;
  KeyPresses.push_back({code, ++PressCount});
}

bool GetSystemKeyState(int32_t sdlKey) {
  int count = 0;
  const uint8_t* keys = SDL_GetKeyState(&count);
  return keys != nullptr && sdlKey >= 0 && sdlKey < count && keys[sdlKey] != 0;
}

void ClearSystemKeyState(int32_t sdlKey) {
  int count = 0;
  uint8_t* keys = SDL_GetKeyState(&count);
  if (keys != nullptr && sdlKey >= 0 && sdlKey < count) keys[sdlKey] = 0;
}

void GetKeyboardInput(TKeyBoard& keyboard) {
  poll_KeyBoard();
  keyboard.KeyState = KeyStatePointer;
  keyboard.ModKeys = ModState;
}

bool isWindowActive() { return WindowActive; }

bool CheckEvent(uint8_t eventType) { return CurrentEvent.type == eventType; }

// Motion events stay off (StopQueuingMotion), so the move queues none; switching them off
// and on around it would also empty the queue of the clicks waiting in it.
void SetMousePos(int32_t x, int32_t y) {
  StopQueuingMotion();
  SDL_WarpMouse(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}
