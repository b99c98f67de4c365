/*
 * Requests the LoadData scene by name as soon as Start runs.
 */
#include "game/Scripts/OtherPage/LoadNextScene.h"

#include "engine/core/SceneManager.h"

namespace velmora {

void LoadNextScene::Start() { SceneManager::LoadScene("LoadData"); }

}  // namespace velmora
