/*
 * Shows the new best score with the current hero moving into view, then passes control on.
 * CallStart fills the texts and builds a fresh hero from the catalogue, and Update moves it until
 * the player taps or presses back. Both ways out go through TapToContinue to MovePageOver, which
 * chooses the next page by the number of stored boxes. Score, hero code and box count are shared
 * state in Modules.
 */
#include "game/Scripts/OtherPage/PageHighScore.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/EffectUpScore.h"
#include "game/Scripts/Generals/Effects/PresentationEffects.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/OtherPage/PageFlow.h"
#include "game/Scripts/OtherPage/PageHeroStage.h"

namespace velmora {

void PageHighScore::Reflect(TypeBuilder<PageHighScore>& t) {
// The macro registers a field under its member's own name, so renaming a member renames the
// registered field too.
#define F(x) t.Field<&PageHighScore::x>(#x);
  F(textHighScore) F(pointBeginHero) F(pointShowHero) F(angleBeginHero) F(speedMove) F(myHero)
  F(textTitleHighScore) F(textTapToContinue)
#undef F
  t.Method<&PageHighScore::CallStart>("CallStart");
  t.Method<&PageHighScore::ChangeAllLanguage>("ChangeAllLanguage");
  t.Method<&PageHighScore::TapToContinue>("TapToContinue");
  t.Method<&PageHighScore::MovePageOver>("MovePageOver");
}

void PageHighScore::ChangeAllLanguage() {
  SetPhrase(textTitleHighScore.Get(), AllLanguages::otherNewHighScore);
  SetPhrase(textTapToContinue.Get(), AllLanguages::otherTapContinue);
}

void PageHighScore::CallStart() {
  frameStarted_ = Time::frameCount();
  HideMainLayers();
  ChangeAllLanguage();
  if (Text* t = textHighScore.Get()) {
    if (auto* effect = t->GetComponent<EffectUpScore>()) effect->StartEffect(Modules::totalScore);
    else t->text = std::to_string(Mathf::RoundToInt(Modules::totalScore));
  }
  // The page can be started more than once, so the hero of the last showing goes first; otherwise
  // two would stand on the stage.
  if (GameObject* old = myHero.Get()) {
    if (auto* shadow = old->GetComponent<ShadowFixed>()) shadow->RemoveShadow();
    Destroy(old);
  }
  // Cleared before the early return below, so with an empty catalogue Update finds no hero to
  // move.
  myHero = nullptr;
  GameObject* hero = PageHeroStage::FindHero(Modules::codeHeroUse);
  if (!hero) return;
  Transform* stage = PageHeroStage::Place(Modules::containHighScore.Get());
  GameObject* g = Instantiate(hero, pointBeginHero, Quaternion::Euler(angleBeginHero), stage);
  PageHeroStage::SetStageLayer(g);
  myHero = g;
  if (auto* hc = g->GetComponent<HeroController>()) {
    hc->SetupShowMenu(1);
    hc->CallAniMenu(hc->aniRunNormal.Get(), 1, true);
  }
}

void PageHighScore::Update() {
  // The canvas scale can change after CallStart, so the stage is corrected again each frame. This
  // comes before the move because the hero is the stage's child and shifts with it.
  PageHeroStage::Place(Modules::containHighScore.Get());
  // At 3 units per second a frame of 0.02 s moves the hero 0.06 units. MoveTowards stops exactly
  // at the target, so a long frame can't overshoot it.
  if (GameObject* h = myHero.Get())
    h->transform()->SetPosition(
        Vector3::MoveTowards(h->transform()->position(), pointShowHero, speedMove * Time::deltaTime()));
  if (Input::GetKeyDown(KeyCode::Escape) && Time::frameCount() != frameStarted_) TapToContinue();
}

void PageHighScore::TapToContinue() {
  Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
  MovePageOver();
}

void PageHighScore::MovePageOver() {
  GameObject* page = Modules::containHighScore.Get();
  if (Modules::totalMysteryBox <= 0) {
    StartPage(Modules::containAchievement.Get());
  } else {
    // Set before the box page starts, because its CallStart reads this value: anything but
    // "ShopItems" means stored boxes, and this one leads on to the results page afterwards.
    Modules::nextPageOpenBox = "ShowAchievement";
    StartPage(Modules::containOpenBox.Get());
  }
  if (page) page->SetActive(false);
}

}  // namespace velmora
