// A script of timed inputs for headless and scripted runs. One command per
// line, "#" starts a comment:
//
//   0.50 down 240 600      pointer pressed at (240, 600) reference units
//   0.55 move 240 420      pointer moved
//   0.60 up 240 420        pointer released
//   1.00 key escape        a key pressed and released (escape, left, right,
//                          up, down, space)
//   2.00 click Canvas/Menu/ButtonPlay   a click on the UI object at that path
//   2.10 text "ana@example.org"         typed into the focused input field
//                          (a click on the field focuses it); \" and \\ stand
//                          for a quote and a backslash, and a # inside the
//                          quotes is text
//
// Times are seconds of real (unscaled) run time; positions are in the
// 480 x 800 reference units with the origin at the bottom left, scaled to
// the screen when they are fed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/ui/UIInput.h"

namespace velmora {

struct ScriptCommand {
  enum class Kind { Down, Move, Up, Key, Click, Text };
  double time = 0;
  Kind kind = Kind::Down;
  Vector2 position{};
  KeyCode key = KeyCode::None;
  std::string path;
  std::string text;  // UTF-8, for Text
  int line = 0;
};

class InputScript {
 public:
  // False with a message naming the line on a malformed script.
  bool Parse(const std::string& text, std::string& error);
  bool Load(const std::string& file, std::string& error);

  // Feeds every command due by `now` (unscaled seconds). Clicks are handed
  // to clickHandler with the object path.
  template <class ClickHandler>
  void FeedDue(double now, Vector2 referenceSize, Vector2 screenSize, ClickHandler&& clickHandler);

  const std::vector<ScriptCommand>& commands() const { return commands_; }
  bool finished() const { return next_ >= commands_.size(); }

 private:
  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
};

template <class ClickHandler>
void InputScript::FeedDue(double now, Vector2 ref, Vector2 screen, ClickHandler&& click) {
  while (next_ < commands_.size() && commands_[next_].time <= now + 1e-9) {
    const ScriptCommand& c = commands_[next_++];
    Vector2 p{c.position.x * screen.x / ref.x, c.position.y * screen.y / ref.y};
    switch (c.kind) {
      case ScriptCommand::Kind::Down: Input::PointerDown(p); break;
      case ScriptCommand::Kind::Move: Input::PointerMove(p); break;
      case ScriptCommand::Kind::Up: Input::PointerUp(p); break;
      case ScriptCommand::Kind::Key:
        Input::KeyDown(c.key);
        Input::KeyUp(c.key);
        break;
      case ScriptCommand::Kind::Click: click(c.path); break;
      case ScriptCommand::Kind::Text: UIInput::TextInput(c.text); break;
    }
  }
}

}  // namespace velmora
