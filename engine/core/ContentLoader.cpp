/*
 * Turns JSON descriptions into game objects, either as templates to clone or as scenes placed in
 * the world. The public calls parse a text and pass it to BuildTemplate or BuildSceneJson;
 * BuildObject then recurses through components, children and overrides, while ContentReader checks
 * and converts single values. References to objects and templates are queued during the build and
 * filled in by ResolveRefs once the tree stands. A LoadContext carries the queue and first error
 * of one load, and a static Store keeps templates and parsed scenes between loads. Templates must
 * be known before a scene that uses them is added.
 */
#include "engine/core/ContentLoader.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/ContentText.h"
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Utf8Sequence.h"

namespace velmora {

using json = nlohmann::json;

// A reference met while building. Its target may come later in the file, so the place to write to
// is kept until ResolveRefs fills it. The component that owns the storage must stay alive until
// then.
struct PendingRef {
  void* storage;
  RefAssign assign;
  std::string path;      // object path, or template name
  bool isTemplate;
  std::string where;     // JSON pointer for messages
  std::string file;      // the file it was written in
};

// State of one template or scene load. A nested template gets a context of its own, so its
// references are looked up among its own roots; it inherits just the instance stack.
struct LoadContext {
  std::string file;
  std::string error;  // first error only
  bool asTemplates = false;
  std::vector<GameObject*> roots;
  std::vector<PendingRef> refs;
  std::vector<std::string> instanceStack;  // templates being built, for cycles
};

namespace {

// What stays between loads. A template starts in templateJson and moves to templates when its
// build succeeds; its entry in templateFiles remains, for messages and to detect duplicates.
struct Store {
  // References, not pointers: the engine destroys every template when it shuts down.
  std::map<std::string, Ref<GameObject>, std::less<>> templates;
  std::map<std::string, json, std::less<>> templateJson;  // not yet built
  std::map<std::string, std::string, std::less<>> templateFiles;
  std::map<std::string, std::pair<std::string, json>, std::less<>> scenes;  // name -> (file, json)
};

Store& St() {
  static Store s;
  return s;
}

// The pointer must lead to a json. Null is allowed only for a reader made to report an error,
// since Fail never reads the value.
const json& J(const void* p) { return *static_cast<const json*>(p); }

std::string Child(const std::string& path, const std::string& key) { return path + "/" + key; }
std::string Child(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& error) {
  return ReadContentFile(file, text, error);
}

bool ParseJson(const std::string& label, const std::string& text, json& out, std::string& error) {
  return ParseContentJson(label, text, out, error);
}

}  // namespace

// ---------------------------------------------------------------- reader

bool ContentReader::Fail(const std::string& message) const {
  // The first error is kept, since later ones may only follow from it. The result is false on
  // every call, so a check can report and leave in one return statement.
  if (ctx_ && ctx_->error.empty())
    ctx_->error = "content error: " + ContentLabel(ctx_->file) + ": " + (path_.empty() ? "/" : EscapeForMessage(path_)) + ": " + message;
  return false;
}

bool ContentReader::IsNull() const { return J(json_).is_null(); }
bool ContentReader::IsObject() const { return J(json_).is_object(); }
bool ContentReader::Has(const char* key) const { return J(json_).is_object() && J(json_).contains(key); }
// The key must exist, so ask Has first: indexing a const json object with a missing key is
// undefined in nlohmann::json.
ContentReader ContentReader::Member(const char* key) const {
  return ContentReader(&J(json_)[key], ctx_, Child(path_, key));
}
bool ContentReader::CheckKeys(const char* const* keys, size_t count) const {
  const json& j = J(json_);
  if (!j.is_object()) return true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (size_t i = 0; i < count && !known; ++i) known = it.key() == keys[i];
    if (!known) return ContentReader(&it.value(), ctx_, Child(path_, it.key())).Fail("unknown field " + ContentQuoted(it.key()));
  }
  return true;
}
bool ContentReader::IsArray() const { return J(json_).is_array(); }
size_t ContentReader::Size() const { return J(json_).is_array() ? J(json_).size() : 0; }
ContentReader ContentReader::At(size_t i) const { return ContentReader(&J(json_)[i], ctx_, Child(path_, i)); }

