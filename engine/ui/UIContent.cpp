/*
 * Turns icon JSON into registered assets in two phases, so a bad icon stops the load before
 * anything is registered. For each file, ParseFile makes a Parser, which checks the structure
 * strictly and flattens every shape into contours of plain points. The results wait in a list of
 * ParsedIcon, and both load functions hand that list to AddAssets only after the last icon has
 * parsed. A set of names travels through the same calls, so a duplicate is caught across the files
 * of one load. Errors come back as text holding the file label and a slash-separated place in the
 * JSON.
 */
#include "engine/ui/UIContent.h"

#include "engine/core/ContentText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/VectorIcon.h"

namespace velmora {

using json = nlohmann::json;

namespace {

// Curves are stored as straight segments, so these counts fix their smoothness whatever size the
// icon is drawn at. A full circle turns 7.5 degrees per step, a rounded corner 11.25.
constexpr int kCurveSteps = 16;
constexpr int kCircleSteps = 48;
constexpr int kCornerSteps = 8;

// Holds the state for one file. The place passed down as where grows with the nesting, for example
// /icons/3/shapes/0/fill, so a message points at the exact value. Methods return false on failure
// and callers must stop there, since their outputs may be half written.
struct Parser {
  std::string file;
  std::string error;

  // Keeps the first message, which is the most specific one, even if an outer level fails again.
  // The result is false in every case, so a check can report and leave in one return statement.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = "icon error: " + file + ": " + where + ": " + what;
    return false;
  }

  // Icons live in a 0..1 box; numbers far outside it are mistakes, and
  // refusing them keeps the rasteriser's arithmetic finite.
  static constexpr float kLargest = 10000;

  // Accepts whole and fractional JSON numbers. A value that is too large has already been written
  // to out when false is returned, so out counts only on success.
  bool Number(const json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return std::isfinite(out) && std::fabs(out) <= kLargest;
  }

  // Demands exactly n entries, so a missing or extra number is an error and is not padded or
  // ignored. The caller's array must have room for n floats.
  bool Numbers(const json& j, size_t n, float* out, const std::string& where, const char* what) {
    if (!j.is_array() || j.size() != n) return Fail(where, std::string("expected ") + what);
    for (size_t i = 0; i < n; ++i)
      if (!Number(j[i], out[i])) return Fail(where, std::string("expected ") + what);
    return true;
  }

  bool ColorOf(const json& j, Color& out, const std::string& where) {
    if (j.is_string()) {
      if (ParseHexColor(j.get<std::string>(), out)) return true;
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
      // Alpha starts at 1, so a three-number colour is opaque.
      float c[4] = {0, 0, 0, 1};
      for (size_t i = 0; i < j.size(); ++i)
        if (!Number(j[i], c[i])) return Fail(where, "expected a colour \"#rrggbb\" or [r, g, b, a]");
      out = {c[0], c[1], c[2], c[3]};
      return true;
    }
    // Reached by a string that ParseHexColor refused as well as by a value of the wrong type or
    // length.
    return Fail(where, "expected a colour \"#rrggbb\" or [r, g, b, a]");
  }

  // The loop stops one step short of the full turn, so the first point is not stored twice. A
  // circle is passed in with rx equal to ry.
  static void Ellipse(float cx, float cy, float rx, float ry, VectorContour& c) {
    for (int i = 0; i < kCircleSteps; ++i) {
      float a = 2 * Mathf::PI * float(i) / kCircleSteps;
      c.points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
  }

  static void RoundedRect(float x, float y, float w, float h, float r, VectorContour& c) {
    // Half the shorter side is the largest radius whose corners do not overlap: a 0.4 by 0.2 rect
    // with radius 0.5 gets 0.1. A negative radius becomes 0 and takes the plain four-point branch.
    r = std::clamp(r, 0.0f, std::min(w, h) * 0.5f);
    if (r <= 0) {
      c.points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
      return;
    }
    // Corner centres in drawing order, each arc a quarter turn.
    const Vector2 centres[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
    // Each angle is where the arc of the same index begins. With y down, the first arc runs from
    // the top edge at (x + w - r, y) to the right edge at (x + w, y + r).
    const float starts[4] = {-Mathf::PI / 2, 0, Mathf::PI / 2, Mathf::PI};
    // Both ends of each arc are included, giving 9 points per corner and 36 in total. The straight
    // sides need no points of their own, as they are the segments from one arc's end to the next
    // arc's start.
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i <= kCornerSteps; ++i) {
        float a = starts[k] + (Mathf::PI / 2) * float(i) / kCornerSteps;
        c.points.push_back({centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)});
      }
  }

