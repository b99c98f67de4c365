// Collecting pick-ups and what each power-up does to the hero: the models it
// wears, the running style, the flights (trampoline, jetpack, hoverbike), the
// hoverboard of a double tap and the score multiplier.
//
// Only one flight runs at a time: starting one ends the others. A hoverboard
// survives a flight hidden and paused; the magnet combines with every
// running style.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Collider.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/HeroController.h"
#include "game/Scripts/MainGame/HighItemsController.h"
#include "game/Scripts/MainGame/ItemInformation.h"

namespace velmora {

namespace {

// Gives null for an index past the end of the list, so a short icon list costs a picture and not
// an out-of-range read. The callers use 0 hoverboard, 1 sneaker, 2 magnet, 3 jetpack, 4 xpoint and
// 5 hoverbike.
Sprite* Icon(size_t index) {
  return index < Modules::listIconItem.size() ? Modules::listIconItem[index].Get() : nullptr;
}

void SetText(const Ref<Text>& text, const std::string& value) {
  if (Text* t = text.Get()) t->text = value;
}

// Finds the component by its registered name, and IsA accepts derived types too. The lookup is
// done once, on the first call: if the type is not registered by then, every later call answers
// false.
bool PulledByMagnet(GameObject* coin) {
  static const TypeInfo* pull = TypeRegistry::Find("MoveToMagnet");
  if (!pull) return false;
  for (Component* c : coin->components())
    if (c->type() && c->type()->IsA(pull)) return true;
  return false;
}

// Every flight or ride started, for the trace (how often play meets each).
void TraceFlight(const char* kind) { Trace::Event("flight", {{"kind", kind}}); }

}  // namespace

void PlayParticleSystems(GameObject* g, bool play) {
  if (!g) return;
  // Kept between calls: effects start and stop during a run.
  static std::vector<ParticleSystem*> systems;
  // The list is shared by all calls, so it is emptied first; otherwise the effects of an earlier
  // object could be started or stopped too. For the same reason the function must not be entered
  // again from inside the loop.
  systems.clear();
  g->GetComponentsInChildren<ParticleSystem>(systems, true);
  for (ParticleSystem* p : systems) {
    if (play) {
      p->Play();
    } else {
      p->Stop();
    }
  }
}

// ---- collection

void HeroController::OnTriggerEnter(Collider* other) {
  if (other) Collect(other->gameObject());
}

// Turns a touched object into an item effect. It first does what needs the object itself, such as
// its position, letter or gate point, then plays the pick-up effect, resets the item and passes
// its kind and x to RunFunctionItem. Outside of play, or without an ItemInformation, the touch is
// ignored.
void HeroController::Collect(GameObject* itemObject) {
  if (Modules::statusGame != StatusGame::play || !itemObject) return;
  ItemInformation* info = itemObject->GetComponent<ItemInformation>();
  if (!info) return;
  // Kind and position are copied now because they are still used after ResetItem and SetActive
  // below.
  TypeItems kind = info->typeItem;
  Vector3 itemPos = itemObject->transform()->position();
  switch (kind) {
    case TypeItems::trampoline:
    // SetLaneFollowItem later replaces x with the lane's and z with 0, so what lasts of this jump
    // to the item is its height.
    case TypeItems::roadBonus: transform()->SetPosition(itemPos); break;
    case TypeItems::balloon: {
      transform()->SetPosition(itemPos);
      // A balloon still carried goes back to the pool before its reference is overwritten;
      // otherwise DestroyBalloon could no longer reach it.
      if (GameObject* old = myHotAirBalloon.Get()) CopyPool::Give(old);
      // The hero carries a copy, because the collected item itself is switched off further down.
      GameObject* carried = CopyPool::Take(itemObject, itemPos, itemObject->transform()->rotation());
      carried->transform()->SetParent(transform(), true);
      static std::vector<Collider*> colliders;  // kept between balloons
      colliders.clear();
      carried->GetComponentsInChildren<Collider>(colliders, true);
      // The copy hangs on the hero, so its colliders are disabled to keep it from touching him or
      // the track during the flight.
      for (Collider* c : colliders) c->SetEnabled(false);
      myHotAirBalloon = carried;
      break;
    }
    case TypeItems::challenge:
      // RunFunctionItem receives just the kind and x, so the letter and its place in the word are
      // left in fields for CountChallengeLetter.
      valueChallenge = info->valueText;
      indexChallenge = info->indexText;
      break;
    case TypeItems::nextGate:
      // The camera looks at the gate's point for a moment; the gate stays.
      if (GameObject* point = info->pointFllow.Get()) {
        itemCamera = itemObject;
        // Detached while keeping its world position, so the gate no longer moves with, or depends
        // on, its former parent while the camera follows its point.
        itemObject->transform()->SetParent(nullptr, true);
        if (CameraController* cam = CameraController::Main()) {
          cam->objectFollow = point;
          cam->timeFollow = 0.5f;
        }
        Invoke("SetBackObjectFollow", 2);
        TraceHero("gate");
      }
      // Leaves before ResetItem and SetActive, so the gate is not used up. This also holds for a
      // gate without a point, which then does nothing.
      return;
    // The two tunnel markers just switch the hoverbike permission off and on. They return early as
    // well, so they stay active and never reach RunFunctionItem.
    case TypeItems::startTunner: Modules::SetAllowHoverbike(false); return;
    case TypeItems::endTunner: Modules::SetAllowHoverbike(true); return;
    default: break;
  }
  HighItemsController* pool = Modules::poolOthers ? Modules::poolOthers->GetComponent<HighItemsController>() : nullptr;
  if (kind == TypeItems::coin) {
    // A coin the magnet pulls is counted when it arrives.
    GameObject* model = itemObject->childCount() > 0 ? itemObject->childObject(0) : nullptr;
    // A coin whose first child is hidden is passed over as well, without being reset or counted. A
    // coin with no children is counted.
    if (PulledByMagnet(itemObject) || (model && !model->activeSelf())) return;
    if (pool) pool->PlayEffectEatCoins(itemPos);
  } else if (kind != TypeItems::balloon) {
    if (pool) pool->PlayEffectEatItems(itemPos);
  }
  info->ResetItem();
  // The trampoline and the entrance of the bonus road stay visible after use; other items that get
  // this far vanish.
  if (kind != TypeItems::trampoline && kind != TypeItems::roadBonus) itemObject->SetActive(false);
  Trace::Event("pickup", {{"kind", EnumNames<TypeItems>::names[int(kind)]}});
  // The false marks a pick-up and not a purchase, which decides what a score booster does.
  RunFunctionItem(kind, itemPos.x, false);
}

// ---- item effects

void HeroController::RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy) {
  // Coins are left out of the hero's trace; those that Collect counts still appear as a pickup
  // event.
  if (codeItem != TypeItems::coin) TraceHero("item", EnumNames<TypeItems>::names[int(codeItem)]);
  switch (codeItem) {
    case TypeItems::coin:
      Modules::coinPlayer += 1;
      SetText(Modules::textCoinPlay, std::to_string(Modules::coinPlayer));
      break;
    case TypeItems::key:
      Modules::totalKey += 1;
      Modules::SaveKey();
      break;
    case TypeItems::sneaker:
      // The flag tells whether the shoes are already worn, so it is tested before it is set. A
      // second pair attaches no further models and goes straight to the panel.
      if (!Modules::usePower) {
        Attach(Modules::itemShoeLeft.Get(), "ShoeLeft");
        Attach(Modules::itemShoeRight.Get(), "ShoeRight");
      }
      Modules::usePower = true;
      Modules::SetPanelShowItem(TypeItems::sneaker, Icon(1));
      break;
    case TypeItems::magnet:
      if (!Modules::useMagnet) Attach(Modules::itemMagnet.Get(), "Magnet");
      Modules::useMagnet = true;
      Modules::SetPanelShowItem(TypeItems::magnet, Icon(2));
      SetAniAddMagnet();
      break;
    case TypeItems::jetpack:
      TraceFlight("jetpack");
      // The order matters: the flag is tested before it is set, the hero is put on the item's lane
      // before the rise, and SetAniAddRocket settles the running style before JumpHero starts it.
      if (!Modules::useRocket) Attach(Modules::itemRocket.Get(), "Rocket");
      SetLaneFollowItem(pointXItems);
      Modules::distanceEnemy = 2;
      Modules::useRocket = true;
      Modules::SetPanelShowItem(TypeItems::jetpack, Icon(3));
      CreateEffectItemFly(1);
      SetAniAddRocket();
      JumpHero();
      break;
    case TypeItems::trampoline:
      TraceFlight("trampoline");
      SetLaneFollowItem(pointXItems);
      Modules::distanceEnemy = 2;
      Modules::useJumper = true;
      CreateEffectItemFly(0.75f);
      SetAniAddJumper();
      JumpHero();
      break;
    case TypeItems::xpoint:
      // Doubles the multiplier and remembers the amount added. From 3 it becomes 6 with
      // numberXpoint 3. A second pick-up while this one is active does not double again, so the
      // amount to take back stays right.
      if (!Modules::useXPoint) {
        int p = Modules::xPointPlayer;
        Modules::xPointPlayer = 2 * p;
        Modules::numberXpoint = p;
        Modules::ShowPanelEffectAddPoint(p, {0, 0, 0}, Modules::containEffectAddPoint.Get(), 0.3f);
        // The label changes 0.3 seconds later, the same time that is passed to the effect panel.
        Invoke("UpdateXPoint", 0.3f);
      }
      Modules::useXPoint = true;
      Modules::SetPanelShowItem(TypeItems::xpoint, Icon(4));
      break;
    case TypeItems::hoverboard:
      // At the limit the pick-up still counts as collected but leaves the total as it is.
      Modules::totalSkis = std::min(Modules::totalSkis + 1, Modules::maxHoverboard);
      Modules::SaveSkis();
      break;
    case TypeItems::scoreBooster:
      // A bought booster raises the multiplier at once by 1; one picked up on the track goes into
      // the saved stock, up to its limit.
      if (useBuy) {
        Modules::xPointPlayer += 1;
        Modules::ShowPanelEffectAddPoint(1, {0, 0, 0}, Modules::containEffectAddPoint.Get(), 0.3f);
        Invoke("UpdateXPoint", 0.3f);
      } else {
        Modules::totalScoreBooster = std::min(Modules::totalScoreBooster + 1, Modules::maxScorebooster);
        Modules::SaveScoreBooster();
      }
      break;
    case TypeItems::headStart:
      Modules::totalHeadStart = std::min(Modules::totalHeadStart + 1, Modules::maxHeadstart);
      Modules::SaveHeadStart();
      break;
    case TypeItems::mysteryBox: Modules::totalMysteryBox += 1; break;
    case TypeItems::hoverbike:
      TraceFlight("hoverbike");
      if (!Modules::useCable) Attach(Modules::itemCable.Get(), "Cable");
      SetLaneFollowItem(pointXItems);
      Modules::distanceEnemy = 2;
      Modules::useCable = true;
      Modules::SetPanelShowItem(TypeItems::hoverbike, Icon(5));
      CreateEffectItemFly(1);
      SetAniAddCable();
      JumpHero();
      break;
    case TypeItems::balloon:
      TraceFlight("balloon");
      SetLaneFollowItem(pointXItems);
      // Ends the speed and the wide catch of a flight that may still be on, since SetAniAddBalloon
      // removes just its flags and models.
      RemoveEffectItemFly();
      ResetStatus();
      Modules::distanceEnemy = 2;
      // With the status no longer play, Collect ignores whatever the hero touches during the
      // climb.
      Modules::statusGame = StatusGame::flyScene;
      SetAniAddBalloon();
      if (CameraController* cam = CameraController::Main()) cam->UpdateDeltaPoint({0, 3, 0});
      if (GameObject* pool = Modules::poolOthers.Get())
        if (auto* high = pool->GetComponent<HighItemsController>()) high->ResetAllItems();
      break;
    case TypeItems::missions: CountMissionItem(); break;
    case TypeItems::challenge: CountChallengeLetter(); break;
    case TypeItems::roadBonus:
      TraceFlight("bonusRoad");
      SetLaneFollowItem(pointXItems);
      Modules::distanceEnemy = 2;
      Modules::useBonus = true;
      Modules::SetAllowHoverbike(false);
      // Blocks Collect and UseSkis while the road is prepared. SetDownBonusRoad also returns at
      // once in this status, so the trip down cannot start yet.
      Modules::statusGame = StatusGame::bonusEffect;
      Modules::runAffterDownBonus = false;
      SetAniAddBonus();
      JumpHero();
      break;
    case TypeItems::boxBonus: {
      // Away from the bonus road the box gives nothing.
      if (!Modules::useBonus) break;
      Modules::PlayAudioClipFree(Modules::audioEatBonusBox.Get(), false);
      int i = Random::Range(1, 5);
      // Indexed by the draw, so the draw must stay within this table. Entry 0 fills the place
      // below the lowest draw; a draw of 3, for example, gives 10.
      static constexpr int kValues[] = {0, 15, 15, 10, 7};
      Modules::BonusMissionsChallenge(i, "", kValues[i], {0, 0, 0});
      SetDownBonusRoad(2);
      break;
    }
    // Collect handles these three itself and returns before calling here, so there is nothing left
    // to do for them.
    case TypeItems::nextGate:
    case TypeItems::startTunner:
    case TypeItems::endTunner: break;
  }
}

