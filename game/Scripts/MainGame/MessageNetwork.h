// The lobby box: named rooms and the multiplayer ranking. The player types
// a player name and a room name, sees up to ten open rooms (refreshed every
// 3 s), makes a room, joins a chosen one or a random one; joining opens the
// room box. The second panel shows the multiplayer ranking, fetched after
// this box's own score post.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Image;
class InputField;
class Sprite;
class Text;

class MessageNetwork : public Component {
 public:
  Ref<GameObject> contentFullA, contentFullB;
  Ref<GameObject> loadingTextA, loadingTextB;
  Ref<InputField> inputNamePlay, inputNameRoom;
  Ref<GameObject> contentListRoom;
  Ref<GameObject> quickMessageBox;
  Ref<Text> textContentMessage;
  Color originColorPlay, originColorRoom;
  Ref<GameObject> panelNetwork, panelRanking;
  Ref<GameObject> listTempMultiPlayer;
  Vector3 pointListMultiPlayer{};
  std::vector<Ref<Sprite>> listAvatarMultiPlayer;
  Ref<GameObject> panelTopMultiPlayer;
  bool statusPost = false;
  // The room box, opened when this device gets into a room from here.
  Ref<GameObject> roomBox;
  // The two tab buttons; the one not shown is dimmed.
  Ref<Image> tabRooms, tabRanking;
  // Labels of the box, and the note of an empty room list or ranking.
  Ref<Text> textTitle, textPlayName, textRoomName, textButCreate, textButRandom, textTabRooms, textTabRanking,
      textLoadingA, textLoadingB, textNoRooms, textNoRaces;

  static void Reflect(TypeBuilder<MessageNetwork>& t);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void CallStart();
  void UpdateRooms();
  void ShowQuickMessage(const std::string& messageInput, float timeHide);
  void HideQuickMessage();
  void ReturnColorPlay();
  void ReturnColorRoom();
  bool CheckAndSavePlay();
  bool CheckAndSaveRoom();
  void ButtonCreateRoom();
  void ButtonJoinRandom();
  void ButtonJoinSelect(const std::string& nameRoom);
  void ButtonCloseBox();
  void ButtonNetwork();
  void ButtonRanking();
  void StartLoadRanking();
  void PostDataMultiplayer();

  Routine PostScore();
  Routine GetDataMultiplayer();
  Routine LoadImageMultiplayer(std::string url, int index, Ref<Image> avatar);

  // Room service callbacks: the room this box asked for was refused.
  void OnCreateRoomFailed();
  void OnJoinRandomFailed();
  void OnJoinRoomFailed();

  // How many rooms the list shows at most.
  static constexpr int kMaxRoomsShown = 10;

 private:
  void ChangeAllLanguage();
  void ShowTab(bool rooms);
  void ShowQuickPhrase(const std::vector<std::string>& phrase);
  bool CheckAndSave(InputField* input, const char* restore, std::string& into);
  // Whether this box asked for the room this device is in.
  bool askedForRoom_ = false;
};

}  // namespace velmora