bool ContentReader::Read(int& out) const {
  const json& j = J(json_);
  // A number written with a fraction is a float to the parser, so 2.0 is refused though its value
  // is whole. The range is tested on 64 bits before narrowing: 2147483648 fails instead of
  // wrapping.
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) return Fail("integer out of range");
    out = int(v);
    return true;
  }
  return Fail("expected an integer");
}

bool ContentReader::Read(float& out) const {
  const json& j = J(json_);
  if (!j.is_number()) return Fail("expected a number");
  out = j.get<float>();
  return true;
}

bool ContentReader::Read(bool& out) const {
  const json& j = J(json_);
  if (!j.is_boolean()) return Fail("expected true or false");
  out = j.get<bool>();
  return true;
}

bool ContentReader::Read(std::string& out) const {
  const json& j = J(json_);
  if (!j.is_string()) return Fail("expected a string");
  out = j.get<std::string>();
  return true;
}

// Accepts from minN to maxN numbers, both included, and writes only as many as the array holds.
// Entries past that keep what the caller put there, which is how a colour gets its default alpha.
static bool ReadFloats(const ContentReader& r, const json& j, float* out, size_t minN, size_t maxN, const char* what) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN) return r.Fail(std::string("expected ") + what);
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return r.Fail(std::string("expected ") + what);
    out[i] = j[i].get<float>();
  }
  return true;
}

bool ContentReader::Read(Vector2& out) const {
  float v[2];
  if (!ReadFloats(*this, J(json_), v, 2, 2, "[x, y]")) return false;
  out = {v[0], v[1]};
  return true;
}

