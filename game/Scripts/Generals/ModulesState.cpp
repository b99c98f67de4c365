// The game state record as data: its defaults (for a fresh run in the same
// process), a JSON dump keyed by the field names, and a hash of the run
// fields that traces use to find where two runs part.
//
// One list of fields serves all three, so a field added to the record and
// to the list is reset, dumped and hashed alike.
#include "game/Scripts/Generals/ModulesState.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"

namespace velmora {

using json = nlohmann::ordered_json;

// Saved totals, settings, track position and the other saved fields.
#define VELMORA_SAVED_FIELDS(X)                                                                                   \
  X(versionCode) X(totalKey) X(totalCoin) X(totalScore) X(totalScoreNow) X(totalSkis) X(totalScoreBooster)       \
  X(totalHeadStart) X(totalMysteryBox) X(levelUpgradePower) X(levelUpgradeMagnet) X(levelUpgradeRocket)          \
  X(levelUpgradeXPoint) X(levelUpgradeCable) X(levelUpgradeSkis) X(codeHeroUse) X(codeSkisUse) X(listHeroUnlock) \
  X(listSkisUnlock) X(gameGuide) X(bonusFacebook) X(coinMaxInvite) X(clickRate) X(totalUseGame) X(bonusFirst)   \
  X(bonusWin) X(totalWin) X(namePlayOnline) X(nameRoomOnline) X(indexLanguage) X(autoCheckLang)                 \
  X(volumeBackground) X(volumeAction) X(reducedEffect) X(skyEffect) X(valueSensitivity) X(countryEnemy)         \
  X(curvedWorld) X(allowReminder) X(indexTypeTerrain) X(indexRunTerrain) X(pointRunTerrain) X(pointHeroTerrain)                  \
  X(listCodeTerrain) X(dataMissionsUse) X(dataChallengeUse) X(dataMissionsOld) X(dataChallengeOld)              \
  X(fbName)

// The run in progress.
#define VELMORA_RUN_FIELDS(X)                                                                                     \
  X(statusGame) X(speedGame) X(coinPlayer) X(scorePlayer) X(xPointPlayer) X(numberXpoint) X(timeSaveMe)         \
  X(timePlayer) X(showScorePlay) X(autoTapPlay) X(nextPageOpenBox) X(startBonusRoad) X(distanceEnemy)          \
  X(speedAddMoreUse) X(runAffterDownBonus) X(runGameOverEffect) X(getPointFirst) X(allowUseHoverbike)          \
  X(useSkis) X(usePower) X(useMagnet) X(useRocket) X(useJumper) X(useXPoint) X(useCable) X(useBonus)            \
  X(stepGuide) X(startViewOnline) X(winNow) X(loseNow) X(failNow) X(pitchCoin) X(oldTime) X(oldTimePlayCoin)    \
  X(oldTypeMessage) X(newMissions) X(newChallenge)

// Everything else with a plain value: tuning, missions, online.
#define VELMORA_OTHER_FIELDS(X)                                                                                   \
  X(maxSpeedGame) X(moreSpeedAni) X(maxSpeedAni) X(speedSlowCollider) X(speedAddUseRocket) X(timeFarEnemy)      \
  X(rangeReborn) X(rangeRunObj) X(rangeShowCoin) X(rangeTakeOff) X(rangeHireBack) X(timeShowChest)              \
  X(timeUseSkis) X(timeUsePower) X(timeUseMagnet) X(timeUseRocket) X(timeUseXPoint) X(timeUseCable)             \
  X(timeAddPerLevel) X(maxLevelItem) X(maxHoverboard) X(maxHeadstart) X(maxScorebooster) X(maxPitchCoin)        \
  X(minPitchCoin) X(numChangePith) X(KTCScenes) X(codeSkisReward) X(codeHeroReward) X(coinBonusInvite)          \
  X(colorListLine) X(requestTime) X(maxTime) X(itemBonusViewAds) X(numberSkisBonus) X(numberKeyBonus)           \
  X(timeShowInterstitial) X(runTimeShowInterstitial) X(dataMissionsNew) X(dataChallengeNew)                     \
  X(indexItemMissions) X(totalItemMissions) X(runItemMissions) X(indexBonusMissions) X(totalBonusMissions)      \
  X(listTextRequire) X(listTextColect) X(indexBonusChallenge) X(totalBonusChallenge) X(autoGetMissions)          \
  X(autoGetChallenge) X(fbID) X(fbLinkAvatar) X(fbAvatarEnemy) X(fbNameEnemy) X(fbHighScore) X(linkPost)          \
  X(linkGet) X(linkGetCountry) X(linkGetDataMultiplayer) X(linkGetMissions) X(linkGetChallenge) X(listNamePlayer)

#define VELMORA_ALL_FIELDS(X) VELMORA_SAVED_FIELDS(X) VELMORA_RUN_FIELDS(X) VELMORA_OTHER_FIELDS(X)

namespace {

// Values of process start, taken before anything can change them: the
// record's inline fields are initialised before this definition, which
// follows their declarations in this file.
struct Defaults {
#define VELMORA_DECLARE(f) std::remove_cvref_t<decltype(Modules::f)> f = Modules::f;
  VELMORA_ALL_FIELDS(VELMORA_DECLARE)
#undef VELMORA_DECLARE
};
const Defaults defaults;

json ToJson(int v) { return v; }
// Floats as their shortest decimal form (0.78, not 0.7799999713897705).
json ToJson(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}
json ToJson(bool v) { return v; }
json ToJson(const std::string& v) { return v; }
json ToJson(StatusGame v) { return StatusGameName(v); }
json ToJson(Vector2 v) { return json::array({v.x, v.y}); }
json ToJson(Color v) { return json::array({v.r, v.g, v.b, v.a}); }
template <class T>
json ToJson(const std::vector<T>& v) {
  json a = json::array();
  for (const auto& e : v) a.push_back(ToJson(e));
  return a;
}

// FNV-1a over the bytes of each value, in field order.
struct Fnv {
  uint64_t h = 1469598103934665603ULL;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ULL;
    }
  }
  void Add(int v) { Bytes(&v, sizeof v); }
  void Add(float v) { Bytes(&v, sizeof v); }
  void Add(bool v) { unsigned char c = v; Bytes(&c, 1); }
  void Add(StatusGame v) { Add(int(v)); }
  void Add(const std::string& v) { Add(int(v.size())); Bytes(v.data(), v.size()); }
};

}  // namespace

