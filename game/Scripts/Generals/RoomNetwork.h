// The room service as the game's components see it: the one place that
// takes the client's callbacks and hands them on by method name, so any
// component that wants them only registers its object:
//
//   "OnConnected", "OnJoinedLobby", "OnRoomListUpdate", "OnCreatedRoom",
//   "OnJoinedRoom", "OnLeftRoom", "OnPlayerEnteredRoom" (the player's name),
//   "OnPlayerLeftRoom" (the player's name), "OnMasterClientSwitched",
//   "OnDisconnected" (the reason), "OnJoinRandomFailed", "OnCreateRoomFailed",
//   "OnJoinRoomFailed", "OnRoomNotice" (the reason).
//
// Remote calls go to the object of their view, as a message with the call's
// name and its argument (bytes travel in the string); while a call runs,
// CallSender() names the player who sent it as the service stamped it.
// Networked copies are made here from templates by name, as
// "Name(Clone)", with a NetworkView carrying their view id; the copies of a
// room go when the room is left or the connection is lost. Each callback
// and each copy is written to the trace as {"event":"room","action":...}.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/platform/RoomClient.h"

namespace velmora {

class GameObject;

class RoomNetwork {
 public:
  // The game version the game connects with.
  static constexpr const char* kGameVersion = "v1.0";

  // Installs the callbacks on RoomClient::Instance() (at start-up).
  static void Init();
  // Forgets listeners and copies (shutdown, tests).
  static void Shutdown();
  // Services the client: runs what arrived. Once a frame, from the runner.
  static void Service();

  static void AddListener(GameObject* object);
  static void RemoveListener(GameObject* object);

  // Connects to the address the runner set, with the player's room name
  // (Modules::namePlayOnline); nothing while connected.
  static void ConnectUsingSettings(const std::string& gameVersion = kGameVersion);
  // Says goodbye to the service; listeners are told "OnDisconnected" as for
  // a lost connection when there was one.
  static void Disconnect();

  // A networked copy of the template `templateName`, owned by this device:
  // made here and on the others. None outside a room or without the template.
  static GameObject* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation);

  // A remote call on the view `viewId`.
  static void Rpc(int viewId, const std::string& method, RoomTarget target, const RoomArg& arg = RoomArg::None());
  // The sender of the remote call being run (the service's stamp); an
  // empty player (actor 0) outside a call.
  static const RoomPlayer& CallSender();

  static RoomClient& Client() { return RoomClient::Instance(); }
};

}  // namespace velmora
