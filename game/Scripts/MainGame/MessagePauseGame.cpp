#include "game/Scripts/MainGame/MessagePauseGame.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"
#include "game/Scripts/MainGame/MessageTimeCount.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

void MessagePauseGame::Reflect(TypeBuilder<MessagePauseGame>& t) {
  t.Field<&MessagePauseGame::countTimeResume>("countTimeResume");
  t.Field<&MessagePauseGame::effectCount>("effectCount");
  t.Field<&MessagePauseGame::butShareVideo>("butShareVideo");
  t.Field<&MessagePauseGame::textSetting>("textSetting");
  t.Field<&MessagePauseGame::textGoHome>("textGoHome");
  t.Field<&MessagePauseGame::textButUpVideo>("textButUpVideo");
  t.Method<&MessagePauseGame::ShowMessageBox>("ShowMessageBox");
  t.Method<&MessagePauseGame::ButtonCloseClick>("ButtonCloseClick");
  t.Method<&MessagePauseGame::ButtonHomeClick>("ButtonHomeClick");
  t.Method<&MessagePauseGame::ChangeAllLanguage>("ChangeAllLanguage");
}

void MessagePauseGame::OnEnable() { TraceBox(gameObject(), true); }
void MessagePauseGame::OnDisable() { TraceBox(gameObject(), false); }

void MessagePauseGame::ChangeAllLanguage() {
  SetPhrase(textSetting.Get(), AllLanguages::playSetting);
  SetPhrase(textGoHome.Get(), AllLanguages::playGoHome);
  SetPhrase(textButUpVideo.Get(), AllLanguages::menuUpVideo);
}

void MessagePauseGame::ShowMessageBox() {
  ChangeAllLanguage();
  Modules::SetStatusButShareVideo(butShareVideo.Get());
  // Stops the world, physics, fixed steps and delayed calls; the run stays
  // in play and the box itself animates on real time.
  Time::SetTimeScale(0);
}

void MessagePauseGame::ButtonCloseClick() {
  GameObject* count = countTimeResume.Get();
  // The box stays on screen while it closes: a second resume (a double tap,
  // escape pressed again) must not start a second count-down.
  if (count && count->activeSelf()) return;
  auto* a = GetComponent<Animator>();
  if (a && a->controller && a->enabled()) {
    a->SetTrigger("TriClose");
  } else {
    gameObject()->SetActive(false);
  }
  if (count) {
    count->SetActive(true);
    if (auto* ca = count->GetComponent<Animator>()) ca->SetTrigger("TriOpen");
    if (auto* timeCount = count->GetComponent<MessageTimeCount>()) {
      timeCount->effectTimeShow = effectCount;
      timeCount->StartCount();
    } else {
      Time::SetTimeScale(1);  // no count-down to end the pause
    }
  } else {
    Time::SetTimeScale(1);
  }
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
}

void MessagePauseGame::ButtonHomeClick() { LeaveRunForMenu(gameObject()); }

void MessagePauseGame::LeaveRunForMenu(GameObject* box) {
  Modules::CheckShowAds();
  Time::SetTimeScale(1);
  Modules::UpdateIndexRunTerrain();
  if (Modules::scorePlayer > Modules::totalScore) {
    Modules::totalScore = Modules::scorePlayer;
    Modules::SaveScore();
  }
  Modules::totalCoin += Modules::coinPlayer;
  Modules::SaveCoin();
  if (box) box->SetActive(false);
  Modules::autoTapPlay = false;
  if (PageMainGame* page = PageMainGame::Instance()) page->ResetGame();
}

void MessagePauseGame::Update() {
  if (!Input::GetKeyDown(KeyCode::Escape) || !gameObject()->activeSelf()) return;
  // The settings box and its language list open over the pause and take
  // the back key themselves.
  if (PageMainGame* page = PageMainGame::Instance())
    for (const Ref<GameObject>* box : {&page->mesSetting, &page->listLanguageBox})
      if (GameObject* g = box->Get(); g && g->activeInHierarchy()) return;
  ButtonCloseClick();
}

}  // namespace velmora
