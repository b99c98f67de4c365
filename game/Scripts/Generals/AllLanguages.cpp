/*
 * Fills the game's phrase lists from one JSON file per language and refuses a file that does not
 * match the expected set of keys. Load takes each code in listLangShort, reads and parses its
 * file, checks it against the two slot tables below and collects the texts in temporary lists,
 * which replace the static ones only after the last file has passed. A few phrases are then built
 * from the game's name. CheckLanguageText puts a single text through the same parsing and checks
 * but stores nothing. In every list the position of a text is the position of its language in
 * listLangShort, and the first fault ends the work with a message in error.
 */
#include "game/Scripts/Generals/AllLanguages.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "engine/core/ContentText.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Ordered so that a fault is reported at the first offending key of the file,
// in the order the translator reads it.
using Json = nlohmann::ordered_json;
using PhraseList = std::vector<std::string>;
using NestedList = std::vector<PhraseList>;

// Joins a key of the language files to the static list that receives its texts. The list pointer
// is the address of a static member, which is a constant, so the whole table can be constexpr. A
// slot's position matters as well: TakePhrases and Load use the same index for the temporary list
// that belongs to it.
struct PhraseSlot {
  std::string_view name;
  PhraseList* list;
  // Built by Load from gameName; such a key in a language file is a fault,
  // because a translation there would silently be thrown away.
  bool built;
};

// A phrase made of several texts per language. The list is indexed by item first and by language
// second, so entry [2][0] is the third text in the first language. The items field is the exact
// length that the array in each file must have.
struct NestedSlot {
  std::string_view name;
  NestedList* list;
  std::size_t items;
};

// The name and the list come from one token, so a name here can never point at
// another list.
#define VELMORA_PHRASE(name) PhraseSlot{#name, &AllLanguages::name, false}
// Marks a phrase that files may not supply: CheckKeys refuses its key, TakePhrases skips it, and
// Load leaves its list to BuildComputedEntries. A new phrase marked this way must also be filled
// there, or its list stays as it was.
#define VELMORA_BUILT(name) PhraseSlot{#name, &AllLanguages::name, true}

