/*
 * Turns content JSON into palette colours, materials, render textures and meshes. LoadTexts parses
 * all the texts, collects the colours of every file, then builds the other objects in local lists,
 * and only when all of that has succeeded hands them to ColorPalette and Assets. The Reader
 * helpers check one value each and return false after recording an error, so a failure travels
 * straight up through ReadPart or ReadMaterial and the local lists are dropped. Paths are extended
 * on the way down, so a message can point at a place such as /meshes/0/parts/1/size.
 */
#include "engine/render/RenderContent.h"

#include "engine/core/ContentText.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/render/ColorPalette.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshGenerator.h"
#include "engine/render/RenderTexture.h"

namespace velmora {

using json = nlohmann::json;

namespace {

// The first error of a load, with its file and JSON path.
struct Reader {
  std::string file;
  // Refers to the caller's string, so the Readers made for different files all report into the
  // same place.
  std::string& error;
  // Colours read so far in this load, ahead of the palette.
  const std::map<std::string, Color, std::less<>>& newColors;

  // Returns false so that a check can end with "return Fail(...)". A message already present is
  // kept, which means the string must be empty when a load begins. An empty path stands for the
  // document root and is printed as "/".
  bool Fail(const std::string& path, const std::string& message) {
    if (error.empty()) error = "content error: " + file + ": " + (path.empty() ? "/" : path) + ": " + message;
    return false;
  }

  // Refuses misspelt keys instead of ignoring them. Iterator keys exist only for JSON objects, so
  // callers check is_object (or go through Name, which does) before calling this.
  bool Keys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) return Fail(path + "/" + it.key(), "unknown key \"" + it.key() + "\"");
    }
    return true;
  }

  bool Number(const json& j, const std::string& path, float& out) {
    if (!j.is_number()) return Fail(path, "expected a number");
    out = j.get<float>();
    return true;
  }
  bool Positive(const json& j, const std::string& path, float& out) {
    if (!Number(j, path, out)) return false;
    // Written as a negated comparison so that a NaN would be refused too.
    if (!(out > 0)) return Fail(path, "expected a number above 0");
    return true;
  }
  // Both bounds are inclusive. A number written with a fraction, such as 16.0, is a float to the
  // parser and is refused.
  bool Int(const json& j, const std::string& path, int& out, int lo, int hi) {
    if (!j.is_number_integer()) return Fail(path, "expected an integer");
    // Compared as long long before narrowing; cast to int first, 4294967297 would wrap to 1 and
    // pass.
    long long v = j.get<long long>();
    if (v < lo || v > hi)
      return Fail(path, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = int(v);
    return true;
  }
  // On failure out may already hold some of the numbers. Vec3 and Vec2 therefore read into a local
  // array and assign their result only on success.
  bool Floats(const json& j, const std::string& path, float* out, size_t n, const char* what) {
    if (!j.is_array() || j.size() != n) return Fail(path, std::string("expected ") + what);
    for (size_t i = 0; i < n; ++i) {
      if (!j[i].is_number()) return Fail(path, std::string("expected ") + what);
      out[i] = j[i].get<float>();
    }
    return true;
  }
  bool Vec3(const json& j, const std::string& path, Vector3& out) {
    float v[3];
    if (!Floats(j, path, v, 3, "[x, y, z]")) return false;
    out = {v[0], v[1], v[2]};
    return true;
  }
  bool Vec2(const json& j, const std::string& path, Vector2& out) {
    float v[2];
    if (!Floats(j, path, v, 2, "[x, y]")) return false;
    out = {v[0], v[1]};
    return true;
  }
  // A palette name, "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a].
  bool ColorValue(const json& j, const std::string& path, Color& out, bool allowNames = true) {
    const char* expected = "expected a colour: a palette name, \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]";
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      if (!s.empty() && s[0] == '#') {
        if (s.size() != 7 && s.size() != 9) return Fail(path, expected);
        float c[4] = {0, 0, 0, 1};
        // Walks the digit pairs at i = 1, 3, 5 and, with alpha, 7; i / 2 maps these to channels 0
        // to 3. "#ff8000" gives 1, 128 / 255 = 0.502 and 0, and alpha keeps its preset 1.
        for (size_t i = 1; i + 1 < s.size(); i += 2) {
          int v = 0;
          for (size_t k = i; k < i + 2; ++k) {
            char ch = s[k];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return Fail(path, expected);
            v = v * 16 + d;
          }
          c[i / 2] = float(v) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
      }
      // Palette entries themselves are read with names off, so no colour depends on another and
      // the order of files and keys does not matter.
      if (!allowNames) return Fail(path, "expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
      // This load's colours reach the palette only at the very end, so they have to be looked up
      // here. Searching them first also lets a redefined name win over the palette's present
      // value.
      auto it = newColors.find(s);
      if (it != newColors.end()) {
        out = it->second;
        return true;
      }
      if (ColorPalette::Find(s, out)) return true;
      return Fail(path, "no colour \"" + s + "\" in the palette");
    }
    // Array components are taken as they are, with no limit to 0..1; a missing fourth one leaves
    // alpha at 1.
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
      float v[4] = {0, 0, 0, 1};
      for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return Fail(path, expected);
        v[i] = j[i].get<float>();
      }
      out = {v[0], v[1], v[2], v[3]};
      return true;
    }
    return Fail(path, expected);
  }
  bool Name(const json& j, const std::string& path, std::string& out) {
    if (!j.is_object()) return Fail(path, "expected an object");
    // The order of the tests matters: operator[] on a const object must not be used with an absent
    // key, and get<std::string>() throws on anything but a string.
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
      return Fail(path + "/name", "expected a non-empty name");
    out = j["name"].get<std::string>();
    return true;
  }
};

