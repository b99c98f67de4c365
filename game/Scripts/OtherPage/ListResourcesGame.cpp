/*
 * Copies the resource lists held by one scene object into the static fields of AllLanguages and
 * Modules, where code without a reference to this object can reach them. Reflect makes the fields
 * known by name, and Start then does the copying once, shows the waiting text and sets the frame
 * rate. The sound clips go through one macro list that serves both steps, so registration and
 * copying cannot drift apart.
 */
#include "game/Scripts/OtherPage/ListResourcesGame.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Screen.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"

namespace velmora {

// Names each clip once and applies X to it. Reflect expands the list into field registrations and
// Start into assignments, so a new clip needs an entry here plus a member of the same name in both
// this class and Modules.
#define VELMORA_CLIPS(X)                                                                                     \
  X(audioBackgrond) X(audioRoadBonus) X(audioButton) X(audioTapPlay) X(audioOpenBox) X(audioSwipeMove)      \
  X(audioSwipeUp) X(audioSwipeDown) X(audioUpSkis) X(audioCollider) X(audioColliderDie) X(audioSurprise)    \
  X(audioShowMessage) X(audioRocket) X(audioCable) X(audioTrapoline) X(audioBrokenGlass) X(audioParReborn)  \
  X(audioParColSkis) X(audioBonusText) X(audioEatBonusBox) X(audioPoStart) X(audioPoNear) X(audioPoFar)

void ListResourcesGame::Reflect(TypeBuilder<ListResourcesGame>& t) {
  t.Field<&ListResourcesGame::listIconLang>("listIconLang");
  t.Field<&ListResourcesGame::listFontLangA>("listFontLangA");
  t.Field<&ListResourcesGame::listFontLangB>("listFontLangB");
  t.Field<&ListResourcesGame::listIconItem>("listIconItem");
  t.Field<&ListResourcesGame::listIconBonus>("listIconBonus");
  t.Field<&ListResourcesGame::listMissions>("listMissions");
  t.Field<&ListResourcesGame::listChallenge>("listChallenge");
  t.Field<&ListResourcesGame::iconHeadStart>("iconHeadStart");
  t.Field<&ListResourcesGame::iconScoreBooster>("iconScoreBooster");
  t.Field<&ListResourcesGame::iconAvatarNull>("iconAvatarNull");
  t.Field<&ListResourcesGame::textWaitAMoment>("textWaitAMoment");
  t.Field<&ListResourcesGame::audioSource>("audioSource");
// The # operator turns the member's name into its registered string, so audioButton is registered
// as "audioButton".
#define VELMORA_FIELD(f) t.Field<&ListResourcesGame::f>(#f);
  VELMORA_CLIPS(VELMORA_FIELD)
#undef VELMORA_FIELD
}

void ListResourcesGame::Start() {
  AllLanguages::listIconLang = listIconLang;
  AllLanguages::listFontLangA = listFontLangA;
  AllLanguages::listFontLangB = listFontLangB;
  Modules::listIconItem = listIconItem;
  Modules::listIconBonus = listIconBonus;
  Modules::listMissions = listMissions;
  Modules::listChallenge = listChallenge;
  Modules::iconHeadStart = iconHeadStart;
  Modules::iconScoreBooster = iconScoreBooster;
  Modules::iconAvatarNull = iconAvatarNull;
  Modules::audioSource = audioSource;
// Inside this member function the bare name on the right is this object's field, while the
// qualified one on the left is the shared copy.
#define VELMORA_REGISTER(f) Modules::f = f;
  VELMORA_CLIPS(VELMORA_REGISTER)
#undef VELMORA_REGISTER
  SetPhrase(textWaitAMoment.Get(), AllLanguages::menuWaitMoment, true);
  // The target of 60 leaves about 16.7 ms for a frame; vertical sync is turned off beside it so
  // that the target sets the pace.
  Screen::targetFrameRate = 60;
  Screen::vSyncCount = 0;
}

}  // namespace velmora
