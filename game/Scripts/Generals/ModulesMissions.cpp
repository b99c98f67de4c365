// The accepted mission and challenge as a run sees them: their strings read
// into the run's counters at every run start, and the two small panels that
// show the progress during a run.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SplitFields.h"

namespace velmora {

namespace {

// The letters of a word, one string per character. A character is one
// UTF-8 sequence, so a word outside ASCII still splits into whole letters.
std::vector<std::string> Letters(const std::string& word) {
  std::vector<std::string> out;
  for (size_t i = 0; i < word.size();) {
    unsigned char c = static_cast<unsigned char>(word[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short by the end of the text keeps what is there.
    size_t k = 1;
    while (k < n && i + k < word.size() && (static_cast<unsigned char>(word[i + k]) & 0xC0) == 0x80) ++k;
    out.push_back(word.substr(i, k));
    i += k;
  }
  return out;
}

// The letter colours of the challenge panel: collected, still to collect.
const Color kLetterCollected{1, 235 / 255.0f, 4 / 255.0f, 1};
const Color kLetterRequired{0, 40 / 255.0f, 70 / 255.0f, 1};

}  // namespace

void Modules::ResetMissions() {
  if (dataMissionsUse.empty()) return;
  std::vector<std::string> f = SplitFields(dataMissionsUse, ';');
  // A saved mission passed the field count when it was fetched; a string
  // changed behind the game's back is read as far as it goes.
  auto field = [&f](size_t i) { return i < f.size() ? IntParseFast(f[i]) : 0; };
  indexItemMissions = field(2);
  totalItemMissions = field(3);
  indexBonusMissions = field(4);
  totalBonusMissions = field(5);
  runItemMissions = 0;
}

void Modules::ResetChallenge() {
  if (dataChallengeUse.empty()) return;
  std::vector<std::string> f = SplitFields(dataChallengeUse, ';');
  listTextRequire = Letters(f.size() > 2 ? f[2] : "");
  listTextColect.clear();
  indexBonusChallenge = f.size() > 3 ? IntParseFast(f[3]) : 0;
  std::vector<std::string> range = SplitFields(f.size() > 4 ? f[4] : "", ',');
  int low = IntParseFast(range[0]);
  int high = range.size() > 1 ? IntParseFast(range[1]) : low;
  // The maximum is excluded; an empty range gives its minimum.
  totalBonusChallenge = high > low ? Random::Range(low, high) : low;
}

void Modules::UpdateValueMissions() {
  GameObject* panel = panelMissions.Get();
  if (!panel) return;
  if (GameObject* icon = GetChildObject(panel, "IconMissions"))
    if (auto* image = icon->GetComponent<Image>();
        image && indexItemMissions >= 0 && size_t(indexItemMissions) < listMissions.size())
      image->sprite = listMissions[size_t(indexItemMissions)].icon;
  if (GameObject* outer = GetChildObject(panel, "TextMissions"))
    if (GameObject* inner = GetChildObject(outer, "TextMissions"))
      if (auto* text = inner->GetComponent<Text>())
        text->text = std::to_string(runItemMissions) + "/" + std::to_string(totalItemMissions);
}

namespace {

void ShowLetter(GameObject* letter, size_t i) {
  if (auto* text = letter->GetComponent<Text>()) {
    text->text = Modules::listTextRequire[i];
    text->color = i < Modules::listTextColect.size() ? kLetterCollected : kLetterRequired;
  }
}

}  // namespace

void Modules::UpdateValueChallenge() {
  GameObject* panel = panelChallenge.Get();
  GameObject* content = panel ? GetChildObject(panel, "Content") : nullptr;
  if (!content) return;
  // The first "Text" shows the first letter; the others are copies of it,
  // kept from the last time in their order and made only when the word is
  // longer than before.
  GameObject* first = nullptr;
  for (int i = 0; i < content->childCount() && !first; ++i)
    if (content->childObject(i)->name() == "Text") first = content->childObject(i);
  if (!first) return;
  size_t letter = 1;
  for (int i = 0; i < content->childCount(); ++i) {
    GameObject* child = content->childObject(i);
    if (child->name() == "Text" || child->IsDestroyRequested()) continue;
    if (letter < listTextRequire.size()) ShowLetter(child, letter++);
    else Destroy(child);
  }
  if (!listTextRequire.empty()) ShowLetter(first, 0);
  for (; letter < listTextRequire.size(); ++letter) ShowLetter(Instantiate(first, content->transform()), letter);
}

}  // namespace velmora