bool ContentReader::Read(Vector3& out) const {
  float v[3];
  if (!ReadFloats(*this, J(json_), v, 3, 3, "[x, y, z]")) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool ContentReader::Read(Color& out) const {
  const json& j = J(json_);
  if (j.is_string()) {
    if (!ParseHexColor(j.get<std::string>(), out)) return Fail("expected a colour \"#rrggbb\" or [r, g, b, a]");
    return true;
  }
  // [0.2, 0.4, 0.6] fills three entries and leaves alpha at 1; a fourth number replaces it. The
  // caller's colour is written only after every entry has passed.
  float v[4] = {0, 0, 0, 1};
  if (!ReadFloats(*this, j, v, 3, 4, "a colour \"#rrggbb\" or [r, g, b, a]")) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool ContentReader::ReadEnum(int& out, const char* const* names, size_t count) const {
  const json& j = J(json_);
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    // With three names the integers 0 to 2 pass and 3 is refused. With a count of 0 no bounds are
    // tested.
    if (count > 0 && (v < 0 || size_t(v) >= count)) return Fail("enumeration value out of range");
    out = int(v);
    return true;
  }
  if (j.is_string() && names) {
    std::string s = j.get<std::string>();
    for (size_t i = 0; i < count; ++i)
      if (s == names[i]) {
        out = int(i);
        return true;
      }
    std::string list;
    for (size_t i = 0; i < count; ++i) list += (i ? ", " : "") + std::string(names[i]);
    return Fail("unknown value " + ContentQuoted(s) + " (one of: " + list + ")");
  }
  return Fail(names ? "expected the name of a value" : "expected an integer");
}

// Assets are looked up at once and must already exist; objects and templates are queued, since
// their targets may not be built yet. Null succeeds without touching the storage, so the field
// keeps the value it had.
bool ContentReader::ReadRef(void* storage, RefAssign assign, AssetAssign assetAssign) const {
  const json& j = J(json_);
  if (j.is_null()) return true;
  if (j.is_object() && j.size() == 1 && j.contains("asset")) {
    if (!j["asset"].is_string()) return Fail("expected an asset name");
    std::string name = j["asset"].get<std::string>();
    if (!assetAssign(storage, name)) return Fail("no asset " + ContentQuoted(name) + " of this kind");
    return true;
  }
  if (!j.is_object() || j.size() != 1 || !(j.contains("ref") || j.contains("template")))
    return Fail("expected null, {\"ref\": \"path\"}, {\"template\": \"Name\"} or {\"asset\": \"Name\"}");
  bool isTemplate = j.contains("template");
  const json& v = isTemplate ? j["template"] : j["ref"];
  if (!v.is_string() || v.get<std::string>().empty()) return Fail("expected a non-empty name");
  ctx_->refs.push_back({storage, assign, v.get<std::string>(), isTemplate, path_, ctx_->file});
  return true;
}

// ---------------------------------------------------------------- building

namespace {

bool BuildObject(const json& j, const std::string& path, LoadContext& ctx, GameObject*& out);
GameObject* EnsureTemplate(std::string_view name, LoadContext& ctx, const std::string& where);

bool Fail(LoadContext& ctx, const std::string& path, const std::string& message) {
  return ContentReader(nullptr, &ctx, path).Fail(message);
}

// Each key is optional and an absent one changes nothing, so an instance keeps whatever its clone
// came with unless its own description sets it.
bool ApplyTransformAndFlags(const json& j, const std::string& path, LoadContext& ctx, GameObject* g) {
  auto vec = [&](const char* key, auto setter) {
    if (!j.contains(key)) return true;
    Vector3 v;
    if (!ContentReader(&j[key], &ctx, Child(path, key)).Read(v)) return false;
    setter(v);
    return true;
  };
  Transform* t = g->transform();
  if (!vec("position", [&](Vector3 v) { t->SetLocalPosition(v); })) return false;
  if (!vec("rotation", [&](Vector3 v) { t->SetLocalEulerAngles(v); })) return false;
  if (!vec("scale", [&](Vector3 v) { t->SetLocalScale(v); })) return false;
  if (j.contains("name")) {
    std::string n;
    if (!ContentReader(&j["name"], &ctx, Child(path, "name")).Read(n)) return false;
    g->SetName(n);
  }
  if (j.contains("active")) {
    bool a = true;
    if (!ContentReader(&j["active"], &ctx, Child(path, "active")).Read(a)) return false;
    // Objects under construction are not in the world yet: the flag alone.
    g->SetActiveSelfUnplaced(a);
  }
  if (j.contains("layer")) {
    const json& l = j["layer"];
    // Stays -1 for an out-of-range number or a value of another kind, so both end in the check
    // below. The number is compared as 64 bits first, as narrowing a huge one could land in range.
    int layer = -1;
    if (l.is_string()) layer = LayerMask::NameToLayer(l.get<std::string>());
    else if (l.is_number_integer() && l.get<std::int64_t>() >= 0 && l.get<std::int64_t>() < LayerMask::kMaxLayers)
      layer = int(l.get<std::int64_t>());
    if (layer < 0 || layer >= LayerMask::kMaxLayers)
      return Fail(ctx, Child(path, "layer"),
                  "unknown layer " + (l.is_string() ? ContentQuoted(l.get<std::string>()) : EscapeForMessage(l.dump())));
    g->SetLayer(layer);
  }
  return true;
}

// Hands each key to the registered field of that name and stops at the first unknown or unreadable
// one. The class key and "enabled" are set aside, as they are not looked up as fields. Overrides
// pass no class key, so there "type" counts as an ordinary field name.
bool ApplyFields(const json& j, const std::string& path, LoadContext& ctx, Component* c, const TypeInfo* type,
                 const char* classKey = nullptr) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if ((classKey && key == classKey) || key == "enabled") continue;
    const FieldInfo* f = type->FindField(key);
    if (!f) return Fail(ctx, Child(path, key), "unknown field " + ContentQuoted(key) + " of " + type->name);
    if (!f->parse(c, ContentReader(&it.value(), &ctx, Child(path, key)))) return false;
  }
  if (j.contains("enabled")) {
    bool e = true;
    if (!ContentReader(&j["enabled"], &ctx, Child(path, "enabled")).Read(e)) return false;
    c->SetEnabled(e);
  }
  return true;
}