// Sets only what the JSON names; other properties keep the values Material was constructed with.
// On failure m is left half filled, and the caller discards it.
bool ReadMaterial(Reader& r, const json& j, const std::string& path, Material& m) {
  if (!r.Keys(j, path, {"name", "color", "shading", "transparent", "emission", "floats", "colors"})) return false;
  if (j.contains("color") && !r.ColorValue(j["color"], path + "/color", m.color)) return false;
  if (j.contains("shading")) {
    const json& s = j["shading"];
    if (s == "flat")
      m.shading = Shading::flat;
    else if (s == "soft")
      m.shading = Shading::soft;
    else
      return r.Fail(path + "/shading", "expected \"flat\" or \"soft\"");
  }
  if (j.contains("transparent")) {
    if (!j["transparent"].is_boolean()) return r.Fail(path + "/transparent", "expected true or false");
    m.transparent = j["transparent"].get<bool>();
  }
  if (j.contains("emission") && !r.ColorValue(j["emission"], path + "/emission", m.emission)) return false;
  if (j.contains("floats")) {
    const json& f = j["floats"];
    if (!f.is_object()) return r.Fail(path + "/floats", "expected {\"_Name\": number, ...}");
    for (auto it = f.begin(); it != f.end(); ++it) {
      float v = 0;
      if (!r.Number(it.value(), path + "/floats/" + it.key(), v)) return false;
      // The property name is passed on unchecked; only the value's type is tested.
      m.SetFloat(it.key(), v);
    }
  }
  if (j.contains("colors")) {
    const json& c = j["colors"];
    if (!c.is_object()) return r.Fail(path + "/colors", "expected {\"_Name\": colour, ...}");
    for (auto it = c.begin(); it != c.end(); ++it) {
      Color v;
      if (!r.ColorValue(it.value(), path + "/colors/" + it.key(), v)) return false;
      m.SetColor(it.key(), v);
    }
  }
  return true;
}

