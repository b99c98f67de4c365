// The rooms of the room service and the players in them, without the
// transport: the service hands it each decoded message with the session it
// came from, and it answers through `send`. One thread only (the service's).
//
// What it guarantees: a relayed call or stream names its true sender (the
// message from the client names none); only the master changes the open
// flag; a networked copy is owned by its creator, and only the owner
// streams or destroys it; a closed or full room takes no one; when the
// master leaves, the player who joined next after him becomes master.
//
// With a directory (several nodes on one database) the list holds the other
// nodes' rooms too, a room name is unique across the deployment, and a
// player who asks for a room another node holds is sent there (Redirect).
// A session whose creation or join waits for the directory's answer has its
// later messages held back, so they still act in the order sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/rooms/RoomDirectory.h"
#include "server/rooms/RoomProtocol.h"

namespace velmora {

struct RoomLobbyCounters {
  std::uint64_t relayed = 0;  // remote calls and stream updates passed on
  std::uint64_t refused = 0;  // messages refused with a notice or a failure
  std::uint64_t redirected = 0;  // players sent to the node that holds their room
};

class RoomLobby {
 public:
  // The largest room; a creation asking for 0 players gets it.
  static constexpr int kMaxRoomPlayers = 16;
  // Networked copies one player may own at a time.
  static constexpr std::size_t kMaxCopiesPerPlayer = 16;

  // How a message travels (the channels of RoomProtocol.h).
  enum class Delivery { reliable, stream, lobby };
  using Send = std::function<void(std::uint32_t session, const std::string& packet, Delivery how)>;
  // `directory` (may be none: this node's rooms only) outlives the lobby.
  explicit RoomLobby(Send send, RoomDirectory* directory = nullptr);
  ~RoomLobby();

  // A welcomed session enters the lobby and is sent the room list.
  void Enter(std::uint32_t session, const std::string& playerName);
  // A room operation of an entered session (hello and resume are the
  // service's own).
  void Handle(std::uint32_t session, const room::Message& message);
  // The session is gone for good: it leaves its room, as by LeaveRoom.
  void Remove(std::uint32_t session);
  // Pushes the room list to the lobby's members if it changed since. The
  // service calls it now and then (a list per change would be a storm
  // when many rooms fill at once); a player entering the lobby gets the
  // list at once.
  void Flush();
  // Takes in the directory's answers and the other nodes' room changes.
  void Poll();

  bool InRoom(std::uint32_t session) const;
  std::size_t RoomCount() const { return rooms_.size(); }
  // The other nodes' rooms known here.
  std::size_t RemoteRoomCount() const { return remote_.size(); }
  std::size_t PlayerCount() const { return sessions_.size(); }
  const RoomLobbyCounters& counters() const { return counters_; }
  // The list as lobby members get it: open rooms with places first, oldest
  // first, then the others, at most kMaxListedRooms.
  std::vector<room::RoomEntry> Listing() const;

 private:
  struct Member {
    std::uint32_t session = 0;
    std::uint32_t actor = 0;
  };
  struct Room {
    std::uint64_t order = 0;  // creation order (across the deployment with a directory)
    std::string name;
    int maxPlayers = 2;
    bool isOpen = true;
    std::uint32_t nextActor = 1;
    std::uint32_t masterActor = 0;
    std::vector<Member> members;  // in joining order
    std::vector<room::CopyEntry> copies;
  };
  struct Session {
    std::string name;
    Room* room = nullptr;
    std::uint32_t actor = 0;
    std::uint64_t waiting = 0;  // the directory's ticket it waits on
    std::deque<room::Message> held;  // what it sent meanwhile
  };
  // A question to the directory on behalf of a session.
  struct Pending {
    enum class Kind { create, join, random };
    Kind kind = Kind::create;
    std::uint32_t session = 0;
    std::string name;  // the room's (checked) name, or empty
    int maxPlayers = 0;
    bool isOpen = true;
  };

  void HandleNow(std::uint32_t id, Session& s, const room::Message& message);
  void Ask(std::uint32_t id, Session& s, Pending pending);
  void Answered(const DirectoryEvent& e);
  void Drain(std::uint32_t id);
  // Sends the player to another node's room, or refuses a closed or full one.
  void JoinElsewhere(std::uint32_t id, const DirectoryRoom& room);
  void Redirect(std::uint32_t id, const DirectoryRoom& room, bool random);
  Room& MakeRoom(const std::string& name, int maxPlayers, bool isOpen, std::uint64_t order);
  // Tells the directory the room's state (players, open flag), or that it is gone.
  void Publish(const Room& room);
  Room* OldestOpenRoom() const;
  void Create(std::uint32_t id, Session& s, const room::CreateRoom& m);
  void Join(std::uint32_t id, Session& s, const std::string& name);
  void JoinRandom(std::uint32_t id, Session& s);
  void Leave(std::uint32_t id, Session& s, bool tellLeaver);
  void Admit(std::uint32_t id, Session& s, Room& room, bool created);
  void RelayRpc(std::uint32_t id, Session& s, const room::Rpc& m);
  void CreateCopy(std::uint32_t id, Session& s, const room::CreateCopy& m);
  void DestroyCopy(std::uint32_t id, Session& s, std::uint32_t viewId);
  void RelayStream(std::uint32_t id, Session& s, const room::Stream& m);
  void SetOpen(std::uint32_t id, Session& s, bool isOpen);

  void Refuse(std::uint32_t id, const std::string& reason);
  void ToSession(std::uint32_t id, const room::Message& m, Delivery how = Delivery::reliable);
  // To every member of `room` but `except` (0: to all).
  void ToRoom(const Room& room, const room::Message& m, std::uint32_t exceptSession,
              Delivery how = Delivery::reliable);
  std::string FreshRoomName();
  std::uint32_t SessionOfActor(const Room& room, std::uint32_t actor) const;

  Send send_;
  RoomDirectory* directory_;
  std::unordered_map<std::uint32_t, Session> sessions_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::map<std::string, DirectoryRoom> remote_;  // the other nodes' rooms
  std::unordered_map<std::uint64_t, Pending> pending_;
  std::uint64_t nextTicket_ = 1;
  std::vector<DirectoryEvent> events_;
  std::uint64_t nextOrder_ = 1;
  std::uint64_t nextAutoName_ = 1;
  bool listDirty_ = false;
  RoomLobbyCounters counters_;
};

}  // namespace velmora
