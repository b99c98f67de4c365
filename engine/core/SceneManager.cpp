/*
 * Records a requested scene by name and carries out the change later, when ProcessPendingLoad
 * runs. Until then a further valid request replaces the earlier one, and an unknown name or index
 * is logged and leaves it alone.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace velmora {

std::vector<std::string> SceneManager::build_;
std::string SceneManager::active_;
std::string SceneManager::pending_;
std::function<void(const std::string&)> SceneManager::listener_;

void SceneManager::SetBuildList(std::vector<std::string> sceneNames) { build_ = std::move(sceneNames); }

void SceneManager::LoadScene(std::string_view name) {
  if (!ContentLoader::HasScene(name)) {
    LogError("no scene \"" + std::string(name) + "\" in the build");
    return;
  }
  pending_ = std::string(name);
}

void SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= int(build_.size())) {
    LogError("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  LoadScene(build_[size_t(buildIndex)]);
}

int SceneManager::activeSceneBuildIndex() {
  for (size_t i = 0; i < build_.size(); ++i)
    if (build_[i] == active_) return int(i);
  return -1;
}

bool SceneManager::ProcessPendingLoad(std::string& error) {
  if (pending_.empty()) return true;
  std::string name;
  // Emptied before any work, so a LoadScene made during the build or by the listener stays pending
  // for the next call.
  name.swap(pending_);
  Engine::DestroySceneObjects(GameObject::kPersistentScene);
  ++Engine::currentScene_;
  // Keeps scene handles above the persistent one.
  if (Engine::currentScene_ <= GameObject::kPersistentScene) Engine::currentScene_ = GameObject::kPersistentScene + 1;
  // Set before building, so code run by the build already sees the new name.
  active_ = name;
  if (!ContentLoader::BuildScene(name, error)) return false;
  if (listener_) listener_(name);
  return true;
}

void SceneManager::ResetForTests() {
  build_.clear();
  active_.clear();
  pending_.clear();
  listener_ = nullptr;
}

}  // namespace velmora