  // Reads the path text left to right, keeping the pen position and the current command between
  // rounds. Each round either consumes text or returns, so the loop ends. Finished subpaths are
  // appended to out, which must arrive empty for the final check to mean anything.
  bool Path(const std::string& d, std::vector<VectorContour>& out, const std::string& where) {
    size_t i = 0;
    auto skip = [&] {
      while (i < d.size() && (d[i] == ' ' || d[i] == ',' || d[i] == '\n' || d[i] == '\t' || d[i] == '\r')) ++i;
    };
    // Advances i only on success. strtof stops at the first character that cannot belong to the
    // number, so separators are optional where a sign splits the values: 0.1-0.2 reads as 0.1 and
    // then -0.2. It also accepts inf and nan, which the finite test turns away.
    auto number = [&](float& v) {
      skip();
      if (i >= d.size()) return false;
      const char* start = d.c_str() + i;
      char* end = nullptr;
      v = std::strtof(start, &end);
      if (end == start || !std::isfinite(v) || std::fabs(v) > kLargest) return false;
      i += size_t(end - start);
      return true;
    };
    VectorContour cur;
    Vector2 pen{}, startPoint{};
    char cmd = 0;
    // Ends the current subpath. A lone point has no segment and is dropped. The contour is
    // replaced afterwards because a moved-from one has no dependable contents.
    auto flush = [&](bool closed) {
      if (cur.points.size() >= 2) {
        cur.closed = closed;
        out.push_back(std::move(cur));
      }
      cur = VectorContour{};
    };
    while (true) {
      skip();
      if (i >= d.size()) break;
      char c = d[i];
      if (std::isalpha(static_cast<unsigned char>(c))) {
        cmd = c;
        ++i;
        if (cmd == 'Z' || cmd == 'z') {
          flush(true);
          // The pen returns to the subpath's start, so a drawing command that follows without a
          // new M begins there. The current contour is empty by then, which is why the drawing
          // commands first push the pen position.
          pen = startPoint;
          continue;
        }
      } else if (cmd == 0) {
        // A letter replaces cmd, while a number leaves it in place and repeats the last command.
        // Only a number before the first command has nothing to repeat.
        return Fail(where, "a path starts with a command (M, L, H, V, Q, C, Z)");
      }
      bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
      // Taken once before the pen moves, so all the points of a relative curve are offsets from
      // the curve's start and not from each other.
      Vector2 base = rel ? pen : Vector2{};
      float v[6];
      switch (cmd) {
        case 'M':
        case 'm':
          if (!number(v[0]) || !number(v[1])) return Fail(where, "M needs x y");
          // A new M ends the previous subpath as open. Only Z marks one closed.
          flush(false);
          pen = base + Vector2{v[0], v[1]};
          startPoint = pen;
          cur.points.push_back(pen);
          cmd = rel ? 'l' : 'L';  // further pairs are lines
          break;
        case 'L':
        case 'l':
          if (!number(v[0]) || !number(v[1])) return Fail(where, "L needs x y");
          if (cur.points.empty()) cur.points.push_back(pen);
          pen = base + Vector2{v[0], v[1]};
          cur.points.push_back(pen);
          break;
        case 'H':
        case 'h':
          if (!number(v[0])) return Fail(where, "H needs x");
          if (cur.points.empty()) cur.points.push_back(pen);
          pen.x = (rel ? pen.x : 0) + v[0];
          cur.points.push_back(pen);
          break;
        case 'V':
        case 'v':
          if (!number(v[0])) return Fail(where, "V needs y");
          if (cur.points.empty()) cur.points.push_back(pen);
          pen.y = (rel ? pen.y : 0) + v[0];
          cur.points.push_back(pen);
          break;
        case 'Q':
        case 'q': {
          for (int k = 0; k < 4; ++k)
            if (!number(v[k])) return Fail(where, "Q needs cx cy x y");
          if (cur.points.empty()) cur.points.push_back(pen);
          Vector2 p0 = pen, p1 = base + Vector2{v[0], v[1]}, p2 = base + Vector2{v[2], v[3]};
          // Starts at 1 because the curve's start is already in the contour, and ends at t = 1,
          // which lands on p2. For p0 (0, 0), p1 (0.5, 1) and p2 (1, 0), step 8 has t = 0.5 and
          // gives (0.5, 0.5).
          for (int s = 1; s <= kCurveSteps; ++s) {
            float t = float(s) / kCurveSteps, u = 1 - t;
            cur.points.push_back(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
          }
          pen = p2;
          break;
        }
        case 'C':
        case 'c': {
          for (int k = 0; k < 6; ++k)
            if (!number(v[k])) return Fail(where, "C needs c1x c1y c2x c2y x y");
          if (cur.points.empty()) cur.points.push_back(pen);
          Vector2 p0 = pen, p1 = base + Vector2{v[0], v[1]}, p2 = base + Vector2{v[2], v[3]},
                  p3 = base + Vector2{v[4], v[5]};
          // The same stepping with cubic weights: at step 8 the four points count 1/8, 3/8, 3/8
          // and 1/8.
          for (int s = 1; s <= kCurveSteps; ++s) {
            float t = float(s) / kCurveSteps, u = 1 - t;
            cur.points.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
          }
          pen = p3;
          break;
        }
        // A number straight after Z also ends up here, since cmd is still Z and that command takes
        // no numbers.
        default: return Fail(where, std::string("unknown path command \"") + cmd + "\"");
      }
    }
    flush(false);
    // Catches text such as a single M, whose one point was dropped by flush.
    if (out.empty()) return Fail(where, "the path draws nothing");
    return true;
  }

  // Settles the kind and the allowed keys first, then the geometry, then the paint. A new key has
  // to be added to the list of known ones here, or files using it are refused.
  bool Shape(const json& j, VectorShape& s, const std::string& where) {
    if (!j.is_object()) return Fail(where, "expected a shape object");
    static const char* kKinds[] = {"circle", "ellipse", "rect", "polygon", "path"};
    int kinds = 0;
    for (const char* k : kKinds) kinds += j.contains(k) ? 1 : 0;
    if (kinds != 1) return Fail(where, "a shape has exactly one of circle, ellipse, rect, polygon, path");
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      bool known = k == "fill" || k == "fillRule" || k == "stroke" || k == "width" || k == "radius";
      for (const char* kind : kKinds) known = known || k == kind;
      if (!known) return Fail(where + "/" + k, "unknown key \"" + k + "\"");
    }
    float v[4];
    VectorContour c;
    // The contains tests matter for more than choosing a branch: operator[] on a const json object
    // must not be given a missing key.
    if (j.contains("circle")) {
      if (!Numbers(j["circle"], 3, v, where + "/circle", "[cx, cy, r]")) return false;
      Ellipse(v[0], v[1], v[2], v[2], c);
      s.contours.push_back(std::move(c));
    } else if (j.contains("ellipse")) {
      if (!Numbers(j["ellipse"], 4, v, where + "/ellipse", "[cx, cy, rx, ry]")) return false;
      Ellipse(v[0], v[1], v[2], v[3], c);
      s.contours.push_back(std::move(c));
    } else if (j.contains("rect")) {
      if (!Numbers(j["rect"], 4, v, where + "/rect", "[x, y, w, h]")) return false;
      float r = 0;
      if (j.contains("radius") && !Number(j["radius"], r)) return Fail(where + "/radius", "expected a number");
      RoundedRect(v[0], v[1], v[2], v[3], r, c);
      s.contours.push_back(std::move(c));
    } else if (j.contains("polygon")) {
      const json& p = j["polygon"];
      if (!p.is_array() || p.size() < 3) return Fail(where + "/polygon", "expected at least three [x, y] points");
      for (size_t i = 0; i < p.size(); ++i) {
        float xy[2];
        if (!Numbers(p[i], 2, xy, where + "/polygon/" + std::to_string(i), "[x, y]")) return false;
        c.points.push_back({xy[0], xy[1]});
      }
      s.contours.push_back(std::move(c));
    } else {
      if (!j["path"].is_string()) return Fail(where + "/path", "expected path text");
      if (!Path(j["path"].get<std::string>(), s.contours, where + "/path")) return false;
    }
    if (j.contains("radius") && !j.contains("rect")) return Fail(where + "/radius", "only a rect has a radius");
    bool stroke = j.contains("stroke");
    // A stroke switches the default fill off, and an explicit fill colour below switches it on
    // again, so a shape can have both. With fill none and no stroke, the shape is accepted but has
    // nothing to paint.
    s.hasFill = !stroke;
    if (j.contains("fill")) {
      if (j["fill"].is_string() && j["fill"].get<std::string>() == "none") {
        s.hasFill = false;
      } else {
        if (!ColorOf(j["fill"], s.fill, where + "/fill")) return false;
        s.hasFill = true;
      }
    }
    if (j.contains("fillRule")) {
      std::string rule = j["fillRule"].is_string() ? j["fillRule"].get<std::string>() : "";
      if (rule != "nonzero" && rule != "evenodd")
        return Fail(where + "/fillRule", "expected \"nonzero\" or \"evenodd\"");
      s.evenOdd = rule == "evenodd";
    }
    if (stroke) {
      if (!ColorOf(j["stroke"], s.stroke, where + "/stroke")) return false;
      // Set before width is looked at, so it holds when the key is absent.
      s.strokeWidth = 0.05f;
      if (j.contains("width") && (!Number(j["width"], s.strokeWidth) || s.strokeWidth <= 0))
        return Fail(where + "/width", "expected a positive number");
    } else if (j.contains("width")) {
      return Fail(where + "/width", "a width needs a stroke");
    }
    return true;
  }

