/*
 * Turns JSON text for clips and animator controllers into engine objects and hands them to Assets
 * one batch per call. Text is parsed to JSON, then ParseClip or ParseController checks it and
 * fills the shared Batch, which is committed once the last file has passed. The parse functions
 * stop at the first fault and return false, with the message already placed in the caller's error
 * string by that file's Reader. Order matters: clips come before controllers, parameters before
 * layers and states before transitions, since later parts look up earlier ones by name.
 */
#include "engine/anim/AnimationLibrary.h"

#include "engine/core/ContentText.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/anim/AnimatedFields.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Assets.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

using json = nlohmann::json;

namespace {

// Reserved word for a transition's "from". ParseLayer refuses it as a state name, so "from" cannot
// mean both a real state and the wildcard.
constexpr const char* kAnyState = "Any State";

// What one load has read so far; nothing reaches Assets until all of it is sound.
struct Batch {
  // Held by pointer so that a clip keeps its address while this vector grows; controller states of
  // the same load already point at it.
  std::vector<std::unique_ptr<AnimationClip>> clips;
  std::vector<std::unique_ptr<AnimatorController>> controllers;
  std::map<std::string, std::string, std::less<>> clipFiles;        // name -> file that defines it
  std::map<std::string, std::string, std::less<>> controllerFiles;  // name -> file that defines it

  // Searches this load before Assets, so when both have a clip of that name, a controller gets the
  // one being loaded with it. Returns the result of the Assets lookup when the batch has no match.
  AnimationClip* FindClip(std::string_view name) const {
    for (const auto& c : clips)
      if (c->name() == name) return c.get();
    return Assets::Find<AnimationClip>(name);
  }
  // Hands ownership of everything read to Assets. Call it once every file has parsed, because
  // nothing here can be taken back halfway.
  void Commit() {
    for (auto& c : clips) {
      // The name is copied out first: the next call also moves the pointer, and the order in which
      // arguments are evaluated is not fixed.
      std::string n = c->name();
      Assets::Add<AnimationClip>(std::move(n), std::move(c));
    }
    for (auto& c : controllers) {
      std::string n = c->name();
      Assets::Add<AnimatorController>(std::move(n), std::move(c));
    }
    // The vectors now hold moved-from pointers, which FindClip would dereference, so they are
    // emptied.
    clips.clear();
    controllers.clear();
  }
};

// Reports the first fault of one file, with the JSON path where it is.
class Reader {
 public:
  // Keeps a reference to the caller's error string, which must outlive the reader and be empty at
  // the start of a load.
  explicit Reader(std::string file, std::string& error) : file_(std::move(file)), error_(error) {}
  const std::string& file() const { return file_; }

  // Returns false in every case so that callers can write "return r.Fail(...)". A message already
  // in error_ is kept, so a later failure on the way out cannot replace the first. An empty path
  // means the root and is printed as "/".
  bool Fail(const std::string& path, const std::string& message) {
    if (error_.empty()) error_ = "content error: " + file_ + ": " + (path.empty() ? "/" : path) + ": " + message;
    return false;
  }

  // A whole message of its own (a syntax error has a line, not a path).
  void Report(const std::string& message) {
    if (error_.empty()) error_ = message;
  }

