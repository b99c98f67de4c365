// The start-up load of every saved value and the writers, one per field
// group. Every writer stores the value with its scrambled twin and flushes.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/platform/Device.h"
#include "engine/platform/PreferenceStore.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/GetCountryPlayer.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/Generals/SplitFields.h"

namespace velmora {

namespace {

// Writes the separator before every item but the first, so {"001", "004"} becomes "001;004" and an
// empty list becomes an empty text. Items are not escaped.
std::string Join(const std::vector<std::string>& list, char sep) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += sep;
    out += list[i];
  }
  return out;
}

// A verified read, or the given text when the value is absent.
std::string Read(const std::string& key, const std::string& absent) {
  // An empty stored text cannot be told from an absent one here: both give the caller's default.
  // Callers for which empty is a valid value pass "" as that default.
  std::string v = SaveLoadData::LoadData(key, true);
  return v.empty() ? absent : v;
}

// The default is text too, so it goes through the same parser as a stored value.
int ReadInt(const std::string& key, const std::string& absent) { return Modules::IntParseFast(Read(key, absent)); }

// Thousandths of a metre, with a leading "-" when negative.
float ReadMetres(const std::string& key) {
  std::string v = Read(key, "0");
  // The sign is cut off before the digits are parsed and put back on the result: "-1250" parses as
  // 1250 and returns -1.25.
  if (!v.empty() && v[0] == '-') return -(float(Modules::IntParseFast(v.substr(1))) / 1000.0f);
  return float(Modules::IntParseFast(v)) / 1000.0f;
}

// The inverse of ReadMetres, rounded to the nearest thousandth: 12.3456 is stored as "12346" and
// reads back as 12.346.
std::string Metres(float v) { return std::to_string(Mathf::RoundToInt(v * 1000.0f)); }

void Save(const std::string& key, const std::string& value) { SaveLoadData::SaveData(key, value, true); }

// Sets indexLanguage from the system language while autoCheckLang is 1, otherwise, or when that
// finds nothing usable, from the saved language code. It may call SaveSettingValue, so the
// settings have to be loaded before it runs.
void ChooseLanguage() {
  Modules::autoCheckLang = ReadInt("SaveCheckLanguage", "1");
  const auto& shorts = AllLanguages::listLangShort;
  const auto& support = AllLanguages::listSupport;
  bool chosen = false;
  // Once a supported system language is found the flag is saved as 0, so later starts go straight
  // to the saved code. Without a match nothing is written and the next start tries again.
  if (Modules::autoCheckLang == 1) {
    std::string code = GetCountryPlayer::ToCountryCode(Device::SystemLanguage());
    for (size_t i = 0; i < shorts.size(); ++i) {
      if (shorts[i] != code) continue;
      // The index is checked against support first because the two lists may differ in length. A
      // known but unsupported language leaves chosen false, and the search still stops at this
      // first equal code.
      if (i < support.size() && support[i]) {
        Modules::indexLanguage = int(i);
        Modules::autoCheckLang = 0;
        Modules::SaveCheckLanguage();
        // Has to follow the assignment of indexLanguage, since the code it stores is looked up
        // from that index.
        Modules::SaveSettingValue();
        chosen = true;
      }
      break;
    }
  }
  if (!chosen) {
    std::string code = Read("SaveSetLanguage", "EN");
    // A saved code that is not in the list leaves this at 0 and so selects the first language, if
    // that one is supported.
    size_t index = 0;
    for (size_t i = 0; i < shorts.size(); ++i)
      if (shorts[i] == code) {
        index = i;
        break;
      }
    if (index < support.size() && support[index]) Modules::indexLanguage = int(index);
  }
  // With no supported language found above, indexLanguage keeps its earlier value; a negative one
  // is lifted to 0 before it is used for text lookups.
  if (Modules::indexLanguage < 0) Modules::indexLanguage = 0;
}

}  // namespace