// Declaration order, which is also the order of the keys in the language files.
constexpr std::array<PhraseSlot, 188> kPhrases = {{
    VELMORA_PHRASE(menuWaitMoment),
    VELMORA_PHRASE(menuTapToPlay),
    VELMORA_PHRASE(menuGetFree),
    VELMORA_PHRASE(menuOn),
    VELMORA_PHRASE(menuOff),
    VELMORA_PHRASE(menuLow),
    VELMORA_PHRASE(menuMedium),
    VELMORA_PHRASE(menuHigh),
    VELMORA_PHRASE(menuFriend),
    VELMORA_PHRASE(menuCountry),
    VELMORA_PHRASE(menuApply),
    VELMORA_PHRASE(menuCancel),
    VELMORA_PHRASE(menuUpVideo),
    VELMORA_PHRASE(menuMissions),
    VELMORA_PHRASE(menuChallenge),
    VELMORA_PHRASE(menuTitleMissions),
    VELMORA_PHRASE(menuTitleChallenge),
    VELMORA_PHRASE(menuNoMissions),
    VELMORA_PHRASE(menuNoChallenge),
    VELMORA_PHRASE(menuNoteMissions),
    VELMORA_PHRASE(menuNoteChallenge),
    VELMORA_PHRASE(menuTopRun),
    VELMORA_PHRASE(menuHero),
    VELMORA_PHRASE(menuShop),
    VELMORA_PHRASE(menuOnline),
    VELMORA_PHRASE(menuPlay),
    VELMORA_PHRASE(menuGetHoverboard),
    VELMORA_PHRASE(menuGetKeys),
    VELMORA_PHRASE(menuShare),
    VELMORA_PHRASE(menuButtonShare),
    VELMORA_PHRASE(menuNoteShare),
    VELMORA_PHRASE(menuInvite),
    VELMORA_PHRASE(menuButtonInvite),
    VELMORA_PHRASE(menuNoteInvite),
    VELMORA_PHRASE(menuFindOpponents),
    VELMORA_PHRASE(menuRate),
    VELMORA_PHRASE(menuButtonRate),
    VELMORA_PHRASE(menuNoteRate),
    VELMORA_PHRASE(menuNoteHoverboard),
    VELMORA_PHRASE(menuNoteKeys),
    VELMORA_PHRASE(menuPleaseWait),
    VELMORA_PHRASE(menuClickView),
    VELMORA_PHRASE(menuSetting),
    VELMORA_PHRASE(menuLanguage),
    VELMORA_PHRASE(menuBGMusic),
    VELMORA_PHRASE(menuActionSound),
    VELMORA_PHRASE(menuLevelEffect),
    VELMORA_PHRASE(menuSkyEffect),
    VELMORA_PHRASE(menuSensitivity),
    VELMORA_PHRASE(menuSpeedJump),
    VELMORA_PHRASE(menuCompititor),
    VELMORA_PHRASE(menuCurvedWorld),
    VELMORA_PHRASE(menuPrivacyPolicy),
    VELMORA_PHRASE(menuQuitGame),
    VELMORA_BUILT(menuInforDetail),
    VELMORA_BUILT(menuInforStart),
    VELMORA_BUILT(menuInforEnd),
    VELMORA_PHRASE(menuMessageInvite),
    VELMORA_PHRASE(menuTitleInvite),
    VELMORA_PHRASE(playBonus),
    VELMORA_PHRASE(playRoad),
    VELMORA_PHRASE(playWinTop),
    VELMORA_PHRASE(playLoseTop),
    VELMORA_PHRASE(playWinDown),
    VELMORA_PHRASE(playLoseDown),
    VELMORA_PHRASE(playYouWin),
    VELMORA_PHRASE(playYouLose),
    VELMORA_PHRASE(playCoins),
    VELMORA_PHRASE(playWinXTimes),
    VELMORA_PHRASE(playBonusTitle),
    VELMORA_PHRASE(playBonusButton),
    VELMORA_PHRASE(playBonusContent),
    VELMORA_PHRASE(playHighScore),
    VELMORA_PHRASE(playSwipeLeft),
    VELMORA_PHRASE(playSwipeRight),
    VELMORA_PHRASE(playSwipeUp),
    VELMORA_PHRASE(playSwipeDown),
    VELMORA_PHRASE(playUseHoverboard),
    VELMORA_PHRASE(playUseHoverbike),
    VELMORA_PHRASE(playBeginMove),
    VELMORA_PHRASE(playSaveMe),
    VELMORA_PHRASE(playSetting),
    VELMORA_PHRASE(playGoHome),
    VELMORA_PHRASE(playStartIn),
    VELMORA_PHRASE(playKeyNeed),
    VELMORA_PHRASE(heroCharacters),
    VELMORA_PHRASE(heroHoverboard),
    VELMORA_PHRASE(heroNotEnough),
    VELMORA_PHRASE(heroSelected),
    VELMORA_PHRASE(heroUnlocked),
    VELMORA_PHRASE(topScore),
    VELMORA_PHRASE(topNoName),
    VELMORA_PHRASE(topDoubleCoin),
    VELMORA_PHRASE(topLoading),
    VELMORA_PHRASE(topTopFriend),
    VELMORA_PHRASE(topTopCountry),
    VELMORA_PHRASE(topTopWorld),
    VELMORA_PHRASE(topTopMultiplayer),
    VELMORA_PHRASE(topLoginFacebook),
    VELMORA_PHRASE(topNoteGetStart),
    VELMORA_PHRASE(topNoteGetEnd),
    VELMORA_PHRASE(shopButtonBuy),
    VELMORA_PHRASE(shopBuyItem),
    VELMORA_PHRASE(shopUpgrades),
    VELMORA_PHRASE(shopSingleUse),
    VELMORA_PHRASE(shopTotal),
    VELMORA_PHRASE(shopUseRight),
    VELMORA_PHRASE(shopNotEnough),
    VELMORA_PHRASE(shopMaxLevel),
    VELMORA_PHRASE(shopMaxNumber),
    VELMORA_PHRASE(shopHoverboard),
    VELMORA_PHRASE(shopChestBox),
    VELMORA_PHRASE(shopHeadStart),
    VELMORA_PHRASE(shopScoreBooster),
    VELMORA_PHRASE(shopJetpack),
    VELMORA_PHRASE(shopSneaker),
    VELMORA_PHRASE(shopCoinMagnet),
    VELMORA_PHRASE(shop2xMultiplier),
    VELMORA_PHRASE(shopHoverbike),
    VELMORA_PHRASE(shopDetailUpgrades),
    VELMORA_PHRASE(shopDetailHoverboard),
    VELMORA_PHRASE(shopDetailChestbox),
    VELMORA_PHRASE(shopDetailHeadstart),
    VELMORA_PHRASE(shopDetailScoreBooster),
    VELMORA_PHRASE(otherNewHighScore),
    VELMORA_PHRASE(otherTapContinue),
    VELMORA_PHRASE(otherTapOpen),
    VELMORA_BUILT(notifiTitle),
    VELMORA_PHRASE(notifiContent),
    VELMORA_PHRASE(menuFindYou),
    VELMORA_PHRASE(menuFindCompetitor),
    VELMORA_PHRASE(menuFindWaiting),
    VELMORA_PHRASE(menuFindRooms),
    VELMORA_PHRASE(menuFindOffline),
    VELMORA_PHRASE(menuFindUpdate),
    VELMORA_PHRASE(menuRoomsTitle),
    VELMORA_PHRASE(menuRoomsPlayName),
    VELMORA_PHRASE(menuRoomsRoomName),
    VELMORA_PHRASE(menuRoomsCreate),
    VELMORA_PHRASE(menuRoomsRandom),
    VELMORA_PHRASE(menuRoomsTabRooms),
    VELMORA_PHRASE(menuRoomsEmpty),
    VELMORA_PHRASE(menuRoomsNoRaces),
    VELMORA_PHRASE(menuRoomsExists),
    VELMORA_PHRASE(menuRoomsNoneFound),
    VELMORA_PHRASE(menuRoomsStarted),
    VELMORA_PHRASE(menuRoomKick),
    VELMORA_PHRASE(menuRoomStart),
    VELMORA_PHRASE(menuRoomLeave),
    VELMORA_PHRASE(menuVideoSaved),
    VELMORA_PHRASE(menuVideoShared),
    VELMORA_PHRASE(menuShareCopied),
    VELMORA_PHRASE(menuReminder),
    VELMORA_PHRASE(loginTitle),
    VELMORA_PHRASE(loginNoteGuest),
    VELMORA_PHRASE(loginGuest),
    VELMORA_PHRASE(loginWithEmail),
    VELMORA_PHRASE(loginEmail),
    VELMORA_PHRASE(loginPassword),
    VELMORA_PHRASE(loginButtonLogin),
    VELMORA_PHRASE(loginButtonRegister),
    VELMORA_PHRASE(loginButtonReset),
    VELMORA_PHRASE(loginNoteEmail),
    VELMORA_PHRASE(loginNameTitle),
    VELMORA_PHRASE(loginNameNote),
    VELMORA_PHRASE(loginName),
    VELMORA_PHRASE(loginButtonSubmit),
    VELMORA_PHRASE(loginOfflineButton),
    VELMORA_PHRASE(loginLeaderboard),
    VELMORA_PHRASE(loginTop),
    VELMORA_PHRASE(loginAround),
    VELMORA_PHRASE(loginBoardEmpty),
    VELMORA_PHRASE(loginPasswordShort),
    VELMORA_PHRASE(loginRegistered),
    VELMORA_PHRASE(loginLoggedIn),
    VELMORA_PHRASE(loginResetSent),
    VELMORA_PHRASE(loginNameEmpty),
    VELMORA_PHRASE(loginNameUpdated),
    VELMORA_PHRASE(loginNameTaken),
    VELMORA_PHRASE(loginOffline),
    VELMORA_PHRASE(loginNoAccount),
    VELMORA_PHRASE(loginWrongPassword),
    VELMORA_PHRASE(loginEmailInvalid),
    VELMORA_PHRASE(loginEmailTaken),
    VELMORA_PHRASE(loginNameInvalid),
    VELMORA_PHRASE(loginNeedSignIn),
    VELMORA_PHRASE(loginTooMany),
    VELMORA_PHRASE(loginBack),
}};