  // Refuses keys outside the known list, so a misspelt optional key such as "lenght" is reported
  // instead of being silently ignored. Whether the required keys are present is left to the
  // caller.
  bool Object(const json& j, const std::string& path, std::initializer_list<const char*> known, const char* what) {
    if (!j.is_object()) return Fail(path, std::string("expected ") + what);
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
        return Fail(At(path, it.key()), "unknown key \"" + it.key() + "\"");
    return true;
  }
  // Accepts whole numbers as well as fractions.
  bool Number(const json& j, const std::string& path, float& out) {
    if (!j.is_number()) return Fail(path, "expected a number");
    double v = j.get<double>();
    // Checked as a double before narrowing, since converting a value beyond float's range is
    // undefined. For example, 1e39 is a valid double but is refused here.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return Fail(path, "number out of range");
    out = float(v);
    return true;
  }
  // Zero is allowed. On a negative time out has already been written, so callers must not use it
  // after a false return.
  bool Time(const json& j, const std::string& path, float& out) {
    if (!Number(j, path, out)) return false;
    if (out < 0) return Fail(path, "a time cannot be negative");
    return true;
  }
  // A number written with a fraction, such as 2.0, is a float in JSON and is refused even though
  // its value is whole.
  bool Integer(const json& j, const std::string& path, int& out) {
    if (!j.is_number_integer()) return Fail(path, "expected an integer");
    // Large positive values are compared as unsigned: read as signed, 18446744073709551615 would
    // turn into -1 and pass the range test.
    if (j.is_number_unsigned() ? j.get<unsigned long long>() > 2147483647ull
                               : (j.get<long long>() < -2147483648ll || j.get<long long>() > 2147483647ll))
      return Fail(path, "integer out of range");
    out = int(j.get<long long>());
    return true;
  }
  bool Bool(const json& j, const std::string& path, bool& out) {
    if (!j.is_boolean()) return Fail(path, "expected true or false");
    out = j.get<bool>();
    return true;
  }
  bool Name(const json& j, const std::string& path, std::string& out) {
    if (!j.is_string() || j.get<std::string>().empty()) return Fail(path, "expected a non-empty name");
    out = j.get<std::string>();
    return true;
  }
  // Writes out after all three numbers have been read, so a bad component leaves it as it was. The
  // failing index goes into the path, as in "/tracks/0/position/1/v/2".
  bool Vector(const json& j, const std::string& path, Vector3& out) {
    if (!j.is_array() || j.size() != 3) return Fail(path, "expected [x, y, z]");
    float v[3];
    for (size_t i = 0; i < 3; ++i)
      if (!Number(j[i], At(path, i), v[i])) return false;
    out = {v[0], v[1], v[2]};
    return true;
  }
  // Matches the exact spelling and turns the position in EnumNames into the value, so the
  // enumerators must count up from 0 in the same order as the names. The names passed over are
  // gathered for the message, which therefore lists all of them when nothing matches.
  template <class E>
  bool Enum(const json& j, const std::string& path, E& out) {
    std::string list;
    for (size_t i = 0; i < EnumNames<E>::count; ++i) {
      if (j.is_string() && j.get<std::string>() == EnumNames<E>::names[i]) {
        out = E(i);
        return true;
      }
      list += (i ? ", " : "") + std::string(EnumNames<E>::names[i]);
    }
    return Fail(path, "expected one of: " + list);
  }

  static std::string At(const std::string& path, const std::string& key) { return path + "/" + key; }
  static std::string At(const std::string& path, size_t i) { return path + "/" + std::to_string(i); }

 private:
  std::string file_;
  std::string& error_;
};

bool ParseText(Reader& r, const std::string& text, json& out) {
  std::string fault;
  if (ParseContentJson(r.file(), text, out, fault)) return true;
  r.Report(fault);
  return false;
}

// ---------------------------------------------------------------- clips

bool CheckPath(Reader& r, const json& j, const std::string& where, std::string& out) {
  if (!j.is_string()) return r.Fail(where, "expected a path such as \"Hips/Spine\" (\"\" for the object itself)");
  out = j.get<std::string>();
  // The empty path is valid and must return here, because front() and back() below need at least
  // one character.
  if (out.empty()) return true;
  // "Hips/Spine" passes, while "/Hips", "Hips/" and "Hips//Spine" fail; each of those would
  // contain an empty name.
  if (out.front() == '/' || out.back() == '/' || out.find("//") != std::string::npos)
    return r.Fail(where, "a path is names separated by single \"/\", without a leading or trailing one");
  return true;
}

// Times must not pass the clip's length; when the clip gives none, its
// length is the latest time it names.
struct TimeLimit {
  bool given = false;
  float length = 0;
  float latest = 0;
  // A time equal to the length is accepted: with length 2, a key at 2 passes and one at 2.5 fails.
  // Without a given length, times 0.5, 1.25 and 1 leave latest at 1.25. One limit is shared by all
  // tracks and events of a clip.
  bool Check(Reader& r, const std::string& where, float t) {
    if (given && t > length)
      return r.Fail(where, "time " + std::to_string(t) + " is past the clip's length " + std::to_string(length));
    latest = std::max(latest, t);
    return true;
  }
};

// Shared by all channels: Key is the stored key type, and readValue checks "v" and writes it into
// the key. On failure out may be partly filled, so callers drop the track it belongs to.
template <class Key, class ReadValue>
bool ParseKeys(Reader& r, const json& j, const std::string& path, bool easeAllowed, TimeLimit& limit,
               std::vector<Key>& out, ReadValue readValue) {
  if (!j.is_array() || j.empty()) return r.Fail(path, "expected a non-empty array of keys {\"t\": ..., \"v\": ...}");
  // Creates all keys with their defaults up front, so a key without "ease" keeps the value its
  // type starts with.
  out.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const json& k = j[i];
    const std::string kp = Reader::At(path, i);
    // When easing is not allowed, "ease" is left out of the known keys and so is reported as
    // unknown.
    if (easeAllowed ? !r.Object(k, kp, {"t", "v", "ease"}, "a key {\"t\": time, \"v\": value}")
                    : !r.Object(k, kp, {"t", "v"}, "a key {\"t\": time, \"v\": value}"))
      return false;
    if (!k.contains("t")) return r.Fail(kp, "a key needs its time \"t\"");
    if (!k.contains("v")) return r.Fail(kp, "a key needs its value \"v\"");
    if (!r.Time(k["t"], Reader::At(kp, "t"), out[i].time)) return false;
    // Equal neighbours pass: 0, 0.5, 0.5 is accepted, while 0.5, 0.2 fails at the second key. Keys
    // are not sorted here, so this test is what upholds the clip's rule of time order.
    if (i > 0 && out[i].time < out[i - 1].time) return r.Fail(Reader::At(kp, "t"), "keys must be in time order");
    if (!limit.Check(r, Reader::At(kp, "t"), out[i].time)) return false;
    if (!readValue(k["v"], Reader::At(kp, "v"), out[i])) return false;
    // Decided at compile time, so a key type without an ease member can use this template too.
    if constexpr (requires { out[i].ease; }) {
      if (k.contains("ease") && !r.Bool(k["ease"], Reader::At(kp, "ease"), out[i].ease)) return false;
    }
  }
  return true;
}

