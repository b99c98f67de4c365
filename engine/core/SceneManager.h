// Scenes by name or by build index. A change of scene takes effect at the
// end of the frame in which it was asked for: every object not kept across
// scene changes is destroyed, then the new scene is built and woken.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class SceneManager {
 public:
  // The scenes of the build, in build-index order.
  static void SetBuildList(std::vector<std::string> sceneNames);
  static const std::vector<std::string>& BuildList() { return build_; }

  static void LoadScene(std::string_view name);
  static void LoadScene(int buildIndex);

  static const std::string& activeSceneName() { return active_; }
  static int activeSceneBuildIndex();

  // Applies a pending change; the engine calls this at the end of a frame.
  // False (with the reason) when the scene could not be built.
  static bool ProcessPendingLoad(std::string& error);
  static bool HasPendingLoad() { return !pending_.empty(); }

  // Called after each scene has been built and woken.
  static void SetSceneLoadedListener(std::function<void(const std::string&)> f) { listener_ = std::move(f); }

  static void ResetForTests();

 private:
  static std::vector<std::string> build_;
  static std::string active_;
  static std::string pending_;
  static std::function<void(const std::string&)> listener_;
};

}  // namespace velmora
