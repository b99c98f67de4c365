/*
 * Turns the text of a timed input script into the ordered command list that FeedDue later plays
 * from. Load reads the whole file and hands it to Parse, which cuts the comment off each line and
 * then reads the time, the verb and the verb's own arguments in turn. The first malformed line
 * ends the parse, and the commands before it stay in the list, so a false result must not be
 * played.
 */
#include "game/App/InputScript.h"

#include <fstream>
#include <sstream>

namespace velmora {

namespace {

// Names match exactly, in lower case; "back" gives the same key as "escape". On an unknown name
// out is left as it was.
bool ParseKey(const std::string& name, KeyCode& out) {
  static const struct {
    const char* name;
    KeyCode key;
  } keys[] = {{"escape", KeyCode::Escape}, {"back", KeyCode::Escape}, {"left", KeyCode::LeftArrow},
              {"right", KeyCode::RightArrow}, {"up", KeyCode::UpArrow}, {"down", KeyCode::DownArrow},
              {"space", KeyCode::Space}};
  for (const auto& k : keys)
    if (name == k.name) {
      out = k.key;
      return true;
    }
  return false;
}

// Cuts a "#" comment off the line, but not a "#" inside a quoted text.
void StripComment(std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // The escaped character is skipped, so \" does not end the text: in "a\"#b" # c only the
    // second # starts a comment.
    if (quoted && line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (line[i] == '#' && !quoted) {
      line.resize(i);
      return;
    }
  }
}

// A quoted text at the stream's position, with \" and \\ inside; false when
// there is none or it does not end.
bool ReadQuoted(std::istringstream& in, std::string& out) {
  in >> std::ws;
  if (in.get() != '"') return false;
  out.clear();
  for (int c; (c = in.get()) != EOF;) {
    if (c == '"') return true;
    if (c == '\\') {
      // A text ending right after the backslash yields EOF here, which is refused like an unknown
      // escape.
      c = in.get();
      if (c != '"' && c != '\\') return false;
    }
    out += static_cast<char>(c);
  }
  return false;
}

}  // namespace

bool InputScript::Parse(const std::string& text, std::string& error) {
  commands_.clear();
  next_ = 0;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  double lastTime = 0;
  while (std::getline(in, line)) {
    ++number;
    StripComment(line);
    std::istringstream ls(line);
    std::string timeText, verb;
    // A line holding only a comment also ends here, but was counted, so messages keep the file's
    // numbering.
    if (!(ls >> timeText)) continue;  // blank line
    auto fail = [&](const std::string& why) {
      error = "input script line " + std::to_string(number) + ": " + why;
      return false;
    };
    ScriptCommand c;
    c.line = number;
    try {
      size_t used = 0;
      c.time = std::stod(timeText, &used);
      // "1.5s" converts to 1.5 with 3 of 4 characters used and is refused; the negated comparison
      // also catches NaN.
      if (used != timeText.size() || !(c.time >= 0)) return fail("the time must be a number of seconds, 0 or more");
    } catch (...) {
      return fail("the time must be a number of seconds, 0 or more");
    }
    // Equal times pass and are fed in file order; FeedDue stops at the first command not yet due,
    // so it relies on this order.
    if (c.time < lastTime) return fail("times must not go backwards");
    lastTime = c.time;
    if (!(ls >> verb)) return fail("a command is missing after the time");
    if (verb == "down" || verb == "move" || verb == "up") {
      float x, y;
      if (!(ls >> x >> y)) return fail("\"" + verb + "\" needs x and y");
      c.kind = verb == "down" ? ScriptCommand::Kind::Down
                              : (verb == "move" ? ScriptCommand::Kind::Move : ScriptCommand::Kind::Up);
      c.position = {x, y};
    } else if (verb == "key") {
      std::string k;
      if (!(ls >> k) || !ParseKey(k, c.key)) return fail("\"key\" needs one of escape, back, left, right, up, down, space");
      c.kind = ScriptCommand::Kind::Key;
    } else if (verb == "click") {
      // The path ends at the first space; anything after it is reported as unexpected below.
      if (!(ls >> c.path)) return fail("\"click\" needs the path of a UI object");
      c.kind = ScriptCommand::Kind::Click;
    } else if (verb == "text") {
      if (!ReadQuoted(ls, c.text)) {
        return fail("\"text\" needs a text in double quotes (\\\" for a quote, \\\\ for a backslash)");
      }
      c.kind = ScriptCommand::Kind::Text;
    } else {
      return fail("unknown command \"" + verb + "\"");
    }
    std::string extra;
    if (ls >> extra) return fail("unexpected \"" + extra + "\"");
    commands_.push_back(c);
  }
  return true;
}

bool InputScript::Load(const std::string& file, std::string& error) {
  // Binary mode may leave a carriage return at each line's end, which the stream reads in Parse
  // skip as white space.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "input script " + file + ": cannot be read";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), error);
}

}  // namespace velmora
