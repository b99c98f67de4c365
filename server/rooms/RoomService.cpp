#include "server/rooms/RoomService.h"

#include <enet/enet.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

#include "server/rooms/RoomDirectory.h"
#include "server/rooms/RoomLobby.h"
#include "server/rooms/RoomNames.h"
#include "server/rooms/RoomProtocol.h"
#include "server/rooms/ResendLog.h"

namespace velmora {

using namespace room;

namespace {

using Clock = std::chrono::steady_clock;

// ENet's disconnect data: a client that says goodbye leaves at once; any
// other drop keeps the player's place for the grace.
constexpr enet_uint32 kGoodbye = 1;
// ENet itself drops anything beyond this before reassembling it; between
// kMaxPacketBytes and this a message is refused with a notice.
constexpr std::size_t kEnetPacketLimit = 4 * kMaxPacketBytes;
constexpr int kSocketBuffer = 8 * 1024 * 1024;
// Held-back bytes past which a flooding peer is cut off, however few its
// messages: a handful of the largest would otherwise hold megabytes.
constexpr std::size_t kMaxBacklogBytes = 1024 * 1024;
// A connection that has not said hello by then is closed.
constexpr auto kHelloDeadline = std::chrono::seconds(5);

std::once_flag enetOnce;

bool InitEnet(std::string& error) {
  static bool ok = false;
  std::call_once(enetOnce, [] { ok = enet_initialize() == 0; });
  if (!ok) error = "the network layer (ENet) did not start";
  return ok;
}

std::string NewToken() {
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string t;
  for (int i = 0; i < 8; ++i) {
    unsigned v = rd();
    for (int k = 0; k < 4; ++k) {
      t.push_back(hex[(v >> (8 * k + 4)) & 0xF]);
      t.push_back(hex[(v >> (8 * k)) & 0xF]);
    }
  }
  return t;
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::string JsonEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (std::uint8_t(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(std::uint8_t(c)));
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

struct RoomService::Impl {
  struct Session {
    std::uint32_t id = 0;
    ENetPeer* peer = nullptr;  // none while dropped, in the grace
    bool welcomed = false;
    std::string token;
    Clock::time_point helloDeadline;
    Clock::time_point graceEnds;
    double tokens = 0;
    Clock::time_point refilled;
    std::deque<std::string> backlog;  // held back by flood control
    std::size_t backlogBytes = 0;
    // What it was sent, for a resume; and how much it sent us.
    ResendLog sent{kResendLog, kResendLogBytes};
    std::uint32_t received = 0;
  };

  RoomServiceConfig config;
  ENetHost* host = nullptr;
  int port = 0;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};

  std::unique_ptr<RoomDirectory> directory;
  std::unique_ptr<RoomLobby> lobby;
  Clock::time_point nextListPush;
  std::unordered_map<std::uint32_t, Session> sessions;
  std::unordered_map<std::string, std::uint32_t> byToken;
  std::uint32_t nextSession = 1;

  // Published by the service thread, read by Stats().
  struct Atomics {
    std::atomic<std::uint64_t> rooms{0}, players{0}, connections{0}, messagesIn{0}, relayed{0}, bytesIn{0},
        bytesOut{0}, refusedVersion{0}, refusedOversized{0}, refusedMalformed{0}, refusedOther{0}, slowed{0},
        cutOff{0}, resumed{0}, expired{0}, cpuMicros{0}, redirected{0}, remoteRooms{0};
  } stats;

  void Log(const std::string& event, const std::string& detail) {
    if (!config.logEvents && !config.logSink) return;
    std::string line = "{\"event\":\"" + event + "\",\"detail\":\"" + JsonEscape(detail) + "\"}\n";
    if (config.logSink) {
      config.logSink(line);
    } else {
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
  }

  void Run() {
    while (!stop.load(std::memory_order_relaxed)) {
      ENetEvent e;
      int r = enet_host_service(host, &e, 2);
      while (r > 0) {
        OnEvent(e);
        r = enet_host_check_events(host, &e);
      }
      lobby->Poll();
      Clock::time_point now = Clock::now();
      Timers(now);
      if (now >= nextListPush) {
        lobby->Flush();
        nextListPush = now + std::chrono::milliseconds(config.listPushMillis);
      }
      enet_host_flush(host);
      Publish();
    }
    for (auto& [id, s] : sessions)
      if (s.peer) enet_peer_disconnect_now(s.peer, 0);
    enet_host_flush(host);
  }

  void Publish() {
    stats.rooms.store(lobby->RoomCount(), std::memory_order_relaxed);
    stats.players.store(lobby->PlayerCount(), std::memory_order_relaxed);
    stats.relayed.store(lobby->counters().relayed, std::memory_order_relaxed);
    stats.refusedOther.store(lobby->counters().refused, std::memory_order_relaxed);
    stats.redirected.store(lobby->counters().redirected, std::memory_order_relaxed);
    stats.remoteRooms.store(lobby->RemoteRoomCount(), std::memory_order_relaxed);
    stats.cpuMicros.store(std::uint64_t(ThreadCpuSeconds() * 1e6), std::memory_order_relaxed);
  }

  void OnEvent(ENetEvent& e) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        std::uint32_t id = nextSession++;
        Session& s = sessions[id];
        s.id = id;
        s.peer = e.peer;
        s.helloDeadline = Clock::now() + kHelloDeadline;
        s.tokens = config.floodBurst;
        s.refilled = Clock::now();
        e.peer->data = reinterpret_cast<void*>(std::uintptr_t(id));
        enet_peer_timeout(e.peer, 0, enet_uint32(config.peerTimeoutMillis), enet_uint32(config.peerTimeoutMillis));
        stats.connections.fetch_add(1, std::memory_order_relaxed);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        std::uint32_t id = std::uint32_t(reinterpret_cast<std::uintptr_t>(e.peer->data));
        std::string bytes(reinterpret_cast<const char*>(e.packet->data), e.packet->dataLength);
        enet_packet_destroy(e.packet);
        stats.messagesIn.fetch_add(1, std::memory_order_relaxed);
        stats.bytesIn.fetch_add(bytes.size(), std::memory_order_relaxed);
        if (id) Receive(id, std::move(bytes), e.channelID == kReliableChannel);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        std::uint32_t id = std::uint32_t(reinterpret_cast<std::uintptr_t>(e.peer->data));
        e.peer->data = nullptr;
        stats.connections.fetch_sub(1, std::memory_order_relaxed);
        if (id) Dropped(id, e.data == kGoodbye);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  void Receive(std::uint32_t id, std::string bytes, bool reliable) {
    auto it = sessions.find(id);
    if (it == sessions.end()) return;
    Session& s = it->second;
    if (reliable && s.welcomed) ++s.received;
    Refill(s, Clock::now());
    double cost = 1.0 + double(bytes.size()) / 4096.0;
    if (bytes.size() > kMaxPacketBytes) {
      // Refused at once rather than held: it would only take room.
      s.tokens -= cost;
      stats.refusedOversized.fetch_add(1, std::memory_order_relaxed);
      if (s.welcomed)
        Send(s.id, Encode(Notice{"the message is larger than " + std::to_string(kMaxPacketBytes) + " bytes"}));
      return;
    }
    if (s.backlog.empty() && s.tokens >= cost) {
      s.tokens -= cost;
      Process(s, bytes);
      return;
    }
    stats.slowed.fetch_add(1, std::memory_order_relaxed);
    // An old stream update is worth nothing once a newer one follows.
    if (!bytes.empty() && Op(std::uint8_t(bytes[0])) == Op::stream) return;
    s.backlogBytes += bytes.size();
    s.backlog.push_back(std::move(bytes));
    if (s.backlog.size() > config.floodBacklog || s.backlogBytes > kMaxBacklogBytes) {
      stats.cutOff.fetch_add(1, std::memory_order_relaxed);
      Log("room_cut_off", "session " + std::to_string(id) + " sent too many messages");
      Close(s, "too many messages: the connection was closed");
    }
  }

  void Refill(Session& s, Clock::time_point now) {
    double seconds = std::chrono::duration<double>(now - s.refilled).count();
    s.refilled = now;
    s.tokens = std::min(config.floodBurst, s.tokens + seconds * config.floodRate);
  }

  void DrainBacklog(Session& s, Clock::time_point now) {
    if (s.backlog.empty()) return;
    std::uint32_t id = s.id;
    Refill(s, now);
    while (!s.backlog.empty()) {
      double cost = 1.0 + double(s.backlog.front().size()) / 4096.0;
      if (s.tokens < cost) break;
      s.tokens -= cost;
      std::string bytes = std::move(s.backlog.front());
      s.backlog.pop_front();
      s.backlogBytes -= bytes.size();
      Process(s, bytes);
      if (!sessions.count(id)) return;  // closed by that message
    }
  }

  void Process(Session& s, const std::string& bytes) {
    Message m;
    std::string error;
    if (!Decode(bytes, m, error)) {
      stats.refusedMalformed.fetch_add(1, std::memory_order_relaxed);
      if (!s.welcomed) return Close(s, "not a Velmora room client");
      Send(s.id, Encode(Notice{"a malformed message: " + error}));
      return;
    }
    if (!s.welcomed) return Greet(s, m);
    if (std::holds_alternative<Hello>(m) || std::holds_alternative<Resume>(m)) {
      stats.refusedOther.fetch_add(1, std::memory_order_relaxed);
      Send(s.id, Encode(Notice{"already connected"}));
      return;
    }
    lobby->Handle(s.id, m);
  }

  // The first message of a connection: a hello with a version we serve, or a
  // resume with a live token.
  void Greet(Session& s, const Message& m) {
    if (const auto* hello = std::get_if<Hello>(&m)) {
      if (hello->protocol != kProtocolVersion || std::find(config.gameVersions.begin(), config.gameVersions.end(),
                                                           hello->gameVersion) == config.gameVersions.end()) {
        stats.refusedVersion.fetch_add(1, std::memory_order_relaxed);
        std::string served = config.gameVersions.empty() ? "none" : config.gameVersions.front();
        Log("room_version_refused", "game version " + hello->gameVersion);
        return Close(s, "this game version (" + hello->gameVersion + ") cannot race here: the room service plays " +
                            served + ". Please update the game.");
      }
      std::string name, reason;
      if (!CheckName(hello->playerName, "player name", name, reason)) name = "Player" + std::to_string(s.id);
      s.welcomed = true;
      s.token = NewToken();
      byToken[s.token] = s.id;
      SendRaw(s, Encode(Welcome{s.token, std::uint32_t(config.graceSeconds * 1000), false, 0}));
      lobby->Enter(s.id, name);
      return;
    }
    if (const auto* resume = std::get_if<Resume>(&m)) {
      auto t = byToken.find(resume->token);
      if (resume->protocol != kProtocolVersion || t == byToken.end() || t->second == s.id) {
        return Close(s, "the race session has ended: connect again");
      }
      Session& old = sessions[t->second];
      std::vector<const std::string*> missed;
      if (!old.sent.Since(resume->received, missed)) {
        // Too much went by to replay it: the place is lost.
        End(old.id);
        return Close(s, "the race session has ended: connect again");
      }
      // The new connection takes the session over; the entry made for it
      // at connect goes.
      if (old.peer) {
        old.peer->data = nullptr;
        enet_peer_disconnect_now(old.peer, 0);
        stats.connections.fetch_sub(1, std::memory_order_relaxed);
      }
      old.peer = s.peer;
      old.peer->data = reinterpret_cast<void*>(std::uintptr_t(old.id));
      old.graceEnds = {};
      sessions.erase(s.id);  // `s` is gone from here on
      stats.resumed.fetch_add(1, std::memory_order_relaxed);
      SendRaw(old, Encode(Welcome{old.token, std::uint32_t(config.graceSeconds * 1000), true, old.received}));
      for (const std::string* p : missed) SendRaw(old, *p);
      return;
    }
    Close(s, "the first message must be a hello");
  }

  void Dropped(std::uint32_t id, bool goodbye) {
    auto it = sessions.find(id);
    if (it == sessions.end()) return;
    Session& s = it->second;
    s.peer = nullptr;
    if (!goodbye && s.welcomed && lobby->InRoom(id) && config.graceSeconds > 0) {
      s.graceEnds = Clock::now() + std::chrono::milliseconds(int(config.graceSeconds * 1000));
      return;
    }
    End(id);
  }

  // The session is over: out of its room, its token void.
  void End(std::uint32_t id) {
    auto it = sessions.find(id);
    if (it == sessions.end()) return;
    if (it->second.welcomed) lobby->Remove(id);
    byToken.erase(it->second.token);
    sessions.erase(it);
  }

  void Close(Session& s, const std::string& reason) {
    if (s.peer) {
      SendRaw(s, Encode(Refused{reason}));
      s.peer->data = nullptr;
      enet_peer_disconnect_later(s.peer, 0);
    }
    End(s.id);
  }

  void Timers(Clock::time_point now) {
    std::vector<std::uint32_t> expired, silent;
    for (auto& [id, s] : sessions) {
      if (!s.peer) {
        if (now >= s.graceEnds) expired.push_back(id);
        continue;
      }
      if (!s.welcomed && now >= s.helloDeadline) silent.push_back(id);
    }
    for (std::uint32_t id : expired) {
      stats.expired.fetch_add(1, std::memory_order_relaxed);
      End(id);
    }
    for (std::uint32_t id : silent)
      if (auto it = sessions.find(id); it != sessions.end()) Close(it->second, "no hello in time");
    std::vector<std::uint32_t> waiting;
    for (auto& [id, s] : sessions)
      if (!s.backlog.empty()) waiting.push_back(id);
    for (std::uint32_t id : waiting)
      if (auto it = sessions.find(id); it != sessions.end()) DrainBacklog(it->second, now);
  }

  // A message of the session: kept for a resume if it is a counted one,
  // sent if the player is connected.
  void Send(std::uint32_t id, const std::string& packet, RoomLobby::Delivery how = RoomLobby::Delivery::reliable) {
    auto it = sessions.find(id);
    if (it == sessions.end()) return;
    Session& s = it->second;
    if (how == RoomLobby::Delivery::reliable && s.welcomed) s.sent.Keep(packet);
    SendRaw(s, packet, how);
  }

  void SendRaw(Session& s, const std::string& packet, RoomLobby::Delivery how = RoomLobby::Delivery::reliable) {
    if (!s.peer) return;
    bool stream = how == RoomLobby::Delivery::stream;
    enet_uint8 channel = stream ? kStreamChannel : how == RoomLobby::Delivery::lobby ? kLobbyChannel : kReliableChannel;
    ENetPacket* p =
        enet_packet_create(packet.data(), packet.size(), stream ? ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT : ENET_PACKET_FLAG_RELIABLE);
    if (!p) return;
    if (enet_peer_send(s.peer, channel, p) != 0) {
      enet_packet_destroy(p);
      return;
    }
    stats.bytesOut.fetch_add(packet.size(), std::memory_order_relaxed);
  }
};

RoomService::RoomService() = default;

RoomService::~RoomService() { Stop(); }

bool RoomService::ParseListen(const std::string& listen, std::string& host, int& port, std::string& error) {
  std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    error = "the room service address \"" + listen + "\" is not HOST:PORT";
    return false;
  }
  host = listen.substr(0, colon);
  std::string p = listen.substr(colon + 1);
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos || std::stoi(p) > 65535) {
    error = "the room service address \"" + listen + "\" has no port from 0 to 65535";
    return false;
  }
  port = std::stoi(p);
  if (host.front() == '[') {
    error = "the room service listens on IPv4 only (\"" + listen + "\")";
    return false;
  }
  return true;
}

bool RoomService::Start(const RoomServiceConfig& config, std::string& error) {
  if (impl_) {
    error = "the room service is already running";
    return false;
  }
  std::string hostName;
  int port = 0;
  if (!ParseListen(config.listen, hostName, port, error)) return false;
  if (!InitEnet(error)) return false;
  ENetAddress address{};
  if (hostName == "0.0.0.0" || hostName == "*") {
    address.host = ENET_HOST_ANY;
  } else if (enet_address_set_host_ip(&address, hostName.c_str()) != 0 &&
             enet_address_set_host(&address, hostName.c_str()) != 0) {
    error = "the room service address \"" + hostName + "\" is not known";
    return false;
  }
  address.port = enet_uint16(port);
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  int peers = std::clamp(config.maxPeers, 1, int(ENET_PROTOCOL_MAXIMUM_PEER_ID));
  impl->host = enet_host_create(&address, size_t(peers), kChannels, 0, 0);
  if (!impl->host) {
    error = "the room service cannot listen on UDP " + config.listen + " (is the port taken?)";
    return false;
  }
  impl->host->maximumPacketSize = kEnetPacketLimit;
  // One socket carries every race: ENet's 256 KiB buffers hold a few
  // milliseconds of a thousand live views, so a short stall of the thread
  // would drop datagrams in the kernel.
  enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_RCVBUF, kSocketBuffer);
  enet_socket_set_option(impl->host->socket, ENET_SOCKOPT_SNDBUF, kSocketBuffer);
  ENetAddress bound{};
  if (enet_socket_get_address(impl->host->socket, &bound) == 0) {
    impl->port = bound.port;
  } else {
    impl->port = port;
  }
  if (!config.directory.empty()) {
    RoomDirectoryConfig d;
    d.conninfo = config.directory;
    d.nodeAddress = config.publicAddress;
    if (d.nodeAddress.empty()) {
      if (hostName == "0.0.0.0" || hostName == "*") {
        error = "the room service listens on every address (" + config.listen +
                "): name the address players reach this node at (--rooms-public HOST:PORT)";
        enet_host_destroy(impl->host);
        return false;
      }
      d.nodeAddress = hostName + ":" + std::to_string(impl->port);
    }
    d.heartbeatSeconds = config.directoryHeartbeatSeconds;
    d.expirySeconds = config.directoryExpirySeconds;
    d.resyncSeconds = std::max(1.0, config.directoryExpirySeconds / 2);
    Impl* logger = impl.get();
    d.log = [logger](const std::string& detail) { logger->Log("room_directory_error", detail); };
    impl->directory = RoomDirectory::Start(d, error);
    if (!impl->directory) {
      enet_host_destroy(impl->host);
      return false;
    }
  }
  Impl* self = impl.get();
  impl->lobby = std::make_unique<RoomLobby>(
      [self](std::uint32_t id, const std::string& p, RoomLobby::Delivery how) { self->Send(id, p, how); },
      impl->directory.get());
  impl->running = true;
  impl->thread = std::thread([self] { self->Run(); });
  impl_ = std::move(impl);
  return true;
}

bool RoomService::Running() const { return impl_ && impl_->running; }

int RoomService::Port() const { return impl_ ? impl_->port : 0; }

void RoomService::Stop() {
  if (!impl_) return;
  impl_->stop = true;
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->lobby.reset();
  impl_->directory.reset();  // this node's rooms leave every node's list
  enet_host_destroy(impl_->host);
  impl_.reset();
}

RoomServiceStats RoomService::Stats() const {
  RoomServiceStats out;
  if (!impl_) return out;
  const auto& a = impl_->stats;
  auto get = [](const std::atomic<std::uint64_t>& v) { return v.load(std::memory_order_relaxed); };
  out.rooms = get(a.rooms);
  out.players = get(a.players);
  out.connections = get(a.connections);
  out.messagesIn = get(a.messagesIn);
  out.relayed = get(a.relayed);
  out.bytesIn = get(a.bytesIn);
  out.bytesOut = get(a.bytesOut);
  out.refusedVersion = get(a.refusedVersion);
  out.refusedOversized = get(a.refusedOversized);
  out.refusedMalformed = get(a.refusedMalformed);
  out.refusedOther = get(a.refusedOther);
  out.slowed = get(a.slowed);
  out.cutOff = get(a.cutOff);
  out.resumed = get(a.resumed);
  out.expired = get(a.expired);
  out.cpuSeconds = double(get(a.cpuMicros)) * 1e-6;
  out.redirected = get(a.redirected);
  out.remoteRooms = get(a.remoteRooms);
  if (impl_->directory) {
    RoomDirectoryCounters d = impl_->directory->Counters();
    out.directoryNotifications = d.notifications;
    out.directoryErrors = d.errors;
    out.expiredNodes = d.expiredNodes;
  }
  return out;
}

std::string RoomService::MetricsText() const {
  RoomServiceStats s = Stats();
  std::string out;
  auto line = [&out](const char* name, const char* type, const char* help, const std::string& labels, double v) {
    if (type) {
      out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out += std::string(name) + labels + " " + buf + "\n";
  };
  line("velmora_rooms_open", "gauge", "Rooms that exist now.", "", double(s.rooms));
  line("velmora_rooms_players", "gauge", "Players in the lobby or a room, dropped ones in their grace included.", "",
       double(s.players));
  line("velmora_rooms_connections", "gauge", "Live connections.", "", double(s.connections));
  line("velmora_rooms_messages_received_total", "counter", "Messages received.", "", double(s.messagesIn));
  line("velmora_rooms_messages_relayed_total", "counter", "Remote calls and stream updates relayed.", "",
       double(s.relayed));
  line("velmora_rooms_bytes_total", "counter", "Message bytes.", "{direction=\"in\"}", double(s.bytesIn));
  line("velmora_rooms_bytes_total", nullptr, "", "{direction=\"out\"}", double(s.bytesOut));
  line("velmora_rooms_refusals_total", "counter", "Messages or connections refused.", "{reason=\"version\"}",
       double(s.refusedVersion));
  line("velmora_rooms_refusals_total", nullptr, "", "{reason=\"oversized\"}", double(s.refusedOversized));
  line("velmora_rooms_refusals_total", nullptr, "", "{reason=\"malformed\"}", double(s.refusedMalformed));
  line("velmora_rooms_refusals_total", nullptr, "", "{reason=\"room\"}", double(s.refusedOther));
  line("velmora_rooms_refusals_total", nullptr, "", "{reason=\"flood\"}", double(s.cutOff));
  line("velmora_rooms_slowed_total", "counter", "Messages held back or dropped by flood control.", "",
       double(s.slowed));
  line("velmora_rooms_resumed_total", "counter", "Dropped sessions taken back within the grace.", "",
       double(s.resumed));
  line("velmora_rooms_grace_expired_total", "counter", "Graces that ran out.", "", double(s.expired));
  line("velmora_rooms_cpu_seconds_total", "counter", "CPU time of the room service thread.", "", s.cpuSeconds);
  line("velmora_rooms_redirects_total", "counter", "Players sent to the node that holds the room they asked for.", "",
       double(s.redirected));
  line("velmora_rooms_remote_listed", "gauge", "Other nodes' rooms in this node's list.", "", double(s.remoteRooms));
  line("velmora_rooms_directory_notifications_total", "counter", "Room changes told by other nodes.", "",
       double(s.directoryNotifications));
  line("velmora_rooms_directory_errors_total", "counter", "Failed calls to the room directory's database.", "",
       double(s.directoryErrors));
  line("velmora_rooms_directory_expired_nodes_total", "counter", "Silent nodes this node unlisted.", "",
       double(s.expiredNodes));
  return out;
}

}  // namespace velmora
