// The realtime room service: the lobby, rooms of players, remote calls and
// networked copies relayed over ENet (UDP), on a thread of its own.
//
// On top of the rooms themselves (RoomLobby) it owns what concerns a
// connection: the version check of the first message, the session token and
// the reconnection grace (a player whose connection drops keeps his place for
// a few seconds and takes it back with the token), and flood control (a peer
// over its message rate is slowed, by holding its messages back, and cut off
// when the held-back messages pile up). This header stays free of ENet.
//
//   velmora::RoomService rooms;
//   velmora::RoomServiceConfig config;
//   config.listen = "0.0.0.0:8080";
//   std::string error;
//   if (!rooms.Start(config, error)) ...
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct RoomServiceConfig {
  // HOST:PORT over UDP (IPv4); port 0 picks a free one (see Port()).
  std::string listen = "127.0.0.1:0";
  // Game versions served; any other is refused with a reason.
  std::vector<std::string> gameVersions = {"v1.0"};
  int maxPeers = 4000;
  // How long a dropped player's place is kept for him.
  double graceSeconds = 5;
  // Silence after which a connection counts as dropped.
  int peerTimeoutMillis = 4000;
  // Flood control: a message costs 1 plus 1 per 4 KiB; a peer earns
  // floodRate per second up to floodBurst. Past that its messages wait (a
  // stream update is dropped instead), and with floodBacklog waiting it is
  // cut off.
  double floodRate = 120;
  double floodBurst = 240;
  std::size_t floodBacklog = 256;
  // How often the lobby's members are sent the room list when it changed.
  int listPushMillis = 1000;
  // Several nodes of one deployment: the PostgreSQL database (postgres://...)
  // whose room directory lists every node's rooms, so that players on
  // different nodes find each other; empty: this node's rooms only.
  std::string directory;
  // HOST:PORT where players reach this node, told to those sent here from
  // another node; empty: the listen address, which must then name a host.
  std::string publicAddress;
  double directoryHeartbeatSeconds = 2;
  // A node silent this long is taken for dead and its rooms are unlisted.
  double directoryExpirySeconds = 10;
  // One JSON line per refused connection, cut-off or failed directory call;
  // to stderr when no sink is set and logEvents is true. The directory's
  // lines come from its own thread.
  bool logEvents = true;
  std::function<void(std::string_view line)> logSink;
};

struct RoomServiceStats {
  std::uint64_t rooms = 0;
  std::uint64_t players = 0;      // sessions in the lobby or a room, dropped ones in their grace included
  std::uint64_t connections = 0;  // live ENet connections
  std::uint64_t messagesIn = 0;
  std::uint64_t relayed = 0;  // remote calls and stream updates passed on
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint64_t refusedVersion = 0;
  std::uint64_t refusedOversized = 0;
  std::uint64_t refusedMalformed = 0;
  std::uint64_t refusedOther = 0;  // room operations refused (names, master-only, ownership...)
  std::uint64_t slowed = 0;        // messages held back or dropped by flood control
  std::uint64_t cutOff = 0;        // peers cut off for flooding
  std::uint64_t resumed = 0;       // sessions taken back within the grace
  std::uint64_t expired = 0;       // graces that ran out
  std::uint64_t redirected = 0;    // players sent to the node that holds their room
  std::uint64_t remoteRooms = 0;   // other nodes' rooms listed here
  std::uint64_t directoryNotifications = 0;  // room changes told by other nodes
  std::uint64_t directoryErrors = 0;         // failed directory calls
  std::uint64_t expiredNodes = 0;            // silent nodes this one unlisted
  double cpuSeconds = 0;           // the service thread's CPU time
};

class RoomService {
 public:
  RoomService();
  ~RoomService();  // stops
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  bool Start(const RoomServiceConfig& config, std::string& error);
  bool Running() const;
  int Port() const;
  // Closes every connection (each peer is told) and the socket. Safe twice.
  void Stop();

  RoomServiceStats Stats() const;
  // The counters in the Prometheus text format.
  std::string MetricsText() const;

  static bool ParseListen(const std::string& listen, std::string& host, int& port, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
