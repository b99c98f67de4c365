/*
 * Fills the page with score, coins, hero and ranking tables, either for the run just played or,
 * without one, from the saved totals. CallStart sets everything up and posts the score;
 * PostScoreWorld checks statusPost every second and, once it is set, starts three requests. Their
 * replies all go through BuildTable, which finds the widgets of its table through Slots and loads
 * avatars into that table's own list. The blink and the polling run on named timers, which
 * CallStart restarts and OnDisable stops.
 */
#include "game/Scripts/OtherPage/PageAchievement.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/EffectUpScore.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/LoadController.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/PageFlow.h"
#include "game/Scripts/OtherPage/PageHeroStage.h"
#include "game/Scripts/OtherPage/RankingTable.h"

namespace velmora {

namespace {

// False for a missing object as well as for one hidden by itself or by a parent.
bool Active(const Ref<GameObject>& g) {
  GameObject* o = g.Get();
  return o && o->activeInHierarchy();
}

// Counts a figure up on a text that carries the count-up effect; a plain
// text just shows the figure.
void CountUp(Text* t, float value) {
  if (!t) return;
  if (auto* effect = t->GetComponent<EffectUpScore>()) effect->StartEffect(value);
  else t->text = std::to_string(Mathf::RoundToInt(value));
}

}  // namespace

// Each macro turns the member's name into the string it is registered under, so renaming a member
// changes that string too. The timers below name BlinkDoubleCoin, PostScoreWorld and
// GetBoardScoreFacebook by the same strings.
void PageAchievement::Reflect(TypeBuilder<PageAchievement>& t) {
#define F(x) t.Field<&PageAchievement::x>(#x);
  F(textKey) F(textCoin) F(textHighScore) F(textHighCoin) F(pointShowHero) F(scaleShowHero) F(fbAvatar) F(fbName)
  F(fbScore) F(fbIndex) F(doubleCoin) F(listTempFriend) F(listTempCountry) F(listTempWorld) F(listTempMultiplayer)
  F(parentListFriend) F(parentListCountry) F(parentListWorld) F(parentListMultiplayer) F(panelFBLogin)
  F(panelLoadingA) F(panelLoadingB) F(panelLoadingC) F(panelLoadingD) F(pointListFriend) F(pointListCountry)
  F(pointListWorld) F(pointListMultiplayer) F(panelTopCountry) F(panelTopWorld) F(panelTopMultiplayer)
  F(mainCharacter) F(colorBlinkCoinA) F(colorBlinkCoinB) F(colorBlinkTextA) F(colorBlinkTextB) F(listAvatarCountry)
  F(listAvatarWorld) F(listAvatarMultiPlayer) F(statusPost) F(textPlay) F(textScore) F(textDoubleCoin)
  F(textNoName) F(textTopFriendA) F(textTopFriendB) F(textTopFriendC) F(textTopCountryA) F(textTopCountryB)
  F(textTopCountryC) F(textTopWorldA) F(textTopWorldB) F(textTopWorldC) F(textTopMultiplayerA)
  F(textTopMultiplayerB) F(textTopMultiplayerC) F(textLoadingA) F(textLoadingB) F(textLoadingC) F(textLoadingD)
  F(textLoginFB) F(textNoteBonus) F(textNoRaces)
#undef F
#define M(x) t.Method<&PageAchievement::x>(#x);
  M(CallStart) M(ChangeAllLanguage) M(DoubleCoins) M(CallReward) M(BlinkDoubleCoin) M(PostScoreFacebook)
  M(GetScoreFacebook) M(GetBoardScoreFacebook) M(PostScoreWorld) M(ButtonLoginFacebook) M(ButtonTopFacebookClick)
  M(ButtonTopCountryClick) M(ButtonTopWorldClick) M(ButtonTopMultiplayerClick) M(ButtonPlayClick)
  M(ButtonGoHomeClick) M(ButtonShopClick)
#undef M
}

void PageAchievement::PlayButtonSound() { Modules::PlayAudioClipFree(Modules::audioButton.Get(), false); }

void PageAchievement::ChangeAllLanguage() {
  SetPhrase(textPlay.Get(), AllLanguages::menuPlay);
  SetPhrase(textScore.Get(), AllLanguages::topScore);
  SetPhrase(textDoubleCoin.Get(), AllLanguages::topDoubleCoin);
  SetPhrase(textNoName.Get(), AllLanguages::topNoName);
  for (Text* t : {textTopFriendA.Get(), textTopFriendB.Get(), textTopFriendC.Get()})
    SetPhrase(t, AllLanguages::topTopFriend);
  for (Text* t : {textTopCountryA.Get(), textTopCountryB.Get(), textTopCountryC.Get()})
    SetPhrase(t, AllLanguages::topTopCountry);
  for (Text* t : {textTopWorldA.Get(), textTopWorldB.Get(), textTopWorldC.Get()})
    SetPhrase(t, AllLanguages::topTopWorld);
  for (Text* t : {textTopMultiplayerA.Get(), textTopMultiplayerB.Get(), textTopMultiplayerC.Get()})
    SetPhrase(t, AllLanguages::topTopMultiplayer);
  for (Text* t : {textLoadingA.Get(), textLoadingB.Get(), textLoadingC.Get(), textLoadingD.Get()})
    SetPhrase(t, AllLanguages::topLoading);
  SetPhrase(textLoginFB.Get(), AllLanguages::topLoginFacebook);
  SetPhrase(textNoRaces.Get(), AllLanguages::menuRoomsNoRaces, true);
  int i = Modules::indexLanguage;
  // The amount stands here between two phrases of the same language, so the phrase lists hold only
  // the words before and after it.
  SetPhrase(textNoteBonus.Get(), AllLanguages::Get(AllLanguages::topNoteGetStart, i) + " 10000 " +
                                    AllLanguages::Get(AllLanguages::topNoteGetEnd, i));
}

void PageAchievement::CallStart() {
  // Update ignores Escape during this frame, so a press that led to this page cannot also leave
  // it.
  frameStarted_ = Time::frameCount();
  HideMainLayers();
  ChangeAllLanguage();
  // BlinkDoubleCoin sets its own next call, so a chain left from an earlier start would run beside
  // the new one and flip the colours twice as often.
  CancelInvoke("BlinkDoubleCoin");
  // A page started again while its last start still waits would fetch twice.
  CancelInvoke("PostScoreWorld");
  CancelInvoke("GetBoardScoreFacebook");

  float score = 0;
  int coin = 0;
  Button* button = doubleCoin.Get();
  // After a run the page shows that run's figures and offers to double its coins. Otherwise it
  // shows the totals, and the button rests in its A colours, disabled, as there is no run to
  // double.
  if (Modules::showScorePlay) {
    score = Modules::scorePlayer;
    coin = Modules::coinPlayer;
    if (button) button->interactable = true;
    BlinkDoubleCoin();
  } else {
    score = Modules::totalScore;
    coin = Modules::totalCoin;
    if (button) {
      if (auto* image = button->GetComponent<Image>()) image->color = colorBlinkCoinA;
      if (auto* text = button->gameObject()->GetComponentInChildren<Text>(true)) text->color = colorBlinkTextA;
      button->interactable = false;
    }
  }
  if (Text* t = textKey.Get()) t->text = std::to_string(Modules::totalKey);
  if (Text* t = textCoin.Get()) t->text = std::to_string(Modules::totalCoin);
  CountUp(textHighScore.Get(), score);
  CountUp(textHighCoin.Get(), float(coin));
  // This text takes the rounded totalScore in both cases, while textHighScore shows scorePlayer
  // after a run.
  if (Text* t = fbScore.Get()) t->text = std::to_string(Mathf::RoundToInt(Modules::totalScore));

  // The model of an earlier start goes first, or two heroes would stand on the stage. When no hero
  // matches codeHeroUse, mainCharacter stays null.
  if (GameObject* old = mainCharacter.Get()) Destroy(old);
  mainCharacter = nullptr;
  if (GameObject* hero = PageHeroStage::FindHero(Modules::codeHeroUse)) {
    auto* hc = hero->GetComponent<HeroController>();
    GameObject* model = hero;
    // After a run the stunned model is preferred; a hero that has none is shown with his normal
    // model.
    if (Modules::showScorePlay && hc && hc->modelIdelStun) model = hc->modelIdelStun.Get();
    Transform* stage = PageHeroStage::Place(Modules::containAchievement.Get());
    GameObject* g = Instantiate(model, pointShowHero, Quaternion::identity(), stage);
    g->transform()->SetLocalScale(scaleShowHero);
    g->transform()->SetRotation(Quaternion::Euler({0, 180, 0}));
    PageHeroStage::SetStageLayer(g);
    // A hero without a stunned model of his own stands in for it, dazed.
    if (auto* shown = g->GetComponent<HeroController>()) {
      shown->SetupShowMenu(2);
      shown->CallAniMenu((Modules::showScorePlay ? shown->aniOhNoMenu : shown->aniIdleMenu).Get(), 1, true);
    }
    mainCharacter = g;
  }
  // Cleared only now because the figures, the choice of model and the animation above all read it.
  // The next start shows the totals unless the flag is set again.
  Modules::showScorePlay = false;

  // A table that already has its panel stays visible while new data is fetched; only one without a
  // panel shows its loading sign. The pairing of tables with loading panels C, B and D must match
  // the one in Slots.
  for (auto [built, loading] : {std::pair{&panelTopCountry, panelLoadingC.Get()}, {&panelTopWorld, panelLoadingB.Get()},
                                {&panelTopMultiplayer, panelLoadingD.Get()}}) {
    if (!built->Get()) ShowLoading(loading);
    else Show(loading, false);
  }

  PostScoreFacebook();
  GetScoreFacebook();
  GetBoardScoreFacebook();
  // The first repeat comes after one second, since the line above has just made a call.
  InvokeRepeating("GetBoardScoreFacebook", 1, 1);
  if (Active(Modules::containAchievement)) {
    // The tables wait for this visit's own post, or they would show the
    // score from before it.
    statusPost = false;
    StartCoroutine(PostScore());
  }
  // With statusPost just cleared, this call normally finds no answer yet and starts the one-second
  // polling. If the page is not active, no post is started and the flag keeps its earlier value.
  PostScoreWorld();
}

void PageAchievement::ShowLoading(GameObject* panel) {
  if (!panel) return;
  panel->SetActive(true);
  if (auto* text = panel->GetComponentInChildren<TextLoading>(true)) text->CallStart();
}

void PageAchievement::Update() {
  PageHeroStage::Place(Modules::containAchievement.Get());
  // Escape takes the same path as the home button, including its sound.
  if (Input::GetKeyDown(KeyCode::Escape) && Time::frameCount() != frameStarted_) ButtonGoHomeClick();
}

// Without a name this cancels every timer of the page: the blink, the repeating call and a wait
// for the post. CallStart sets them up again.
void PageAchievement::OnDisable() { CancelInvoke(); }

// ---------------------------------------------------------------- double coins

void PageAchievement::DoubleCoins() { Modules::itemBonusViewAds = "DoubleCoins"; }

// Adds the run's coins to the balance: with coinPlayer at 120 and totalCoin at 1000, the balance
// becomes 1120 and the run's figure counts up to 240. Nothing happens when obj is false or the
// page is not showing.
void PageAchievement::CallReward(bool obj) {
  if (!Active(Modules::containAchievement) || !obj) return;
  Modules::totalCoin += Modules::coinPlayer;
  // Saved at once: a reward kept only in memory is lost if the game is
  // closed before the next coin save.
  Modules::SaveCoin();
  if (Text* t = textCoin.Get()) t->text = std::to_string(Modules::totalCoin);
  CountUp(textHighCoin.Get(), float(Modules::coinPlayer * 2));
  if (Button* button = doubleCoin.Get()) {
    if (auto* image = button->GetComponent<Image>()) image->color = colorBlinkCoinA;
    if (auto* text = button->gameObject()->GetComponentInChildren<Text>(true)) text->color = colorBlinkTextA;
    button->interactable = false;
  }
  // A pending blink would repaint the button within half a second, over the resting colours just
  // set.
  CancelInvoke("BlinkDoubleCoin");
}

void PageAchievement::BlinkDoubleCoin() {
  if (Button* button = doubleCoin.Get()) {
    auto* image = button->GetComponent<Image>();
    auto* text = button->gameObject()->GetComponentInChildren<Text>(true);
    // The image's present colour is the only record of the blink's phase: A turns to B, and B or
    // anything else turns to A. Without an image the text therefore stays in its A colour.
    bool toB = image && image->color == colorBlinkCoinA;
    if (image) image->color = toB ? colorBlinkCoinB : colorBlinkCoinA;
    if (text) text->color = toB ? colorBlinkTextB : colorBlinkTextA;
  }
  // Calls itself again until cancelled, so a full A, B, A cycle takes one second.
  Invoke("BlinkDoubleCoin", 0.5f);
}

// ---------------------------------------------------------------- score post and rankings

void PageAchievement::PostScoreWorld() {
  if (!statusPost) {
    Invoke("PostScoreWorld", 1);
    return;
  }
  // Checked again after the wait, as the page may have been closed while the post was under way.
  if (!Active(Modules::containAchievement)) return;
  StartCoroutine(GetScoreCountry());
  StartCoroutine(GetScore());
  StartCoroutine(GetDataMultiplayer());
}

// Hands over the flag that PostScoreWorld polls, so the tables are fetched only after the post has
// been dealt with.
Routine PageAchievement::PostScore() { co_await ScoreProtocol::PostScore(statusPost); }

// The three fetches differ only in link, form and table. After the wait, whatever text the request
// holds is passed on, and BuildTable decides whether it is usable.
Routine PageAchievement::GetScore() {
  auto request = WebRequest::PostForm(Modules::linkGet, ScoreProtocol::WorldForm());
  co_await ScoreProtocol::Wait(request, Modules::requestTime, Modules::maxTime);
  BuildTable(Table::world, request->text());
}

Routine PageAchievement::GetScoreCountry() {
  auto request = WebRequest::PostForm(Modules::linkGetCountry, ScoreProtocol::CountryForm());
  co_await ScoreProtocol::Wait(request, Modules::requestTime, Modules::maxTime);
  BuildTable(Table::country, request->text());
}

Routine PageAchievement::GetDataMultiplayer() {
  auto request = WebRequest::PostForm(Modules::linkGetDataMultiplayer, ScoreProtocol::MultiplayerForm());
  co_await ScoreProtocol::Wait(request, Modules::requestTime, Modules::maxTime);
  BuildTable(Table::multiplayer, request->text());
}

// Gathers the widgets of one table, so BuildTable needs no case for each. The top panel and the
// avatar list go as addresses, because they are the page's own members and outlast the call. The
// last value tells whether an unusable reply brings the loading sign back: yes for country and
// world, no for multiplayer.
PageAchievement::TableSlots PageAchievement::Slots(Table table) {
  switch (table) {
    case Table::country:
      return {listTempCountry.Get(), &panelTopCountry, parentListCountry.Get(), pointListCountry, &listAvatarCountry,
              panelLoadingC.Get(), true};
    case Table::world:
      return {listTempWorld.Get(), &panelTopWorld, parentListWorld.Get(), pointListWorld, &listAvatarWorld,
              panelLoadingB.Get(), true};
    case Table::multiplayer: break;
  }
  // The multiplayer case leaves the switch for this return, so every path gives back a value.
  return {listTempMultiplayer.Get(), &panelTopMultiplayer, parentListMultiplayer.Get(), pointListMultiplayer,
          &listAvatarMultiPlayer, panelLoadingD.Get(), false};
}

void PageAchievement::BuildTable(Table table, const std::string& reply) {
  TableSlots s = Slots(table);
  std::vector<ScoreProtocol::Row> rows;
  // The multiplayer ranking of a service that has seen no race yet is an
  // empty table, not one still to come.
  const bool noRaceYet = table == Table::multiplayer && RankingTable::AnsweredEmpty("", reply);
  // ParseRanking runs first in any case, as it also fills rows; noRaceYet only rescues a
  // multiplayer reply it turned down. Any other unusable reply ends here, before the existing
  // table is touched.
  if (!ScoreProtocol::ParseRanking(reply, rows) && !noRaceYet) {
    if (s.reloadOnEmpty) ShowLoading(s.panelLoading);
    return;
  }
  // Starts the download of one avatar through the routine of its own table, so the picture lands
  // in the right list. It captures the table by value and does not refer to s. A closed page
  // starts no downloads.
  auto load = [this, table](const std::string& url, int slot, Image* avatar) {
    if (!Active(Modules::containAchievement)) return;
    switch (table) {
      case Table::country: StartCoroutine(LoadImageCountry(url, slot, avatar)); break;
      case Table::world: StartCoroutine(LoadImageWorld(url, slot, avatar)); break;
      case Table::multiplayer: StartCoroutine(LoadImageMultiplayer(url, slot, avatar)); break;
    }
  };
  // When the table cannot be built, the loading panel is left as it was.
  if (!RankingTable::Build({s.listTemp, s.panelTop, s.parentList, s.point, s.listAvatar}, rows, load)) return;
  Show(s.panelLoading, false);
  // The note appears only for an empty multiplayer table and is hidden again once a reply brings
  // rows.
  if (table == Table::multiplayer)
    if (Text* t = textNoRaces.Get()) Show(t->gameObject(), rows.empty());
}

// Not a coroutine itself: it returns the one made by LoadAvatar. The url is taken by value and
// moved along, so it does not depend on the caller's string. The list is a plain pointer and must
// outlive the download, which is why the wrappers below pass members of the page.
Routine PageAchievement::LoadImage(std::string url, int index, Ref<Image> avatar,
                                   std::vector<Ref<Sprite>>* listAvatar) {
  return RankingTable::LoadAvatar(std::move(url), index, avatar, listAvatar);
}

Routine PageAchievement::LoadImageCountry(std::string url, int index, Ref<Image> avatar) {
  return LoadImage(std::move(url), index, avatar, &listAvatarCountry);
}
Routine PageAchievement::LoadImageWorld(std::string url, int index, Ref<Image> avatar) {
  return LoadImage(std::move(url), index, avatar, &listAvatarWorld);
}
Routine PageAchievement::LoadImageMultiplayer(std::string url, int index, Ref<Image> avatar) {
  return LoadImage(std::move(url), index, avatar, &listAvatarMultiPlayer);
}

// ---------------------------------------------------------------- tabs and navigation

void PageAchievement::ButtonLoginFacebook() { PlayButtonSound(); }

// One tab's table shows at a time: a tab that left another table shown (the
// world list under the friends list) would draw both over each other.
void PageAchievement::ShowTabs(bool friendTab, bool countryTab, bool worldTab, bool multiplayerTab) {
  PlayButtonSound();
  // All four parents are set on every call, so the result does not depend on which tab was open
  // before.
  Show(parentListFriend.Get(), friendTab);
  Show(parentListCountry.Get(), countryTab);
  Show(parentListWorld.Get(), worldTab);
  Show(parentListMultiplayer.Get(), multiplayerTab);
}

void PageAchievement::ButtonTopFacebookClick() { ShowTabs(true, false, false, false); }
void PageAchievement::ButtonTopCountryClick() { ShowTabs(false, true, false, false); }
void PageAchievement::ButtonTopWorldClick() { ShowTabs(false, false, true, false); }
void PageAchievement::ButtonTopMultiplayerClick() { ShowTabs(false, false, false, true); }

void PageAchievement::ButtonPlayClick() {
  Modules::PlayAudioClipFree(Modules::audioTapPlay.Get(), false);
  PlayFromPage(Modules::containAchievement.Get());
}

void PageAchievement::ButtonGoHomeClick() {
  PlayButtonSound();
  GoHomeFromPage(Modules::containAchievement.Get());
}

void PageAchievement::ButtonShopClick() {
  PlayButtonSound();
  SwitchPage(Modules::containAchievement.Get(), Modules::containShopItem.Get());
}

}  // namespace velmora