// Counts one mission item and pays the reward when the count equals the total. With a total of 5
// the fifth item pays; a sixth matches neither branch, because the mission data was emptied by
// then.
void HeroController::CountMissionItem() {
  Modules::runItemMissions += 1;
  if (Modules::runItemMissions == Modules::totalItemMissions) {
    Modules::newMissions = false;
    // The finished mission is copied and saved as the old one before the current one is cleared;
    // the other way round an empty text would be stored.
    Modules::dataMissionsOld = Modules::dataMissionsUse;
    Modules::SaveDataMissionsOld();
    Modules::dataMissionsUse = "";
    Modules::SaveDataMissions();
    if (GameObject* panel = Modules::panelMissions.Get()) panel->SetActive(false);
    Modules::BonusMissionsChallenge(Modules::indexBonusMissions, "", Modules::totalBonusMissions, {0, 0, 0});
    TraceHero("missionDone");
    Trace::Event("goal", {{"kind", "mission"}, {"action", "done"}});
  } else if (!Modules::dataMissionsUse.empty()) {
    Modules::UpdateValueMissions();
    if (GameObject* panel = Modules::panelMissions.Get()) panel->SetActive(true);
  }
}

// Letters are accepted in order, by a zero-based index that must equal the number already held.
// With two letters held, index 2 is taken, while a repeated 1 or an early 3 is dropped. The last
// letter pays the reward and closes the challenge; an earlier one shows the panel for 2 seconds.
void HeroController::CountChallengeLetter() {
  // A letter out of order is used up but not counted.
  if (indexChallenge != int(Modules::listTextColect.size())) return;
  Modules::listTextColect.push_back(valueChallenge);
  if (Modules::listTextColect.size() == Modules::listTextRequire.size()) {
    Modules::newChallenge = false;
    // As with the missions, the data is kept as the old challenge before it is cleared.
    Modules::dataChallengeOld = Modules::dataChallengeUse;
    Modules::SaveDataChallengeOld();
    Modules::dataChallengeUse = "";
    Modules::SaveDataChallenge();
    if (GameObject* panel = Modules::panelChallenge.Get()) panel->SetActive(false);
    Modules::BonusMissionsChallenge(Modules::indexBonusChallenge, "", Modules::totalBonusChallenge, {0, 0, 0});
    TraceHero("challengeDone");
    Trace::Event("goal", {{"kind", "challenge"}, {"action", "done"}});
  } else if (!Modules::dataChallengeUse.empty()) {
    Modules::UpdateValueChallenge();
    if (GameObject* panel = Modules::panelChallenge.Get()) panel->SetActive(true);
    Invoke("AudoHideChallenge", 2);
  }
}