  // Fills the caller's icon, border and name. A missing size or border leaves the value the
  // caller's object already had, and an empty shapes array is accepted.
  bool Icon(const json& j, VectorIcon& icon, SpriteBorder& border, std::string& name, const std::string& where) {
    if (!j.is_object()) return Fail(where, "expected an icon object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k != "name" && k != "size" && k != "border" && k != "shapes")
        return Fail(where + "/" + k, "unknown key \"" + k + "\"");
    }
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
      return Fail(where + "/name", "an icon needs a name");
    name = j["name"].get<std::string>();
    if (j.contains("size")) {
      float v[2];
      if (!Numbers(j["size"], 2, v, where + "/size", "[width, height]")) return false;
      // The range and whole-number tests make the conversion to int below exact.
      if (v[0] < 1 || v[1] < 1 || v[0] > 4096 || v[1] > 4096 || v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]))
        return Fail(where + "/size", "expected whole numbers of pixels from 1 to 4096");
      icon.width = int(v[0]);
      icon.height = int(v[1]);
    }
    if (j.contains("border")) {
      float v[4];
      if (!Numbers(j["border"], 4, v, where + "/border", "[left, bottom, right, top]")) return false;
      for (float b : v)
        if (b < 0) return Fail(where + "/border", "borders cannot be negative");
      border = {v[0], v[1], v[2], v[3]};
    }
    if (!j.contains("shapes") || !j["shapes"].is_array()) return Fail(where + "/shapes", "expected an array of shapes");
    const json& shapes = j["shapes"];
    for (size_t i = 0; i < shapes.size(); ++i) {
      VectorShape s;
      if (!Shape(shapes[i], s, where + "/shapes/" + std::to_string(i))) return false;
      icon.shapes.push_back(std::move(s));
    }
    return true;
  }
};