// Fills the record's static fields from the store, with a default for whatever is absent. The
// order matters: the key comes before the first verified read, and the version check before the
// track position, so that deleted values come back as defaults. Loading can also write: the
// detected language, the version number and the new day are stored on the way.
void Modules::LoadDataSave() {
  // 1. The key ties the scrambled twins to this device. An empty
  // identifier would leave no key at all; the built-in one stays then.
  std::string id = Device::DeviceUniqueIdentifier();
  // At most the first five characters are used; a shorter identifier is taken whole.
  if (!id.empty()) SaveLoadData::khoaBiMat = id.substr(0, 5);

  // 2-4. Totals, chosen hero and board, upgrade levels.
  {
    std::string s = SaveLoadData::LoadData("SaveScore", true);
    // Unlike the totals below, an absent score has no default text: totalScore simply keeps the
    // value it already had.
    if (!s.empty()) totalScore = float(IntParseFast(s));
  }
  totalCoin = ReadInt("SaveCoin", "0");
  totalKey = ReadInt("SaveKey", "0");
  totalSkis = ReadInt("SaveSkis", "5");
  totalHeadStart = ReadInt("SaveHeadStart", "3");
  totalScoreBooster = ReadInt("SaveScoreBooster", "0");
  codeHeroUse = Read("SaveBodyHero", "001");
  codeSkisUse = Read("SaveSkisHero", "001");
  levelUpgradeRocket = ReadInt("SaveLevelRocket", "0");
  levelUpgradePower = ReadInt("SaveLevelPower", "0");
  levelUpgradeMagnet = ReadInt("SaveLevelMagnet", "0");
  levelUpgradeXPoint = ReadInt("SaveLevelXPoint", "0");
  levelUpgradeCable = ReadInt("SaveLevelCable", "0");
  levelUpgradeSkis = ReadInt("SaveLevelSkis", "0");

  // 5-6. Unlocked heroes and boards; the social bonus flag.
  listHeroUnlock = SplitFields(Read("SaveHeroUnlock", "001"), ';');
  listSkisUnlock = SplitFields(Read("SaveSkisUnlock", "001"), ';');
  bonusFacebook = Read("SaveBonusFacebook", "No");

  // 9. Settings ("SaveSkyEffect" is written but never read). Read before
  // the language: a language found in the system language saves every
  // setting with it, which would otherwise write the defaults over the
  // player's own settings.
  volumeBackground = ReadInt("SaveSetVolumeBG", "1");
  volumeAction = ReadInt("SaveSetVolumeAT", "1");
  reducedEffect = ReadInt("SaveReducedEffect", "0");
  valueSensitivity = ReadInt("SaveSensitivity", "60");
  countryEnemy = ReadInt("SaveCountryEnemy", "1");
  curvedWorld = ReadInt("SaveCurvedWorld", "1");
  clickRate = ReadInt("SaveRateGame", "0");
  coinMaxInvite = ReadInt("SaveCheckInviteFB", "5000");

  // 7-8. Language, then the no-name text in it.
  ChooseLanguage();
  if (fbName == "Null") fbName = AllLanguages::Get(AllLanguages::topNoName, indexLanguage);

  // 10. A new data version forgets where the last run ended (not its height).
  PreferenceStore& prefs = SaveLoadData::Prefs();
  // An absent version reads as 0, so a first start also takes this branch unless versionCode is 0.
  // Storing the number makes the deletes happen once per version; the four values then load below
  // as 0, 0, 0.0 and an empty text.
  if (prefs.GetInt("SaveVersionCode", 0) != versionCode) {
    prefs.SetInt("SaveVersionCode", versionCode);
    prefs.Save();
    SaveLoadData::DeleteVar("SaveIndexTypeTerrain");
    SaveLoadData::DeleteVar("SaveIndexRunTerrain");
    SaveLoadData::DeleteVar("SavePointRunTerrain");
    SaveLoadData::DeleteVar("SaveCodeRunTerrain");
  }

  // 11. Track position.
  indexTypeTerrain = ReadInt("SaveIndexTypeTerrain", "0");
  indexRunTerrain = ReadInt("SaveIndexRunTerrain", "0");
  pointRunTerrain = ReadMetres("SavePointRunTerrain");
  pointHeroTerrain = ReadMetres("SavePointHeroTerrain");
  listCodeTerrain = Read("SaveCodeRunTerrain", "");

  // 12. Tutorial flag.
  gameGuide = Read("SaveGameGuide", "YES");

  // 13. First launch of a new day.
  {
    // Stored as day;month;year. The default is a day long past, so a first launch counts as a new
    // day.
    std::vector<std::string> d = SplitFields(Read("SaveOldDay", "1;1;2000"), ';');
    DateTime now = Device::Now();
    // The size test comes first, so a text with too few fields counts as another day instead of
    // being indexed past its end. The test is for equality, not for a later date, so a clock set
    // back starts a new day as well.
    bool sameDay = d.size() >= 3 && IntParseFast(d[0]) == now.day && IntParseFast(d[1]) == now.month &&
                   IntParseFast(d[2]) == now.year;
    if (sameDay) {
      newMissions = false;
      newChallenge = false;
    } else {
      newMissions = true;
      newChallenge = true;
      Save("SaveOldDay",
           std::to_string(now.day) + ";" + std::to_string(now.month) + ";" + std::to_string(now.year));
      // Replaces the amount read with the settings above and stores it at once, so a restart on
      // the same day does not bring the old one back.
      coinMaxInvite = 5000;
      SaveCheckInviteFB();
    }
  }

  // 14. Missions and challenges in progress and last completed.
  dataMissionsUse = Read("SaveDataMissions", "");
  dataChallengeUse = Read("SaveDataChallenge", "");
  dataMissionsOld = Read("SaveDataMissionsOld", "");
  dataChallengeOld = Read("SaveDataChallengeOld", "");

  // 15. Race names; made-up names are not written until they change.
  namePlayOnline = Read("NetworkNamePlay", "");
  if (namePlayOnline.empty()) namePlayOnline = "Play" + std::to_string(Random::Range(0, 1000));
  nameRoomOnline = Read("NetworkNameRoom", "");
  if (nameRoomOnline.empty()) nameRoomOnline = "Room" + std::to_string(Random::Range(0, 1000));

  // 16. First-game-over bonus, win bonus step, online wins.
  {
    std::vector<std::string> w = SplitFields(Read("SaveBonusWinFirst", "0;0;0"), ';');
    // Each part has its own size check, so a short text fills from the left: "1;2" gives
    // bonusFirst 1, bonusWin 2 and totalWin 0.
    bonusFirst = w.size() > 0 ? IntParseFast(w[0]) : 0;
    bonusWin = w.size() > 1 ? IntParseFast(w[1]) : 0;
    totalWin = w.size() > 2 ? IntParseFast(w[2]) : 0;
  }
}

