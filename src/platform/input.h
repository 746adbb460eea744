#pragma once
// Input: once per frame PollEvents drains the SDL event queue into the mouse sample, the
// button edges of this frame, the table of typed characters, the list of this poll's
// key-downs, the wheel and the window's focus flag. Everything else reads these values;
// the main loop lowers the edges at the end of its frame. The library queues no motion
// events (the position is sampled), so a pointer moved while the game does not poll cannot
// crowd the button events out of its queue.
#include <cstdint>
#include <vector>

// One mouse sample.
struct TMouse {
  int32_t X = 0;  // pointer column in window pixels
  int32_t Y = 0;  // pointer row in window pixels
  bool Left = false;  // buttons held at the time of the poll
  bool Right = false;
  bool Middle = false;
  int32_t Scroll = 0;  // wheel of this frame: +1 up, -1 down, 0 none
};

struct TKeyBoard {
  uint8_t* KeyState = nullptr;  // SDL's array, one byte per key symbol, non-zero while held
  uint32_t ModKeys = 0;  // SDL's modifier bits
};

struct TKeyTableEntry {
  bool Pressed = false;
  int32_t ScanCode = 0;  // the hardware scan code that produced this character
};

// One key-down event: the character it typed (its key-table index) and its number among
// all key-downs so far (a reader that acts on each press once remembers the number of the
// last one it took). The table says only which characters are down; a reader that must
// see every press (a letter pressed, let go and pressed again within one slow frame is
// two presses) reads these.
struct TKeyPress {
  int32_t Code = 0;
  uint32_t Order = 0;
};

// Written by the main thread's poll; other threads read it only through GetMouseInput.
extern TMouse MouseState;
extern bool MouseLeftDown;
extern bool MouseLeftLatch;
extern bool MouseLeftPressed;  // edge, lowered by the main loop
extern bool MouseLeftReleased;  // edge, lowered by the main loop
extern bool MouseMiddleDown;
extern bool MouseMiddleReleased;  // edge
extern bool MouseRightDown;  // the space bar drives the right-button pair too
extern bool MouseRightReleased;  // edge
extern bool ScrollResetPending;
extern TKeyTableEntry KeyTable[256];  // by character code
// This poll's key-downs in the order they came; emptied at the start of every poll (the
// library's queue holds 128 events, so a poll lists no more).
extern std::vector<TKeyPress> KeyPresses;
extern bool WindowActive;  // the window has activity and input focus

void PollEvents();
// A copy of the mouse sample; safe from any thread.
void GetMouseInput(TMouse& mouse);
bool GetKeyState(int32_t key);
// Lowers the entry and takes this poll's presses of that character out of KeyPresses
// (for a consumer that has handled the key).
void ClearKeyState(int32_t key);
// What a key-down event of a character code below 256 does: raises its entry (with the
// scan code whose key-up releases it) and adds the press, numbered, to KeyPresses. The
// poll calls it; codes of 256 and more change nothing.
void RecordKeyDown(int32_t code, int32_t scanCode);
bool GetSystemKeyState(int32_t sdlKey);
void ClearSystemKeyState(int32_t sdlKey);
void GetKeyboardInput(TKeyBoard& keyboard);
bool isWindowActive();
// Whether the event taken last from the queue has this SDL event type.
bool CheckEvent(uint8_t eventType);
// Moves the pointer without producing a motion event.
void SetMousePos(int32_t x, int32_t y);

// The two sampling steps of PollEvents.
void poll_KeyBoard();
void poll_Mouse();
