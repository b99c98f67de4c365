// Player input as the game reads it: one pointer (a finger or the mouse),
// in screen pixels with the origin at the bottom left, and keys. The
// platform (window or input script) feeds events before each frame; the
// "Down" and "Up" queries are true for the one frame in which they happened.
#pragma once

#include "engine/core/Math.h"

namespace velmora {

enum class KeyCode : int {
  None = 0,
  Escape,  // also the phone's back key
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Space,
  Count
};

class Input {
 public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetMouseButton(int button);
  static Vector3 mousePosition() { return {pointer_.x, pointer_.y, 0}; }
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  // Takes this frame's press of a key: whoever reads it later in the frame
  // sees no press. A box that closes on the back key takes it, so the box
  // beneath does not close in the same press.
  static void UseKeyDown(KeyCode key);

  // Feeding, by the platform. Several events may arrive for one frame;
  // a press and release within one frame still reads as a press.
  static void PointerDown(Vector2 screenPos);
  static void PointerMove(Vector2 screenPos);
  static void PointerUp(Vector2 screenPos);
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  // Called by the engine after each frame: clears the one-frame flags.
  static void EndFrame();
  static void ResetForTests();

 private:
  static inline Vector2 pointer_{};
  static inline bool held_ = false;
  static inline bool down_ = false;
  static inline bool up_ = false;
  static inline bool keyHeld_[int(KeyCode::Count)] = {};
  static inline bool keyDown_[int(KeyCode::Count)] = {};
};

}  // namespace velmora
