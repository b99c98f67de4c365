// The game's window: an SDL2 window with an OpenGL 3.3 core context, its
// events turned into the engine's input, and the frame pacing.
//
// Portrait, 540 x 900 unless the player left it another size last time
// (remembered in sizeFile, written a second after a resize and at close)
// or the runner asks for one; resizable; F11
// switches fullscreen. Sizes the game sees (Screen, the pointer) are in
// drawable pixels, which on a high-DPI display are more than the window's
// points. Mouse and touch are the one pointer of the game (the first
// finger down owns it until it lifts); keys and gamepad buttons become the
// engine's keys: arrows and WASD, space, escape; the gamepad's d-pad and
// left stick are arrows, A is space, back and start are escape.
//
// This header is free of SDL so the runner may include it anywhere.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

struct WindowOptions {
  int width = 0;  // 0: the remembered size, else 540 x 900
  int height = 0;
  std::string title = "Velmora";
  bool resizable = true;
  bool fullscreen = false;
  bool hidden = false;             // for tests: no window shown
  std::filesystem::path sizeFile;  // empty: do not remember the size
  // SwapBuffers sleeps to hold this (0: no pacing), unless the game sets
  // Screen::targetFrameRate to a rate of its own.
  int framesPerSecond = 60;
  // Called on this thread once SDL's video is up, before the window and its
  // context are made (the longer part): work that needs SDL started may
  // begin on other threads then, side by side with the rest of Open.
  std::function<void()> onVideoReady;

  // The usual place of sizeFile, in the user data directory.
  static std::filesystem::path DefaultSizeFile();
};

struct PixelSize {
  int width = 0;
  int height = 0;
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its OpenGL context current. False with a
  // reason (no display, no OpenGL 3.3). Screen hears of the size at the
  // first PollEvents, not here, so the game may be starting meanwhile.
  bool Open(const WindowOptions& options, std::string& error);
  // Remembers the size and closes. Also done by the destructor.
  void Close();
  bool isOpen() const;

  // Feeds this frame's events to Input; false once the player closed the window.
  bool PollEvents();
  // Shows the frame, then sleeps to the next frame's start.
  void SwapBuffers();

  PixelSize DrawableSize() const;
  void ToggleFullscreen();
  bool fullscreen() const;
  bool focused() const;

  // Called with false when the window loses focus (or the app goes to the
  // background) and with true when it comes back: the game pauses.
  void SetFocusHook(std::function<void(bool focused)> hook);

  // Puts text on the system clipboard; needs an open window. False when
  // the desktop refused it.
  static bool SetClipboardText(const std::string& text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