void Modules::ResetToDefaults() {
#define VELMORA_RESTORE(f) Modules::f = defaults.f;
  VELMORA_ALL_FIELDS(VELMORA_RESTORE)
#undef VELMORA_RESTORE
  listMissions.clear();
  listChallenge.clear();
  fbMyAvatar = nullptr;
  fbEnemyAvatar = nullptr;
  networkManager = nullptr;
  listHeroUse.clear();
  listSkisUse.clear();
  mainCharacter = itemShoeLeft = itemShoeRight = itemMagnet = itemRocket = itemCable = itemSkis = nullptr;
  listIconItem.clear();
  listIconBonus.clear();
  iconHeadStart = iconScoreBooster = iconAvatarNull = nullptr;
  audioSource.clear();
  poolTerrains = poolOthers = listResources = nullptr;
  SaveLoadData::khoaBiMat = SaveLoadData::DefaultKey();
}

std::string ModulesState::Dump() {
  json j;
#define VELMORA_DUMP(f) j[#f] = ToJson(Modules::f);
  VELMORA_ALL_FIELDS(VELMORA_DUMP)
#undef VELMORA_DUMP
  return j.dump();
}

uint64_t ModulesState::RunFieldsHash() {
  Fnv h;
#define VELMORA_HASH(f) h.Add(Modules::f);
  VELMORA_RUN_FIELDS(VELMORA_HASH)
#undef VELMORA_HASH
  return h.h;
}

}  // namespace velmora
