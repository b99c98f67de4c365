/*
 * Runs the online race between two devices in one room, where the room's master makes the
 * decisions and the other device follows. Most steps are a local operation on one side and a
 * remote handler on the other, all addressed to the same view id. A joiner's name goes to the
 * master through AskJoinRoom and comes back in the full list of SendJoinRoom. A race starts as a
 * chain: StartGame, SendSyncServer, SendSyncClient, then SendStartGame on both devices. The names
 * and the race flag live in Modules, and ResetRoom clears up when the room ends.
 */
#include "game/Scripts/Generals/NetworkMagnager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/picture/PictureSprites.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/NetworkView.h"
#include "game/Scripts/Generals/RoomNetwork.h"
#include "game/Scripts/MainGame/PageMainGame.h"

namespace velmora {

namespace {

// The avatar picture travels at most this size: a 128 x 128 JPEG fits any
// message the room service takes, where a camera-sized picture would not.
constexpr int kAvatarSide = 128;
constexpr int kAvatarQuality = 75;

// The sprite's part of its texture.
Picture SpritePicture(const Sprite& sprite) {
  Picture whole;
  const Texture* t = sprite.texture.Get();
  // A missing or sizeless texture gives an empty picture, which SyncAvatar takes as having no
  // avatar to send.
  if (!t || t->width() <= 0 || t->height() <= 0) return whole;
  whole.width = t->width();
  whole.height = t->height();
  whole.rgba = t->pixels();
  return Crop(whole, int(sprite.rect.x), int(sprite.rect.y), int(sprite.rect.width), int(sprite.rect.height));
}

// Shrinks a picture to fit kAvatarSide, averaging the pixels each new one
// covers; smaller pictures stay as they are.
Picture FitAvatar(const Picture& in) {
  if (in.width <= kAvatarSide && in.height <= kAvatarSide) return in;
  // The longer side sets the scale for both, which keeps the proportions: 512 x 256 gives 0.25 and
  // so 128 x 64.
  float scale = float(kAvatarSide) / float(std::max(in.width, in.height));
  Picture out;
  // A very thin picture would otherwise lose a side: 1000 x 4 scales its height to 0.512, which
  // truncates to 0 and is raised to 1.
  out.width = std::max(1, int(in.width * scale));
  out.height = std::max(1, int(in.height * scale));
  out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    // Multiplying before dividing makes the blocks meet without gaps and end exactly at the last
    // row. With 300 rows shrunk to 128, row 0 covers source rows 0 and 1, row 1 covers 2 and 3,
    // and row 2 covers 4 to 6. The max keeps at least one source row per new row.
    int y0 = y * in.height / out.height, y1 = std::max(y0 + 1, (y + 1) * in.height / out.height);
    for (int x = 0; x < out.width; ++x) {
      int x0 = x * in.width / out.width, x1 = std::max(x0 + 1, (x + 1) * in.width / out.width);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += in.At(sx, sy)[c];
      // Each block holds at least one pixel, so the division below never meets a zero.
      unsigned n = unsigned((y1 - y0) * (x1 - x0));
      uint8_t* p = out.rgba.data() + (size_t(y) * size_t(out.width) + size_t(x)) * 4;
      for (int c = 0; c < 4; ++c) p[c] = uint8_t(sum[c] / n);
    }
  }
  return out;
}

}  // namespace

// The handler names given here recur as texts in Awake and in the Rpc calls, so a renamed handler
// has to change in all of these places.
void NetworkMagnager::Reflect(TypeBuilder<NetworkMagnager>& t) {
  t.Field<&NetworkMagnager::messageFindBox>("messageFindBox");
  t.Field<&NetworkMagnager::tranSyncServer>("tranSyncServer");
  t.Field<&NetworkMagnager::tranSyncClient>("tranSyncClient");
  t.Field<&NetworkMagnager::imageShowLive>("imageShowLive");
  t.Field<&NetworkMagnager::cameraRender>("cameraRender");
  t.Method<&NetworkMagnager::KickPlayer>("KickPlayer");
  t.Method<&NetworkMagnager::DisconectNetwork>("DisconectNetwork");
  t.Method<&NetworkMagnager::CancelRoom>("CancelRoom");
  t.Method<&NetworkMagnager::StartGame>("StartGame");
  t.Method<&NetworkMagnager::SyncAvatar>("SyncAvatar");
  t.Method<&NetworkMagnager::ResetRoom>("ResetRoom");
  t.Method<&NetworkMagnager::AskJoinRoom>("AskJoinRoom");
  t.Method<&NetworkMagnager::SendJoinRoom>("SendJoinRoom");
  t.Method<&NetworkMagnager::SendKickPlayer>("SendKickPlayer");
  t.Method<&NetworkMagnager::SendSyncServer>("SendSyncServer");
  t.Method<&NetworkMagnager::SendSyncClient>("SendSyncClient");
  t.Method<&NetworkMagnager::SendStartGame>("SendStartGame");
  t.Method<&NetworkMagnager::SendSyncAvatar>("SendSyncAvatar");
  t.Method<&NetworkMagnager::SendNullAvatar>("SendNullAvatar");
  t.Method<&NetworkMagnager::OnCreatedRoom>("OnCreatedRoom");
  t.Method<&NetworkMagnager::OnJoinedRoom>("OnJoinedRoom");
  t.Method<&NetworkMagnager::OnLeftRoom>("OnLeftRoom");
  t.Method<&NetworkMagnager::OnPlayerLeftRoom>("OnPlayerLeftRoom");
  t.Method<&NetworkMagnager::OnDisconnected>("OnDisconnected");
}