void HeroController::AudoHideChallenge() {
  if (GameObject* panel = Modules::panelChallenge.Get()) panel->SetActive(false);
}

// Puts the hero on the lane of an item from its x. The rounded value counts as a side lane from 2
// outwards: with lanes 5 apart, 4.8 rounds to 5, gives lane 1 and x = 5, while 1.2 rounds to 1 and
// stays in the centre. The height is kept.
void HeroController::SetLaneFollowItem(float pointItems) {
  int r = Mathf::RoundToInt(pointItems);
  int lane = r < -1 ? -1 : (r > 1 ? 1 : 0);
  numberLaneNew = numberLaneOld = lane;
  Vector3 p{moveLeftRight * float(lane), transform()->position().y, 0};
  transform()->SetPosition(p);
  // The stored point and both lane numbers must match the new position, or the next lane change
  // would start from the lane left behind.
  oldPointBefore = p;
}

// Sets the flight speed factor and widens the catch. speedMore scales the boost: 1 for jetpack and
// hoverbike, 0.75 for the trampoline. The factor is assigned, not multiplied, so flights that
// follow each other do not add up.
void HeroController::CreateEffectItemFly(float speedMore) {
  Modules::speedAddMoreUse = Modules::speedAddUseRocket * speedMore;
  PlayParticleSystems(Modules::parSpeedFly.Get(), true);
  // A wider catch for the coins of the sky trail.
  if (GameObject* c = myCollider.Get()) {
    Vector3 s = c->transform()->localScale();
    // Computed from the original width and not the current one, so a repeated call leaves the
    // collider at twice its width instead of four times.
    c->transform()->SetLocalScale({originScaleX * 2, s.y, s.z});
  }
}