// Reads one track of either kind: a component's float field, or the pose and active state of an
// object. Here "path" is the place in the JSON, used for messages, and target is the object the
// track animates. The track joins the clip after all its keys have been read.
bool ParseTrack(Reader& r, const json& j, const std::string& path, TimeLimit& limit, AnimationClip& clip) {
  if (!r.Object(j, path, {"path", "position", "rotation", "scale", "active", "component", "field", "keys"},
                "a track object"))
    return false;
  // Stays empty when the track gives no "path", which means the animated object itself.
  std::string target;
  if (j.contains("path") && !CheckPath(r, j["path"], Reader::At(path, "path"), target)) return false;

  auto readVector = [&](const json& v, const std::string& p, Vector3Key& k) { return r.Vector(v, p, k.value); };
  auto readFloat = [&](const json& v, const std::string& p, FloatKey& k) { return r.Number(v, p, k.value); };
  auto readBool = [&](const json& v, const std::string& p, BoolKey& k) { return r.Bool(v, p, k.value); };

  // One of these keys is enough to choose the field form, so a track that has "component" but
  // lacks "keys" gets a message about field tracks and not the general one below.
  const bool property = j.contains("component") || j.contains("field") || j.contains("keys");
  if (property) {
    for (const char* k : {"position", "rotation", "scale", "active"})
      if (j.contains(k))
        return r.Fail(Reader::At(path, k), "a track sets either a component's field or the object's pose, not both");
    for (const char* k : {"component", "field", "keys"})
      if (!j.contains(k)) return r.Fail(path, std::string("a field track needs \"component\", \"field\" and \"keys\""));
    PropertyTrack t;
    t.path = target;
    if (!r.Name(j["component"], Reader::At(path, "component"), t.component)) return false;
    if (!r.Name(j["field"], Reader::At(path, "field"), t.field)) return false;
    // Both names are resolved while loading, so a wrong component or field stops the load with its
    // place in the file. The component type must therefore be registered beforehand.
    const TypeInfo* type = TypeRegistry::Find(t.component);
    if (!type) return r.Fail(Reader::At(path, "component"), "unknown component \"" + t.component + "\"");
    if (!AnimatedFields::Find(type, t.field))
      return r.Fail(Reader::At(path, "field"), "\"" + t.field + "\" is not an animated float field of " + t.component);
    // Two tracks on the same field would compete for one value. Different fields of one component,
    // or the same field on different objects, are fine.
    for (const PropertyTrack& o : clip.properties)
      if (o.path == t.path && o.component == t.component && o.field == t.field)
        return r.Fail(path, "another track already animates " + t.component + "." + t.field + " at \"" + t.path + "\"");
    if (!ParseKeys(r, j["keys"], Reader::At(path, "keys"), true, limit, t.keys, readFloat)) return false;
    clip.properties.push_back(std::move(t));
    return true;
  }

  if (!j.contains("position") && !j.contains("rotation") && !j.contains("scale") && !j.contains("active"))
    return r.Fail(path, "a track needs \"position\", \"rotation\", \"scale\" or \"active\" keys "
                        "(or \"component\", \"field\" and \"keys\")");
  // One pose track per object: a position track and a separate rotation track for "Lid" are
  // refused, and both channels must be written in a single track.
  for (const TransformTrack& o : clip.tracks)
    if (o.path == target) return r.Fail(path, "another track already animates \"" + target + "\"");
  TransformTrack t;
  t.path = target;
  if (j.contains("position") &&
      !ParseKeys(r, j["position"], Reader::At(path, "position"), true, limit, t.position, readVector))
    return false;
  if (j.contains("rotation") &&
      !ParseKeys(r, j["rotation"], Reader::At(path, "rotation"), true, limit, t.rotation, readVector))
    return false;
  if (j.contains("scale") && !ParseKeys(r, j["scale"], Reader::At(path, "scale"), true, limit, t.scale, readVector))
    return false;
  // Active keys hold true or false and there is nothing to blend between, so easing is switched
  // off for them.
  if (j.contains("active") && !ParseKeys(r, j["active"], Reader::At(path, "active"), false, limit, t.active, readBool))
    return false;
  clip.tracks.push_back(std::move(t));
  return true;
}

