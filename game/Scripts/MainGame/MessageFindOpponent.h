// The quick way into a race: opened by the menu's online button, it
// connects to the room service, joins any open room or makes one, waits
// for a second player, swaps avatars and counts down 3, 2, 1, 0 before the
// start handshake. Closing it leaves the room (and a room still being made
// is left the moment it is made). Its lobby button opens the named rooms.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/Generals/NetworkMagnager.h"

namespace velmora {

class Image;
class Text;

class MessageFindOpponent : public Component, public FindOpponentBox {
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

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  // Closed while a room it asked for may still come: a room made for a
  // quick match the player gave up is left the moment it is made. (A room
  // the lobby asks for later is none of this box's business.)
  bool IsClosed() const override { return isClose && requestPending_; }

  void CallStart();
  void CheckRooms();
  void RunCountTime();
  void UpdateAvatarEnemy();
  void ButtonCloseBox();
  void ButtonLobby();
  // Room service callbacks: no open room to join (make one), and a
  // connection refused or lost (the box says why).
  void OnJoinRandomFailed();
  void OnDisconnected(const std::string& reason);
  void OnCreatedRoom();
  void OnJoinedRoom();
  void JoinRandomAgain();

 private:
  void ChangeAllLanguage();
  void ShowCount();
  int randomMisses_ = 0;
  // Opened and still looking for a rival.
  bool searching_ = false;
  // A random join or a room of this box's asking is on its way.
  bool requestPending_ = false;
};

}  // namespace velmora