void NetworkMagnager::Awake() {
  Modules::networkManager = gameObject();
  // These eight are the methods this class sends with Rpc. A new remote call needs its name here
  // as well as in Reflect; the local operations, such as StartGame and KickPlayer, stay off the
  // list.
  for (const char* call : {"AskJoinRoom", "SendJoinRoom", "SendKickPlayer", "SendSyncAvatar", "SendNullAvatar",
                           "SendSyncServer", "SendSyncClient", "SendStartGame"})
    RoomNetwork::AllowRemoteCall(call);
}

void NetworkMagnager::Start() {
  // Both devices address the same view, so the manager's is a scene view
  // with a fixed id.
  NetworkView* view = GetComponent<NetworkView>();
  if (!view) {
    view = gameObject()->AddComponent<NetworkView>();
    view->instantiationId = 1;
  }
  // Every Rpc in this class is addressed to kViewId, so the view has to carry that id, whether it
  // was just added or already on the object.
  if (view->viewID != kViewId) view->SetViewID(kViewId);
  receiveImage.width = receiveImage.height = kAvatarSide;
  // Starts as a fully transparent square of 128 x 128 x 4 = 65536 bytes, until SendSyncAvatar
  // replaces it.
  receiveImage.rgba.assign(size_t(kAvatarSide) * kAvatarSide * 4, 0);
  RoomNetwork::AddListener(gameObject());
}

// Undoes the AddListener in Start, so the room service no longer holds this object as a listener.
void NetworkMagnager::OnDestroy() { RoomNetwork::RemoveListener(gameObject()); }

// ---------------------------------------------------------------- operations

void NetworkMagnager::KickPlayer() {
  // Index 0 is the master's own name, set in OnCreatedRoom, and joiners are appended after it, so
  // index 1 is the first joiner. The call goes to all the others, and SendKickPlayer lets only the
  // device with that name leave.
  if (Modules::listNamePlayer.size() < 2) return;
  RoomNetwork::Rpc(kViewId, "SendKickPlayer", RoomTarget::others, RoomArg::String(Modules::listNamePlayer[1]));
}

void NetworkMagnager::DisconectNetwork() { RoomNetwork::Disconnect(); }

void NetworkMagnager::CancelRoom() {
  // Outside a room this does nothing, so cancelling twice has no further effect.
  if (RoomNetwork::Client().InRoom()) RoomNetwork::Client().LeaveRoom();
}

void NetworkMagnager::StartGame() {
  RoomClient& rooms = RoomNetwork::Client();
  if (!rooms.InRoom() || !rooms.IsMasterClient()) return;
  // No one else may join a room whose race is starting.
  rooms.SetRoomOpen(false);
  // The master's writing copy has to exist before SendSyncServer goes out, because the receiver
  // answers by looking for that copy by name.
  syncWrite = RoomNetwork::Instantiate(TemplateName(tranSyncServer), Vector3(0, 0, 0), Quaternion::identity());
  if (GameObject* w = syncWrite.Get()) SetUpSync(w, true);
  RoomNetwork::Rpc(kViewId, "SendSyncServer", RoomTarget::others);
}

void NetworkMagnager::SyncAvatar() {
  Picture picture;
  if (const Sprite* s = Modules::fbMyAvatar.Get()) picture = FitAvatar(SpritePicture(*s));
  std::vector<uint8_t> jpeg;
  std::string error;
  // Having no avatar and failing to encode one end the same way, with SendNullAvatar, so the
  // rival's box is refreshed in either case.
  if (!picture.empty() && EncodeJpeg(picture, kAvatarQuality, jpeg, error)) {
    RoomNetwork::Rpc(kViewId, "SendSyncAvatar", RoomTarget::others,
                     RoomArg::Bytes(std::string(jpeg.begin(), jpeg.end())));
  } else {
    RoomNetwork::Rpc(kViewId, "SendNullAvatar", RoomTarget::others);
  }
}

