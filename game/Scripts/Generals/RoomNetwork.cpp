/*
 * Connects the room client's callbacks to game objects. Init installs one handler per callback;
 * room events are passed by method name to the registered listeners through Tell, while remote
 * calls, copies and streams are routed by view id through NetworkView::Find. Listeners, copies and
 * the current sender live in function-level statics shared by the whole class. Init has to run
 * before Service for arriving events to reach the game, and after Shutdown it has to run again.
 */
#include "game/Scripts/Generals/RoomNetwork.h"

#include <vector>

#include "engine/core/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/TypeRegistry.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/NetworkView.h"

namespace velmora {

namespace {

// Kept as Refs, so an object destroyed without being removed reads as null and is swept out later.
std::vector<Ref<GameObject>>& Listeners() {
  static std::vector<Ref<GameObject>> listeners;
  return listeners;
}

// The networked copies of the room this device is in, its own and the others'.
std::vector<Ref<GameObject>>& Copies() {
  static std::vector<Ref<GameObject>> copies;
  return copies;
}

// Holds the player whose remote call is running; the remoteCall handler sets it before the call
// and puts the old value back after.
RoomPlayer& Sender() {
  static RoomPlayer sender;
  return sender;
}

void TraceRoom(std::string_view action, std::string_view key = {}, std::string_view value = {}) {
  if (key.empty()) {
    Trace::Event("room", {{"action", action}});
  } else {
    Trace::Event("room", {{"action", action}, {key, value}});
  }
}

// Calls `method` on every listening object's components that have it; a
// listener without it is not told (and not warned about: most want a few).
void Tell(std::string_view method, const MessageArg& arg = {}) {
  std::vector<Ref<GameObject>> listeners = Listeners();  // a handler may add or remove
  // Going over the copied list means a listener removed by an earlier handler is still told this
  // time if its object lives, while one added now waits for the next event.
  for (Ref<GameObject>& ref : listeners) {
    GameObject* g = ref.Get();
    if (!g) continue;
    // The components are copied for the same reason, and each Ref is checked again just before its
    // call because an earlier handler may have destroyed it.
    std::vector<Ref<Component>> comps(g->components().begin(), g->components().end());
    for (Ref<Component>& c : comps) {
      Component* comp = c.Get();
      if (!comp || !comp->type()) continue;
      if (const MethodInfo* m = comp->type()->FindMethod(method)) m->call(comp, arg);
    }
  }
  // Dead entries are removed from the real list only once the calls are over.
  std::erase_if(Listeners(), [](const Ref<GameObject>& r) { return !r.Get(); });
}

// Serves both sides: Instantiate passes mine as true for this device's own copies, and the
// copyCreated handler passes false for those of other players.
GameObject* MakeCopy(const std::string& templateName, int viewId, int ownerActor, bool mine, Vector3 position,
                     Quaternion rotation) {
  const GameObject* original = ContentLoader::FindTemplate(templateName);
  if (!original) {
    LogWarningOnce("no template \"" + templateName + "\" for a networked copy");
    return nullptr;
  }
  GameObject* copy = velmora::Instantiate(original, position, rotation, nullptr);
  NetworkView* view = copy->GetComponent<NetworkView>();
  // A template need not carry a view of its own; one is added when it is missing.
  if (!view) view = copy->AddComponent<NetworkView>();
  view->isCopy = true;
  view->isMine = mine;
  view->ownerActor = ownerActor;
  view->instantiationId = viewId;
  // This comes after the ownership fields are set, because from here on Find can return the view
  // and streams are checked against ownerActor.
  view->SetViewID(viewId);
  Copies().push_back(copy);
  TraceRoom("copy", "name", copy->name());
  return copy;
}

void DestroyCopies() {
  for (Ref<GameObject>& ref : Copies())
    if (GameObject* g = ref.Get()) Destroy(g);
  Copies().clear();
}

}  // namespace

void RoomNetwork::Init() {
  RoomCallbacks& cb = Client().callbacks;
  cb.connected = [] {
    TraceRoom("connected");
    Tell("OnConnected");
  };
  cb.joinedLobby = [] {
    TraceRoom("joinedLobby");
    Tell("OnJoinedLobby");
  };
  cb.roomListUpdated = [] { Tell("OnRoomListUpdate"); };
  cb.createdRoom = [] {
    TraceRoom("created", "room", Client().CurrentRoom().name);
    Tell("OnCreatedRoom");
  };
  cb.joinedRoom = [] {
    TraceRoom("joined", "room", Client().CurrentRoom().name);
    Tell("OnJoinedRoom");
  };
  cb.leftRoom = [] {
    TraceRoom("left");
    // Listeners are told while the room's copies are still there, so a handler can still reach
    // them; the copies go afterwards.
    Tell("OnLeftRoom");
    DestroyCopies();
  };
  cb.otherPlayerJoined = [](const RoomPlayer& p) {
    TraceRoom("otherJoined", "name", p.name);
    Tell("OnPlayerEnteredRoom", p.name);
  };
  cb.otherPlayerLeft = [](const RoomPlayer& p) {
    TraceRoom("otherLeft", "name", p.name);
    Tell("OnPlayerLeftRoom", p.name);
  };
  cb.masterChanged = [] {
    TraceRoom("masterChanged");
    Tell("OnMasterClientSwitched");
  };
  cb.connectionLost = [](const std::string& reason) {
    TraceRoom("lost", "reason", reason);
    // Same order as for leaving a room: listeners first, then the copies.
    Tell("OnDisconnected", reason);
    DestroyCopies();
  };
  cb.randomJoinFailed = [](const std::string& reason) {
    TraceRoom("randomJoinFailed", "reason", reason);
    Tell("OnJoinRandomFailed", reason);
  };
  cb.createFailed = [](const std::string& reason) {
    TraceRoom("createFailed", "reason", reason);
    Tell("OnCreateRoomFailed", reason);
  };
  cb.joinFailed = [](const std::string& reason) {
    TraceRoom("joinFailed", "reason", reason);
    Tell("OnJoinRoomFailed", reason);
  };
  cb.notice = [](const std::string& reason) {
    TraceRoom("notice", "reason", reason);
    Tell("OnRoomNotice", reason);
  };
  cb.remoteCall = [](int viewId, const std::string& method, const RoomArg& arg, const RoomPlayer& sender) {
    NetworkView* view = NetworkView::Find(viewId);
    if (!view) return;  // its object is gone: a late call
    TraceRoom("rpc", "method", method);
    // The earlier sender is kept and restored, so if one call is run inside another, the outer one
    // sees its own sender again afterwards. Outside a call this restores the empty player.
    RoomPlayer previous = Sender();
    Sender() = sender;
    // A call without an argument is sent with an empty MessageArg; otherwise the data string is
    // passed on.
    view->gameObject()->SendMessage(method, arg.kind == RoomArg::Kind::none ? MessageArg() : MessageArg(arg.data));
    Sender() = previous;
  };
  cb.copyCreated = [](int viewId, const std::string& templateName, const RoomPlayer& owner) {
    // The callback carries no placement, so copies made for other players start at the origin
    // without rotation.
    MakeCopy(templateName, viewId, owner.actor, false, Vector3(0, 0, 0), Quaternion::identity());
  };
  cb.copyDestroyed = [](int viewId) {
    if (NetworkView* view = NetworkView::Find(viewId)) Destroy(view->gameObject());
  };
  cb.streamReceived = [](int viewId, const std::string& bytes, const RoomPlayer& owner) {
    NetworkView* view = NetworkView::Find(viewId);
    // Only the owner's updates count: for a view owned by actor 2, a stream from actor 3 is
    // dropped.
    if (view && view->ownerActor == owner.actor) view->Receive(bytes);
  };
}

// The copies are only forgotten here, not destroyed, unlike in Disconnect.
void RoomNetwork::Shutdown() {
  Client().Disconnect();
  Client().callbacks = {};
  Listeners().clear();
  Copies().clear();
  Sender() = {};
}

void RoomNetwork::Service() { Client().Service(); }

// Adding an object twice has no effect; a second entry would make its handlers run twice per
// event.
void RoomNetwork::AddListener(GameObject* object) {
  for (const Ref<GameObject>& r : Listeners())
    if (r.Get() == object) return;
  Listeners().push_back(object);
}

void RoomNetwork::RemoveListener(GameObject* object) {
  // Also drops entries whose object is already gone.
  std::erase_if(Listeners(), [object](const Ref<GameObject>& r) { return !r.Get() || r.Get() == object; });
}

void RoomNetwork::ConnectUsingSettings(const std::string& gameVersion) {
  RoomClient& c = Client();
  // Set before the connection check, so the client gets the current name even when it is already
  // connected.
  c.SetPlayerName(Modules::namePlayOnline);
  if (c.IsConnected()) return;
  c.Connect(c.ServiceAddress(), gameVersion);
}

void RoomNetwork::Disconnect() {
  // Read before disconnecting, since the client's state changes with the next call. Without it,
  // listeners would be told of a loss when there was no connection.
  bool was = Client().IsConnected();
  Client().Disconnect();
  // Here the copies go before listeners are told, the reverse of connectionLost, so an
  // OnDisconnected handler must not count on them.
  DestroyCopies();
  if (was) {
    // As the service's own loss is told, so that racing code cleans up the
    // same way.
    TraceRoom("lost", "reason", "disconnected");
    Tell("OnDisconnected", std::string("disconnected"));
  }
}

GameObject* RoomNetwork::Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation) {
  // The template is looked up before the service is asked, so no view id is taken for a copy that
  // cannot be made here.
  if (!Client().InRoom() || !ContentLoader::FindTemplate(templateName)) return nullptr;
  int viewId = Client().CreateCopy(templateName);
  // An id of 0 means the service gave none, and nothing is made locally.
  if (viewId == 0) return nullptr;
  return MakeCopy(templateName, viewId, Client().LocalActor(), true, position, rotation);
}

void RoomNetwork::Rpc(int viewId, const std::string& method, RoomTarget target, const RoomArg& arg) {
  Client().Rpc(viewId, method, target, arg);
}

// The reference is to the shared slot, which changes when the call ends; copy the player to keep
// it longer.
const RoomPlayer& RoomNetwork::CallSender() { return Sender(); }

}  // namespace velmora