#undef VELMORA_PHRASE
#undef VELMORA_BUILT

// Names and pointers are typed separately here, so each pair has to be checked by eye. The array
// size must follow the rows, as in the table above: one row too many does not compile, but one too
// few leaves a slot with an empty name and a null list.
constexpr std::array<NestedSlot, 4> kNested = {{
    {"heroInfoHero", &AllLanguages::heroInfoHero, 7},
    {"heroInfoHoverboard", &AllLanguages::heroInfoHoverboard, 2},
    {"otherNameItemBonus", &AllLanguages::otherNameItemBonus, 5},
    {"otherInfoItemBonus", &AllLanguages::otherInfoItemBonus, 5},
}};

// The phrase whose text carries "?" where the coins per invited friend go; the
// value is a number the game owns, so it cannot live in the translation.
constexpr std::string_view kInvitePhrase = "menuNoteInvite";

// An empty text counts as blank, since all_of is true for an empty range. Just these four ASCII
// characters are treated as space, and the bytes of a multi-byte UTF-8 character match none of
// them, so a phrase in any script passes.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  });
}

// Keys come from the translator's file and may hold anything.
std::string Quoted(std::string_view key) { return ContentQuoted(key); }

// Ends with a colon and a space so that callers can append the fault directly: for "lang/VN.json"
// it gives "content error: lang/VN.json: ".
std::string Where(const std::string& label) { return "content error: " + label + ": "; }