// Undoes CreateEffectItemFly by setting fixed values, so calling it with no flight on changes
// nothing about speed or width.
void HeroController::RemoveEffectItemFly() {
  Modules::speedAddMoreUse = 1;
  PlayParticleSystems(Modules::parSpeedFly.Get(), false);
  if (GameObject* c = myCollider.Get()) {
    Vector3 s = c->transform()->localScale();
    c->transform()->SetLocalScale({originScaleX, s.y, s.z});
  }
}

// Also run by name through Invoke, and then shows the multiplier as it is at that moment, not as
// it was when the call was scheduled.
void HeroController::UpdateXPoint() { SetText(Modules::textXPointPlay, "x" + std::to_string(Modules::xPointPlayer)); }

// ---- hoverboard

void HeroController::UseSkis() {
  // A board is spent only during normal play, off the bonus road, with a clip that allows it and
  // at least one board in stock. The last check also keeps totalSkis from going below zero.
  if (Modules::statusGame != StatusGame::play || Modules::useBonus || !CheckAniAllowSkis() || Modules::totalSkis <= 0)
    return;
  if (Modules::gameGuide == "YES" && Modules::stepGuide == 4) {
    // The step moves on before the guide check further down, which lets step 5 through; the board
    // that finishes step 4 is therefore really used.
    Modules::stepGuide = 5;
    // Without a head start in stock there is no hoverbike lesson to give, so the guide ends here.
    // Otherwise hoverbikes are allowed and their icon is shown.
    if (Modules::totalHeadStart <= 0) {
      SetGuideText(AllLanguages::playBeginMove);
      EndGuide();
    } else {
      Modules::SetAllowHoverbike(true);
      SetGuideText(AllLanguages::playUseHoverbike);
      if (GameObject* panel = Modules::panelGameGuide.Get())
        if (Transform* icon = panel->transform()->Find("IconItemBuy"))
          if (auto* image = icon->GetComponent<Image>()) image->SetEnabled(true);
    }
  }
  // While the guide is on, every step other than 5 stops here, before anything is spent. A double
  // tap at step 3, for example, costs no board.
  if (Modules::gameGuide == "YES" && Modules::stepGuide != 5) return;
  Modules::PlayAudioClipFree(Modules::audioUpSkis.Get(), false);
  Modules::SetPanelShowItem(TypeItems::hoverboard, Icon(0));
  Modules::useSkis = true;
  Modules::totalSkis -= 1;
  Modules::SaveSkis();
  skisNow = Attach(mySkis.Get(), "Skis");
  TraceHero("hoverboard");
  if (aniCallSkis) {
    // The board style is stored before the one-off call clip plays, so the running style is
    // already right when that clip is over. Styles other than the normal and magnet runs are left
    // as they are.
    if (typeAniRun == TypeAniRun::runNormal) typeAniRun = TypeAniRun::runSkis;
    else if (typeAniRun == TypeAniRun::runMagnet) typeAniRun = TypeAniRun::runSkisMagnet;
    CallAniNew(aniCallSkis.Get(), TypeAniRun::callSkis, false, 1, 0, -1);
  } else {
    RemoveSpeedSlow();
    if (typeAniRun == TypeAniRun::runMagnet) {
      typeAniRun = TypeAniRun::runSkisMagnet;
      CallAniNew(aniRunSkisMagnet.Get(), TypeAniRun::runSkisMagnet, false, 1, 0, -1);
    } else if (typeAniRun == TypeAniRun::runNormal) {
      typeAniRun = TypeAniRun::runSkis;
      CallAniNew(aniRunSkis.Get(), TypeAniRun::runSkis, false, 1, 0, -1);
    }
  }
  ResetDown(false, false);
}