// A parsed icon not yet registered. It owns the VectorIcon until AddAssets moves it out, so
// abandoning a load frees everything.
struct ParsedIcon {
  std::string name;
  std::unique_ptr<VectorIcon> icon;
  SpriteBorder border;
};

// Appends to out and names as it goes, so on failure both may hold part of the file and the caller
// must discard them.
bool ParseFile(const std::string& label, const std::string& text, std::vector<ParsedIcon>& out,
               std::set<std::string>& names, std::string& error) {
  Parser p{label, {}};
  json j;
  if (!ParseContentJson(label, text, j, error)) return false;
  if (!j.is_object() || !j.contains("icons") || !j["icons"].is_array())
    return p.Fail("/", "expected {\"icons\": [...]}"), error = p.error, false;
  const json& icons = j["icons"];
  for (size_t i = 0; i < icons.size(); ++i) {
    std::string where = "/icons/" + std::to_string(i);
    ParsedIcon pi;
    // The name is read first so the icon object can carry it.
    std::string name = icons[i].is_object() && icons[i].contains("name") && icons[i]["name"].is_string()
                           ? icons[i]["name"].get<std::string>()
                           : std::string();
    // A missing or non-string name gives a blank here for the moment. Icon checks the name again
    // and refuses it.
    pi.icon = std::make_unique<VectorIcon>(name);
    if (!p.Icon(icons[i], *pi.icon, pi.border, pi.name, where)) return error = p.error, false;
    if (!names.insert(pi.name).second) {
      p.Fail(where + "/name", "a second icon named \"" + pi.name + "\"");
      return error = p.error, false;
    }
    out.push_back(std::move(pi));
  }
  return true;
}

