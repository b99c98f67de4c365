/*
 * Keeps the pointer and key state that platform events write and game code polls. Held flags last
 * until the release event, while the down and up flags last until EndFrame, so a press and release
 * within one frame leaves both set with held_ false.
 */
#include "engine/core/Input.h"

namespace velmora {

// Only button 0 exists; other numbers read as false.
bool Input::GetMouseButtonDown(int button) { return button == 0 && down_; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && up_; }
bool Input::GetMouseButton(int button) { return button == 0 && held_; }

bool Input::GetKeyDown(KeyCode key) {
  int k = int(key);
  // Excludes None (0) and values outside the arrays.
  return k > 0 && k < int(KeyCode::Count) && keyDown_[k];
}

void Input::UseKeyDown(KeyCode key) {
  int k = int(key);
  // Clears only the press; GetKey still reports the key as held.
  if (k > 0 && k < int(KeyCode::Count)) keyDown_[k] = false;
}

bool Input::GetKey(KeyCode key) {
  int k = int(key);
  return k > 0 && k < int(KeyCode::Count) && keyHeld_[k];
}

void Input::PointerDown(Vector2 p) {
  pointer_ = p;
  held_ = true;
  down_ = true;
}

void Input::PointerMove(Vector2 p) { pointer_ = p; }

void Input::PointerUp(Vector2 p) {
  pointer_ = p;
  held_ = false;
  up_ = true;
}

void Input::KeyDown(KeyCode key) {
  int k = int(key);
  if (k <= 0 || k >= int(KeyCode::Count)) return;
  keyHeld_[k] = true;
  keyDown_[k] = true;
}

void Input::KeyUp(KeyCode key) {
  int k = int(key);
  if (k <= 0 || k >= int(KeyCode::Count)) return;
  keyHeld_[k] = false;
}

void Input::EndFrame() {
  down_ = up_ = false;
  for (bool& d : keyDown_) d = false;
}

void Input::ResetForTests() {
  pointer_ = {};
  held_ = down_ = up_ = false;
  for (int i = 0; i < int(KeyCode::Count); ++i) keyHeld_[i] = keyDown_[i] = false;
}

}  // namespace velmora
