// The results and rankings page. After a run it shows the run's keys,
// coins and score, offers to double the run's coins and shows the hero
// stunned; from the menu it shows the totals and the hero idling. It posts
// the score and, once the post is answered, fetches the country, world and
// multiplayer rankings and builds their tables (kept between visits until
// the next successful fetch). The friends tab is a static panel with the
// player's own best score. From here the player goes back to the menu,
// straight into a new run, or to the shop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;
class Image;
class Button;
class Sprite;

class PageAchievement : public Component {
 public:
  Ref<Text> textKey, textCoin, textHighScore, textHighCoin;
  Vector3 pointShowHero{}, scaleShowHero{1, 1, 1};
  Ref<Image> fbAvatar;
  Ref<Text> fbName, fbScore, fbIndex;
  Ref<Button> doubleCoin;
  Ref<GameObject> listTempFriend, listTempCountry, listTempWorld, listTempMultiplayer;
  Ref<GameObject> parentListFriend, parentListCountry, parentListWorld, parentListMultiplayer;
  Ref<GameObject> panelFBLogin;
  Ref<GameObject> panelLoadingA, panelLoadingB, panelLoadingC, panelLoadingD;
  Vector3 pointListFriend{}, pointListCountry{}, pointListWorld{}, pointListMultiplayer{};
  Ref<GameObject> panelTopCountry, panelTopWorld, panelTopMultiplayer;
  Ref<GameObject> mainCharacter;
  Color colorBlinkCoinA{1, 1, 1, 1}, colorBlinkCoinB{0, 1, 0, 1};
  Color colorBlinkTextA{0, 0, 0, 1}, colorBlinkTextB{1, 1, 1, 1};
  std::vector<Ref<Sprite>> listAvatarCountry, listAvatarWorld, listAvatarMultiPlayer;
  bool statusPost = false;
  Ref<Text> textPlay, textScore, textDoubleCoin, textNoName;
  Ref<Text> textTopFriendA, textTopFriendB, textTopFriendC;
  Ref<Text> textTopCountryA, textTopCountryB, textTopCountryC;
  Ref<Text> textTopWorldA, textTopWorldB, textTopWorldC;
  Ref<Text> textTopMultiplayerA, textTopMultiplayerB, textTopMultiplayerC;
  Ref<Text> textLoadingA, textLoadingB, textLoadingC, textLoadingD;
  Ref<Text> textLoginFB, textNoteBonus;
  // Shown on the multiplayer tab while the service has seen no race.
  Ref<Text> textNoRaces;

  static void Reflect(TypeBuilder<PageAchievement>& t);

  void Update() override;
  void OnDisable() override;

  void CallStart();
  void ChangeAllLanguage();
  void DoubleCoins();
  void CallReward(bool obj);
  void BlinkDoubleCoin();
  // Hooks of the friends tab; the tab is a static panel.
  void PostScoreFacebook() {}
  void GetScoreFacebook() {}
  void GetBoardScoreFacebook() {}
  void PostScoreWorld();

  Routine PostScore();
  Routine GetScore();
  Routine GetScoreCountry();
  Routine GetDataMultiplayer();
  Routine LoadImageCountry(std::string url, int index, Ref<Image> avatar);
  Routine LoadImageWorld(std::string url, int index, Ref<Image> avatar);
  Routine LoadImageMultiplayer(std::string url, int index, Ref<Image> avatar);

  void ButtonLoginFacebook();
  void ButtonTopFacebookClick();
  void ButtonTopCountryClick();
  void ButtonTopWorldClick();
  void ButtonTopMultiplayerClick();
  void ButtonPlayClick();
  void ButtonGoHomeClick();
  void ButtonShopClick();

  // The ranking tables, for building one from a reply.
  enum class Table { country, world, multiplayer };
  // Builds a table from a ranking reply; a "null" or empty reply keeps the
  // table on screen (country and world show their loading panel again).
  void BuildTable(Table table, const std::string& reply);

 private:
  struct TableSlots {
    GameObject* listTemp;
    Ref<GameObject>* panelTop;
    GameObject* parentList;
    Vector3 point;
    std::vector<Ref<Sprite>>* listAvatar;
    GameObject* panelLoading;
    bool reloadOnEmpty;
  };
  TableSlots Slots(Table table);
  Routine LoadImage(std::string url, int index, Ref<Image> avatar, std::vector<Ref<Sprite>>* listAvatar);
  void ShowLoading(GameObject* panel);
  void ShowTabs(bool friendTab, bool countryTab, bool worldTab, bool multiplayerTab);
  void PlayButtonSound();

  // A back key pressed in the frame that opened the page belongs to the
  // page before it.
  int64_t frameStarted_ = -1;
};

}  // namespace velmora