// Registers two assets per entry under one name, a VectorIcon and the Sprite that refers to it.
// The icon's size has to be read before its pointer is moved into Assets.
void AddAssets(std::vector<ParsedIcon>& icons) {
  for (ParsedIcon& pi : icons) {
    auto sprite = std::make_unique<Sprite>(pi.name);
    sprite->rect = UIRect(0, 0, float(pi.icon->width), float(pi.icon->height));
    sprite->border = pi.border;
    sprite->icon = Assets::Add<VectorIcon>(pi.name, std::move(pi.icon));
    Assets::Add<Sprite>(pi.name, std::move(sprite));
  }
}

}  // namespace

bool UIContent::LoadIconsFromText(const std::string& label, const std::string& text, std::string& error) {
  std::vector<ParsedIcon> icons;
  std::set<std::string> names;
  if (!ParseFile(label, text, icons, names, error)) return false;
  AddAssets(icons);
  return true;
}

// Lists the files first, then parses them all, then registers. A directory without any .json files
// succeeds and adds nothing.
bool UIContent::LoadIcons(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "icon error: " + dir.string() + ": not a directory";
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  // A failed step ends the listing loop through ec, so an incomplete listing is reported here and
  // not loaded as if it were whole.
  if (ec) {
    error = "icon error: " + dir.string() + ": " + ec.message();
    return false;
  }
  // Directory iteration has no fixed order. Sorting makes the registration order, and which of
  // several errors is reported, repeatable.
  std::sort(files.begin(), files.end());
  std::vector<ParsedIcon> icons;
  std::set<std::string> names;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that could not be opened has its fail bit set without the end-of-file bit, which is
    // the case this catches.
    if (!in.good() && !in.eof()) {
      error = "icon error: " + f.string() + ": cannot be read";
      return false;
    }
    // Relative and with forward slashes, so messages read the same on every platform. If no
    // relative path can be formed, the full path is used instead.
    std::string label = std::filesystem::relative(f, dir, ec).generic_string();
    if (label.empty()) label = f.string();
    if (!ParseFile(label, ss.str(), icons, names, error)) return false;
  }
  AddAssets(icons);
  return true;
}

}  // namespace velmora