// totalScore is a float but is stored as a whole number: 1234.6 is saved as "1235".
void Modules::SaveScore() { Save("SaveScore", std::to_string(Mathf::RoundToInt(totalScore))); }
void Modules::SaveCoin() { Save("SaveCoin", std::to_string(totalCoin)); }
void Modules::SaveKey() { Save("SaveKey", std::to_string(totalKey)); }
void Modules::SaveSkis() { Save("SaveSkis", std::to_string(totalSkis)); }
void Modules::SaveHeadStart() { Save("SaveHeadStart", std::to_string(totalHeadStart)); }
void Modules::SaveScoreBooster() { Save("SaveScoreBooster", std::to_string(totalScoreBooster)); }
void Modules::SaveBodyHero() { Save("SaveBodyHero", codeHeroUse); }
void Modules::SaveSkisHero() { Save("SaveSkisHero", codeSkisUse); }
void Modules::SaveLevelRocket() { Save("SaveLevelRocket", std::to_string(levelUpgradeRocket)); }
void Modules::SaveLevelPower() { Save("SaveLevelPower", std::to_string(levelUpgradePower)); }
void Modules::SaveLevelMagnet() { Save("SaveLevelMagnet", std::to_string(levelUpgradeMagnet)); }
void Modules::SaveLevelXPoint() { Save("SaveLevelXPoint", std::to_string(levelUpgradeXPoint)); }
void Modules::SaveLevelCable() { Save("SaveLevelCable", std::to_string(levelUpgradeCable)); }
void Modules::SaveLevelSkis() { Save("SaveLevelSkis", std::to_string(levelUpgradeSkis)); }
void Modules::SaveListHeroUnlock() { Save("SaveHeroUnlock", Join(listHeroUnlock, ';')); }
void Modules::SaveListSkisUnlock() { Save("SaveSkisUnlock", Join(listSkisUnlock, ';')); }
void Modules::SaveBonusFacebook() { Save("SaveBonusFacebook", bonusFacebook); }
void Modules::SaveCheckLanguage() { Save("SaveCheckLanguage", std::to_string(autoCheckLang)); }
void Modules::SaveRateGame() { Save("SaveRateGame", std::to_string(clickRate)); }
void Modules::SaveCheckInviteFB() { Save("SaveCheckInviteFB", std::to_string(coinMaxInvite)); }
void Modules::SaveIndexTypeTerrain() { Save("SaveIndexTypeTerrain", std::to_string(indexTypeTerrain)); }
void Modules::SaveIndexRunTerrain() { Save("SaveIndexRunTerrain", std::to_string(indexRunTerrain)); }
void Modules::SavePointRunTerrain() { Save("SavePointRunTerrain", Metres(pointRunTerrain)); }
void Modules::SavePointHeroTerrain() { Save("SavePointHeroTerrain", Metres(pointHeroTerrain)); }
void Modules::SaveCodeRunTerrain() { Save("SaveCodeRunTerrain", listCodeTerrain); }
void Modules::SaveGameGuide() { Save("SaveGameGuide", gameGuide); }
void Modules::SaveDataMissions() { Save("SaveDataMissions", dataMissionsUse); }
void Modules::SaveDataChallenge() { Save("SaveDataChallenge", dataChallengeUse); }
void Modules::SaveDataMissionsOld() { Save("SaveDataMissionsOld", dataMissionsOld); }
void Modules::SaveDataChallengeOld() { Save("SaveDataChallengeOld", dataChallengeOld); }
void Modules::SaveNetworkNamePlay() { Save("NetworkNamePlay", namePlayOnline); }
void Modules::SaveNetworkNameRoom() { Save("NetworkNameRoom", nameRoomOnline); }
void Modules::SaveBonusWinFirst() {
  // Three counters share one key, so a change to one rewrites all three. Their order has to match
  // the indexes 0, 1 and 2 that LoadDataSave reads.
  Save("SaveBonusWinFirst", std::to_string(bonusFirst) + ";" + std::to_string(bonusWin) + ";" + std::to_string(totalWin));
}