// Appends one part to the mesh. The placement and counts are read first, then the chosen shape's
// own measures, and the Append call comes last in each branch, so a part that fails its checks
// adds no geometry.
bool ReadPart(Reader& r, const json& j, const std::string& path, Mesh& mesh) {
  if (!j.is_object()) return r.Fail(path, "expected a part {\"shape\": ...}");
  if (!r.Keys(j, path,
              {"shape", "position", "rotation", "scale", "color", "size", "radius", "height", "segments", "rings"}))
    return false;
  if (!j.contains("shape") || !j["shape"].is_string()) return r.Fail(path + "/shape", "expected a shape name");
  std::string shape = j["shape"].get<std::string>();
  PartPlacement p;
  Vector3 euler;
  if (j.contains("position") && !r.Vec3(j["position"], path + "/position", p.position)) return false;
  if (j.contains("rotation")) {
    if (!r.Vec3(j["rotation"], path + "/rotation", euler)) return false;
    p.rotation = Quaternion::Euler(euler);
  }
  if (j.contains("scale") && !r.Vec3(j["scale"], path + "/scale", p.scale)) return false;
  if (j.contains("color") && !r.ColorValue(j["color"], path + "/color", p.color)) return false;
  // These defaults apply when the keys are absent. Given values are range-checked for every shape,
  // though cylinder and capsule use only segments, the sphere uses both and the other shapes
  // neither.
  int segments = 16, rings = 8;
  if (j.contains("segments") && !r.Int(j["segments"], path + "/segments", segments, 3, 256)) return false;
  if (j.contains("rings") && !r.Int(j["rings"], path + "/rings", rings, 2, 256)) return false;

  // Reads the size for box, ramp and rail. All three edges must be above 0, so a flat box is
  // refused; flat shapes go through size2 instead.
  auto size3 = [&](Vector3& s) {
    if (!j.contains("size")) return r.Fail(path + "/size", "a " + shape + " needs a size [x, y, z]");
    if (!r.Vec3(j["size"], path + "/size", s)) return false;
    if (!(s.x > 0 && s.y > 0 && s.z > 0)) return r.Fail(path + "/size", "expected sizes above 0");
    return true;
  };
  auto size2 = [&](Vector2& s) {
    if (!j.contains("size")) return r.Fail(path + "/size", "a " + shape + " needs a size [x, y]");
    if (!r.Vec2(j["size"], path + "/size", s)) return false;
    if (!(s.x > 0 && s.y > 0)) return r.Fail(path + "/size", "expected sizes above 0");
    return true;
  };
  // The key doubles as the wording of the message: a sphere without one reports "a sphere needs a
  // radius".
  auto need = [&](const char* key, float& v) {
    if (!j.contains(key)) return r.Fail(path + "/" + key, "a " + shape + " needs a " + key);
    return r.Positive(j[key], path + "/" + key, v);
  };

  Vector3 s3;
  Vector2 s2;
  float radius = 0, height = 0;
  if (shape == "box") {
    if (!size3(s3)) return false;
    MeshGenerator::AppendBox(mesh, p, s3);
  } else if (shape == "ramp") {
    if (!size3(s3)) return false;
    MeshGenerator::AppendRamp(mesh, p, s3);
  } else if (shape == "rail") {
    if (!size3(s3)) return false;
    MeshGenerator::AppendRail(mesh, p, s3);
  } else if (shape == "plane") {
    if (!size2(s2)) return false;
    MeshGenerator::AppendPlane(mesh, p, s2);
  } else if (shape == "quad") {
    if (!size2(s2)) return false;
    MeshGenerator::AppendQuad(mesh, p, s2);
  } else if (shape == "cylinder") {
    // The || stops at the first failure, so when both are missing the message names the radius.
    if (!need("radius", radius) || !need("height", height)) return false;
    MeshGenerator::AppendCylinder(mesh, p, radius, height, segments);
  } else if (shape == "capsule") {
    if (!need("radius", radius) || !need("height", height)) return false;
    MeshGenerator::AppendCapsule(mesh, p, radius, height, segments);
  } else if (shape == "sphere") {
    if (!need("radius", radius)) return false;
    MeshGenerator::AppendSphere(mesh, p, radius, segments, rings);
  } else {
    return r.Fail(path + "/shape",
                  "unknown shape \"" + shape + "\" (one of: box, cylinder, capsule, sphere, ramp, rail, plane, quad)");
  }
  return true;
}

// Keeps each document with its label, since the later passes still have to name the file in their
// errors.
struct Parsed {
  std::string label;
  json doc;
};

}  // namespace

