// The hero shown on a page stands on the page's "Stage": a child of the
// page container that is kept at the world's origin with scale 1 whatever
// the canvas above it does, so the model keeps its own size and a stage
// camera (a child of the stage, drawing only the hero's layer) frames it
// the same on every screen. The model still lives under the page, so it
// shows and hides with it.
#pragma once

#include <string>

namespace velmora {

class GameObject;
class Transform;
class HeroController;

namespace PageHeroStage {

// The stage under `page`, placed in world space; the page itself when it
// has none.
Transform* Place(GameObject* page);
// The first hero of the catalogue with that code; the first hero when
// none has it (a saved code the catalogue no longer knows).
GameObject* FindHero(const std::string& codeHero);
// Puts a display model on the stage's layer, so the stage camera sees it.
void SetStageLayer(GameObject* model);

}  // namespace PageHeroStage

}  // namespace velmora
