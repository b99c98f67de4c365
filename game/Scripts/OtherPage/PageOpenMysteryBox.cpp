/*
 * Runs a small cycle for each mystery box: prepare, open, reveal, continue. PrepareBox resets the
 * flags and builds a closed box; the first accepted tap starts the opening and schedules
 * CreateItemBonus, which draws, grants and shows the reward. The next accepted tap either prepares
 * another stored box or leaves for the page named in Modules::nextPageOpenBox. The flags allowTap
 * and openDone decide what a tap means, and balances and box count live in Modules.
 */
#include "game/Scripts/OtherPage/PageOpenMysteryBox.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/ItemBonusInformation.h"
#include "game/Scripts/OtherPage/PageFlow.h"

namespace velmora {

namespace {

// With resetFirst a trigger still pending from an earlier call is cleared before it is set again.
// Null objects and objects without an Animator are skipped.
void Trigger(GameObject* g, const char* trigger, bool resetFirst = false) {
  if (!g) return;
  if (auto* a = g->GetComponent<Animator>()) {
    if (resetFirst) a->ResetTrigger(trigger);
    a->SetTrigger(trigger);
  }
}

// Returns a reference, so an index outside the table gets a static empty list that outlives the
// call. Negative values are ruled out before the cast to size_t, which would turn them into huge
// ones.
const std::vector<std::string>& Phrase(const std::vector<std::vector<std::string>>& lists, int index) {
  static const std::vector<std::string> none;
  return index >= 0 && size_t(index) < lists.size() ? lists[size_t(index)] : none;
}

}  // namespace

void PageOpenMysteryBox::Reflect(TypeBuilder<PageOpenMysteryBox>& t) {
#define F(x) t.Field<&PageOpenMysteryBox::x>(#x);
  F(listItemBonus) F(containItemBonus) F(mysteryBox) F(effectExplosion) F(effectAura) F(textKey) F(textCoin)
  F(textBox) F(textStatus) F(textTitleItem) F(textNoteItem) F(timeCreateItem) F(openDone) F(allowTap)
  F(mysteryBoxUse) F(effectAuraUse) F(itemBonus)
#undef F
  t.Method<&PageOpenMysteryBox::CallStart>("CallStart");
  t.Method<&PageOpenMysteryBox::TapScene>("TapScene");
  t.Method<&PageOpenMysteryBox::CreateItemBonus>("CreateItemBonus");
  t.Method<&PageOpenMysteryBox::AllowClickTap>("AllowClickTap");
}

// A box bought in the shop is opened without touching the stored boxes;
// the boxes of a run are each taken from the count as they open.
void PageOpenMysteryBox::CallStart() {
  HideMainLayers();
  // The name of the page to return to also tells where the box came from: "ShopItems" means it was
  // bought.
  PrepareBox(Modules::nextPageOpenBox == "ShopItems");
}

void PageOpenMysteryBox::PrepareBox(bool bought) {
  boxBought_ = bought;
  frameStarted_ = Time::frameCount();
  openDone = false;
  allowTap = true;
  // Delayed calls of a box left half-open would land on this one.
  CancelInvoke();
  ShowBalances();
  for (Ref<GameObject>* old : {&mysteryBoxUse, &effectAuraUse, &itemBonus}) {
    if (GameObject* g = old->Get()) Destroy(g);
    *old = nullptr;
  }
  Transform* parent = Modules::containOpenBox ? Modules::containOpenBox->transform() : nullptr;
  // The glow under the box, and both under the reward and its texts: they
  // go just before the reward's container.
  GameObject* contain = containItemBonus.Get();
  // The index is used only when the reward's container is a direct child of the page; otherwise it
  // is -1 and the new objects stay where Instantiate puts them.
  int at = contain && parent && contain->transform()->parent() == parent ? contain->transform()->GetSiblingIndex() : -1;
  for (auto [templ, use] : {std::pair{effectAura.Get(), &effectAuraUse}, {mysteryBox.Get(), &mysteryBoxUse}}) {
    if (!templ) continue;
    GameObject* g = Instantiate(templ, parent, false);
    // With the container at index 3, the glow takes 3 and the box 4, which leaves the container at
    // 5 and so drawn over both.
    if (at >= 0) g->transform()->SetSiblingIndex(at++);
    *use = g;
  }
  Show(textTitleItem.Get(), false);
  Show(textNoteItem.Get(), false);
  SetPhrase(textStatus.Get(), AllLanguages::otherTapOpen);
}

void PageOpenMysteryBox::ShowBalances() {
  if (Text* t = textKey.Get()) t->text = std::to_string(Modules::totalKey);
  if (Text* t = textCoin.Get()) t->text = std::to_string(Modules::totalCoin);
  if (Text* t = textBox.Get()) t->text = std::to_string(Modules::totalMysteryBox);
}

void PageOpenMysteryBox::Update() {
  if (Input::GetKeyDown(KeyCode::Escape) && Time::frameCount() != frameStarted_) TapScene();
}

// Hiding the page drops the delayed calls. If the reward has not appeared yet, nothing is granted
// and no stored box is taken, since CreateItemBonus does both.
void PageOpenMysteryBox::OnDisable() { CancelInvoke(); }

void PageOpenMysteryBox::TapScene() {
  // Taps are ignored from the opening tap until AllowClickTap runs a second later. A double tap
  // therefore can't open the box twice or skip past the reward, which by default appears after 0.5
  // s.
  if (!allowTap) return;
  if (openDone) {
    Modules::PlayAudioClipFree(Modules::audioButton.Get(), false);
    // CreateItemBonus has already taken the opened box from the count, so this is what remains.
    // Stored boxes are opened even after a bought one, and PrepareBox(false) makes them count as
    // stored.
    if (Modules::totalMysteryBox > 0) {
      PrepareBox(false);
      return;
    }
    if (Modules::nextPageOpenBox == "ShowAchievement") StartPage(Modules::containAchievement.Get());
    else if (Modules::nextPageOpenBox == "ShopItems") StartPage(Modules::containShopItem.Get());
    // The page is hidden even when nextPageOpenBox matches neither name and no other page was
    // started.
    if (GameObject* page = Modules::containOpenBox.Get()) page->SetActive(false);
    return;
  }
  allowTap = false;
  Modules::PlayAudioClipFree(Modules::audioOpenBox.Get(), false);
  if (GameObject* box = mysteryBoxUse.Get()) {
    Trigger(box, "TriOpen");
    // The delay lets the opening animation play, and with the default timing the box is gone 0.1 s
    // before the reward appears.
    Destroy(box, 0.4f);
  }
  if (GameObject* t = effectExplosion.Get()) Instantiate(t, Vector3(0, 0, 0), Quaternion::identity());
  Invoke("CreateItemBonus", timeCreateItem);
  Invoke("AllowClickTap", 1);
}

int PageOpenMysteryBox::IndexItemBonus(int r) {
  // The limits are cumulative, so for draws 0 to 99 the chances are 40, 20, 15, 15 and 10 percent.
  // A draw of 59 gives reward 1 and 60 gives reward 2.
  if (r < 40) return 0;
  if (r < 60) return 1;
  if (r < 75) return 2;
  if (r < 90) return 3;
  return 4;
}

int PageOpenMysteryBox::AmountItemBonus(int indexItem, float drawn) {
  int amount = Mathf::RoundToInt(drawn);
  // A drawn 30 is raised to 100, 149 becomes 100 and 160 becomes 200. A tie goes to the even
  // hundred, so 250 becomes 200.
  if (indexItem == 0) amount = Mathf::RoundToInt(float(std::max(amount, 100)) / 100.0f) * 100;
  return amount;
}

void PageOpenMysteryBox::GrantItemBonus(int indexItem, int amount) {
  switch (indexItem) {
    case 0:
      Modules::totalCoin += amount;
      Modules::SaveCoin();
      break;
    case 1:
      Modules::totalKey += amount;
      Modules::SaveKey();
      break;
    case 2:
      // What goes over the cap is dropped: with a cap of 10, a count of 9 and an amount of 3 end
      // at 10. The next two rewards work the same way.
      Modules::totalSkis = std::min(Modules::totalSkis + amount, Modules::maxHoverboard);
      Modules::SaveSkis();
      break;
    case 3:
      Modules::totalHeadStart = std::min(Modules::totalHeadStart + amount, Modules::maxHeadstart);
      Modules::SaveHeadStart();
      break;
    case 4:
      Modules::totalScoreBooster = std::min(Modules::totalScoreBooster + amount, Modules::maxScorebooster);
      Modules::SaveScoreBooster();
      break;
    default: break;
  }
}

void PageOpenMysteryBox::CreateItemBonus() {
  Trigger(effectAuraUse.Get(), "TriOpen", true);
  int index = IndexItemBonus(Random::Range(0, 100));
  GameObject* templ = size_t(index) < listItemBonus.size() ? listItemBonus[size_t(index)].Get() : nullptr;
  auto* info = templ ? templ->GetComponent<ItemBonusInformation>() : nullptr;
  if (GameObject* old = itemBonus.Get()) Destroy(old);
  itemBonus = nullptr;
  if (templ) {
    GameObject* contain = containItemBonus.Get();
    GameObject* reward = Instantiate(templ, contain ? contain->transform() : nullptr, false);
    reward->transform()->SetLocalPosition({0, 0, 0});
    reward->transform()->SetLocalRotation(Quaternion::identity());
    itemBonus = reward;
    Trigger(contain, "TriOpen");
  }
  // Without item information the range is empty and the amount is 0, except for coins, where
  // AmountItemBonus raises it to 100.
  Vector2 range = info ? info->valueItem : Vector2{0, 0};
  int amount = AmountItemBonus(index, Random::Range(range.x, range.y));
  // The grant depends only on the index and the amount, so the player gets the reward even when
  // its template is missing and no model is shown.
  GrantItemBonus(index, amount);
  if (index <= 1) ShowBalances();
  // The item can name its own row in the language tables; without item information the reward's
  // index serves as the row.
  int indexInfo = info ? info->indexInfo : index;
  const std::string& name = AllLanguages::Get(Phrase(AllLanguages::otherNameItemBonus, indexInfo), Modules::indexLanguage);
  // Coins and keys read as "200 name", the countable items as "3x name".
  std::string title = std::to_string(amount) + (index >= 2 ? "x" : "") + " " + name;
  SetPhrase(textTitleItem.Get(), title);
  SetPhrase(textNoteItem.Get(), Phrase(AllLanguages::otherInfoItemBonus, indexInfo), true);
  Show(textTitleItem.Get(), true);
  Show(textNoteItem.Get(), true);
  // A bought box was never part of the stored count, so only stored ones reduce it, and never
  // below zero. This has to happen before the next tap, which reads the count to decide whether
  // another box follows.
  if (!boxBought_) Modules::totalMysteryBox = std::max(Modules::totalMysteryBox - 1, 0);
  if (Text* t = textBox.Get()) t->text = std::to_string(Modules::totalMysteryBox);
  SetPhrase(textStatus.Get(), AllLanguages::otherTapContinue);
  openDone = true;
  Trace::Event("mysteryBox", {{"reward", std::to_string(index)}, {"amount", std::to_string(amount)}});
}

void PageOpenMysteryBox::AllowClickTap() { allowTap = true; }

}  // namespace velmora