// Parses one language file's text. A key given twice is a fault too: the
// parser would keep one of the two texts without a word.
bool ParseLanguageText(const std::string& label, const std::string& text, Json& file, std::string& error) {
  const std::string where = Where(label);
  // Both outlive the parse because the callback fills them by reference while the parser runs, and
  // the result is looked at afterwards.
  std::set<std::string> seen;
  std::string duplicate;
  const Json::parser_callback_t noteKeys = [&](int depth, Json::parse_event_t event,
                                               Json& parsed) {
    // Depth 1 holds the keys of the outermost object, which are the phrase names. Keys deeper down
    // are not compared, so equal keys in two inner objects are not taken for a repeated phrase.
    if (event == Json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      // The insert reports false when the key was there already, and just the first repeat is
      // kept. With the keys a, b, b, a the message names b.
      if (!seen.insert(parsed.get<std::string>()).second && duplicate.empty()) {
        duplicate = parsed.get<std::string>();
      }
    }
    // Returning false would make the parser drop the element; this callback only watches.
    return true;
  };
  try {
    file = Json::parse(text, noteKeys);
  } catch (const Json::exception& e) {
    error = where + ContentJsonFault(text, e);
    return false;
  }
  // A text such as [] is valid JSON and raises no exception, so the outer type needs its own test
  // before keys are looked up in it.
  if (!file.is_object()) {
    error = where + "must hold one JSON object of phrases, keyed by phrase name";
    return false;
  }
  if (!duplicate.empty()) {
    error = where + "key " + Quoted(duplicate) + " appears more than once";
    return false;
  }
  return true;
}

// Tells a missing path, a path that is no regular file and a failed read apart in the message. The
// error_code overloads keep a failed file system query from throwing, so the caller has just the
// return value to handle.
bool ReadLanguageFile(const fs::path& path, Json& file, std::string& error) {
  const std::string where = Where(path.string());
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    error = where + "the file is missing";
    return false;
  }
  if (!fs::is_regular_file(path, ec)) {
    error = where + "is not a regular file";
    return false;
  }
  // Binary mode keeps the bytes as they are on disk, so the text used to describe a JSON fault has
  // no converted line ends.
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream that did not open yields an empty text without throwing, so it has to be tested here.
  // A file that really is empty passes this point and is refused by the parser.
  if (!in.is_open() || in.bad()) {
    error = where + "the file cannot be read";
    return false;
  }

  return ParseLanguageText(path.string(), text, file, error);
}

// Looks for keys that should not be there, in the order of the file; absent phrases are found
// later by TakePhrases. A key must match a slot name exactly, including case.
bool CheckKeys(const Json& file, const std::string& where, std::string& error) {
  for (const auto& entry : file.items()) {
    const std::string& key = entry.key();
    const auto phrase = std::find_if(kPhrases.begin(), kPhrases.end(),
                                     [&](const PhraseSlot& s) { return s.name == key; });
    if (phrase != kPhrases.end()) {
      if (phrase->built) {
        error = where + "key " + Quoted(key) +
                " is built by the game and must not be in a language file";
        return false;
      }
      continue;
    }
    const bool nested = std::any_of(kNested.begin(), kNested.end(),
                                    [&](const NestedSlot& s) { return s.name == key; });
    if (!nested) {
      error = where + "unknown key " + Quoted(key);
      return false;
    }
  }
  return true;
}

