/*
 * Turns the result of a race into an effect on the rival panel, then replaces the panel with the
 * result stage and its box. StartView accepts a result, updates the counters in Modules and leaves
 * mesWin, stringTitle and bonusCoins for HideEffect, which reads them once the effect is over.
 * Control reaches HideEffect straight from StartView when no animation can run. statusRun turns
 * away further results until ResetView clears it, so ResetView has to come before the next race's
 * result.
 */
#include "game/Scripts/Generals/RunEffectViewEnemy.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/ColorBGWinLose.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/PageHeroStage.h"

namespace velmora {

namespace {

// totalWin stops counting here; the milestones all lie below it.
constexpr int kMaxTotalWin = 100;

}  // namespace

// clang-format off
void RunEffectViewEnemy::Reflect(TypeBuilder<RunEffectViewEnemy>& t) {
#define F(x) t.Field<&RunEffectViewEnemy::x>(#x);
  F(textMessage) F(colorWin) F(colorLose) F(audioEffect) F(avatarEnemy) F(imageCheck) F(imageLoading) F(myAni)
  F(statusRun) F(modelResultOnline) F(mesWin) F(stringTitle) F(bonusCoins)
#undef F
#define M(x) t.Method<&RunEffectViewEnemy::x>(#x);
  M(ResetView) M(StartView) M(HideEffect)
#undef M
}
// clang-format on

RunEffectViewEnemy::Milestone RunEffectViewEnemy::PayMilestone(int newTotalWin, int bonusWinBefore) {
  // Coins of each milestone; reaching one pays it and every one skipped.
  struct Step {
    int wins, level, coins;
    const char* times;
  };
  // The level is the 1-based position in this table and wins rise from row to row. The lookups
  // below depend on both.
  static constexpr Step kSteps[] = {{3, 1, 1000, "3"}, {10, 2, 5000, "10"}, {30, 3, 10000, "30"}};
  Milestone m;
  m.bonusWin = bonusWinBefore;
  int reached = 0;
  // The last row that matches wins, so reached ends as the highest milestone. A total of exactly
  // kMaxTotalWin still qualifies.
  for (const Step& s : kSteps)
    if (newTotalWin >= s.wins && newTotalWin <= kMaxTotalWin) reached = s.level;
  if (reached == 0 || bonusWinBefore >= reached) return m;
  // With 10 wins and nothing paid before, reached is 2: the coins are 1000 + 5000 = 6000 and times
  // is "10". Had level 1 been paid, only the 5000 would be added.
  for (const Step& s : kSteps)
    if (s.level > bonusWinBefore && s.level <= reached) m.coins += s.coins;
  m.bonusWin = reached;
  m.times = kSteps[reached - 1].times;
  return m;
}

void RunEffectViewEnemy::ResetView() {
  if (Image* a = avatarEnemy.Get())
    a->sprite = Modules::fbEnemyAvatar ? Modules::fbEnemyAvatar : Modules::iconAvatarNull;
  if (auto* ani = GetComponent<Animator>()) {
    // A win or lose trigger still pending from the last race would otherwise compete with
    // TriClose.
    ani->ResetTrigger("TriWin");
    ani->ResetTrigger("TriLose");
    ani->SetTrigger("TriClose");
  }
  if (Image* live = imageCheck.Get()) live->sprite = nullptr;
  Show(imageLoading, true);
  statusRun = false;
}

void RunEffectViewEnemy::StartView(bool gameWin) {
  // Later results of the same race stop here, before any counter is touched.
  if (statusRun) return;
  statusRun = true;
  // The effect plays on the panel; one not shown yet (a result in the
  // first moments of a race) is shown now, or the result would never come.
  if (!gameObject()->activeSelf()) {
    gameObject()->SetActive(true);
    if (Image* a = avatarEnemy.Get())
      a->sprite = Modules::fbEnemyAvatar ? Modules::fbEnemyAvatar : Modules::iconAvatarNull;
  }
  auto* ani = GetComponent<Animator>();
  Text* text = textMessage.Get();
  if (gameWin) {
    if (ani) {
      ani->ResetTrigger("TriLose");
      ani->ResetTrigger("TriClose");
      ani->SetTrigger("TriWin");
    }
    SetPhrase(text, Say(AllLanguages::playWinTop) + "\n" + Say(AllLanguages::playWinDown));
    if (text) text->color = colorWin;
    ++Modules::winNow;
    mesWin = true;
    bonusCoins = 0;
    // An earlier win may have left a milestone title, which must not show on a win that pays
    // nothing.
    stringTitle.clear();
    // At the cap the total stays put, and both the milestone check and the save are skipped.
    if (Modules::totalWin < kMaxTotalWin) {
      ++Modules::totalWin;
      // The total is raised first because PayMilestone expects the count that includes this win.
      Milestone m = PayMilestone(Modules::totalWin, Modules::bonusWin);
      if (m.coins > 0) {
        bonusCoins = m.coins;
        Modules::bonusWin = m.bonusWin;
        stringTitle = Say(AllLanguages::playWinXTimes);
        // Only the first question mark gives way to the number; a translation without one is shown
        // as it is.
        if (size_t q = stringTitle.find('?'); q != std::string::npos) stringTitle.replace(q, 1, m.times);
      }
      Modules::SaveBonusWinFirst();
    }
  } else {
    if (ani) {
      ani->ResetTrigger("TriWin");
      ani->ResetTrigger("TriClose");
      ani->SetTrigger("TriLose");
    }
    SetPhrase(text, Say(AllLanguages::playLoseTop) + "\n" + Say(AllLanguages::playLoseDown));
    if (text) text->color = colorLose;
    ++Modules::loseNow;
    // stringTitle and bonusCoins keep the values of an earlier win here, so after a loss the trace
    // and HideEffect pass zero coins instead of reading them.
    mesWin = false;
  }
  Trace::Event("race", {{"action", gameWin ? "win" : "lose"},
                        {"totalWin", std::to_string(Modules::totalWin)},
                        {"bonusCoins", std::to_string(gameWin ? bonusCoins : 0)}});
  Modules::PlayAudioClipFree(audioEffect.Get(), false);
  // A panel without its animation would never reach the end of the effect.
  if (!ani || !ani->controller || !ani->enabled()) HideEffect();
}

void RunEffectViewEnemy::HideEffect() {
  gameObject()->SetActive(false);
  Show(Modules::panelHighScoreNow, true);
  PageMainGame* page = PageMainGame::Instance();
  if (page) Show(page->containUIPlay, false);
  if (mesWin) {
    if (GameObject* h = Modules::mainCharacter.Get()) h->SendMessage("SetStopGame");
    Modules::ShowMessageWinLose(0, stringTitle, bonusCoins);
  } else {
    Modules::ShowMessageWinLose(1, "", 0);
  }
  if (GameObject* old = modelResultOnline.Get()) Destroy(old);
  // Emptied at once, since no new model is made when the hero or the floor can't be found.
  modelResultOnline = nullptr;
  GameObject* stage = Modules::parentResultOnline.Get();
  if (stage) stage->SetActive(true);
  // The hero stands on the stage's "Floor", in front of its camera.
  Transform* floor = PageHeroStage::Place(stage);
  // Without a "Floor" child the place itself carries the model.
  if (floor)
    if (GameObject* f = Modules::GetChildObject(floor->gameObject(), "Floor")) floor = f->transform();
  if (GameObject* heroObj = PageHeroStage::FindHero(Modules::codeHeroUse); heroObj && floor) {
    auto* hero = heroObj->GetComponent<HeroController>();
    // A pose model that matches the result is preferred. When it is missing, the hero object
    // itself is copied below.
    GameObject* pose = hero ? (mesWin ? hero->modelIdelWin : hero->modelIdelLose).Get() : nullptr;
    GameObject* model = Instantiate(pose ? pose : heroObj, floor, false);
    // The copy brings its source's own placement, so it is reset to stand exactly at the floor's
    // origin, unturned and at normal scale.
    model->transform()->SetLocalPosition({});
    model->transform()->SetLocalRotation(Quaternion::identity());
    model->transform()->SetLocalScale({1, 1, 1});
    PageHeroStage::SetStageLayer(model);
    // A hero without pose models of his own strikes the pose himself: the
    // cheer of the menu for a win, the dismay of a crash for a loss.
    if (auto* shown = pose ? nullptr : model->GetComponent<HeroController>()) {
      shown->SetupShowMenu(2);
      shown->CallAniMenu((mesWin ? shown->aniActionMenu : shown->aniOhNoMenu).Get(), 1, !mesWin);
    }
    model->SetActive(true);
    modelResultOnline = model;
  }
  if (stage)
    if (auto* colors = stage->GetComponent<ColorBGWinLose>()) colors->SetColor(mesWin);
  if (GameObject* box = Modules::resultOnlineBox.Get()) {
    box->SetActive(true);
    box->SendMessage("ShowMessageBox");
  }
  // Ends the live view: the senders' capture and display steps return early while this flag is
  // false.
  Modules::startViewOnline = false;
}

}  // namespace velmora