// Fills out from one event. Events share the clip's time limit with the keys, so an event later
// than the last key extends a clip that gives no length.
bool ParseEvent(Reader& r, const json& j, const std::string& path, TimeLimit& limit, AnimationEvent& out) {
  if (!r.Object(j, path, {"time", "function", "int", "float", "string", "bool"},
                "an event {\"time\": t, \"function\": \"Name\"}"))
    return false;
  if (!j.contains("time")) return r.Fail(path, "an event needs its \"time\"");
  if (!j.contains("function")) return r.Fail(path, "an event needs the \"function\" it calls");
  if (!r.Time(j["time"], Reader::At(path, "time"), out.time)) return false;
  if (!limit.Check(r, Reader::At(path, "time"), out.time)) return false;
  if (!r.Name(j["function"], Reader::At(path, "function"), out.functionName)) return false;
  int given = 0;
  // Counting first means the chain below cannot quietly pick one of several arguments. With none
  // given, out.argument keeps its default.
  for (const char* k : {"int", "float", "string", "bool"}) given += j.contains(k) ? 1 : 0;
  if (given > 1) return r.Fail(path, "an event carries at most one argument");
  if (j.contains("int")) {
    int v = 0;
    if (!r.Integer(j["int"], Reader::At(path, "int"), v)) return false;
    out.argument = MessageArg(v);
  } else if (j.contains("float")) {
    float v = 0;
    if (!r.Number(j["float"], Reader::At(path, "float"), v)) return false;
    out.argument = MessageArg(v);
  } else if (j.contains("string")) {
    if (!j["string"].is_string()) return r.Fail(Reader::At(path, "string"), "expected a string");
    out.argument = MessageArg(j["string"].get<std::string>());
  } else if (j.contains("bool")) {
    bool v = false;
    if (!r.Bool(j["bool"], Reader::At(path, "bool"), v)) return false;
    out.argument = MessageArg(v);
  }
  return true;
}

bool ParseClip(Reader& r, const json& j, Batch& batch) {
  if (!r.Object(j, "", {"name", "length", "wrapMode", "tracks", "events"}, "a clip object")) return false;
  std::string name;
  if (!j.contains("name")) return r.Fail("", "a clip needs a \"name\"");
  if (!r.Name(j["name"], "/name", name)) return false;
  // Looks at names from this load and not at those already in Assets.
  if (auto it = batch.clipFiles.find(name); it != batch.clipFiles.end())
    return r.Fail("/name", "clip \"" + name + "\" is also defined in " + it->second);

  TimeLimit limit;
  // Must come before tracks and events, whose times are checked against this length as they are
  // read.
  if (j.contains("length")) {
    limit.given = true;
    if (!r.Time(j["length"], "/length", limit.length)) return false;
  }
  WrapMode wrap = WrapMode::Once;
  if (j.contains("wrapMode") && !r.Enum(j["wrapMode"], "/wrapMode", wrap)) return false;

  // The length is known only after the keys when the file gives none, so
  // the parts are read into a scratch clip first.
  AnimationClip parts(name, 0);
  if (j.contains("tracks")) {
    const json& tracks = j["tracks"];
    if (!tracks.is_array()) return r.Fail("/tracks", "expected an array of tracks");
    for (size_t i = 0; i < tracks.size(); ++i)
      if (!ParseTrack(r, tracks[i], Reader::At("/tracks", i), limit, parts)) return false;
  }
  std::vector<AnimationEvent> events;
  if (j.contains("events")) {
    const json& list = j["events"];
    if (!list.is_array()) return r.Fail("/events", "expected an array of events");
    // Sized once, then filled in place. The file may list events in any time order, since AddEvent
    // sorts them in below.
    events.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i)
      if (!ParseEvent(r, list[i], Reader::At("/events", i), limit, events[i])) return false;
  }

  // A given length wins even when the last key is earlier, leaving a held tail. Without one, keys
  // up to 1.25 and an event at 1.5 give 1.5, and a clip with no times at all has length 0.
  auto clip = std::make_unique<AnimationClip>(name, limit.given ? limit.length : limit.latest);
  clip->wrapMode = wrap;
  clip->tracks = std::move(parts.tracks);
  clip->properties = std::move(parts.properties);
  // Added in file order, so events at the same time keep the order in which the file lists them.
  for (AnimationEvent& e : events) clip->AddEvent(std::move(e));
  batch.clipFiles[name] = r.file();
  batch.clips.push_back(std::move(clip));
  return true;
}