// One text of the file: present, a string, not blank.
bool TakeText(const Json& value, const std::string& what, std::string& text, std::string& error) {
  // The type is tested first because get on a value that is not a string throws. An accepted text
  // is kept as written, with any spaces at its ends.
  if (!value.is_string()) {
    error = what + " must be a text in double quotes";
    return false;
  }
  text = value.get<std::string>();
  if (IsBlank(text)) {
    error = what + " is empty";
    return false;
  }
  return true;
}

// Fills one language column of the temporary lists, which the caller must already have sized to
// match both tables. On a fault the column may be partly filled, so the caller has to discard the
// lists; the static lists are not touched here.
bool TakePhrases(const Json& file, const std::string& where, std::size_t language,
                 int coinBonusInvite, std::vector<PhraseList>& phrases,
                 std::vector<NestedList>& nested, std::string& error) {
  // Runs first so that a mistyped key is reported under the name the file uses, rather than as the
  // absence of the phrase it was meant to be.
  if (!CheckKeys(file, where, error)) return false;

  for (std::size_t i = 0; i < kPhrases.size(); ++i) {
    const PhraseSlot& slot = kPhrases[i];
    if (slot.built) continue;
    const std::string what = where + "phrase " + Quoted(slot.name);
    const auto found = file.find(std::string(slot.name));
    if (found == file.end()) {
      error = what + " is missing";
      return false;
    }
    std::string text;
    if (!TakeText(*found, what, text, error)) return false;
    if (slot.name == kInvitePhrase) {
      // With a value of 500, "Get ? coins" becomes "Get 500 coins". A second "?" is refused
      // because nothing would tell which one stands for the number, so this phrase cannot also end
      // in a plain question mark.
      const auto mark = text.find('?');
      if (mark == std::string::npos || text.find('?', mark + 1) != std::string::npos) {
        error = what + " must hold exactly one \"?\" where the coin value goes";
        return false;
      }
      text.replace(mark, 1, std::to_string(coinBonusInvite));
    }
    phrases[i][language] = std::move(text);
  }

  for (std::size_t n = 0; n < kNested.size(); ++n) {
    const NestedSlot& slot = kNested[n];
    const std::string what = where + "phrase " + Quoted(slot.name);
    const auto found = file.find(std::string(slot.name));
    if (found == file.end()) {
      error = what + " is missing";
      return false;
    }
    // The length must be exact: the loop below indexes the array without a bounds check, and the
    // temporary list has just slot.items rows.
    if (!found->is_array() || found->size() != slot.items) {
      error = what + " must be a list of " + std::to_string(slot.items) + " texts";
      return false;
    }
    for (std::size_t item = 0; item < slot.items; ++item) {
      // Counts from 1 for the reader, so index 0 of heroInfoHero is reported as "entry 1 of 7".
      const std::string entry = what + " entry " + std::to_string(item + 1) + " of " +
                                std::to_string(slot.items);
      std::string text;
      if (!TakeText((*found)[item], entry, text, error)) return false;
      nested[n][item][language] = std::move(text);
    }
  }
  return true;
}

// The entries that splice in the game's name. They stay English in every
// language but Vietnamese, which has its own wording.
void BuildComputedEntries() {
  // These lists get the same length as the loaded ones, so one language index serves all. The name
  // is copied into the texts, so a later change of gameName shows up only after another Load.
  const std::size_t languages = AllLanguages::listLangShort.size();
  const std::string& name = AllLanguages::gameName;
  AllLanguages::menuInforDetail.assign(languages, {});
  AllLanguages::menuInforStart.assign(languages, {});
  AllLanguages::menuInforEnd.assign(languages, {});
  // Needs no translation, so this fill is all it gets and the loop below leaves it alone.
  AllLanguages::notifiTitle.assign(languages, name);
  for (std::size_t i = 0; i < languages; ++i) {
    if (AllLanguages::listLangShort[i] == "VN") {
      AllLanguages::menuInforDetail[i] = name + " rat vui. hap dan, mot the loai tro choi chay vo han.";
      AllLanguages::menuInforStart[i] = "Toi dat duoc";
      AllLanguages::menuInforEnd[i] = "diem, trong tro choi " + name + ", con ban thi sao?";
    } else {
      AllLanguages::menuInforDetail[i] = name + " is a fun, addicting, endless running game.";
      AllLanguages::menuInforStart[i] = "I scored";
      AllLanguages::menuInforEnd[i] = "points, in " + name + ", what about you?";
    }
  }
}

}  // namespace