bool AddComponents(const json& j, const std::string& path, LoadContext& ctx, GameObject* g) {
  if (!j.contains("components")) return true;
  const json& list = j["components"];
  std::string lp = Child(path, "components");
  if (!list.is_array()) return Fail(ctx, lp, "expected an array of components");
  for (size_t i = 0; i < list.size(); ++i) {
    const json& cj = list[i];
    std::string cp = Child(lp, i);
    // The class is named by "type", or by "component" when the class has a
    // field called "type" of its own (an image's kind, say).
    const char* classKey = cj.is_object() && cj.contains("component") ? "component" : "type";
    if (!cj.is_object() || !cj.contains(classKey) || !cj[classKey].is_string())
      return Fail(ctx, cp, "expected a component {\"type\": \"Name\", ...}");
    std::string typeName = cj[classKey].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) return Fail(ctx, Child(cp, classKey), "unknown component " + ContentQuoted(typeName));
    if (!type->create) return Fail(ctx, Child(cp, classKey), "component " + ContentQuoted(typeName) + " cannot be placed");
    Component* c = g->AddComponent(*type);
    if (!ApplyFields(cj, cp, ctx, c, type, classKey)) return false;
  }
  return true;
}

bool AddChildren(const json& j, const std::string& path, LoadContext& ctx, GameObject* g) {
  if (!j.contains("children")) return true;
  const json& list = j["children"];
  std::string lp = Child(path, "children");
  if (!list.is_array()) return Fail(ctx, lp, "expected an array of objects");
  for (size_t i = 0; i < list.size(); ++i) {
    GameObject* child = nullptr;
    if (!BuildObject(list[i], Child(lp, i), ctx, child)) return false;
    child->transform()->SetParent(g->transform(), false);
  }
  return true;
}

// The object at a path of names whose first names a root of the file.
GameObject* FindByPath(const std::vector<GameObject*>& roots, std::string_view p) {
  // For "World/Door/Handle" the slash is at 5: "World" picks the root and Find gets "Door/Handle".
  // Without a slash the whole path is the root name. Among roots of equal name the first wins.
  size_t slash = p.find('/');
  std::string_view rootName = p.substr(0, slash);
  GameObject* target = nullptr;
  for (GameObject* root : roots)
    if (root->name() == rootName) {
      target = root;
      break;
    }
  if (target && slash != std::string_view::npos) {
    Transform* t = target->transform()->Find(p.substr(slash + 1));
    target = t ? t->gameObject() : nullptr;
  }
  return target;
}