// ---------------------------------------------------------------- controllers

bool ParseCondition(Reader& r, const json& j, const std::string& path, const AnimatorController& c,
                    AnimatorCondition& out) {
  using Type = AnimatorControllerParameterType;
  using Mode = AnimatorConditionMode;
  // A condition is either a bare string, short for "this bool or trigger is set", or an object
  // with a mode and perhaps a threshold.
  std::string param;
  std::string paramPath = path;
  if (j.is_string()) {
    param = j.get<std::string>();
  } else {
    if (!r.Object(j, path, {"parameter", "mode", "threshold"},
                  "a condition: a parameter name, or {\"parameter\": ..., \"mode\": ..., \"threshold\": ...}"))
      return false;
    if (!j.contains("parameter")) return r.Fail(path, "a condition needs its \"parameter\"");
    paramPath = Reader::At(path, "parameter");
    if (!r.Name(j["parameter"], paramPath, param)) return false;
  }
  // Stored as an index into c.parameters, so the parameters must be complete before layers are
  // read, and their order must not change afterwards. A negative result is turned away before it
  // is used as an index.
  out.parameter = c.FindParameter(param);
  if (out.parameter < 0) return r.Fail(paramPath, "no parameter \"" + param + "\" in this controller");
  const Type type = c.parameters[size_t(out.parameter)].type;
  const bool numeric = type == Type::Int || type == Type::Float;
  if (j.is_string()) {
    if (numeric) return r.Fail(path, "a number parameter needs {\"parameter\", \"mode\", \"threshold\"}");
    out.mode = Mode::If;
    return true;
  }
  // Bools and triggers default to If. For numbers Greater is a mere placeholder, since the next
  // line insists on a written mode.
  out.mode = numeric ? Mode::Greater : Mode::If;
  if (numeric && !j.contains("mode")) return r.Fail(path, "a condition on a number needs its \"mode\"");
  if (j.contains("mode") && !r.Enum(j["mode"], Reader::At(path, "mode"), out.mode)) return false;
  bool fits = false;
  // A trigger can be tested for being set, a bool both ways. An int takes the modes other than If
  // and IfNot, and a float just Greater and Less.
  switch (type) {
    case Type::Trigger: fits = out.mode == Mode::If; break;
    case Type::Bool: fits = out.mode == Mode::If || out.mode == Mode::IfNot; break;
    case Type::Int: fits = out.mode != Mode::If && out.mode != Mode::IfNot; break;
    case Type::Float: fits = out.mode == Mode::Greater || out.mode == Mode::Less; break;
  }
  if (!fits) return r.Fail(Reader::At(path, "mode"), "this mode does not apply to a parameter of that type");
  if (numeric) {
    if (!j.contains("threshold")) return r.Fail(path, "a condition on a number needs its \"threshold\"");
    // An int parameter needs a whole threshold, so 2.5 is refused, although the value is then
    // stored as a float.
    if (type == Type::Int) {
      int v = 0;
      if (!r.Integer(j["threshold"], Reader::At(path, "threshold"), v)) return false;
      out.threshold = float(v);
    } else if (!r.Number(j["threshold"], Reader::At(path, "threshold"), out.threshold)) {
      return false;
    }
  } else if (j.contains("threshold")) {
    return r.Fail(Reader::At(path, "threshold"), "a trigger or bool condition has no threshold");
  }
  return true;
}