// Works in three stages: read and check every file, move the results into the static lists, then
// build the phrases that hold the game's name. The files are named after the codes, so "VN" is
// read from VN.json in langDir. No fault is reported once the moves begin. If listLangShort is
// empty, no file is read, the lists end up empty and the call succeeds.
bool AllLanguages::Load(const std::string& langDir, int coinBonusInvite, std::string& error) {
  const std::size_t languages = listLangShort.size();
  // Everything is read into these first, so a fault in the last file leaves
  // the table that was loaded before untouched.
  std::vector<PhraseList> phrases(kPhrases.size(), PhraseList(languages));
  // The shape is slot, then item, then language: heroInfoHero gets 7 rows, each with one place per
  // language.
  std::vector<NestedList> nested;
  for (const NestedSlot& slot : kNested) {
    nested.emplace_back(slot.items, PhraseList(languages));
  }

  for (std::size_t language = 0; language < languages; ++language) {
    const fs::path path = fs::path(langDir) / (listLangShort[language] + ".json");
    Json file;
    if (!ReadLanguageFile(path, file, error)) return false;
    if (!TakePhrases(file, Where(path.string()), language, coinBonusInvite, phrases, nested,
                     error)) {
      return false;
    }
  }

  // The temporary lists of built phrases hold just empty texts, so they are not moved.
  for (std::size_t i = 0; i < kPhrases.size(); ++i) {
    if (!kPhrases[i].built) *kPhrases[i].list = std::move(phrases[i]);
  }
  for (std::size_t n = 0; n < kNested.size(); ++n) {
    *kNested[n].list = std::move(nested[n]);
  }
  BuildComputedEntries();
  // Wipes a message left in the caller's string by an earlier failure.
  error.clear();
  return true;
}

// The label takes the place of the file path in messages. One column is enough, since the text is
// checked as language 0 and the lists are dropped on return.
bool AllLanguages::CheckLanguageText(const std::string& label, const std::string& text, int coinBonusInvite,
                                     std::string& error) {
  std::vector<PhraseList> phrases(kPhrases.size(), PhraseList(1));
  std::vector<NestedList> nested;
  for (const NestedSlot& slot : kNested) nested.emplace_back(slot.items, PhraseList(1));
  Json file;
  if (!ParseLanguageText(label, text, file, error) ||
      !TakePhrases(file, Where(label), 0, coinBonusInvite, phrases, nested, error))
    return false;
  error.clear();
  return true;
}

// Searches the plain phrases, including the built ones, but not the nested lists: "heroInfoHero"
// gives nullptr, as any unknown name does. The pointer leads to the static list itself, so it
// stays usable after another Load and then shows the new texts.
const std::vector<std::string>* AllLanguages::Find(std::string_view listName) {
  for (const PhraseSlot& slot : kPhrases) {
    if (slot.name == listName) return slot.list;
  }
  return nullptr;
}

// Pulls an index outside the list to the nearest end: with 3 texts, -1 gives the first and 7 the
// last. The result refers into the list, so it should not be held across a Load, which replaces
// the contents.
const std::string& AllLanguages::Get(const std::vector<std::string>& list, int indexLanguage) {
  // Static, so that the reference returned for an empty list stays valid after the call.
  static const std::string kNone;
  // Must come before the clamp: for an empty list last would be -1, and clamp is undefined when
  // its upper bound lies below its lower one.
  if (list.empty()) return kNone;
  const int last = static_cast<int>(list.size()) - 1;
  return list[static_cast<std::size_t>(std::clamp(indexLanguage, 0, last))];
}

}  // namespace velmora