// Brings this device back to the state without a room: both sync copies, the race camera and the
// names go, and the find box closes. It runs after leaving and after a lost connection, possibly
// with no race started, so each object is checked before use.
void NetworkMagnager::ResetRoom() {
  if (GameObject* w = syncWrite.Get()) Destroy(w);
  if (GameObject* r = syncRead.Get()) Destroy(r);
  syncWrite = nullptr;
  syncRead = nullptr;
  if (Camera* cam = cameraRender.Get()) cam->gameObject()->SetActive(false);
  Modules::listNamePlayer = {};
  if (Modules::startViewOnline) {
    // The panel's own statusRun keeps a result already shown. A race cut
    // off before its run reached play still ends as a loss: the panel,
    // not shown yet, is shown by the result as for a win.
    if (GameObject* panel = Modules::panelViewEnemy.Get()) panel->SendMessage("StartView", false);
  }
  if (PageMainGame* page = PageMainGame::Instance())
    if (GameObject* pause = page->buttonPause.Get()) pause->SendMessage("Enable");
  ShowFindBox(false);
}

std::string NetworkMagnager::ImportDataArray(const std::vector<std::string>& listInput, const std::string& charSplit) {
  std::string out;
  for (size_t i = 0; i < listInput.size(); ++i) {
    if (i) out += charSplit;
    out += listInput[i];
  }
  return out;
}