// Sets component fields on g or its children (roots: on the scene's roots,
// the path's first name naming the root).
bool ApplyOverrides(const json& j, const std::string& path, LoadContext& ctx, GameObject* g,
                    const std::vector<GameObject*>* roots = nullptr) {
  if (!j.contains("override")) return true;
  const json& list = j["override"];
  std::string lp = Child(path, "override");
  if (!list.is_array()) return Fail(ctx, lp, "expected an array of overrides");
  for (size_t i = 0; i < list.size(); ++i) {
    const json& o = list[i];
    std::string op = Child(lp, i);
    if (!o.is_object() || !o.contains("component") || !o["component"].is_string() || !o.contains("fields") ||
        !o["fields"].is_object())
      return Fail(ctx, op, "expected {\"path\": \"Child\", \"component\": \"Type\", \"fields\": {...}}");
    // Without a path the override applies to g itself. With roots g is null and there is no such
    // default, so an empty or missing path is an error.
    GameObject* target = g;
    if (o.contains("path") && o["path"].is_string() && !o["path"].get<std::string>().empty()) {
      const std::string p = o["path"].get<std::string>();
      Transform* t = roots ? nullptr : g->transform()->Find(p);
      target = roots ? FindByPath(*roots, p) : t ? t->gameObject() : nullptr;
      if (!target) return Fail(ctx, Child(op, "path"), std::string(roots ? "no object " : "no child ") + ContentQuoted(p));
    } else if (roots) {
      return Fail(ctx, Child(op, "path"), "expected the path of a scene object");
    }
    const TypeInfo* type = TypeRegistry::Find(o["component"].get<std::string>());
    Component* c = nullptr;
    // IsA lets an override name a base class, and the first match is taken. Fields are then looked
    // up in the component's own type, so those of the derived class can be set too. An
    // unregistered class name matches nothing and ends in the same error.
    for (Component* k : target->components())
      if (type && k->type() && k->type()->IsA(type)) {
        c = k;
        break;
      }
    if (!c) return Fail(ctx, Child(op, "component"), "object has no " + ContentQuoted(o["component"].get<std::string>()));
    if (!ApplyFields(o["fields"], Child(op, "fields"), ctx, c, c->type())) return false;
  }
  return true;
}

// Sets out as soon as the object exists, even if a later step fails, so that a caller can record
// it among its roots and destroy what was half built.
bool BuildObject(const json& j, const std::string& path, LoadContext& ctx, GameObject*& out) {
  out = nullptr;
  if (!j.is_object()) return Fail(ctx, path, "expected an object");
  static const char* const known[] = {"name", "active", "layer", "position", "rotation", "scale",
                                      "components", "children", "instance", "override"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
        std::end(known))
      return Fail(ctx, Child(path, it.key()), "unknown key " + ContentQuoted(it.key()));

  GameObject* g = nullptr;
  if (j.contains("instance")) {
    if (!j["instance"].is_string()) return Fail(ctx, Child(path, "instance"), "expected a template name");
    GameObject* tpl = EnsureTemplate(j["instance"].get<std::string>(), ctx, Child(path, "instance"));
    if (!tpl) return false;
    g = GameObject::CloneDetached(tpl, ctx.asTemplates);
  } else {
    if (!j.contains("name") || !j["name"].is_string())
      return Fail(ctx, path, "an object needs a \"name\" (or an \"instance\" of a template)");
    // Scene objects start this way too, which keeps them out of the world while they are built;
    // the flag is then set to what this load makes.
    g = GameObject::CreateTemplate(j["name"].get<std::string>());
    g->SetTemplateUnplaced(ctx.asTemplates);
  }
  out = g;
  // The order matters: overrides come last because they may name a child or component that the
  // steps before them have just added.
  return ApplyTransformAndFlags(j, path, ctx, g) && AddComponents(j, path, ctx, g) &&
         AddChildren(j, path, ctx, g) && ApplyOverrides(j, path, ctx, g);
}

// Runs when the whole tree exists. Each entry's file is put back into the context first, as scene
// parts come from different files and messages must name the right one. A template built from here
// queues into its own context, so the list being walked does not change.
bool ResolveRefs(LoadContext& ctx) {
  for (const PendingRef& r : ctx.refs) {
    ctx.file = r.file;
    GameObject* target = nullptr;
    if (r.isTemplate) {
      target = EnsureTemplate(r.path, ctx, r.where);
      if (!target) return false;
    } else {
      target = FindByPath(ctx.roots, r.path);
      if (!target) return Fail(ctx, r.where, "no object " + ContentQuoted(r.path) + " in this file");
    }
    std::string err;
    if (!r.assign(r.storage, target, err)) return Fail(ctx, r.where, err);
  }
  ctx.refs.clear();
  return true;
}

void DestroyBuilt(std::vector<GameObject*>& roots) {
  for (GameObject* g : roots) DestroyImmediate(g);
  roots.clear();
}

