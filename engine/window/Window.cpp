/*
 * Runs the SDL window, its OpenGL context and the player's input. Open creates the window and
 * context; after that a frame calls PollEvents, which turns SDL events into Input and UIInput
 * calls, and SwapBuffers, which shows the picture and then sleeps to hold the frame rate.
 * Keyboard, gamepad buttons and the left stick all end in the same KeyCodes, and mouse and touch
 * share one pointer. The windowed size is tracked on resize and written to a file after a pause or
 * in Close.
 */
#include "engine/window/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/DataPaths.h"
#include "engine/ui/UIInput.h"
#include "engine/window/FramePacer.h"
#include "engine/window/WindowSizeFile.h"

namespace velmora {

namespace {

constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 900;
// The left stick presses a direction past this and releases it below the
// second value, so a stick resting near the edge does not chatter.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 9000;

// Keys without a mapping give None, which Press and Release ignore, so callers need no check.
KeyCode KeyFor(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_LEFT:
    case SDLK_a: return KeyCode::LeftArrow;
    case SDLK_RIGHT:
    case SDLK_d: return KeyCode::RightArrow;
    case SDLK_UP:
    case SDLK_w: return KeyCode::UpArrow;
    case SDLK_DOWN:
    case SDLK_s: return KeyCode::DownArrow;
    case SDLK_SPACE: return KeyCode::Space;
    default: return KeyCode::None;
  }
}

KeyCode ButtonFor(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::LeftArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::RightArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::UpArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::DownArrow;
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::Space;
    case SDL_CONTROLLER_BUTTON_BACK:
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::Escape;
    default: return KeyCode::None;
  }
}

}  // namespace

std::filesystem::path WindowOptions::DefaultSizeFile() { return DataPaths::DataDirectory() / "window-size.txt"; }

