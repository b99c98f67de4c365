/*
 * Runs the online box, whose two tabs are a list of open rooms and a multiplayer ranking.
 * CallStart fills the labels and name fields and starts the repeating UpdateRooms; the create and
 * join buttons check the names, raise askedForRoom_ and send a request to RoomClient. That flag
 * ties an answer to this box: a failure shows its phrase only while the flag is up, and Update
 * opens the room box once the client is in a room. The ranking tab posts the score, waits for
 * statusPost, then fetches the rows and builds the table.
 */
#include "game/Scripts/MainGame/MessageNetwork.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/RoomClient.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/LanguageText.h"
#include "game/Scripts/Generals/LoadController.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/RoomNetwork.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/MainGame/MenuBoxText.h"
#include "game/Scripts/OtherPage/ButtonRoom.h"
#include "game/Scripts/OtherPage/RankingTable.h"

namespace velmora {

namespace {

// Cuts white space from both ends: for " Ann " first is 1 and the last kept index is 3, so 3 - 1 +
// 1 = 3 characters remain. Text of nothing but white space gives an empty string, which
// CheckAndSave treats as no name, and the early return keeps npos out of the sum.
std::string Trimmed(const std::string& s) {
  const char* space = " \t\r\n";
  size_t first = s.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

void StartLoadingText(const Ref<GameObject>& panel) {
  GameObject* p = panel.Get();
  if (!p) return;
  p->SetActive(true);
  if (auto* text = p->GetComponentInChildren<TextLoading>(true)) text->CallStart();
}

// Null when the parent, the child or its Text is missing, so a row template without that label
// simply goes unfilled.
Text* ChildText(GameObject* parent, const char* name) {
  GameObject* c = parent ? Modules::GetChildObject(parent, name) : nullptr;
  return c ? c->GetComponent<Text>() : nullptr;
}

}  // namespace

// clang-format off
void MessageNetwork::Reflect(TypeBuilder<MessageNetwork>& t) {
// F and M register each member under its own spelling. Invoke and CancelInvoke below use the same
// strings, so renaming a method means changing those calls too.
#define F(x) t.Field<&MessageNetwork::x>(#x);
  F(contentFullA) F(contentFullB) F(loadingTextA) F(loadingTextB) F(inputNamePlay) F(inputNameRoom)
  F(contentListRoom) F(quickMessageBox) F(textContentMessage) F(originColorPlay) F(originColorRoom)
  F(panelNetwork) F(panelRanking) F(listTempMultiPlayer) F(pointListMultiPlayer) F(listAvatarMultiPlayer)
  F(panelTopMultiPlayer) F(statusPost) F(roomBox) F(tabRooms) F(tabRanking) F(textTitle) F(textPlayName) F(textRoomName) F(textButCreate)
  F(textButRandom) F(textTabRooms) F(textTabRanking) F(textLoadingA) F(textLoadingB) F(textNoRooms)
  F(textNoRaces)
#undef F
#define M(x) t.Method<&MessageNetwork::x>(#x);
  M(CallStart) M(UpdateRooms) M(HideQuickMessage) M(ReturnColorPlay) M(ReturnColorRoom) M(ButtonCreateRoom)
  M(ButtonJoinRandom) M(ButtonJoinSelect) M(ButtonCloseBox) M(ButtonNetwork) M(ButtonRanking)
  M(StartLoadRanking) M(PostDataMultiplayer) M(OnCreateRoomFailed) M(OnJoinRandomFailed) M(OnJoinRoomFailed)
#undef M
}
// clang-format on

void MessageNetwork::Awake() { RoomNetwork::AddListener(gameObject()); }
// Registration lasts from Awake to OnDestroy, not just while the box is shown, so askedForRoom_
// and not the registration decides which answers concern this box.
void MessageNetwork::OnDestroy() { RoomNetwork::RemoveListener(gameObject()); }
void MessageNetwork::OnEnable() { TraceBox(gameObject(), true); }

// The service's answers to what this box asked for.
void MessageNetwork::OnCreateRoomFailed() {
  // The quick-match box makes requests through the same client, so an answer that comes with the
  // flag down belongs to someone else. Lowering it here lets one request report one failure at
  // most.
  if (!askedForRoom_) return;
  askedForRoom_ = false;
  ShowQuickPhrase(AllLanguages::menuRoomsExists);
}

void MessageNetwork::OnJoinRandomFailed() {
  if (!askedForRoom_) return;
  askedForRoom_ = false;
  ShowQuickPhrase(AllLanguages::menuRoomsNoneFound);
}

void MessageNetwork::OnJoinRoomFailed() {
  if (!askedForRoom_) return;
  askedForRoom_ = false;
  ShowQuickPhrase(AllLanguages::menuRoomsStarted);
}

void MessageNetwork::OnDisable() {
  TraceBox(gameObject(), false);
  CancelInvoke();
  // An answer that comes after the box has closed then shows no message, and a room entered
  // meanwhile does not open the room box at the next opening.
  askedForRoom_ = false;
}

void MessageNetwork::Update() {
  // A room this box asked for opens the room box; the room box takes the
  // back key while it is shown.
  RoomClient& rooms = RoomClient::Instance();
  GameObject* room = roomBox.Get();
  // Without the flag, a room entered through the quick match would open the room box here as well.
  // It is lowered before opening, so one request opens the box once.
  if (askedForRoom_ && rooms.InRoom() && room && !room->activeSelf()) {
    askedForRoom_ = false;
    OpenMenuBox(room);
    room->SendMessage("CallStart");
  }
  if (room && room->activeSelf()) return;
  if (TakeBackKey()) ButtonCloseBox();
}

void MessageNetwork::ChangeAllLanguage() {
  SetPhrase(textTitle.Get(), AllLanguages::menuRoomsTitle);
  SetPhrase(textPlayName.Get(), AllLanguages::menuRoomsPlayName);
  SetPhrase(textRoomName.Get(), AllLanguages::menuRoomsRoomName);
  SetPhrase(textButCreate.Get(), AllLanguages::menuRoomsCreate);
  SetPhrase(textButRandom.Get(), AllLanguages::menuRoomsRandom);
  SetPhrase(textTabRooms.Get(), AllLanguages::menuRoomsTabRooms);
  SetPhrase(textTabRanking.Get(), AllLanguages::topTopMultiplayer);
  SetPhrase(textLoadingA.Get(), AllLanguages::topLoading);
  SetPhrase(textLoadingB.Get(), AllLanguages::topLoading);
  SetPhrase(textNoRooms.Get(), AllLanguages::menuRoomsEmpty, true);
  SetPhrase(textNoRaces.Get(), AllLanguages::menuRoomsNoRaces, true);
  // These fields hold the player's own words rather than a phrase, so only their font follows the
  // language.
  for (InputField* input : {inputNamePlay.Get(), inputNameRoom.Get()})
    if (input && input->textComponent) input->textComponent->font = LanguageFont();
}

// ---------------------------------------------------------------- the room panel

void MessageNetwork::CallStart() {
  ChangeAllLanguage();
  if (InputField* f = inputNamePlay.Get()) f->SetTextWithoutNotify(Modules::namePlayOnline);
  if (InputField* f = inputNameRoom.Get()) f->SetTextWithoutNotify(Modules::nameRoomOnline);
  if (InputField* f = inputNamePlay.Get(); f && f->placeholder) originColorPlay = f->placeholder->color;
  if (InputField* f = inputNameRoom.Get(); f && f->placeholder) originColorRoom = f->placeholder->color;
  Show(quickMessageBox, false);
  Show(contentFullA, false);
  Show(textNoRooms.Get(), false);
  StartLoadingText(loadingTextA);
  ShowTab(true);
  // A second CallStart would otherwise add another repeating series beside the first. The direct
  // call after it looks at the rooms at once instead of waiting for the timer.
  CancelInvoke("UpdateRooms");
  InvokeRepeating("UpdateRooms", 0, 3);
  UpdateRooms();
}

void MessageNetwork::UpdateRooms() {
  RoomClient& rooms = RoomClient::Instance();
  // Until the connection is up the loading text stays, and the next repeat tries again. The first
  // pass that finds a connection swaps that text for the list.
  if (!rooms.IsConnected()) return;
  if (Shown(loadingTextA)) {
    Show(contentFullA, true);
    Show(loadingTextA, false);
  }
  // Inside a room the rows are left as they were.
  if (rooms.InRoom()) return;
  GameObject* list = contentListRoom.Get();
  if (!list) return;
  GameObject* item = nullptr;
  // Runs from the end because children leave the list during the loop: taking out index 2 of three
  // leaves 0 and 1 where they were, while a forward loop would skip the child that moves up. The
  // child named "Item" is kept as the template for the new rows.
  for (int i = list->childCount() - 1; i >= 0; --i) {
    GameObject* child = list->childObject(i);
    if (child->name() == "Item" && !item) {
      item = child;
      continue;
    }
    // Out of the list at once, so the rows built below are alone in it.
    child->transform()->SetParent(nullptr, false);
    Destroy(child);
  }
  if (!item) return;
  // The template is on only while it is copied, so that the copies start out visible; it goes off
  // again below and is never seen as a room itself.
  item->SetActive(true);
  const std::vector<RoomInfo>& info = rooms.RoomList();
  // Rooms beyond kMaxRoomsShown are left out. With no rooms the loop does nothing and the line for
  // an empty list appears.
  const size_t shown = std::min(info.size(), size_t(kMaxRoomsShown));
  for (size_t i = 0; i < shown; ++i) {
    GameObject* row = Instantiate(item, list->transform(), false);
    if (Text* t = ChildText(row, "Member"))
      t->text = std::to_string(info[i].playerCount) + "/" + std::to_string(info[i].maxPlayers);
    if (Text* t = ChildText(row, "Name")) t->text = info[i].name;
    if (auto* button = row->GetComponent<ButtonRoom>()) {
      button->nameRoom = info[i].name;
      button->networkManagerBox = gameObject();
    }
  }
  item->SetActive(false);
  Show(textNoRooms.Get(), shown == 0);
}

void MessageNetwork::ShowQuickMessage(const std::string& messageInput, float timeHide) {
  // Stops the timer of an earlier message from hiding this one. With one-second messages at 0 and
  // 0.8 s, the second would otherwise vanish at 1.0 instead of 1.8.
  CancelInvoke("HideQuickMessage");
  Show(quickMessageBox, true);
  SetPhrase(textContentMessage.Get(), messageInput, true);
  Invoke("HideQuickMessage", timeHide);
}

void MessageNetwork::ShowQuickPhrase(const std::vector<std::string>& phrase) { ShowQuickMessage(Say(phrase), 1); }

void MessageNetwork::HideQuickMessage() { Show(quickMessageBox, false); }

void MessageNetwork::ReturnColorPlay() {
  if (InputField* f = inputNamePlay.Get(); f && f->placeholder) f->placeholder->color = originColorPlay;
}

void MessageNetwork::ReturnColorRoom() {
  if (InputField* f = inputNameRoom.Get(); f && f->placeholder) f->placeholder->color = originColorRoom;
}

// Writes the trimmed name to `into` only when something is left of it, so a blank field never
// overwrites the stored name. A missing field counts as blank. `restore` names the method that
// gives the placeholder its colour back.
bool MessageNetwork::CheckAndSave(InputField* input, const char* restore, std::string& into) {
  std::string name = Trimmed(input ? input->text : std::string());
  if (name.empty()) {
    if (input && input->placeholder) input->placeholder->color = Color{1, 0, 0, 1};
    // Pressing again while the placeholder is red restarts the second instead of ending it early.
    CancelInvoke(restore);
    Invoke(restore, 1);
    return false;
  }
  into = name;
  return true;
}

bool MessageNetwork::CheckAndSavePlay() {
  if (!CheckAndSave(inputNamePlay.Get(), "ReturnColorPlay", Modules::namePlayOnline)) return false;
  Modules::SaveNetworkNamePlay();
  // The buttons run this check before they ask for a room, so the client has the current name by
  // the time the request goes out.
  RoomClient::Instance().SetPlayerName(Modules::namePlayOnline);
  return true;
}

bool MessageNetwork::CheckAndSaveRoom() {
  if (!CheckAndSave(inputNameRoom.Get(), "ReturnColorRoom", Modules::nameRoomOnline)) return false;
  Modules::SaveNetworkNameRoom();
  return true;
}

void MessageNetwork::ButtonCreateRoom() {
  PlayMenuButtonSound();
  // The player name comes first, and a blank one ends the check there: the room field is then
  // neither saved nor marked red.
  if (!CheckAndSavePlay() || !CheckAndSaveRoom()) return;
  RoomClient& rooms = RoomClient::Instance();
  // Returning before the flag goes up matters: with no request sent, a raised flag would claim the
  // next answer meant for another box. The names stay saved either way.
  if (!rooms.IsConnected() || rooms.InRoom()) return;
  // Raised before the call, so that an answer arriving during the call would still be taken as
  // this box's.
  askedForRoom_ = true;
  rooms.CreateRoom(inputNameRoom ? inputNameRoom->text : Modules::nameRoomOnline, 2, true);
}

void MessageNetwork::ButtonJoinRandom() {
  PlayMenuButtonSound();
  if (!CheckAndSavePlay()) return;
  RoomClient& rooms = RoomClient::Instance();
  if (!rooms.IsConnected() || rooms.InRoom()) return;
  askedForRoom_ = true;
  rooms.JoinRandomRoom();
}

void MessageNetwork::ButtonJoinSelect(const std::string& nameRoom) {
  PlayMenuButtonSound();
  if (!CheckAndSavePlay()) return;
  RoomClient& rooms = RoomClient::Instance();
  if (!rooms.IsConnected() || rooms.InRoom() || nameRoom.empty()) return;
  askedForRoom_ = true;
  rooms.JoinRoom(nameRoom);
}

void MessageNetwork::ButtonCloseBox() {
  // With an animation the box stays on until its closing clip ends, so the refresh and the message
  // stop here rather than waiting for OnDisable.
  CancelInvoke("UpdateRooms");
  CancelInvoke("HideQuickMessage");
  HideQuickMessage();
  CloseMenuBox(gameObject());
  PlayMenuButtonSound();
}

// ---------------------------------------------------------------- the ranking panel

void MessageNetwork::ShowTab(bool rooms) {
  Show(panelNetwork, rooms);
  Show(panelRanking, !rooms);
  // The tab not shown is dimmed (its own colour, darker).
  for (auto [tab, on] : {std::pair{tabRooms.Get(), rooms}, {tabRanking.Get(), !rooms}})
    if (auto* button = tab ? tab->GetComponent<Button>() : nullptr)
      button->normalColor = on ? Color{1, 1, 1, 1} : Color{0.55f, 0.55f, 0.6f, 1};
}

// Needs no reload, since UpdateRooms goes on repeating while the ranking tab is shown.
void MessageNetwork::ButtonNetwork() {
  ShowTab(true);
  PlayMenuButtonSound();
}

void MessageNetwork::ButtonRanking() {
  ShowTab(false);
  Show(textNoRaces.Get(), false);
  Show(contentFullB, false);
  StartLoadingText(loadingTextB);
  StartLoadRanking();
  PlayMenuButtonSound();
}

void MessageNetwork::StartLoadRanking() {
  // Lowered before the first look, or a flag left up by an earlier load would start the fetch
  // before the new post is done.
  statusPost = false;
  CancelInvoke("PostDataMultiplayer");
  StartCoroutine(PostScore());
  PostDataMultiplayer();
}

// Looks at statusPost now and then once a second: a post that finishes after 2.4 s is noticed at
// the look at 3 s. Closing the box ends the waiting through the CancelInvoke in OnDisable.
void MessageNetwork::PostDataMultiplayer() {
  if (statusPost) {
    StartCoroutine(GetDataMultiplayer());
    return;
  }
  Invoke("PostDataMultiplayer", 1);
}

Routine MessageNetwork::PostScore() { co_await ScoreProtocol::PostScore(statusPost); }

// Both early exits leave the screen as ButtonRanking set it, with the loading text up and the
// table hidden.
Routine MessageNetwork::GetDataMultiplayer() {
  auto request = WebRequest::PostForm(Modules::linkGetDataMultiplayer, ScoreProtocol::MultiplayerForm());
  co_await ScoreProtocol::Wait(request, Modules::requestTime, Modules::maxTime);
  std::vector<ScoreProtocol::Row> rows;
  // "null" from the service is a ranking of no one yet: an empty table.
  if (!ScoreProtocol::ParseRanking(request->text(), rows) &&
      !RankingTable::AnsweredEmpty(request->error(), request->text()))
    co_return;
  // Lets the table start avatar downloads as coroutines of this box; none is started once the box
  // is no longer active.
  auto load = [this](const std::string& url, int slot, Image* avatar) {
    if (gameObject()->activeInHierarchy()) StartCoroutine(LoadImageMultiplayer(url, slot, avatar));
  };
  if (!RankingTable::Build({listTempMultiPlayer.Get(), &panelTopMultiPlayer, contentFullB.Get(), pointListMultiPlayer,
                            &listAvatarMultiPlayer},
                           rows, load))
    co_return;
  // The swap comes after the rows are built, so no half-filled table is seen. An empty ranking
  // counts as a success and shows the line for no races.
  Show(loadingTextB, false);
  Show(contentFullB, true);
  Show(textNoRaces.Get(), rows.empty());
}

// Not a coroutine itself: it hands on the routine RankingTable makes. The url is taken by value
// because the download may outlast the caller's string.
Routine MessageNetwork::LoadImageMultiplayer(std::string url, int index, Ref<Image> avatar) {
  return RankingTable::LoadAvatar(std::move(url), index, avatar, &listAvatarMultiPlayer);
}

}  // namespace velmora
