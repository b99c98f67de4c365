// Content files: a template, a scene and one part of it, as a content author
// might leave them. The input is the scene (also tried as a template), then,
// after a line "---", the part file the scene may name as "part.json".
// Fields of every kind the loader reads are registered on one component, so
// that values, references, copies and the building of a live scene are all
// reached. A file that is accepted is built, woken and run for a frame; one
// that is refused gets a content error that quotes its bytes escaped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Utf8Sequence.h"
#include "fuzz/FuzzWorkDir.h"

namespace velmora {

enum class FuzzKind { none, one, two };
VELMORA_ENUM_NAMES(FuzzKind, "none", "one", "two");

class FuzzFields : public Component {
 public:
  int number = 0;
  float amount = 0;
  bool flag = false;
  std::string text;
  Vector2 flat;
  Vector3 place;
  Color color;
  FuzzKind kind = FuzzKind::none;
  Ref<GameObject> object;
  Ref<FuzzFields> peer;
  Ref<Transform> parent;
  std::vector<int> numbers;
  std::vector<std::string> texts;
  std::vector<Ref<GameObject>> objects;

  static void Reflect(TypeBuilder<FuzzFields>& t) {
    t.Field<&FuzzFields::number>("number");
    t.Field<&FuzzFields::amount>("amount");
    t.Field<&FuzzFields::flag>("flag");
    t.Field<&FuzzFields::text>("text");
    t.Field<&FuzzFields::flat>("flat");
    t.Field<&FuzzFields::place>("place");
    t.Field<&FuzzFields::color>("color");
    t.Field<&FuzzFields::kind>("kind");
    t.Field<&FuzzFields::object>("object");
    t.Field<&FuzzFields::peer>("peer");
    t.Field<&FuzzFields::parent>("parent");
    t.Field<&FuzzFields::numbers>("numbers");
    t.Field<&FuzzFields::texts>("texts");
    t.Field<&FuzzFields::objects>("objects");
    t.Method<&FuzzFields::Ping>("Ping");
  }
  void Ping() { ++number; }
  // Copies one input may make: a tree that copies itself when it starts
  // would otherwise grow without end, as such a script would in the game.
  static inline int copiesLeft = 0;

  void Start() override {
    // What a component does with what it was given: copy a referenced tree.
    if (GameObject* g = object.Get(); g && number == 7 && copiesLeft > 0) {
      --copiesLeft;
      Instantiate(g);
    }
  }
};

}  // namespace velmora

using namespace velmora;

namespace {

void Write(const std::filesystem::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
}

// A refusal says it is one, and quotes the file's bytes escaped, never raw.
bool IsContentError(const std::string& error) {
  if (error.rfind("content error: ", 0) == 0 && EscapeForMessage(error) == error) return true;
  std::fprintf(stderr, "not a content error: %s\n", EscapeForMessage(error).c_str());
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogQuiet(true);
  TypeRegistry::Register<FuzzFields>("FuzzFields");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Part files are named relative to the scene; keep the fuzzer inside its
  // own directory (a part naming a device file could read forever).
  if (input.find("..") != std::string_view::npos || input.find("/dev") != std::string_view::npos) return 0;
  const size_t cut = input.find("\n---\n");
  const std::string_view scene = input.substr(0, cut);
  const std::string_view part = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 5);
  Write(FuzzWorkDir("content") / "scene.json", scene);
  Write(FuzzWorkDir("content") / "part.json", part);

  Engine::Init();
  FuzzFields::copiesLeft = 4;
  SceneManager::ResetForTests();
  std::string error;
  if (!ContentLoader::AddTemplateFromText("template.json", std::string(scene), error) && !IsContentError(error))
    std::abort();
  error.clear();
  if (ContentLoader::AddScene("Fuzz", FuzzWorkDir("content") / "scene.json", error)) {
    if (!ContentLoader::BuildScene("Fuzz", error)) std::abort();  // checked once, it must build
    Engine::Tick(1.0f / 60);
  } else if (!IsContentError(error)) {
    std::abort();
  }
  Engine::Shutdown();
  ContentLoader::Clear();
  return 0;
}
