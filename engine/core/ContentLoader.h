// Builds objects from the content's data files.
//
// A template file holds one object tree; a scene file a list of root
// objects. An object names its components by their registered type and
// sets their fields by name; references name other objects by their path
// from a root of the same file ({"ref": "Canvas/Menu/Play"}) or a template
// by its name ({"template": "Coin"}); {"instance": "Coin"} places a copy of
// a template. The format is described in docs/content.md.
//
// Everything is checked when the game starts: a broken file stops start-up
// with one message naming the file and the place inside it, so the game
// never runs half-built.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class GameObject;

class ContentLoader {
 public:
  // Loads every *.json under dir (recursively) as a template, named by the
  // name of its root object.
  static bool LoadTemplates(const std::filesystem::path& dir, std::string& error);
  static GameObject* FindTemplate(std::string_view name);

  // Reads a scene file and checks it by building it once as templates.
  static bool AddScene(const std::string& sceneName, const std::filesystem::path& file, std::string& error);
  static bool HasScene(std::string_view sceneName);
  // Builds a scene that AddScene accepted into the live world, then wakes
  // every object of it (Awake and OnEnable for all before any Start).
  static bool BuildScene(std::string_view sceneName, std::string& error);

  // Builds the objects of a scene given as JSON text; for tests.
  static bool BuildSceneFromText(const std::string& fileLabel, const std::string& jsonText, std::string& error,
                                 std::vector<GameObject*>* roots = nullptr);
  // Adds one template given as JSON text; for tests.
  static bool AddTemplateFromText(const std::string& fileLabel, const std::string& jsonText, std::string& error);

  // Forgets every template and scene (destroys the templates).
  static void Clear();
};

}  // namespace velmora