// The inverse of ImportDataArray for a one-character separator. Each character of charSplit
// separates on its own, and empty parts are kept: "A;;B" gives "A", "" and "B".
std::vector<std::string> NetworkMagnager::ExportDataArray(const std::string& dataInput, const std::string& charSplit) {
  // Starting with one empty item keeps back() valid from the first character on; an empty input
  // therefore gives one empty item, not an empty list.
  std::vector<std::string> out(1);
  for (char c : dataInput) {
    if (charSplit.find(c) != std::string::npos) {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

// ---------------------------------------------------------------- remote calls

bool NetworkMagnager::FromMaster(const char* method) const {
  // Handlers that only the master may trigger call this first and return without changing anything
  // when it is false.
  const RoomPlayer& sender = RoomNetwork::CallSender();
  if (sender.isMaster) return true;
  LogWarning(std::string("refused \"") + method + "\" from " + sender.name + ", who is not the room's master");
  Trace::Event("room", {{"action", "refused"}, {"method", method}});
  return false;
}

void NetworkMagnager::AskJoinRoom(const std::string& namePlayer) {
  // Only the master keeps the list. It sends the whole list after each joiner, not just the new
  // name, so the others can replace theirs and end up with the same order.
  if (!RoomNetwork::Client().IsMasterClient()) return;
  Modules::listNamePlayer.push_back(namePlayer);
  RoomNetwork::Rpc(kViewId, "SendJoinRoom", RoomTarget::others,
                   RoomArg::String(ImportDataArray(Modules::listNamePlayer, ";")));
}

void NetworkMagnager::SendJoinRoom(const std::string& dataServer) {
  if (!FromMaster("SendJoinRoom")) return;
  Modules::listNamePlayer = ExportDataArray(dataServer, ";");
}

void NetworkMagnager::SendKickPlayer(const std::string& namePlayKick) {
  if (!FromMaster("SendKickPlayer")) return;
  if (Modules::namePlayOnline == namePlayKick) RoomNetwork::Client().LeaveRoom();
}

void NetworkMagnager::SendSyncServer() {
  if (!FromMaster("SendSyncServer")) return;
  // Second step of the start, on the joining device: the master's copy becomes the one to read
  // from, and a copy made here becomes the one to write to.
  syncRead = FindCopyOf(tranSyncServer);
  if (GameObject* r = syncRead.Get()) SetUpSync(r, false);
  syncWrite = RoomNetwork::Instantiate(TemplateName(tranSyncClient), Vector3(0, 0, 0), Quaternion::identity());
  if (GameObject* w = syncWrite.Get()) SetUpSync(w, true);
  // Sent only after the copy above is made, since the master looks for it as soon as this call
  // arrives.
  RoomNetwork::Rpc(kViewId, "SendSyncClient", RoomTarget::master);
}

void NetworkMagnager::SendSyncClient() {
  // This call comes from the joiner, so the test is whether this device is the master, not whether
  // the sender is.
  if (!RoomNetwork::Client().IsMasterClient()) return;
  syncRead = FindCopyOf(tranSyncClient);
  if (GameObject* r = syncRead.Get()) SetUpSync(r, false);
  // The target includes the master itself, so both devices enter the race through the same
  // handler.
  RoomNetwork::Rpc(kViewId, "SendStartGame", RoomTarget::all);
}

void NetworkMagnager::SendStartGame() {
  if (!FromMaster("SendStartGame")) return;
  if (Camera* cam = cameraRender.Get()) cam->gameObject()->SetActive(true);
  // From here on, leaving, a departing rival or a lost connection counts as ending a race;
  // ResetRoom, OnPlayerLeftRoom and OnDisconnected test this flag.
  Modules::startViewOnline = true;
  Trace::Event("race", {{"action", "start"}});
  if (PageMainGame* page = PageMainGame::Instance()) page->ClickPlayGame(false);
  ShowFindBox(false);
}

void NetworkMagnager::SendSyncAvatar(const std::string& imageCode) {
  Picture picture;
  std::string error;
  // The string carries the raw JPEG bytes from SyncAvatar, not text. If they cannot be decoded,
  // the previous rival picture stays, and the box is refreshed all the same.
  if (DecodePicture(imageCode, picture, error)) {
    // A few kilobytes of JPEG can claim a huge picture; an avatar is shown
    // small, so it is kept at most 128 x 128 whatever the sender claims.
    receiveImage = FitAvatar(picture);
    Modules::fbEnemyAvatar = PictureSprites::Put("EnemyAvatar", receiveImage);
  } else {
    LogWarning("the rival's avatar is not a picture: " + error);
  }
  RefreshEnemyAvatar();
}

void NetworkMagnager::SendNullAvatar() { RefreshEnemyAvatar(); }

// ---------------------------------------------------------------- callbacks

void NetworkMagnager::OnCreatedRoom() {
  GameObject* box = messageFindBox.Get();
  if (box) {
    for (Component* c : box->components()) {
      auto* find = dynamic_cast<FindOpponentBox*>(c);
      if (find && find->IsClosed()) {
        // The player gave up while the room was being made.
        RoomNetwork::Client().LeaveRoom();
        return;
      }
    }
  }
  // Puts the master at index 0, which KickPlayer relies on.
  Modules::listNamePlayer = {Modules::namePlayOnline};
  LogInfo("cretate");
}

void NetworkMagnager::OnJoinedRoom() {
  // The master has entered its own name in OnCreatedRoom, so only a joiner has to ask.
  if (RoomNetwork::Client().IsMasterClient()) return;
  RoomNetwork::Rpc(kViewId, "AskJoinRoom", RoomTarget::master, RoomArg::String(Modules::namePlayOnline));
  LogInfo("join room");
}

void NetworkMagnager::OnLeftRoom() {
  ResetRoom();
  LogInfo("left room");
}

void NetworkMagnager::OnPlayerLeftRoom(const std::string&) {
  // A departing rival sends true to the panel, where ResetRoom sends false for a loss. This has to
  // come before CancelRoom, because leaving the room leads to that reset.
  if (Modules::startViewOnline)
    if (GameObject* panel = Modules::panelViewEnemy.Get()) panel->SendMessage("StartView", true);
  CancelRoom();
  LogInfo("dis room");
}

void NetworkMagnager::OnDisconnected(const std::string& reason) {
  // Counted before the reset, and only when a race had started; leaving a room through OnLeftRoom
  // does not add to it.
  if (Modules::startViewOnline) ++Modules::failNow;
  ResetRoom();
  LogInfo("disconnected from the room service: " + reason);
}

// ---------------------------------------------------------------- helpers

void NetworkMagnager::SetUpSync(GameObject* copy, bool isWriting) {
  NetworkView* view = copy->GetComponent<NetworkView>();
  NetworkObserved* observed = view ? view->Observed() : nullptr;
  // The target is set before CallStart is sent, so the copy starts with its image and direction
  // known. isWriting is true for this device's own copy and false for the rival's. Without a view
  // or observed part, only the message is sent.
  if (observed) observed->SetSyncTarget(imageShowLive.Get(), isWriting);
  copy->SendMessage("CallStart");
}

std::string NetworkMagnager::TemplateName(const Ref<Transform>& templ) const {
  const Transform* t = templ.Get();
  return t ? t->gameObject()->name() : std::string();
}

GameObject* NetworkMagnager::FindCopyOf(const Ref<Transform>& templ) const {
  std::string name = TemplateName(templ);
  // Copies are found by the template's name plus "(Clone)". An empty name is refused first, as it
  // would search for a bare "(Clone)".
  return name.empty() ? nullptr : GameObject::Find(name + "(Clone)");
}

void NetworkMagnager::RefreshEnemyAvatar() {
  if (GameObject* box = messageFindBox.Get()) box->SendMessage("UpdateAvatarEnemy");
}

void NetworkMagnager::ShowFindBox(bool show) {
  if (GameObject* box = messageFindBox.Get()) box->SetActive(show);
}

}  // namespace velmora