// ---- starting flights and the magnet

void HeroController::HideSkis() {
  // A null result leaves skisHide alone, so a reference kept from an earlier flight is not lost.
  if (GameObject* board = Modules::HideModelUseItem(transform(), "Skis")) skisHide = board;
}

void HeroController::SetAniAddRocket() {
  RemoveProgress(TypeItems::hoverbike);
  HideSkis();
  // The hoverbike is dropped by hand here. RemoveCableItem would also call RemoveEffectItemFly and
  // so undo the speed and wide catch that RunFunctionItem has just set for the jetpack.
  if (Modules::useCable) {
    Modules::useCable = false;
    RemoveModel("Cable");
  }
  Modules::useJumper = false;
  // The magnet keeps working in flight, so its flag picks between the two jetpack styles.
  typeAniRun = Modules::useMagnet ? TypeAniRun::runRocketMagnet : TypeAniRun::runRocket;
  PlayRunClip(false);
}

void HeroController::SetAniAddCable() {
  RemoveProgress(TypeItems::jetpack);
  HideSkis();
  // The mirror of SetAniAddRocket: the jetpack goes without RemoveRocketItem, so the flight effect
  // set for the hoverbike stays on.
  if (Modules::useRocket) {
    Modules::useRocket = false;
    RemoveModel("Rocket");
  }
  Modules::useJumper = false;
  typeAniRun = Modules::useMagnet ? TypeAniRun::runCableMagnet : TypeAniRun::runCable;
  PlayRunClip(false);
}

