// The race's room manager: one object of the main scene, reachable through
// Modules::networkManager. It holds the room side of a two-player race: what
// happens when a room is made, joined or left, the remote calls between the
// two devices (the joining, avatar and start handshakes, the kick), and the
// clean-up when the rival leaves or the connection drops.
//
// Every remote call arrives stamped by the room service with its true
// sender; the calls only the room's master may make (the name list, the
// kick, the start steps) are acted on only when that stamp is the master's.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/picture/Picture.h"

namespace velmora {

class Camera;
class GameObject;
class Image;
class Transform;

// What the manager asks of the find-opponent box (MessageFindOpponent).
class FindOpponentBox {
 public:
  virtual ~FindOpponentBox() = default;
  // The box was closed by its button (its isClose).
  virtual bool IsClosed() const = 0;
};

class NetworkMagnager : public Component {
 public:
  static void Reflect(TypeBuilder<NetworkMagnager>& t);

  // The view every remote call of the race is made on.
  static constexpr int kViewId = 1;

  Ref<GameObject> messageFindBox;
  Ref<Transform> tranSyncServer, tranSyncClient;
  Ref<Image> imageShowLive;
  Ref<Camera> cameraRender;
  Ref<GameObject> syncWrite, syncRead;  // runtime
  Picture receiveImage;                 // runtime: the rival's avatar

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void KickPlayer();
  void DisconectNetwork();
  void CancelRoom();
  void StartGame();
  void SyncAvatar();
  void ResetRoom();

  static std::string ImportDataArray(const std::vector<std::string>& listInput, const std::string& charSplit);
  static std::vector<std::string> ExportDataArray(const std::string& dataInput, const std::string& charSplit);

  // Receivers of the remote calls.
  void AskJoinRoom(const std::string& namePlayer);
  void SendJoinRoom(const std::string& dataServer);
  void SendKickPlayer(const std::string& namePlayKick);
  void SendSyncServer();
  void SendSyncClient();
  void SendStartGame();
  void SendSyncAvatar(const std::string& imageCode);
  void SendNullAvatar();

  // Room service callbacks (RoomNetwork).
  void OnCreatedRoom();
  void OnJoinedRoom();
  void OnLeftRoom();
  void OnPlayerLeftRoom(const std::string& name);
  void OnDisconnected(const std::string& reason);

 private:
  // True when the call being run comes from the room's master; a refusal
  // is written to the log and the trace.
  bool FromMaster(const char* method) const;
  // Points a live-view copy at the picture slot and starts it.
  void SetUpSync(GameObject* copy, bool isWriting);
  GameObject* FindCopyOf(const Ref<Transform>& templ) const;
  std::string TemplateName(const Ref<Transform>& templ) const;
  void RefreshEnemyAvatar();
  void ShowFindBox(bool show);
};

}  // namespace velmora