// Everything the window keeps between calls. A null window means closed, and the public methods
// test for that.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::vector<SDL_GameController*> pads;
  std::function<void(bool)> focusHook;
  FramePacer pacer;
  int defaultRate = 60;  // the options' rate, used while the game asks for none
  int rate = 60;
  std::filesystem::path sizeFile;
  int rememberedW = 0, rememberedH = 0;
  // The size last written or opened with; Remember compares against it to tell whether a write is
  // due.
  int savedW = 0, savedH = 0;
  // A new size is written a moment after the player stops resizing, so a
  // drag of the border writes once and a quit that skips Close loses nothing.
  uint32_t sizeChangedAt = 0;
  bool sizeDirty = false;
  bool focused = true;
  bool fullscreen = false;
  bool screenPending = false;  // Screen not yet told the size (see Open)

  // Who holds the one pointer: nobody, the mouse, or a finger.
  enum class Owner { None, Mouse, Finger } owner = Owner::None;
  // Meaningful only while owner is Finger.
  SDL_FingerID finger = 0;
  // Stick directions currently held, as keys.
  bool stickLeft = false, stickRight = false, stickUp = false, stickDown = false;
  // Keys this window pressed, released when focus goes.
  bool held[int(KeyCode::Count)] = {};

  // Screen holds drawable pixels, which on a high-DPI display are more than the window's points.
  void UpdateScreen() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    Screen::width = w;
    Screen::height = h;
  }

  // Window points (origin top-left) to drawable pixels (origin bottom-left).
  Vector2 ToScreen(float x, float y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // Scale from points to pixels; the guards avoid dividing by a zero window size. With a 540 x
    // 900 window and 1080 x 1800 drawable, point (10, 20) becomes (20, 1760).
    float sx = float(dw) / float(ww > 0 ? ww : 1), sy = float(dh) / float(wh > 0 ? wh : 1);
    return {x * sx, float(dh) - y * sy};
  }
  // SDL gives finger positions as 0..1 of the window, y down. On a 1080 x 1800 drawable, (0.5,
  // 0.25) becomes (540, 1350).
  Vector2 FingerToScreen(float nx, float ny) const {
    int dw = 1, dh = 1;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    return {nx * float(dw), (1 - ny) * float(dh)};
  }

  void Press(KeyCode k) {
    if (k == KeyCode::None) return;
    held[int(k)] = true;
    Input::KeyDown(k);
  }
  void Release(KeyCode k) {
    if (k == KeyCode::None) return;
    held[int(k)] = false;
    Input::KeyUp(k);
  }

  // Handles one direction of one axis; the value is negated for left and up so both sides use the
  // same thresholds. For left, -20000 presses, -12000 keeps holding and -8000 releases.
  void Stick(bool& state, int value, bool positive, KeyCode key) {
    int v = positive ? value : -value;
    if (!state && v > kStickPress) {
      state = true;
      Press(key);
    } else if (state && v < kStickRelease) {
      state = false;
      Release(key);
    }
  }

  void SetFocus(bool f) {
    // Losing focus and going to the background can both report the same change; only the first one
    // acts and calls the hook.
    if (f == focused) return;
    focused = f;
    if (!f) {
      // Nothing stays pressed while the player is away.
      if (owner != Owner::None) {
        int x = 0, y = 0;
        // A focus event carries no position, so the pointer is lifted where SDL last saw the
        // mouse.
        SDL_GetMouseState(&x, &y);
        Input::PointerUp(ToScreen(float(x), float(y)));
        // With no owner, the real button or finger release that may still arrive later is ignored
        // instead of lifting the pointer twice.
        owner = Owner::None;
      }
      for (int k = 1; k < int(KeyCode::Count); ++k)
        if (held[k]) Release(KeyCode(k));
      // Their keys were just released. A stick still pushed over presses again at its next motion
      // event.
      stickLeft = stickRight = stickUp = stickDown = false;
    }
    if (focusHook) focusHook(f);
  }

  void Remember() {
    // The fullscreen size is never remembered, so the file keeps the size of the window proper.
    if (fullscreen || !window) return;
    int w = 0, h = 0;
    // Taken in window points, the unit SDL_CreateWindow expects when the size is used again.
    SDL_GetWindowSize(window, &w, &h);
    rememberedW = w;
    rememberedH = h;
    // Dragging back to the saved size clears the flag, and nothing is written.
    sizeDirty = rememberedW != savedW || rememberedH != savedH;
    sizeChangedAt = SDL_GetTicks();
  }

  void SaveSize() {
    if (sizeFile.empty() || !sizeDirty || rememberedW <= 0) return;
    std::string error;
    if (!WindowSizeFile::Write(sizeFile, rememberedW, rememberedH, error))
      LogWarning("window size not remembered: " + error);
    // Recorded after a failed write too, so the warning comes once per new size and not at every
    // poll.
    savedW = rememberedW;
    savedH = rememberedH;
    sizeDirty = false;
  }

  void Handle(const SDL_Event& e, bool& keepRunning) {
    switch (e.type) {
      // Only reports the wish to quit through PollEvents' result; the window stays open until
      // Close.
      case SDL_QUIT: keepRunning = false; break;
      case SDL_APP_WILLENTERBACKGROUND: SetFocus(false); break;
      case SDL_APP_DIDENTERFOREGROUND: SetFocus(true); break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: SetFocus(false); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateScreen();
            Remember();
            break;
          default: break;
        }
        break;
      case SDL_TEXTINPUT: UIInput::TextInput(e.text.text); break;
      case SDL_KEYDOWN:
        // While a text field has the keyboard its editing keys are its own
        // (held ones repeat, as in any text box); the back key still is the game's.
        if (UIInput::WantsTextInput() && Edit(e.key.keysym.sym)) break;
        // The game sees one press per physical press. This comes after Edit, which does want
        // repeats, and before F11, so holding that key toggles once.
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_F11) {
          Toggle();
          break;
        }
        Press(KeyFor(e.key.keysym.sym));
        break;
      // Not filtered by text focus, so a key already down when a field takes the keyboard still
      // gets released.
      case SDL_KEYUP: Release(KeyFor(e.key.keysym.sym)); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        // The first press owns the pointer until it is lifted; a finger or mouse button arriving
        // meanwhile is ignored.
        if (owner != Owner::None) break;
        owner = Owner::Mouse;
        Input::PointerDown(ToScreen(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        // Movement also passes with no button down, so the pointer position follows a hovering
        // mouse.
        if (e.motion.which == SDL_TOUCH_MOUSEID || owner == Owner::Finger) break;
        Input::PointerMove(ToScreen(float(e.motion.x), float(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || owner != Owner::Mouse) break;
        owner = Owner::None;
        Input::PointerUp(ToScreen(float(e.button.x), float(e.button.y)));
        break;
      case SDL_FINGERDOWN:
        if (owner != Owner::None) break;
        owner = Owner::Finger;
        finger = e.tfinger.fingerId;
        Input::PointerDown(FingerToScreen(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (owner == Owner::Finger && e.tfinger.fingerId == finger)
          Input::PointerMove(FingerToScreen(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        // Only the finger that pressed can lift the pointer; others coming up change nothing.
        if (owner != Owner::Finger || e.tfinger.fingerId != finger) break;
        owner = Owner::None;
        Input::PointerUp(FingerToScreen(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // SDL also sends this event for pads connected at start, so Open does not look for them.
        // Here `which` is a device index, while in the removal event it is an instance id, hence
        // the lookup there.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads.push_back(pad);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        for (size_t i = 0; i < pads.size(); ++i)
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[i])) == e.cdevice.which) {
            SDL_GameControllerClose(pads[i]);
            pads.erase(pads.begin() + long(i));
            break;
          }
        break;
      case SDL_CONTROLLERBUTTONDOWN: Press(ButtonFor(e.cbutton.button)); break;
      case SDL_CONTROLLERBUTTONUP: Release(ButtonFor(e.cbutton.button)); break;
      case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
          // Both directions see every value, so a stick flicked from one side to the other
          // releases the old key in the same event.
          Stick(stickRight, e.caxis.value, true, KeyCode::RightArrow);
          Stick(stickLeft, e.caxis.value, false, KeyCode::LeftArrow);
        } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          // The stick's y grows downwards.
          Stick(stickDown, e.caxis.value, true, KeyCode::DownArrow);
          Stick(stickUp, e.caxis.value, false, KeyCode::UpArrow);
        }
        break;
      default: break;
    }
  }

  // Returns true when the key was used for editing. Escape is not listed and so goes on to the
  // game.
  static bool Edit(SDL_Keycode k) {
    switch (k) {
      case SDLK_BACKSPACE: UIInput::Backspace(); return true;
      case SDLK_DELETE: UIInput::Delete(); return true;
      case SDLK_RETURN:
      case SDLK_KP_ENTER: UIInput::Enter(); return true;
      case SDLK_LEFT: UIInput::CaretLeft(); return true;
      case SDLK_RIGHT: UIInput::CaretRight(); return true;
      case SDLK_HOME: UIInput::Home(); return true;
      case SDLK_END: UIInput::End(); return true;
      default: return false;
    }
  }

  void Toggle() {
    if (!window) return;
    // Flipped before the resize events are handled: going fullscreen, Remember then skips the
    // desktop size, and coming back it records the restored one.
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Updates Screen at once rather than at the next poll's size event.
    UpdateScreen();
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { Close(); }

// On failure returns false with the reason in error. Window and context failures undo what was set
// up and leave window null, so Open can be tried again.
bool Window::Open(const WindowOptions& o, std::string& error) {
  if (impl_->window) {
    error = "the window is already open";
    return false;
  }
  // Touch is handled as fingers; the mouse events SDL would make up from
  // it would press the pointer twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Lets drawable pixels differ from window points; ToScreen and UpdateScreen account for the
  // difference.
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  // The game is playable without gamepads, so this failure only warns.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    LogWarning(std::string("gamepads unavailable: ") + SDL_GetError());
  // Runs when SDL video is up but before the window exists.
  if (o.onVideoReady) o.onVideoReady();

  int w = o.width, h = o.height;
  impl_->sizeFile = o.sizeFile;
  // One missing dimension discards both. The defaults go in first because the result of Read is
  // not checked.
  if (w <= 0 || h <= 0) {
    w = kDefaultWidth;
    h = kDefaultHeight;
    if (!o.sizeFile.empty()) WindowSizeFile::Read(o.sizeFile, w, h);
  }

#ifdef __EMSCRIPTEN__
  // WebGL 2, which the browser hands out as OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // GL attributes apply to windows and contexts created afterwards, so all of them are set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!impl_->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    return false;
  }
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    // The window goes before the video subsystem it belongs to, and the pointer is cleared so that
    // isOpen stays false.
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    return false;
  }
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
#ifndef __EMSCRIPTEN__
  // The frame rate is held by sleeping, not by the display (in the browser
  // by the page's animation frames).
  SDL_GL_SetSwapInterval(0);
#endif
  // Screen is the game's: it learns the size and the swap mode at the
  // first PollEvents, so the window may open while the game starts on
  // another thread.
  impl_->screenPending = true;
  // Must be set before Remember below, which would otherwise take the fullscreen size for the
  // window's.
  impl_->fullscreen = o.fullscreen;
  impl_->focused = true;
  impl_->defaultRate = impl_->rate = o.framesPerSecond;
  impl_->pacer.SetRate(o.framesPerSecond);
  impl_->Remember();
  impl_->savedW = impl_->rememberedW;  // the size it opened at needs no writing
  impl_->savedH = impl_->rememberedH;
  impl_->sizeDirty = false;
  return true;
}

// Does nothing when already closed, so the destructor may follow an explicit call. The size is
// saved while the window still exists, the context goes before its window, and the subsystems quit
// last.
void Window::Close() {
  if (!impl_->window) return;
  impl_->SaveSize();
  for (SDL_GameController* p : impl_->pads) SDL_GameControllerClose(p);
  impl_->pads.clear();
  SDL_GL_DeleteContext(impl_->context);
  SDL_DestroyWindow(impl_->window);
  impl_->context = nullptr;
  impl_->window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

bool Window::isOpen() const { return impl_->window != nullptr; }

bool Window::PollEvents() {
  // Done here, on the polling thread, and before any event, so handlers already find the right
  // Screen size.
  if (impl_->screenPending && impl_->window) {
    impl_->screenPending = false;
    Screen::vSyncCount = 0;
    impl_->UpdateScreen();
  }
  bool keepRunning = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) impl_->Handle(e, keepRunning);
  // Each resize restarts the second: a last change at tick 5000 is written by the first poll after
  // 6000. Unsigned subtraction stays right when the tick counter wraps.
  if (impl_->sizeDirty && SDL_GetTicks() - impl_->sizeChangedAt > 1000) impl_->SaveSize();
  return keepRunning;
}

void Window::SwapBuffers() {
  if (!impl_->window) return;
  SDL_GL_SwapWindow(impl_->window);
  // The game may ask for its own rate; -1 is the platform's, ours.
  int wanted = Screen::targetFrameRate > 0 ? Screen::targetFrameRate : impl_->defaultRate;
  if (wanted != impl_->rate) {
    // The pacer is touched only when the rate really changes, not on every frame.
    impl_->rate = wanted;
    impl_->pacer.SetRate(wanted);
  }
#ifndef __EMSCRIPTEN__
  // Sleeps after the swap, so the finished frame is shown before the wait.
  impl_->pacer.Wait();
#endif
}

PixelSize Window::DrawableSize() const {
  PixelSize s;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &s.width, &s.height);
  return s;
}

void Window::ToggleFullscreen() { impl_->Toggle(); }
bool Window::fullscreen() const { return impl_->fullscreen; }
bool Window::focused() const { return impl_->focused; }
// Replaces any earlier hook. It is called on later focus changes only, not with the current state.
void Window::SetFocusHook(std::function<void(bool)> hook) { impl_->focusHook = std::move(hook); }

bool Window::SetClipboardText(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

}  // namespace velmora