// Builds a template from its stored JSON. An error inside it names the template's own file and is
// copied outwards. The JSON is erased only on success.
GameObject* BuildTemplate(const std::string& name, LoadContext& outer, const std::string& where) {
  Store& st = St();
  auto jit = st.templateJson.find(name);
  if (jit == st.templateJson.end()) {
    Fail(outer, where, "no template " + ContentQuoted(name));
    return nullptr;
  }
  // If A holds an instance of B and B one of A, the stack is A, B when A is asked for again. A is
  // not registered yet, so without this check the build would recurse without end.
  if (std::find(outer.instanceStack.begin(), outer.instanceStack.end(), name) != outer.instanceStack.end()) {
    Fail(outer, where, "template " + ContentQuoted(name) + " contains itself");
    return nullptr;
  }
  LoadContext ctx;
  ctx.file = st.templateFiles[name];
  ctx.asTemplates = true;
  ctx.instanceStack = outer.instanceStack;
  ctx.instanceStack.push_back(name);
  GameObject* g = nullptr;
  bool ok = BuildObject(jit->second, "", ctx, g);
  if (g) ctx.roots.push_back(g);
  // Registered before its references resolve, so a template may refer to itself.
  if (ok) st.templates[name] = g;
  ok = ok && ResolveRefs(ctx);
  if (!ok) {
    st.templates.erase(name);
    DestroyBuilt(ctx.roots);
    if (outer.error.empty()) outer.error = ctx.error;
    return nullptr;
  }
  // Still valid after nested builds: they erase other entries, and erasing from a std::map leaves
  // iterators to the remaining ones intact.
  st.templateJson.erase(jit);
  return g;
}

// Returns a registered template or builds it on first need, which lets templates use each other
// whatever order their files were read in. An entry whose object has since been destroyed does not
// count.
GameObject* EnsureTemplate(std::string_view name, LoadContext& ctx, const std::string& where) {
  Store& st = St();
  auto it = st.templates.find(name);
  if (it != st.templates.end() && it->second) return it->second.Get();
  return BuildTemplate(std::string(name), ctx, where);
}

// Key under which a scene keeps the parsed text of each of its part files.
constexpr const char* kPartText = "\x01text";

