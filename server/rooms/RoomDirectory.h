// The rooms of every node of one deployment, in the PostgreSQL database the
// nodes share, so that players who reach different nodes still find each
// other's rooms. Each node lists its own rooms there (name, players, open
// flag, the address players reach the node at) and beats a heartbeat; a
// node that stops beating for the expiry is deleted by the others, and its
// rooms with it. Every change of a room row is told to the nodes by a
// trigger on the channel velmora_rooms, so each node keeps a copy of the
// other nodes' rooms current within milliseconds; a full read now and then
// heals a notification lost while listening was down.
//
// The database is only ever touched on the directory's own thread: the room
// service's thread asks and gets its answers later as events, so a slow
// database never stalls the races. This header stays free of libpq's.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora {

class PgConnection;

struct RoomDirectoryConfig {
  std::string conninfo;     // postgres://...
  std::string nodeAddress;  // HOST:PORT where players reach this node
  double heartbeatSeconds = 2;
  // A node silent this long is gone, and its rooms are no longer listed.
  double expirySeconds = 10;
  // How often the other nodes' rooms are read whole.
  double resyncSeconds = 5;
  // Told each failed database call (on the directory's thread); none: silent.
  std::function<void(const std::string& detail)> log;
};

// A room as the directory lists it.
struct DirectoryRoom {
  std::string name;
  std::string address;  // of the node that holds it
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  std::int64_t seq = 0;  // creation order across the deployment
};

struct DirectoryEvent {
  enum class Kind {
    claimed,   // answer to Claim: ok, the room's name and seq; or a taken name (!ok) or an error
    found,     // answer to Find / FindOpen: ok with the room, or none (or an error)
    changed,   // another node's room appeared or changed
    removed,   // another node's room is gone (room.name, room.address)
    snapshot,  // every room of the other nodes, replacing what was known
  };
  Kind kind = Kind::changed;
  std::uint64_t ticket = 0;
  bool ok = false;
  std::string error;  // the database could not answer
  DirectoryRoom room;
  std::vector<DirectoryRoom> rooms;
};

struct RoomDirectoryCounters {
  std::uint64_t notifications = 0;  // room changes told by other nodes
  std::uint64_t errors = 0;         // failed database calls, retried or answered as errors
  std::uint64_t expiredNodes = 0;   // silent nodes this one deleted
};

class RoomDirectory {
 public:
  // Makes the tables when missing and registers this node (dropping what
  // an earlier run at the same address left behind).
  static std::unique_ptr<RoomDirectory> Start(const RoomDirectoryConfig& config, std::string& error);
  ~RoomDirectory();  // deregisters this node: its rooms leave every list at once
  RoomDirectory(const RoomDirectory&) = delete;
  RoomDirectory& operator=(const RoomDirectory&) = delete;

  const std::string& Address() const { return config_.nodeAddress; }

  // Requests, done in order; Claim and Find are answered by an event with
  // the same ticket. An empty name claims a fresh "RoomN" unique across the
  // deployment.
  void Claim(std::uint64_t ticket, const std::string& name, int maxPlayers, bool isOpen);
  void Update(const std::string& name, int playerCount, int maxPlayers, bool isOpen);
  void Release(const std::string& name);
  void Find(std::uint64_t ticket, const std::string& name);
  // The open room with a place that has waited longest, on another node.
  void FindOpen(std::uint64_t ticket);

  // The events since the last call, in order.
  void Take(std::vector<DirectoryEvent>& out);
  RoomDirectoryCounters Counters() const;

 private:
  struct Request {
    enum class Kind { claim, update, release, find, findOpen };
    Kind kind = Kind::update;
    std::uint64_t ticket = 0;
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool isOpen = true;
  };
  struct Own {
    int playerCount = 0;
    int maxPlayers = 0;
    bool isOpen = true;
  };

  RoomDirectory() = default;
  void Push(Request request);
  void Loop();
  bool Reconnect();
  void Serve(const Request& request);
  void Claim(const Request& request);
  void Heartbeat();
  void Resync();
  void Notified(const std::string& payload);
  bool Register(bool starting, std::string& error);
  void Emit(DirectoryEvent event);
  void Failed(const std::string& what, const std::string& error);

  RoomDirectoryConfig config_;
  std::string node_;  // this run's random name
  std::string expiry_;  // config_.expirySeconds as text, for the queries
  std::unique_ptr<PgConnection> db_;
  std::unique_ptr<PgConnection> listener_;
  // This node's rooms as last written, to write them again should the
  // node's row have been taken for dead.
  std::map<std::string, Own> own_;

  mutable std::mutex mutex_;
  std::deque<Request> requests_;
  std::vector<DirectoryEvent> events_;
  RoomDirectoryCounters counters_;
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace velmora