void HeroController::SetAniAddJumper() {
  RemoveProgress(TypeItems::jetpack);
  RemoveProgress(TypeItems::hoverbike);
  HideSkis();
  if (Modules::useCable) RemoveCableItem(false);
  if (Modules::useRocket) RemoveRocketItem(false);
  // The trampoline has one style with or without a magnet. Modules::useMagnet still records the
  // magnet while this style is on.
  typeAniRun = TypeAniRun::runJumper;
  CallAniNew(aniRunJumper.Get(), TypeAniRun::runJumper, false, 1, 0, -1);
  ResetDown(false, false);
}

void HeroController::SetAniAddMagnet() {
  // Maps each plain style to its magnet twin. Styles without one in this switch, such as
  // runJumper, stay as they are, and so do those that already include the magnet.
  TypeAniRun next = typeAniRun;
  switch (typeAniRun) {
    case TypeAniRun::runNormal: next = TypeAniRun::runMagnet; break;
    case TypeAniRun::runSkis: next = TypeAniRun::runSkisMagnet; break;
    case TypeAniRun::runRocket: next = TypeAniRun::runRocketMagnet; break;
    case TypeAniRun::runCable: next = TypeAniRun::runCableMagnet; break;
    default: break;
  }
  // The clip is started again only if the style changed, so a second magnet does not restart the
  // run.
  if (next != typeAniRun) {
    typeAniRun = next;
    PlayRunClip(false);
  }
  ResetDown(false, false);
}

void HeroController::SetAniRemoveMagnet() {
  // The reverse of SetAniAddMagnet: the board, jetpack or hoverbike part of the style is kept and
  // just the magnet part goes.
  TypeAniRun next = typeAniRun;
  switch (typeAniRun) {
    case TypeAniRun::runMagnet: next = TypeAniRun::runNormal; break;
    case TypeAniRun::runSkisMagnet: next = TypeAniRun::runSkis; break;
    case TypeAniRun::runRocketMagnet: next = TypeAniRun::runRocket; break;
    case TypeAniRun::runCableMagnet: next = TypeAniRun::runCable; break;
    default: break;
  }
  if (next != typeAniRun) {
    typeAniRun = next;
    PlayRunClip(false);
  }
}