// Builds the scene's own objects, then its parts in order, and resolves references last so that
// they can cross between files. On failure ctx.roots still holds what was built, and the caller
// must pass it to DestroyBuilt.
bool BuildSceneJson(const std::string& file, const json& j, bool asTemplates, LoadContext& ctx) {
  ctx.file = file;
  ctx.asTemplates = asTemplates;
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    return Fail(ctx, "", "a scene is {\"objects\": [...]}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "objects" && it.key() != "name" && it.key() != "parts")
      return Fail(ctx, Child("", it.key()), "unknown key " + ContentQuoted(it.key()));
  const json& list = j["objects"];
  for (size_t i = 0; i < list.size(); ++i) {
    GameObject* g = nullptr;
    bool ok = BuildObject(list[i], Child("/objects", i), ctx, g);
    if (g) ctx.roots.push_back(g);
    if (!ok) return false;
  }
  // Parts: files of their own whose objects go under a scene object and
  // whose overrides set fields of scene objects; references cross freely.
  if (j.contains("parts")) {
    const json& parts = j["parts"];
    if (!parts.is_array()) return Fail(ctx, "/parts", "expected a list of {\"file\": ..., \"parent\": ...}");
    for (size_t i = 0; i < parts.size(); ++i) {
      const json& part = parts[i];
      // The previous part left its own file name here, but errors in a part's entry belong to the
      // scene file.
      ctx.file = file;
      std::string where = Child("/parts", i);
      // ReadSceneParts puts the parsed text there. A scene built straight from text does not pass
      // through it, so a part named in one is refused.
      if (!part.is_object() || !part.contains("file") || !part["file"].is_string() || !part.contains(kPartText))
        return Fail(ctx, where, "expected {\"file\": ..., \"parent\": ...}");
      GameObject* parent = nullptr;
      if (part.contains("parent")) {
        if (!part["parent"].is_string()) return Fail(ctx, Child(where, "parent"), "expected the path of a scene object");
        parent = FindByPath(ctx.roots, part["parent"].get<std::string>());
        if (!parent) return Fail(ctx, Child(where, "parent"), "no object " + ContentQuoted(part["parent"].get<std::string>()));
      }
      const json& pj = part[kPartText];
      ctx.file = part["file"].get<std::string>();
      if (!pj.is_object() || !pj.contains("objects") || !pj["objects"].is_array())
        return Fail(ctx, "", "a scene part is {\"objects\": [...], \"override\": [...]}");
      for (auto it = pj.begin(); it != pj.end(); ++it)
        if (it.key() != "objects" && it.key() != "override")
          return Fail(ctx, Child("", it.key()), "unknown key " + ContentQuoted(it.key()));
      const json& objects = pj["objects"];
      for (size_t k = 0; k < objects.size(); ++k) {
        GameObject* g = nullptr;
        bool ok = BuildObject(objects[k], Child("/objects", k), ctx, g);
        // Under the parent "World" an object "Door" becomes "World/Door" for references and
        // overrides. Without a parent it joins the roots, where later parts can find it. This
        // comes before the check of ok so that a half-built object is destroyed with the rest.
        if (g && parent) g->transform()->SetParent(parent->transform(), false);
        else if (g) ctx.roots.push_back(g);
        if (!ok) return false;
      }
      // Runs once this part's objects are in place, so it can set fields on them as well as on the
      // scene's objects and those of earlier parts.
      if (!ApplyOverrides(pj, "", ctx, nullptr, &ctx.roots)) return false;
    }
  }
  return ResolveRefs(ctx);
}

// Reads the part files a scene names (paths relative to the scene's file).
bool ReadSceneParts(const std::filesystem::path& file, json& j, std::string& error) {
  if (!j.is_object() || !j.contains("parts") || !j["parts"].is_array()) return true;
  for (json& part : j["parts"]) {
    if (!part.is_object() || !part.contains("file") || !part["file"].is_string()) continue;  // reported when built
    std::filesystem::path pf = file.parent_path() / part["file"].get<std::string>();
    std::string text;
    json pj;
    if (!ReadFile(pf, text, error) || !ParseJson(pf.string(), text, pj, error)) return false;
    // The resolved path replaces the written one for later messages: "ui.json" named in
    // "scenes/main.json" becomes "scenes/ui.json". With the parsed text kept in the scene,
    // building it later reads no part files.
    part["file"] = pf.string();
    part[kPartText] = std::move(pj);
  }
  return true;
}

bool WakeScene(LoadContext& ctx) {
  // Placed in the world switched off, then switched on root by root: every
  // Awake and OnEnable of the scene run before any Start.
  std::vector<bool> active;
  for (GameObject* g : ctx.roots) {
    active.push_back(g->activeSelf());
    g->PlaceInCurrentScene();
  }
  for (size_t i = 0; i < ctx.roots.size(); ++i)
    if (active[i]) ctx.roots[i]->SetActive(true);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- public

bool ContentLoader::LoadTemplates(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "content error: " + ContentLabel(dir.string()) + ": no such directory";
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified, so sorting keeps the load order, and with it the first error
  // reported, the same from run to run.
  std::sort(files.begin(), files.end());
  Store& st = St();
  std::vector<std::string> names;
  // Every file is read before the first template is built, so a template can use one from a file
  // later in the list.
  for (const auto& f : files) {
    std::string text;
    json j;
    if (!ReadFile(f, text, error) || !ParseJson(f.string(), text, j, error)) return false;
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
      error = "content error: " + ContentLabel(f.string()) + ": /: a template is one object with a \"name\"";
      return false;
    }
    std::string name = j["name"].get<std::string>();
    if (st.templateFiles.count(name)) {
      error = "content error: " + ContentLabel(f.string()) + ": /name: template " + ContentQuoted(name) + " is also defined in " +
              ContentLabel(st.templateFiles[name]);
      return false;
    }
    st.templateFiles[name] = f.string();
    st.templateJson[name] = std::move(j);
    names.push_back(name);
  }
  // Build them all now, so that every template is checked at start-up.
  for (const auto& n : names) {
    LoadContext ctx;
    if (!EnsureTemplate(n, ctx, "")) {
      error = ctx.error;
      return false;
    }
  }
  return true;
}

bool ContentLoader::AddTemplateFromText(const std::string& fileLabel, const std::string& jsonText, std::string& error) {
  json j;
  if (!ParseJson(fileLabel, jsonText, j, error)) return false;
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
    error = "content error: " + ContentLabel(fileLabel) + ": /: a template is one object with a \"name\"";
    return false;
  }
  std::string name = j["name"].get<std::string>();
  St().templateFiles[name] = fileLabel;
  St().templateJson[name] = std::move(j);
  LoadContext ctx;
  if (!EnsureTemplate(name, ctx, "")) {
    error = ctx.error;
    return false;
  }
  return true;
}