// Writes the whole group from the current fields, so calling it before they are loaded would store
// defaults. The autoCheckLang flag is not in the group and has its own writer.
void Modules::SaveSettingValue() {
  const auto& shorts = AllLanguages::listLangShort;
  // The language is stored as its code, not its index, so it survives a reordered list. The sign
  // is tested before the cast, which would turn -1 into a huge number; an index outside the list
  // is stored as "EN".
  std::string code = indexLanguage >= 0 && size_t(indexLanguage) < shorts.size() ? shorts[size_t(indexLanguage)] : "EN";
  Save("SaveSetLanguage", code);
  Save("SaveSetVolumeBG", std::to_string(volumeBackground));
  Save("SaveSetVolumeAT", std::to_string(volumeAction));
  Save("SaveReducedEffect", std::to_string(reducedEffect));
  Save("SaveSkyEffect", std::to_string(skyEffect));
  Save("SaveSensitivity", std::to_string(valueSensitivity));
  Save("SaveCountryEnemy", std::to_string(countryEnemy));
  Save("SaveCurvedWorld", std::to_string(curvedWorld));
}

// Stores the present time as six integers under one prefix: "Gift" gives "GiftYear", "GiftMonth"
// and so on. They go directly to the preferences, not through Save, and are flushed once after the
// last part.
void Modules::SaveNewDateTime(const std::string& firstSave) {
  DateTime now = Device::Now();
  PreferenceStore& p = SaveLoadData::Prefs();
  p.SetInt(firstSave + "Year", now.year);
  p.SetInt(firstSave + "Month", now.month);
  p.SetInt(firstSave + "Day", now.day);
  p.SetInt(firstSave + "Hour", now.hour);
  p.SetInt(firstSave + "Minute", now.minute);
  p.SetInt(firstSave + "Second", now.second);
  p.Save();
}

DateTime Modules::LoadOldDateTime(const std::string& firstSave) {
  // The clock is read once, so all fallbacks belong to the same moment. Each missing part takes
  // its present value, so a stamp that was never saved reads as now, with no time passed since.
  DateTime now = Device::Now();
  PreferenceStore& p = SaveLoadData::Prefs();
  DateTime t;
  t.year = p.GetInt(firstSave + "Year", now.year);
  t.month = p.GetInt(firstSave + "Month", now.month);
  t.day = p.GetInt(firstSave + "Day", now.day);
  t.hour = p.GetInt(firstSave + "Hour", now.hour);
  t.minute = p.GetInt(firstSave + "Minute", now.minute);
  t.second = p.GetInt(firstSave + "Second", now.second);
  // A hand-edited stamp may name an impossible date; read it as the
  // nearest real one rather than failing.
  return Normalize(t);
}

}  // namespace velmora