// The index layer and the reference l must name the same layer of c: states are looked up through
// the index, and the finished transition is stored through the reference.
bool ParseTransition(Reader& r, const json& j, const std::string& path, const AnimatorController& c, int layer,
                     AnimatorControllerLayer& l) {
  if (!r.Object(j, path, {"from", "to", "conditions", "exitTime", "offset", "canTransitionToSelf"},
                "a transition {\"from\": ..., \"to\": ..., ...}"))
    return false;
  if (!j.contains("from")) return r.Fail(path, "a transition needs \"from\" (a state or \"Any State\")");
  if (!j.contains("to")) return r.Fail(path, "a transition needs \"to\"");
  std::string from, to;
  if (!r.Name(j["from"], Reader::At(path, "from"), from)) return false;
  if (!r.Name(j["to"], Reader::At(path, "to"), to)) return false;
  const bool any = from == kAnyState;
  // The -1 for the wildcard is not used as an index: such a transition goes to the layer's own
  // list at the end.
  const int fromState = any ? -1 : c.FindState(layer, from);
  if (!any && fromState < 0) return r.Fail(Reader::At(path, "from"), "no state \"" + from + "\" in this layer");
  AnimatorStateTransition t;
  t.destination = c.FindState(layer, to);
  if (t.destination < 0) return r.Fail(Reader::At(path, "to"), "no state \"" + to + "\" in this layer");
  if (j.contains("conditions")) {
    const json& list = j["conditions"];
    if (!list.is_array()) return r.Fail(Reader::At(path, "conditions"), "expected an array of conditions");
    t.conditions.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i)
      if (!ParseCondition(r, list[i], Reader::At(Reader::At(path, "conditions"), i), c, t.conditions[i])) return false;
  }
  if (j.contains("exitTime")) {
    if (any) return r.Fail(Reader::At(path, "exitTime"), "a transition from any state has no exit time");
    t.hasExitTime = true;
    // Has no upper bound, unlike the offset below, so an exit time of 2.5 is accepted.
    if (!r.Time(j["exitTime"], Reader::At(path, "exitTime"), t.exitTime)) return false;
  }
  if (j.contains("offset")) {
    if (!r.Number(j["offset"], Reader::At(path, "offset"), t.offset)) return false;
    if (t.offset < 0 || t.offset > 1) return r.Fail(Reader::At(path, "offset"), "an offset is a normalized time, 0 to 1");
  }
  if (j.contains("canTransitionToSelf")) {
    if (!any) return r.Fail(Reader::At(path, "canTransitionToSelf"), "only a transition from any state has this flag");
    if (!r.Bool(j["canTransitionToSelf"], Reader::At(path, "canTransitionToSelf"), t.canTransitionToSelf)) return false;
  }
  // Without either, a transition would be taken on every frame.
  if (any && t.conditions.empty()) return r.Fail(path, "a transition from any state needs conditions");
  if (!any && t.conditions.empty() && !t.hasExitTime) return r.Fail(path, "a transition needs conditions or an exitTime");
  // Transitions are appended in file order, either to the layer or to the state they leave.
  if (any) {
    l.anyStateTransitions.push_back(std::move(t));
  } else {
    l.states[size_t(fromState)].transitions.push_back(std::move(t));
  }
  return true;
}

