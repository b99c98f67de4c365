#include "game/Scripts/MainGame/MessageFindOpponent.h"

#include "engine/core/GameObject.h"
#include "engine/platform/RoomClient.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

void MessageFindOpponent::Reflect(TypeBuilder<MessageFindOpponent>& t) {
#define F(x) t.Field<&MessageFindOpponent::x>(#x);
  F(myAvatar)
  F(enemyAvatar)
  F(iconLoading) F(numLoading) F(randomRoom) F(countTime) F(isClose) F(textTitle) F(textYou) F(textRival) F(textWaiting)
      F(textButLobby) F(textStatus) F(networkBox)
#undef F
#define M(x) t.Method<&MessageFindOpponent::x>(#x);
          M(CallStart) M(CheckRooms) M(RunCountTime) M(UpdateAvatarEnemy) M(ButtonCloseBox) M(ButtonLobby)
              M(OnRandomJoinFailed)
#undef M
}

std::string MessageFindOpponent::RoomServiceAddress() {
  const std::string& address = RoomClient::Instance().ServiceAddress();
  if (!address.empty()) return address;
  // Not told: the score server's host and port ("http://host:port/...").
  std::string base = Modules::linkPost;
  if (size_t scheme = base.find("://"); scheme != std::string::npos) base = base.substr(scheme + 3);
  if (size_t path = base.find('/'); path != std::string::npos) base = base.substr(0, path);
  return base;
}

void MessageFindOpponent::OnEnable() {
  TraceBox(gameObject(), true);
  Ref<MessageFindOpponent> self = this;
  RoomClient::Instance().callbacks.randomJoinFailed = [self](const std::string&) {
    if (MessageFindOpponent* box = self.Get()) box->OnRandomJoinFailed();
  };
}

void MessageFindOpponent::OnDisable() {
  TraceBox(gameObject(), false);
  CancelInvoke();
}

void MessageFindOpponent::Update() {
  // The back key closes the box, as its close button does.
  if (TakeBackKey()) ButtonCloseBox();
}

void MessageFindOpponent::ChangeAllLanguage() {
  SetPhrase(textTitle.Get(), AllLanguages::menuFindOpponents);
  SetPhrase(textYou.Get(), AllLanguages::menuFindYou);
  SetPhrase(textRival.Get(), AllLanguages::menuFindCompetitor);
  SetPhrase(textWaiting.Get(), AllLanguages::menuFindWaiting, true);
  SetPhrase(textButLobby.Get(), AllLanguages::menuFindRooms);
}

void MessageFindOpponent::CallStart() {
  ChangeAllLanguage();
  Show(textStatus.Get(), false);
  RoomClient& rooms = RoomClient::Instance();
  // There is no saved best region to forget: the service is one address.
  if (!rooms.IsConnected()) rooms.Connect(RoomServiceAddress(), kGameVersion);
  Modules::fbEnemyAvatar = nullptr;
  if (Image* mine = myAvatar.Get()) mine->sprite = Modules::fbMyAvatar ? Modules::fbMyAvatar : Modules::iconAvatarNull;
  UpdateAvatarEnemy();
  Show(iconLoading, true);
  Show(numLoading, false);
  Show(textWaiting.Get(), true);
  randomRoom = false;
  isClose = false;
  countTime = 3;
  CancelInvoke();
  CheckRooms();
}

void MessageFindOpponent::CheckRooms() {
  RoomClient& rooms = RoomClient::Instance();
  if (rooms.InRoom() && rooms.CurrentRoom().playerCount == 2) {
    if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("SyncAvatar");
    Show(iconLoading, false);
    Show(textWaiting.Get(), false);
    Show(numLoading, true);
    ShowCount();
    Invoke("RunCountTime", 1);
    return;
  }
  if (!rooms.InRoom() && rooms.InLobby() && !randomRoom) {
    rooms.JoinRandomRoom();
    randomRoom = true;
  }
  Invoke("CheckRooms", 1);
}

void MessageFindOpponent::OnRandomJoinFailed() {
  if (isClose || !gameObject()->activeInHierarchy()) return;
  RoomClient::Instance().CreateRoom("", 2, true);
}

void MessageFindOpponent::ShowCount() {
  if (GameObject* n = numLoading.Get())
    if (auto* t = n->GetComponentInChildren<Text>(true)) SetPhrase(t, std::to_string(countTime));
}

void MessageFindOpponent::RunCountTime() {
  --countTime;
  ShowCount();
  if (countTime > 0) {
    Invoke("RunCountTime", 1);
    return;
  }
  CancelInvoke();
  if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("StartGame");
}

void MessageFindOpponent::UpdateAvatarEnemy() {
  if (Image* rival = enemyAvatar.Get())
    rival->sprite = Modules::fbEnemyAvatar ? Modules::fbEnemyAvatar : Modules::iconAvatarNull;
}

void MessageFindOpponent::ButtonCloseBox() {
  CancelInvoke();
  CloseMenuBox(gameObject());
  if (RoomClient::Instance().InRoom())
    if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("CancelRoom");
  PlayMenuButtonSound();
  isClose = true;
}

void MessageFindOpponent::ButtonLobby() {
  // The quick match gives way to the named rooms: its room is left, and
  // the connection stays for the lobby.
  ButtonCloseBox();
  if (GameObject* lobby = networkBox.Get()) {
    OpenMenuBox(lobby);
    lobby->SendMessage("CallStart");
  }
}

void MessageFindOpponent::ShowConnectionProblem(const std::string& reason) {
  Text* t = textStatus.Get();
  if (!t) return;
  const bool version = reason.find("version") != std::string::npos;
  SetPhrase(t, version ? AllLanguages::menuFindUpdate : AllLanguages::menuFindOffline, true);
  Show(t, true);
}

}  // namespace velmora