void HeroController::SetAniRemoveSkis() {
  // Only the two board styles change. In a flight the style is already the flight's own, so a
  // hidden board can end without disturbing its clip.
  TypeAniRun next = typeAniRun;
  if (typeAniRun == TypeAniRun::runSkisMagnet) next = TypeAniRun::runMagnet;
  else if (typeAniRun == TypeAniRun::runSkis) next = TypeAniRun::runNormal;
  if (next != typeAniRun) {
    typeAniRun = next;
    PlayRunClip(false);
  }
}

// ---- ending power-ups

void HeroController::RemoveSkisItem(bool setAni) {
  Modules::useSkis = false;
  RemoveModel("Skis");
  // Callers that choose the next clip themselves, like SetAniAddBonus, pass false; the running
  // style then stays a board style until they replace it.
  if (setAni) SetAniRemoveSkis();
  ResetDown(false, false);
  TraceHero("end", "hoverboard");
}

void HeroController::RemovePowerItem() {
  Modules::usePower = false;
  RemoveModel("ShoeLeft");
  RemoveModel("ShoeRight");
  TraceHero("end", "sneaker");
}

void HeroController::RemoveMagnetItem(bool setAni) {
  Modules::useMagnet = false;
  RemoveModel("Magnet");
  if (setAni) SetAniRemoveMagnet();
  ResetDown(false, false);
  TraceHero("end", "magnet");
}

void HeroController::RemoveXPointItem() {
  // Takes back the amount added and does not halve: from 3 doubled to 6, with a booster bought
  // meanwhile, 7 minus 3 leaves 4. The flag guards against subtracting twice.
  if (Modules::useXPoint) {
    Modules::xPointPlayer -= Modules::numberXpoint;
    SetText(Modules::textXPointPlay, "x" + std::to_string(Modules::xPointPlayer));
  }
  Modules::useXPoint = false;
  TraceHero("end", "xpoint");
}

void HeroController::RemoveRocketItem(bool setAni) {
  Modules::useRocket = false;
  RemoveModel("Rocket");
  // The flag is already down when the next style is chosen. The speed and wide catch are reset
  // whatever setAni says.
  if (setAni) SetAniRemoveJumperRocketCable();
  RemoveEffectItemFly();
  TraceHero("end", "jetpack");
}

void HeroController::RemoveJumperItem(bool setAni) {
  // The trampoline hangs no model on the hero, so unlike the jetpack and hoverbike there is none
  // to remove.
  Modules::useJumper = false;
  if (setAni) SetAniRemoveJumperRocketCable();
  RemoveEffectItemFly();
  TraceHero("end", "trampoline");
}

void HeroController::RemoveCableItem(bool setAni) {
  Modules::useCable = false;
  RemoveModel("Cable");
  if (setAni) SetAniRemoveJumperRocketCable();
  RemoveEffectItemFly();
  TraceHero("end", "hoverbike");
}

void HeroController::RemoveProgress(TypeItems codeItem) { Modules::RemovePanelShowItem(codeItem, true); }

void HeroController::ResetItemUse() {
  GameObject* hero = Modules::mainCharacter.Get();
  Transform* t = hero ? hero->transform() : transform();
  // Goes through the fixed list of names without asking which power-ups are on. A new model passed
  // to Attach needs its name in kWornModels, or it would stay on the hero here.
  for (const char* name : kWornModels) Modules::RemoveModelUseItem(t, name);
  if (Modules::useXPoint) {
    Modules::xPointPlayer -= Modules::numberXpoint;
    SetText(Modules::textXPointPlay, "x" + std::to_string(Modules::xPointPlayer));
  }
}

// Hangs a model on the bones that codeBody picks. The name is the key by which RemoveModel,
// HideSkis and ResetItemUse find it again, so it must be spelled the same in all of them.
GameObject* HeroController::Attach(GameObject* templateObject, const std::string& name) {
  return Modules::SetModelUseItem(transform(), codeBody, templateObject, name, true);
}

void HeroController::RemoveModel(const std::string& name) { Modules::RemoveModelUseItem(transform(), name); }

}  // namespace velmora