// Reads the states first, then the default state, then the transitions, because the last two refer
// to states by name. On failure c may already hold part of the layer; ParseController then
// discards the whole controller.
bool ParseLayer(Reader& r, const json& j, const std::string& path, const Batch& batch, AnimatorController& c) {
  if (!r.Object(j, path, {"name", "defaultState", "states", "transitions"}, "a layer object")) return false;
  AnimatorControllerLayer l;
  if (!j.contains("name")) return r.Fail(path, "a layer needs a \"name\"");
  if (!r.Name(j["name"], Reader::At(path, "name"), l.name)) return false;
  for (const AnimatorControllerLayer& o : c.layers)
    if (o.name == l.name) return r.Fail(Reader::At(path, "name"), "another layer is called \"" + l.name + "\"");
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    return r.Fail(Reader::At(path, "states"), "a layer needs a non-empty array of states");
  const json& states = j["states"];
  for (size_t i = 0; i < states.size(); ++i) {
    const json& s = states[i];
    const std::string sp = Reader::At(Reader::At(path, "states"), i);
    if (!r.Object(s, sp, {"name", "clip", "speed", "loop"}, "a state {\"name\": ..., \"clip\": ...}")) return false;
    AnimatorState st;
    if (!s.contains("name")) return r.Fail(sp, "a state needs a \"name\"");
    if (!r.Name(s["name"], Reader::At(sp, "name"), st.name)) return false;
    if (st.name == kAnyState) return r.Fail(Reader::At(sp, "name"), "\"Any State\" is not a name a state can have");
    for (const AnimatorState& o : l.states)
      if (o.name == st.name) return r.Fail(Reader::At(sp, "name"), "another state of this layer is called \"" + st.name + "\"");
    // A missing "clip" and an explicit null mean the same: a state without a clip. An empty string
    // is an error.
    if (s.contains("clip") && !s["clip"].is_null()) {
      std::string clipName;
      if (!r.Name(s["clip"], Reader::At(sp, "clip"), clipName)) return false;
      st.clip = batch.FindClip(clipName);
      if (!st.clip) return r.Fail(Reader::At(sp, "clip"), "no clip \"" + clipName + "\"");
    }
    // Zero and negative speeds are accepted.
    if (s.contains("speed") && !r.Number(s["speed"], Reader::At(sp, "speed"), st.speed)) return false;
    // The clip's wrap mode supplies the default and "loop" may override it, so this must stay
    // before the next line. A Loop clip with "loop": false gives a state that does not loop; a
    // state without a clip starts as false.
    st.loop = st.clip && st.clip->wrapMode == WrapMode::Loop;
    if (s.contains("loop") && !r.Bool(s["loop"], Reader::At(sp, "loop"), st.loop)) return false;
    l.states.push_back(std::move(st));
  }
  if (j.contains("defaultState")) {
    std::string def;
    if (!r.Name(j["defaultState"], Reader::At(path, "defaultState"), def)) return false;
    // Marks "not found yet". When the file names no default, the layer keeps the value its type
    // starts with.
    l.defaultState = -1;
    for (size_t i = 0; i < l.states.size(); ++i)
      if (l.states[i].name == def) l.defaultState = int(i);
    if (l.defaultState < 0) return r.Fail(Reader::At(path, "defaultState"), "no state \"" + def + "\" in this layer");
  }
  // Transitions look states up by name through the controller.
  const int layer = int(c.layers.size());
  // From here l is moved from, so the code below works on c.layers.back().
  c.layers.push_back(std::move(l));
  if (j.contains("transitions")) {
    const json& list = j["transitions"];
    if (!list.is_array()) return r.Fail(Reader::At(path, "transitions"), "expected an array of transitions");
    // All states are in place by now, so a transition may point at a state listed later. No layer
    // is added during this loop, which keeps the reference to the last layer valid.
    for (size_t i = 0; i < list.size(); ++i)
      if (!ParseTransition(r, list[i], Reader::At(Reader::At(path, "transitions"), i), c, layer, c.layers.back()))
        return false;
  }
  return true;
}

// Builds the controller privately and adds it to the batch at the end, so a fault part way through
// just drops it.
bool ParseController(Reader& r, const json& j, Batch& batch) {
  using Type = AnimatorControllerParameterType;
  if (!r.Object(j, "", {"name", "parameters", "layers"}, "a controller object")) return false;
  std::string name;
  if (!j.contains("name")) return r.Fail("", "a controller needs a \"name\"");
  if (!r.Name(j["name"], "/name", name)) return false;
  if (auto it = batch.controllerFiles.find(name); it != batch.controllerFiles.end())
    return r.Fail("/name", "controller \"" + name + "\" is also defined in " + it->second);
  auto c = std::make_unique<AnimatorController>(name);

  if (j.contains("parameters")) {
    const json& list = j["parameters"];
    if (!list.is_array()) return r.Fail("/parameters", "expected an array of parameters");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& p = list[i];
      const std::string pp = Reader::At("/parameters", i);
      if (!r.Object(p, pp, {"name", "type", "default"}, "a parameter {\"name\": ..., \"type\": ...}")) return false;
      AnimatorControllerParameter param;
      if (!p.contains("name")) return r.Fail(pp, "a parameter needs a \"name\"");
      if (!r.Name(p["name"], Reader::At(pp, "name"), param.name)) return false;
      // Names must be unique because conditions find their parameter by name.
      if (c->FindParameter(param.name) >= 0)
        return r.Fail(Reader::At(pp, "name"), "another parameter is called \"" + param.name + "\"");
      if (!p.contains("type")) return r.Fail(pp, "a parameter needs a \"type\"");
      if (!r.Enum(p["type"], Reader::At(pp, "type"), param.type)) return false;
      if (p.contains("default")) {
        const std::string dp = Reader::At(pp, "default");
        // The type is read before the default because it decides which JSON value is legal and
        // which field receives it: "default": 1 suits an int or a float but fails for a bool.
        switch (param.type) {
          case Type::Trigger: return r.Fail(dp, "a trigger starts unset and has no default");
          case Type::Bool:
            if (!r.Bool(p["default"], dp, param.defaultBool)) return false;
            break;
          case Type::Int:
            if (!r.Integer(p["default"], dp, param.defaultInt)) return false;
            break;
          case Type::Float:
            if (!r.Number(p["default"], dp, param.defaultFloat)) return false;
            break;
        }
      }
      c->parameters.push_back(std::move(param));
    }
  }

  if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
    return r.Fail("/layers", "a controller needs a non-empty array of layers");
  const json& layers = j["layers"];
  for (size_t i = 0; i < layers.size(); ++i)
    if (!ParseLayer(r, layers[i], Reader::At("/layers", i), batch, *c)) return false;

  // Recorded last, so the map names files that parsed completely. The entry lets a second
  // controller of this name report where the first one is.
  batch.controllerFiles[name] = r.file();
  batch.controllers.push_back(std::move(c));
  return true;
}