// Finds registered templates only and never starts a build; null when there is none of that name.
GameObject* ContentLoader::FindTemplate(std::string_view name) {
  auto& t = St().templates;
  auto it = t.find(name);
  return it == t.end() ? nullptr : it->second.Get();
}

bool ContentLoader::AddScene(const std::string& sceneName, const std::filesystem::path& file, std::string& error) {
  std::string text;
  json j;
  if (!ReadFile(file, text, error) || !ParseJson(file.string(), text, j, error) || !ReadSceneParts(file, j, error))
    return false;
  LoadContext ctx;
  // A trial build: the scene is made as templates, never woken, and destroyed again whether it
  // worked or not. Content errors thus show when the scene is added, and the JSON is stored only
  // if it passed.
  bool ok = BuildSceneJson(file.string(), j, true, ctx);
  DestroyBuilt(ctx.roots);
  if (!ok) {
    error = ctx.error;
    return false;
  }
  St().scenes[sceneName] = {file.string(), std::move(j)};
  return true;
}

bool ContentLoader::HasScene(std::string_view sceneName) { return St().scenes.count(sceneName) > 0; }

// Works from the stored JSON and leaves it unchanged, so the same scene can be built again.
// Nothing is woken unless the whole build succeeded; otherwise the roots are destroyed.
bool ContentLoader::BuildScene(std::string_view sceneName, std::string& error) {
  auto it = St().scenes.find(sceneName);
  if (it == St().scenes.end()) {
    error = "no scene \"" + std::string(sceneName) + "\" in the build";
    return false;
  }
  LoadContext ctx;
  if (!BuildSceneJson(it->second.first, it->second.second, false, ctx)) {
    DestroyBuilt(ctx.roots);
    error = ctx.error;
    return false;
  }
  return WakeScene(ctx);
}

bool ContentLoader::BuildSceneFromText(const std::string& fileLabel, const std::string& jsonText, std::string& error,
                                       std::vector<GameObject*>* roots) {
  json j;
  if (!ParseJson(fileLabel, jsonText, j, error)) return false;
  LoadContext ctx;
  if (!BuildSceneJson(fileLabel, j, false, ctx)) {
    DestroyBuilt(ctx.roots);
    error = ctx.error;
    return false;
  }
  // Filled before waking, so the list is complete when the scene's Awake calls run; on failure the
  // caller's list is left untouched.
  if (roots) *roots = ctx.roots;
  return WakeScene(ctx);
}

// Templates the engine has already destroyed read as null through their Ref and are skipped, so
// none is destroyed twice. Scenes and unbuilt JSON go when the Store is replaced by an empty one.
void ContentLoader::Clear() {
  Store& st = St();
  for (auto& [name, g] : st.templates)
    if (GameObject* live = g.Get()) DestroyImmediate(live);
  st = Store();
}

}  // namespace velmora
