/*
 * Runs the loading screen through delayed calls: CallStart publishes the two pools, CallRun starts
 * the build a second later, and CheckProgress polls it until the pool is complete, then closes the
 * effect panel and schedules NextScene. The bar is drawn from the pool's runTime and totalObject
 * alone. RunEffectPanel triggers the opening and closing animations, and TextLoading cycles the
 * dots behind the loading word by rescheduling itself.
 */
#include "game/Scripts/Generals/LoadController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/CreatePoolTerrains.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

void LoadController::Reflect(TypeBuilder<LoadController>& t) {
  t.Field<&LoadController::nameSceneLoad>("nameSceneLoad");
  t.Field<&LoadController::poolTerrains>("poolTerrains");
  t.Field<&LoadController::poolOthers>("poolOthers");
  t.Field<&LoadController::imgProgress>("imgProgress");
  t.Field<&LoadController::colorStart>("colorStart");
  t.Field<&LoadController::colorEnd>("colorEnd");
  t.Field<&LoadController::effectPanel>("effectPanel");
  t.Method<&LoadController::CallStart>("CallStart");
  t.Method<&LoadController::CallRun>("CallRun");
  t.Method<&LoadController::CheckProgress>("CheckProgress");
  t.Method<&LoadController::NextScene>("NextScene");
}

void LoadController::CallStart() {
  Modules::poolTerrains = poolTerrains;
  Modules::poolOthers = poolOthers;
  // The pools outlive the loading scene.
  DontDestroyOnLoad(poolTerrains.Get());
  DontDestroyOnLoad(poolOthers.Get());
  Invoke("CallRun", 1.0f);
}

void LoadController::CallRun() {
  if (GameObject* p = poolTerrains.Get())
    if (auto* pool = p->GetComponent<CreatePoolTerrains>()) pool->CallStart();
  // Polling starts after the pool's CallStart, so the first check already sees the new totalObject
  // and a restarted count.
  InvokeRepeating("CheckProgress", 0.02f, 0.02f);
}

void LoadController::CheckProgress() {
  GameObject* p = poolTerrains.Get();
  auto* pool = p ? p->GetComponent<CreatePoolTerrains>() : nullptr;
  // Without a pool, or with nothing to build, progress stays 0 and the closing step below is not
  // reached; 30 of 120 pieces give 0.25.
  float progress = pool && pool->totalObject > 0 ? float(pool->runTime) / float(pool->totalObject) : 0;
  Image* bar = imgProgress.Get();
  if (bar) {
    bar->fillAmount = progress;
    bar->color = colorStart + (colorEnd - colorStart) * Mathf::Clamp01(progress);
  }
  if (progress >= 1) {
    if (GameObject* e = effectPanel.Get()) {
      e->SetActive(true);
      if (auto* fx = e->GetComponent<RunEffectPanel>()) fx->CallClose();
    }
    // The polling ends here; otherwise each further check would schedule another NextScene.
    CancelInvoke("CheckProgress");
    Invoke("NextScene", 1.2f);
  }
}

void LoadController::NextScene() {
  CancelInvoke();
  SceneManager::LoadScene(nameSceneLoad);
}

void RunEffectPanel::Reflect(TypeBuilder<RunEffectPanel>& t) {
  t.Field<&RunEffectPanel::startOpen>("startOpen");
  t.Field<&RunEffectPanel::timeRun>("timeRun");
  t.Method<&RunEffectPanel::CallClose>("CallClose");
}

void RunEffectPanel::Start() {
  if (!startOpen) return;
  if (auto* a = GetComponent<Animator>()) a->SetTrigger("TriOpen");
  // A panel that opens by itself is removed timeRun seconds later; one without startOpen returned
  // above and gets no such limit.
  Destroy(gameObject(), timeRun);
}

void RunEffectPanel::CallClose() {
  if (auto* a = GetComponent<Animator>()) a->SetTrigger("TriClose");
}

void TextLoading::Reflect(TypeBuilder<TextLoading>& t) {
  t.Field<&TextLoading::textLoading>("textLoading");
  t.Field<&TextLoading::originText>("originText");
  t.Method<&TextLoading::CallStart>("CallStart");
  t.Method<&TextLoading::UpdateText>("UpdateText");
}

void TextLoading::CallStart() {
  originText = AllLanguages::Get(AllLanguages::topLoading, Modules::indexLanguage);
  // Drops a pending step, so a second CallStart does not leave two chains of updates running.
  CancelInvoke("UpdateText");
  numDots = 0;
  Invoke("UpdateText", 0.25f);
}

void TextLoading::UpdateText() {
  // Counts 1, 2, 3, 0 and round again, one step a second.
  numDots = numDots >= 3 ? 0 : numDots + 1;
  if (Text* t = textLoading.Get()) t->text = originText + std::string(size_t(numDots), '.');
  Invoke("UpdateText", 1.0f);
}

}  // namespace velmora