// ---------------------------------------------------------------- files

bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& error) {
  return ReadContentFile(file, text, error);
}

using ParseFn = bool (*)(Reader&, const json&, Batch&);

// Uses a fresh Reader for each text, so messages carry the right label. The parse function does
// not run when the JSON itself is malformed.
bool AddText(const std::string& label, const std::string& text, Batch& batch, ParseFn parse, std::string& error) {
  Reader r(label, error);
  json j;
  return ParseText(r, text, j) && parse(r, j, batch);
}

// Appends the .json files of dir and its subfolders to out. A folder that does not exist counts as
// empty, so a game without controllers still loads.
bool JsonFilesUnder(const std::filesystem::path& dir, std::vector<std::filesystem::path>& out, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) return true;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "content error: " + dir.string() + ": not a directory";
    return false;
  }
  // The error_code overloads are used so that a listing failure ends the loop and is reported
  // below instead of throwing. The extension test is case-sensitive.
  for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(it->path());
  if (ec) {
    error = "content error: " + dir.string() + ": cannot be listed (" + ec.message() + ")";
    return false;
  }
  // The file system lists files in no fixed order. Sorting makes the load order, and so which
  // fault is reported first, the same on every run.
  std::sort(out.begin(), out.end());
  return true;
}

}  // namespace

bool AnimationLibrary::LoadDirectory(const std::filesystem::path& dir, std::string& error) {
  // Needed because Reader keeps the first message it finds: text left from an earlier call would
  // hide the new fault.
  error.clear();
  std::error_code ec;
  // The root folder must exist, unlike the two folders below it.
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "content error: " + dir.string() + ": not a directory";
    return false;
  }
  std::vector<std::filesystem::path> clipFiles, controllerFiles;
  if (!JsonFilesUnder(dir / "clips", clipFiles, error)) return false;
  if (!JsonFilesUnder(dir / "controllers", controllerFiles, error)) return false;
  Batch batch;
  std::string text;
  // Clips of all files go into the batch before the first controller is parsed, so a state can
  // name a clip from any file of this load.
  for (const auto& f : clipFiles)
    if (!ReadFile(f, text, error) || !AddText(f.string(), text, batch, &ParseClip, error)) return false;
  for (const auto& f : controllerFiles)
    if (!ReadFile(f, text, error) || !AddText(f.string(), text, batch, &ParseController, error)) return false;
  // Reached when every file has passed. The earlier returns drop the batch and leave Assets
  // untouched.
  batch.Commit();
  return true;
}

// Runs the same steps as a directory load with a batch of one, so the duplicate-name check has
// nothing to compare with.
bool AnimationLibrary::AddClipFromText(const std::string& fileLabel, const std::string& jsonText, std::string& error) {
  error.clear();
  Batch batch;
  if (!AddText(fileLabel, jsonText, batch, &ParseClip, error)) return false;
  batch.Commit();
  return true;
}

// The batch holds no clips here, so the clips that the states name must already be in Assets.
bool AnimationLibrary::AddControllerFromText(const std::string& fileLabel, const std::string& jsonText,
                                             std::string& error) {
  error.clear();
  Batch batch;
  if (!AddText(fileLabel, jsonText, batch, &ParseController, error)) return false;
  batch.Commit();
  return true;
}

}  // namespace velmora
