/*
 * Drives a timed progress display and the two buttons that leave it. Start calls StartLoading,
 * which starts the Count coroutine; each step writes the slider, the percentage and a stage
 * message, and the end swaps the loading screen for the start panel. Every reference is tested
 * before use, so an unassigned one is skipped while the count goes on.
 */
#include "game/_Scripts/LoadingScreenManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace velmora {

void LoadingScreenManager::Reflect(TypeBuilder<LoadingScreenManager>& t) {
  t.Field<&LoadingScreenManager::loadingSlider>("loadingSlider");
  t.Field<&LoadingScreenManager::loadingPercentageText>("loadingPercentageText");
  t.Field<&LoadingScreenManager::loadingMessageText>("loadingMessageText");
  t.Field<&LoadingScreenManager::loadingScreen>("loadingScreen");
  t.Field<&LoadingScreenManager::startPanel>("startPanel");
  t.Method<&LoadingScreenManager::StartLoading>("StartLoading");
  t.Method<&LoadingScreenManager::StartButton>("StartButton");
  t.Method<&LoadingScreenManager::CloseButton>("CloseButton");
}

const char* LoadingScreenManager::MessageAt(int i) {
  if (i < 50) return "Asset Loading...";
  if (i < 90) return "Game Files Ready...";
  return "Finalizing...";
}

void LoadingScreenManager::StartLoading() { StartCoroutine(Count()); }

Routine LoadingScreenManager::Count() {
  // Both ends are included: 101 steps of 0.05 s, about 5.05 s in all. The wait after 100 keeps the
  // full bar on view before the panels swap.
  for (int i = 0; i <= 100; ++i) {
    if (Slider* s = loadingSlider.Get()) s->SetValue(float(i) / 100.0f);
    if (Text* t = loadingPercentageText.Get()) t->text = std::to_string(i) + "%";
    if (Text* t = loadingMessageText.Get()) t->text = MessageAt(i);
    co_await WaitForSeconds{0.05f};
  }
  if (GameObject* g = loadingScreen.Get()) g->SetActive(false);
  if (GameObject* g = startPanel.Get()) g->SetActive(true);
}

void LoadingScreenManager::StartButton() { SceneManager::LoadScene("Login Screen"); }
void LoadingScreenManager::CloseButton() { SceneManager::LoadScene(0); }

}  // namespace velmora