// Returns true with everything added, or false with error set and neither palette nor assets
// touched. To keep that, put any new check before the block that adds the results.
bool RenderContent::LoadTexts(const std::vector<std::pair<std::string, std::string>>& files, std::string& error) {
  // A message left from an earlier call would otherwise make Reader::Fail keep the old text.
  error.clear();
  std::vector<Parsed> docs;
  for (const auto& [label, text] : files) {
    Parsed p{label, {}};
    if (!ParseContentJson(label, text, p.doc, error)) return false;
    if (!p.doc.is_object()) {
      error = "content error: " + label +
              ": /: expected {\"colors\": ..., \"materials\": ..., \"meshes\": ..., \"renderTextures\": ...}";
      return false;
    }
    docs.push_back(std::move(p));
  }

  // Colours first, from every file, so materials and meshes of any file may
  // name them.
  std::map<std::string, Color, std::less<>> colors;
  for (const Parsed& p : docs) {
    Reader r{p.label, error, colors};
    // Must stay ahead of the continue below: this is where top-level keys are checked, also for
    // files that have no colours.
    if (!r.Keys(p.doc, "", {"colors", "materials", "meshes", "renderTextures"})) return false;
    if (!p.doc.contains("colors")) continue;
    const json& c = p.doc["colors"];
    if (!c.is_object()) return r.Fail("/colors", "expected {\"Name\": colour, ...}");
    for (auto it = c.begin(); it != c.end(); ++it) {
      Color v;
      if (!r.ColorValue(it.value(), "/colors/" + it.key(), v, false)) return false;
      // Catches a name used by two files of the same load. A name already in the palette from
      // before is not an error here.
      if (colors.count(it.key())) return r.Fail("/colors/" + it.key(), "colour \"" + it.key() + "\" is named twice");
      colors[it.key()] = v;
    }
  }

  // Holds the finished objects until all files have passed; any early return destroys them.
  std::vector<std::unique_ptr<Material>> materials;
  std::vector<std::unique_ptr<Mesh>> meshes;
  std::vector<std::unique_ptr<RenderTexture>> targets;
  std::vector<std::string> targetNames;
  // Separate sets per kind, so a material and a mesh may share a name, while two meshes may not,
  // even in different files.
  std::set<std::string> materialNames, meshNames;
  for (const Parsed& p : docs) {
    Reader r{p.label, error, colors};
    if (p.doc.contains("materials")) {
      const json& list = p.doc["materials"];
      if (!list.is_array()) return r.Fail("/materials", "expected an array of materials");
      for (size_t i = 0; i < list.size(); ++i) {
        std::string path = "/materials/" + std::to_string(i), name;
        if (!r.Name(list[i], path, name)) return false;
        if (!materialNames.insert(name).second)
          return r.Fail(path + "/name", "material \"" + name + "\" is defined twice");
        auto m = std::make_unique<Material>(name);
        if (!ReadMaterial(r, list[i], path, *m)) return false;
        materials.push_back(std::move(m));
      }
    }
    if (p.doc.contains("renderTextures")) {
      const json& list = p.doc["renderTextures"];
      if (!list.is_array()) return r.Fail("/renderTextures", "expected an array of render textures");
      for (size_t i = 0; i < list.size(); ++i) {
        std::string path = "/renderTextures/" + std::to_string(i), name;
        if (!r.Name(list[i], path, name)) return false;
        if (std::find(targetNames.begin(), targetNames.end(), name) != targetNames.end())
          return r.Fail(path + "/name", "render texture \"" + name + "\" is defined twice");
        if (!r.Keys(list[i], path, {"name", "width", "height"})) return false;
        int w = 0, h = 0;
        if (!list[i].contains("width")) return r.Fail(path + "/width", "a render texture needs a width");
        if (!list[i].contains("height")) return r.Fail(path + "/height", "a render texture needs a height");
        if (!r.Int(list[i]["width"], path + "/width", w, 1, 4096) ||
            !r.Int(list[i]["height"], path + "/height", h, 1, 4096))
          return false;
        targets.push_back(std::make_unique<RenderTexture>(w, h));
        // Must be pushed together with the target: the two lists are matched by index when the
        // targets are added.
        targetNames.push_back(name);
      }
    }
    if (p.doc.contains("meshes")) {
      const json& list = p.doc["meshes"];
      if (!list.is_array()) return r.Fail("/meshes", "expected an array of meshes");
      for (size_t i = 0; i < list.size(); ++i) {
        std::string path = "/meshes/" + std::to_string(i), name;
        if (!r.Name(list[i], path, name)) return false;
        if (!meshNames.insert(name).second) return r.Fail(path + "/name", "mesh \"" + name + "\" is defined twice");
        if (!r.Keys(list[i], path, {"name", "parts"})) return false;
        // A missing "parts" becomes a null value, which fails the array test below and so gets the
        // same message as a wrong type or an empty array.
        const json& parts = list[i].contains("parts") ? list[i]["parts"] : json();
        if (!parts.is_array() || parts.empty()) return r.Fail(path + "/parts", "expected a non-empty array of parts");
        auto mesh = std::make_unique<Mesh>(name);
        for (size_t k = 0; k < parts.size(); ++k)
          if (!ReadPart(r, parts[k], path + "/parts/" + std::to_string(k), *mesh)) return false;
        // Called once, after the last part has been appended.
        mesh->MarkChanged();
        meshes.push_back(std::move(mesh));
      }
    }
  }

  // From here on nothing returns false. Everything has been checked, so the results can be moved
  // out of the local lists.
  for (auto& [name, c] : colors) ColorPalette::Set(name, c);
  for (auto& m : materials) {
    // Copied out first, because the Add call hands over the object that holds the name.
    std::string name = m->name();
    Assets::Add<Material>(name, std::move(m));
  }
  for (size_t i = 0; i < targets.size(); ++i) Assets::Add<RenderTexture>(targetNames[i], std::move(targets[i]));
  for (auto& m : meshes) {
    std::string name = m->name();
    Assets::Add<Mesh>(name, std::move(m));
  }
  return true;
}

// If the directory can't be read, && skips LoadTexts, which would clear the error just reported.
// All files go into a single call so that they can use each other's colours and duplicates across
// files are found.
bool RenderContent::LoadDirectory(const std::filesystem::path& dir, std::string& error) {
  std::vector<std::pair<std::string, std::string>> files;
  return ReadContentDirectory(dir, files, error) && LoadTexts(files, error);
}

}  // namespace velmora
