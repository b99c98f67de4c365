// The realtime room service as the game sees it: connect with a game
// version, the lobby's room list, create / join / join a random room / leave,
// the master client, remote calls by method name, networked copies of named
// templates and their serialisation stream. The transport (ENet, in
// RoomClient.cpp) stays out of this header.
//
// Everything is asynchronous: an operation only sends; its outcome arrives
// as a callback. Callbacks run only inside Service(), which the game's frame
// loop calls once per frame on the main thread, in the order the service
// delivered them — so game code needs no locks. A dropped connection is
// taken back within the service's grace without any callback; only when
// that fails does connectionLost come. A join of a room that another node of
// the deployment holds is followed there without a callback: the client says
// goodbye to this node, connects to that one and joins, and the game sees
// joinedRoom or the join's failure, as on one node.
//
//   RoomClient& rooms = RoomClient::Instance();
//   rooms.callbacks.joinedRoom = [] { ... };
//   rooms.Connect("127.0.0.1:8080", "v1.0");
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
};

struct RoomPlayer {
  int actor = 0;  // the service's number for the player in the room, from 1
  std::string name;
  bool isMaster = false;
};

// Whom a remote call goes to. A call to `all` runs on the caller at once,
// inside Rpc(), and later on the others.
enum class RoomTarget { others, master, all };

// The one argument a remote call carries: none, a string or bytes.
struct RoomArg {
  enum class Kind : std::uint8_t { none, string, bytes };
  Kind kind = Kind::none;
  std::string data;  // the string, or the bytes

  static RoomArg None() { return {}; }
  static RoomArg String(std::string s) { return {Kind::string, std::move(s)}; }
  static RoomArg Bytes(std::string b) { return {Kind::bytes, std::move(b)}; }
};

struct RoomCallbacks {
  std::function<void()> connected;
  std::function<void()> joinedLobby;
  // The room list changed (pushed to lobby members); also RoomList().
  std::function<void()> roomListUpdated;
  std::function<void()> createdRoom;  // then joinedRoom follows
  std::function<void()> joinedRoom;
  std::function<void()> leftRoom;
  std::function<void(const RoomPlayer& other)> otherPlayerJoined;
  std::function<void(const RoomPlayer& other)> otherPlayerLeft;
  std::function<void()> masterChanged;
  // The connection dropped or was refused (version mismatch, flooding...).
  std::function<void(const std::string& reason)> connectionLost;
  std::function<void(const std::string& reason)> randomJoinFailed;
  std::function<void(const std::string& reason)> createFailed;
  std::function<void(const std::string& reason)> joinFailed;
  // The service refused one message (too large, a bad name, not the
  // master's to send...); the connection stays.
  std::function<void(const std::string& reason)> notice;
  // A remote call from `sender` (the service's stamp, never the sender's
  // own claim) to the view `viewId`.
  std::function<void(int viewId, const std::string& method, const RoomArg& arg,
                     const RoomPlayer& sender)>
      remoteCall;
  // Another player made a networked copy of `templateName`; it is owned by
  // `owner`, and its stream arrives as `streamReceived` with `viewId`.
  std::function<void(int viewId, const std::string& templateName, const RoomPlayer& owner)>
      copyCreated;
  std::function<void(int viewId)> copyDestroyed;
  std::function<void(int viewId, const std::string& bytes, const RoomPlayer& owner)>
      streamReceived;
};

class RoomClient {
 public:
  // The game's client. Tests and benchmarks make more of their own.
  static RoomClient& Instance();
  RoomClient();
  ~RoomClient();  // disconnects
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  RoomCallbacks callbacks;

  // address: "HOST:PORT" of the room service (UDP). Does nothing while
  // connecting or connected. A refusal (a game version the service does
  // not serve) arrives as connectionLost with the service's reason.
  void Connect(const std::string& address, const std::string& gameVersion);
  // Where the game's room service is: the runner sets it at start-up.
  void SetServiceAddress(const std::string& address);
  const std::string& ServiceAddress() const;
  // Says goodbye and forgets the room (no callback: the caller knows).
  void Disconnect();
  bool IsConnected() const;
  bool InLobby() const;
  bool InRoom() const;

  // name empty: the service names the room.
  void CreateRoom(const std::string& name, int maxPlayers, bool isOpen);
  void JoinRoom(const std::string& name);
  void JoinRandomRoom();
  void LeaveRoom();

  // The player's own name in rooms.
  void SetPlayerName(const std::string& name);
  const std::vector<RoomInfo>& RoomList() const;
  // The current room (empty name when in none).
  RoomInfo CurrentRoom() const;
  void SetRoomOpen(bool isOpen);  // master only; others are ignored by the service
  std::vector<RoomPlayer> Players() const;
  bool IsMasterClient() const;
  int LocalActor() const;
  int PingMillis() const;

  void Rpc(int viewId, const std::string& method, RoomTarget target, const RoomArg& arg);

  // A networked copy of a template, owned by this player: returns its view
  // id (the caller makes the local object); the others get copyCreated.
  int CreateCopy(const std::string& templateName);
  void DestroyCopy(int viewId);
  // This player's serialisation data for its copy; sent at the send rate
  // (unreliable, newest wins).
  void SendStream(int viewId, const std::string& bytes);
  // Sends per second of each copy's stream (default 10).
  void SetSendRate(int perSecond);
  int SendRate() const;

  // Cuts the connection as a failing network would, without a goodbye
  // (tests, benchmarks). With `resume` the client takes its place back
  // within the service's grace, as after a real drop; without, it stays
  // silent, so the service sees a dropped player.
  void DropConnection(bool resume);

  // Sends what is queued and runs the callbacks of what arrived. Main thread.
  void Service();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace velmora
