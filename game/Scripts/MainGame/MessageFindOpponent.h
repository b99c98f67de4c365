// The quick way into a race: opened by the menu's online button, it
// connects to the room service, joins any open room or makes one, waits
// for a second player, swaps avatars and counts down 3, 2, 1, 0 before the
// start handshake. Closing it leaves the room (and a room still being made
// is left the moment it is made). Its lobby button opens the named rooms.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Image;
class Text;

class MessageFindOpponent : public Component {
 public:
  Ref<Image> myAvatar, enemyAvatar;
  Ref<GameObject> iconLoading, numLoading;
  bool randomRoom = false;
  int countTime = 3;
  bool isClose = false;
  // Labels: the title, the two players' captions, the waiting line, the
  // lobby button; and the line that tells why the service is unreachable.
  Ref<Text> textTitle, textYou, textRival, textWaiting, textButLobby, textStatus;
  // The lobby box, opened by the lobby button.
  Ref<GameObject> networkBox;

  static void Reflect(TypeBuilder<MessageFindOpponent>& t);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void CallStart();
  void CheckRooms();
  void RunCountTime();
  void UpdateAvatarEnemy();
  void ButtonCloseBox();
  void ButtonLobby();
  // The service found no open room: make one.
  void OnRandomJoinFailed();
  // Why the service could not be reached, shown on the box.
  void ShowConnectionProblem(const std::string& reason);

  // The room service's address, as the runner set it; else the score
  // server's host with the same port.
  static std::string RoomServiceAddress();
  static constexpr const char* kGameVersion = "v1.0";

 private:
  void ChangeAllLanguage();
  void ShowCount();
};

}  // namespace velmora
