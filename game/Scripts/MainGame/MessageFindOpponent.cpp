#include "game/Scripts/MainGame/MessageFindOpponent.h"

#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/RoomClient.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/RoomNetwork.h"
#include "game/Scripts/MainGame/MenuBoxText.h"

namespace velmora {

// clang-format off
void MessageFindOpponent::Reflect(TypeBuilder<MessageFindOpponent>& t) {
#define F(x) t.Field<&MessageFindOpponent::x>(#x);
  F(myAvatar) F(enemyAvatar) F(iconLoading) F(numLoading) F(randomRoom) F(countTime) F(isClose) F(textTitle)
  F(textYou) F(textRival) F(textWaiting) F(textButLobby) F(textStatus) F(networkBox)
#undef F
#define M(x) t.Method<&MessageFindOpponent::x>(#x);
  M(CallStart) M(CheckRooms) M(RunCountTime) M(UpdateAvatarEnemy) M(ButtonCloseBox) M(ButtonLobby)
  M(OnJoinRandomFailed) M(OnDisconnected) M(OnCreatedRoom) M(OnJoinedRoom) M(JoinRandomAgain)
#undef M
}
// clang-format on

void MessageFindOpponent::Awake() { RoomNetwork::AddListener(gameObject()); }
void MessageFindOpponent::OnDestroy() { RoomNetwork::RemoveListener(gameObject()); }

void MessageFindOpponent::OnEnable() { TraceBox(gameObject(), true); }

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
  if (!rooms.IsConnected()) RoomNetwork::ConnectUsingSettings();
  Modules::fbEnemyAvatar = nullptr;
  if (Image* mine = myAvatar.Get()) mine->sprite = Modules::fbMyAvatar ? Modules::fbMyAvatar : Modules::iconAvatarNull;
  UpdateAvatarEnemy();
  Show(iconLoading, true);
  Show(numLoading, false);
  Show(textWaiting.Get(), true);
  randomRoom = false;
  randomMisses_ = 0;
  requestPending_ = false;
  searching_ = true;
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
    requestPending_ = true;
    randomRoom = true;
  }
  Invoke("CheckRooms", 1);
}

void MessageFindOpponent::OnJoinRandomFailed() {
  if (!requestPending_) return;
  requestPending_ = false;
  if (isClose || !gameObject()->activeInHierarchy()) return;
  // Two players who look at the same moment both find nothing and would
  // each make a room and wait in it for ever. So the first miss looks once
  // more after a pause of this player's own (from the player's name), and
  // the one who looks later finds the other's room.
  if (++randomMisses_ == 1) {
    const size_t h = std::hash<std::string>{}(Modules::namePlayOnline);
    Invoke("JoinRandomAgain", 0.2f + float(h % 13) * 0.1f);
    return;
  }
  RoomClient::Instance().CreateRoom("", 2, true);
  requestPending_ = true;
}

// The room manager has had its say (it leaves a room made for a closed
// box); what was asked has come.
void MessageFindOpponent::OnCreatedRoom() { requestPending_ = false; }

void MessageFindOpponent::OnJoinedRoom() {
  if (!requestPending_) return;
  requestPending_ = false;
  // A random room found after the player closed the box: he left it.
  if (isClose)
    if (GameObject* net = Modules::networkManager.Get()) net->SendMessage("CancelRoom");
}

void MessageFindOpponent::JoinRandomAgain() {
  RoomClient& rooms = RoomClient::Instance();
  if (isClose || rooms.InRoom()) return;
  if (rooms.InLobby()) {
    rooms.JoinRandomRoom();
    requestPending_ = true;
  } else {
    randomRoom = false;
  }  // the connection went: CheckRooms asks anew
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
  searching_ = false;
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
  searching_ = false;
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

void MessageFindOpponent::OnDisconnected(const std::string& reason) {
  // Only a search the player is still waiting on is told; a race that
  // loses its connection ends as a race does.
  if (!searching_ || isClose || Modules::startViewOnline) return;
  searching_ = false;
  CancelInvoke();
  // The room's clean-up hides the box; a refusal the player cannot see
  // would leave him guessing, so it stays open and says why.
  gameObject()->SetActive(true);
  Show(iconLoading, false);
  Show(numLoading, false);
  Show(textWaiting.Get(), false);
  const bool version = reason.find("version") != std::string::npos;
  SetPhrase(textStatus.Get(), version ? AllLanguages::menuFindUpdate : AllLanguages::menuFindOffline, true);
  Show(textStatus.Get(), true);
}

}  // namespace velmora
