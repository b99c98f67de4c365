// The loading scene's resource list: hands the shared icons, fonts, sounds
// and mission descriptions to the language table and the state record.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora {

// Holds its values only until Start copies them out. Changing a field here afterwards does not
// change the lists already handed to Modules and AllLanguages.
class ListResourcesGame : public Component {
 public:
  std::vector<Ref<Sprite>> listIconLang;
  std::vector<std::string> listFontLangA;
  std::vector<std::string> listFontLangB;
  std::vector<Ref<Sprite>> listIconItem;
  std::vector<Ref<Sprite>> listIconBonus;
  // Missions and challenges share one description type but stay separate lists, each copied to its
  // own Modules field.
  std::vector<MissionDescription> listMissions;
  std::vector<MissionDescription> listChallenge;
  Ref<Sprite> iconHeadStart;
  Ref<Sprite> iconScoreBooster;
  Ref<Sprite> iconAvatarNull;
  // Used by this object alone: Start writes the waiting phrase into it and does not hand it on.
  Ref<Text> textWaitAMoment;
  std::vector<Ref<AudioSource>> audioSource;
  // These names must match both the clip list in the source file and the members of Modules,
  // because one macro argument names all of them.
  Ref<AudioClip> audioBackgrond, audioRoadBonus, audioButton, audioTapPlay, audioOpenBox, audioSwipeMove,
      audioSwipeUp, audioSwipeDown, audioUpSkis, audioCollider, audioColliderDie, audioSurprise, audioShowMessage,
      audioRocket, audioCable, audioTrapoline, audioBrokenGlass, audioParReborn, audioParColSkis, audioBonusText,
      audioEatBonusBox, audioPoStart, audioPoNear, audioPoFar;

  static void Reflect(TypeBuilder<ListResourcesGame>& t);
  void Start() override;
};

}  // namespace velmora
