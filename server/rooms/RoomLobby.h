// The rooms of the room service and the players in them, without the
// transport: the service hands it each decoded message with the session it
// came from, and it answers through `send`. One thread only (the service's).
//
// What it guarantees: a relayed call or stream names its true sender (the
// message from the client names none); only the master changes the open
// flag; a networked copy is owned by its creator, and only the owner
// streams or destroys it; a closed or full room takes no one; when the
// master leaves, the player who joined next after him becomes master.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/rooms/RoomProtocol.h"

namespace velmora {

struct RoomLobbyCounters {
  std::uint64_t relayed = 0;  // remote calls and stream updates passed on
  std::uint64_t refused = 0;  // messages refused with a notice or a failure
};

class RoomLobby {
 public:
  // The largest room; a creation asking for 0 players gets it.
  static constexpr int kMaxRoomPlayers = 16;
  // Networked copies one player may own at a time.
  static constexpr std::size_t kMaxCopiesPerPlayer = 16;

  using Send = std::function<void(std::uint32_t session, const std::string& packet, bool reliable)>;
  explicit RoomLobby(Send send);
  ~RoomLobby();

  // A welcomed session enters the lobby and is sent the room list.
  void Enter(std::uint32_t session, const std::string& playerName);
  // A room operation of an entered session (hello and resume are the
  // service's own).
  void Handle(std::uint32_t session, const room::Message& message);
  // The session is gone for good: it leaves its room, as by LeaveRoom.
  void Remove(std::uint32_t session);
  // Pushes the room list to the lobby's members if it changed since.
  void Flush();

  bool InRoom(std::uint32_t session) const;
  std::size_t RoomCount() const { return rooms_.size(); }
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
    std::uint64_t order = 0;  // creation order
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
  };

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
  void ToSession(std::uint32_t id, const room::Message& m, bool reliable = true);
  // To every member of `room` but `except` (0: to all).
  void ToRoom(const Room& room, const room::Message& m, std::uint32_t exceptSession, bool reliable = true);
  std::string FreshRoomName();
  std::uint32_t SessionOfActor(const Room& room, std::uint32_t actor) const;

  Send send_;
  std::unordered_map<std::uint32_t, Session> sessions_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::uint64_t nextOrder_ = 1;
  std::uint64_t nextAutoName_ = 1;
  bool listDirty_ = false;
  RoomLobbyCounters counters_;
};

}  // namespace velmora
