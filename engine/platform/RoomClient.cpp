#include "engine/platform/RoomClient.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "server/rooms/ResendLog.h"
#include "server/rooms/RoomProtocol.h"

namespace velmora {

using namespace room;

namespace {

using Clock = std::chrono::steady_clock;

// ENet's disconnect data for a goodbye (the service then frees the place at
// once instead of keeping it for the grace).
constexpr enet_uint32 kGoodbye = 1;
// Silence after which the client counts its connection as dropped.
constexpr enet_uint32 kTimeoutMillis = 4000;
// Between two attempts to take a dropped session back.
constexpr auto kRetryEvery = std::chrono::milliseconds(250);
// Nodes one join may be sent on to: the directory is a moment behind the
// rooms, so a second hop can happen; more means the nodes disagree.
constexpr int kMaxHops = 3;

bool InitEnet() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = enet_initialize() == 0; });
  return ok;
}

bool ParseAddress(const std::string& text, ENetAddress& out) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  std::string host = text.substr(0, colon), port = text.substr(colon + 1);
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  int p = std::stoi(port);
  if (p <= 0 || p > 65535) return false;
  if (enet_address_set_host_ip(&out, host.c_str()) != 0 && enet_address_set_host(&out, host.c_str()) != 0)
    return false;
  out.port = enet_uint16(p);
  return true;
}

}  // namespace

struct RoomClient::Impl {
  // moving: on the way to the node that holds the room asked for (or back
  // from one that did not answer), connected as far as the game knows.
  enum class State { idle, connecting, welcomed, resuming, moving };

  RoomClient& owner;
  std::string serviceAddress;
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  ENetAddress address{};
  State state = State::idle;
  bool peerUp = false;  // the ENet connection is made (hello or resume sent)
  std::string gameVersion;
  std::string playerName = "Player";
  std::string token;
  std::uint32_t graceMillis = 0;
  bool resumeAllowed = true;
  Clock::time_point resumeUntil, nextAttempt;
  // What this client sent in the session, for a resume; and how many
  // reliable messages it had from the service.
  ResendLog sent{kResendLog, kResendLogBytes};
  std::uint32_t received = 0;
  // Bumped by Disconnect and by a lost connection, so that the rest of a
  // batch of events after either is dropped.
  std::uint64_t epoch = 0;

  bool inLobby = false;
  std::vector<RoomInfo> roomList;
  bool inRoom = false;
  RoomInfo room;
  std::uint32_t localActor = 0;
  std::uint32_t masterActor = 0;
  std::vector<PlayerEntry> players;
  std::set<std::uint32_t> ownCopies;
  std::uint32_t nextView = 1;
  std::map<std::uint32_t, std::string> pendingStream;
  std::map<std::uint32_t, Clock::time_point> lastStreamSent;
  int sendRate = 10;
  // A join sent on to another node: the room, whether a random join asked
  // for it, the node left (to go back to if the other does not answer), and
  // what the game sent meanwhile (sent once there).
  struct Move {
    std::string room;
    bool random = false;
    bool back = false;  // going back home; `failure` is told once there
    std::string failure;
    ENetAddress home{};
  } move;
  int hops = 0;
  bool joinIsRandom = false;  // the join under way stands for a random join
  std::deque<std::string> heldForMove;
  // Local outcomes, reported at the next Service().
  std::deque<std::string> localNotices;
  std::string pendingLost;

  explicit Impl(RoomClient& o) : owner(o) {}

  RoomCallbacks& cb() { return owner.callbacks; }

  RoomPlayer Player(std::uint32_t actor) const {
    RoomPlayer p;
    p.actor = int(actor);
    p.isMaster = actor == masterActor;
    for (const PlayerEntry& e : players)
      if (e.actor == actor) p.name = e.name;
    return p;
  }

  void ForgetRoom() {
    inRoom = false;
    room = {};
    localActor = masterActor = 0;
    players.clear();
    ownCopies.clear();
    pendingStream.clear();
    lastStreamSent.clear();
  }

  void Reset() {
    if (peer) enet_peer_reset(peer);
    peer = nullptr;
    if (host) enet_host_destroy(host);
    host = nullptr;
    state = State::idle;
    peerUp = false;
    token.clear();
    sent.Clear();
    received = 0;
    inLobby = false;
    roomList.clear();
    ForgetRoom();
    move = {};
    hops = 0;
    joinIsRandom = false;
    heldForMove.clear();
    ++epoch;
  }

  bool Dial() {
    if (!host) host = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host) return false;
    host->maximumPacketSize = 4 * kMaxPacketBytes;
    peer = enet_host_connect(host, &address, kChannels, 0);
    if (!peer) return false;
    enet_peer_timeout(peer, 0, kTimeoutMillis, kTimeoutMillis);
    peerUp = false;
    return true;
  }

  void SendNow(const std::string& packet, bool reliable) {
    if (!peer || !peerUp) return;
    enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), flags);
    if (p && enet_peer_send(peer, reliable ? kReliableChannel : kStreamChannel, p) != 0) enet_packet_destroy(p);
  }

  // A room operation: sent now, or kept while a dropped session is being
  // taken back (streams are not kept: a newer one will follow).
  void Send(const Message& m, bool reliable = true) {
    std::string packet = Encode(m);
    if (packet.size() > kMaxPacketBytes) {
      localNotices.push_back("the message is larger than " + std::to_string(kMaxPacketBytes) + " bytes");
      return;
    }
    if (state == State::moving) {
      if (reliable) heldForMove.push_back(std::move(packet));
      return;
    }
    if (reliable && (state == State::welcomed || state == State::resuming)) sent.Keep(packet);
    if (state == State::welcomed) SendNow(packet, reliable);
  }

  void FailJoin(bool random, const std::string& reason) {
    hops = 0;
    joinIsRandom = false;
    if (random) {
      if (cb().randomJoinFailed) cb().randomJoinFailed(reason);
    } else if (cb().joinFailed) {
      cb().joinFailed(reason);
    }
  }

  // Leaves this node (a goodbye: the place here is not kept) for `to`.
  void MoveTo(const ENetAddress& to) {
    if (peer) {
      if (peerUp) {
        enet_peer_disconnect_now(peer, kGoodbye);
      } else {
        enet_peer_reset(peer);
      }
    }
    peer = nullptr;
    peerUp = false;
    token.clear();
    sent.Clear();
    received = 0;
    inLobby = false;
    address = to;
    state = State::moving;
    ++epoch;
    if (!Dial()) MoveFailed("the room service cannot be reached");
  }

  // The node of the room did not take us: back to the one we came from,
  // which tells the game the join failed. If that one is gone too, the
  // connection is lost.
  void MoveFailed(const std::string& reason) {
    if (move.back) return Lost(reason);
    move.back = true;
    move.failure = "the room " + move.room + " cannot be reached";
    MoveTo(move.home);
  }

  void Lost(const std::string& reason) {
    bool was = state != State::idle;
    Reset();
    if (was && cb().connectionLost) cb().connectionLost(reason);
  }

  void Dropped() {
    peer = nullptr;
    peerUp = false;
    if (state == State::moving) return MoveFailed("the room service cannot be reached");
    Clock::time_point now = Clock::now();
    if (state == State::welcomed && resumeAllowed && graceMillis > 0 && !token.empty()) {
      state = State::resuming;
      // Give up a little before the service does, so a late resume is not
      // refused after the place is gone.
      resumeUntil = now + std::chrono::milliseconds(graceMillis * 9 / 10);
      nextAttempt = now;
      return;
    }
    if (state == State::resuming) {
      nextAttempt = now + kRetryEvery;
      return;
    }
    Lost(state == State::connecting ? "the room service cannot be reached"
                                    : "the connection to the room service was lost");
  }

  void OnMessage(Message& m) {
    std::visit([this](auto& msg) { Handle(msg); }, m);
  }

  void Handle(Welcome& m) {
    token = m.token;
    graceMillis = m.graceMillis;
    if (state == State::moving) {
      // A fresh session on the other node; the game saw no change of lobby.
      state = State::welcomed;
      sent.Clear();
      received = 0;
      inLobby = true;
      if (move.back) {
        FailJoin(move.random, move.failure);
      } else {
        joinIsRandom = move.random;
        Send(room::JoinRoom{move.room});
      }
      move = {};
      std::deque<std::string> held;
      held.swap(heldForMove);
      for (std::string& p : held) {
        sent.Keep(p);
        SendNow(p, true);
      }
      return;
    }
    bool resumed = m.resumed && state == State::resuming;
    state = State::welcomed;
    if (resumed) {
      std::vector<const std::string*> missed;
      if (!sent.Since(m.received, missed)) return Lost("the connection to the room service was lost");
      for (const std::string* p : missed) SendNow(*p, true);
      return;
    }
    sent.Clear();
    received = 0;
    inLobby = true;
    if (cb().connected) cb().connected();
    if (cb().joinedLobby) cb().joinedLobby();
  }
  void Handle(Refused& m) {
    if (state != State::moving) return Lost(m.reason);
    if (peer) enet_peer_reset(peer);
    peer = nullptr;
    peerUp = false;
    MoveFailed(m.reason);
  }
  void Handle(Notice& m) {
    if (cb().notice) cb().notice(m.reason);
  }
  void Handle(room::RoomList& m) {
    roomList.clear();
    for (const RoomEntry& e : m.rooms) roomList.push_back({e.name, e.playerCount, e.maxPlayers, e.isOpen});
    if (cb().roomListUpdated) cb().roomListUpdated();
  }
  void Handle(Joined& m) {
    hops = 0;
    joinIsRandom = false;
    ForgetRoom();
    inRoom = true;
    inLobby = false;
    room = {m.room, int(m.players.size()), m.maxPlayers, m.isOpen};
    localActor = m.localActor;
    masterActor = m.masterActor;
    players = m.players;
    nextView = 1;
    std::uint64_t at = epoch;
    if (m.created && cb().createdRoom) cb().createdRoom();
    if (at != epoch || !inRoom) return;
    if (cb().joinedRoom) cb().joinedRoom();
    for (const CopyEntry& c : m.copies) {
      if (at != epoch || !inRoom) return;
      if (cb().copyCreated) cb().copyCreated(int(c.viewId), c.templateName, Player(c.owner));
    }
  }
  void Handle(CreateFailed& m) {
    if (cb().createFailed) cb().createFailed(m.reason);
  }
  void Handle(JoinFailed& m) { FailJoin(joinIsRandom, m.reason); }
  void Handle(RandomJoinFailed& m) { FailJoin(true, m.reason); }
  void Handle(room::Redirect& m) {
    if (state != State::welcomed || inRoom) return;
    ENetAddress to{};
    if (++hops > kMaxHops || !ParseAddress(m.address, to))
      return FailJoin(m.random, "the room " + m.room + " cannot be reached");
    move = {};
    move.room = m.room;
    move.random = m.random;
    move.home = address;
    MoveTo(to);
  }
  void Handle(Left&) {
    if (!inRoom) return;
    ForgetRoom();
    inLobby = true;
    if (cb().leftRoom) cb().leftRoom();
  }
  void Handle(PlayerJoined& m) {
    if (!inRoom) return;
    players.push_back(m.player);
    room.playerCount = int(players.size());
    if (cb().otherPlayerJoined) cb().otherPlayerJoined(Player(m.player.actor));
  }
  void Handle(PlayerLeft& m) {
    if (!inRoom) return;
    RoomPlayer gone = Player(m.actor);
    std::erase_if(players, [&](const PlayerEntry& e) { return e.actor == m.actor; });
    room.playerCount = int(players.size());
    if (cb().otherPlayerLeft) cb().otherPlayerLeft(gone);
  }
  void Handle(MasterChanged& m) {
    if (!inRoom) return;
    masterActor = m.actor;
    if (cb().masterChanged) cb().masterChanged();
  }
  void Handle(RoomOpen& m) {
    if (inRoom) room.isOpen = m.isOpen;
  }
  void Handle(RpcFrom& m) {
    if (!inRoom || !cb().remoteCall) return;
    RoomArg arg{RoomArg::Kind(m.argKind), std::move(m.arg)};
    cb().remoteCall(int(m.viewId), m.method, arg, Player(m.sender));
  }
  void Handle(CopyCreated& m) {
    if (inRoom && cb().copyCreated) cb().copyCreated(int(m.copy.viewId), m.copy.templateName, Player(m.copy.owner));
  }
  void Handle(CopyDestroyed& m) {
    if (inRoom && cb().copyDestroyed) cb().copyDestroyed(int(m.viewId));
  }
  void Handle(StreamFrom& m) {
    if (inRoom && cb().streamReceived) cb().streamReceived(int(m.viewId), m.bytes, Player(m.owner));
  }
  // What only a client sends never arrives from the service; ignore it.
  template <class T>
  void Handle(T&) {}

  void FlushStreams(Clock::time_point now) {
    if (pendingStream.empty() || state != State::welcomed) return;
    auto interval = std::chrono::microseconds(1000000 / std::max(1, sendRate));
    for (auto it = pendingStream.begin(); it != pendingStream.end();) {
      Clock::time_point& last = lastStreamSent[it->first];
      // A little slack, so a view written on its own tick at the same rate
      // does not slip a whole tick behind.
      if (now - last < interval * 9 / 10) {
        ++it;
        continue;
      }
      last = now;
      SendNow(Encode(Stream{it->first, std::move(it->second)}), false);
      it = pendingStream.erase(it);
    }
  }

  void Service() {
    if (!pendingLost.empty()) {
      std::string reason = std::move(pendingLost);
      pendingLost.clear();
      if (cb().connectionLost) cb().connectionLost(reason);
    }
    while (!localNotices.empty()) {
      std::string reason = std::move(localNotices.front());
      localNotices.pop_front();
      if (cb().notice) cb().notice(reason);
    }
    Clock::time_point now = Clock::now();
    if (state == State::resuming && !peer) {
      if (now >= resumeUntil) return Lost("the connection to the room service was lost");
      if (now >= nextAttempt && !Dial()) nextAttempt = now + kRetryEvery;
    }
    if (!host) return;
    std::uint64_t at = epoch;
    ENetEvent e;
    while (host && at == epoch && enet_host_service(host, &e, 0) > 0) {
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
          peerUp = true;
          if (state == State::connecting || state == State::moving) {
            SendNow(Encode(Hello{kProtocolVersion, gameVersion, playerName}), true);
          } else if (state == State::resuming) {
            SendNow(Encode(Resume{kProtocolVersion, token, received}), true);
          }
          break;
        case ENET_EVENT_TYPE_RECEIVE: {
          std::string_view bytes(reinterpret_cast<const char*>(e.packet->data), e.packet->dataLength);
          Message m;
          std::string error;
          bool ok = Decode(bytes, m, error);
          bool counted = e.channelID == kReliableChannel && !std::holds_alternative<Welcome>(m) &&
                         !std::holds_alternative<Refused>(m);
          enet_packet_destroy(e.packet);
          if (ok && counted) ++received;
          if (ok) OnMessage(m);  // a malformed reply is dropped: the service never sends one
          break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
          Dropped();
          break;
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
    if (host && at == epoch) {
      FlushStreams(Clock::now());
      enet_host_flush(host);
    }
  }
};

RoomClient& RoomClient::Instance() {
  static RoomClient client;
  return client;
}

RoomClient::RoomClient() : impl_(new Impl(*this)) {}

RoomClient::~RoomClient() {
  Disconnect();
  delete impl_;
}

void RoomClient::Connect(const std::string& address, const std::string& gameVersion) {
  Impl& d = *impl_;
  if (d.state != Impl::State::idle) return;
  d.gameVersion = gameVersion;
  d.resumeAllowed = true;
  if (!InitEnet() || !ParseAddress(address, d.address) || !d.Dial()) {
    d.Reset();
    d.pendingLost = "the room service address \"" + address + "\" cannot be used";
    return;
  }
  d.state = Impl::State::connecting;
}

void RoomClient::SetServiceAddress(const std::string& address) { impl_->serviceAddress = address; }

const std::string& RoomClient::ServiceAddress() const { return impl_->serviceAddress; }

void RoomClient::Disconnect() {
  Impl& d = *impl_;
  if (d.peer && d.peerUp) {
    enet_peer_disconnect_now(d.peer, kGoodbye);
    d.peer = nullptr;
  }
  d.Reset();
}

bool RoomClient::IsConnected() const {
  return impl_->state == Impl::State::welcomed || impl_->state == Impl::State::resuming ||
         impl_->state == Impl::State::moving;
}

bool RoomClient::InLobby() const { return IsConnected() && impl_->inLobby && !impl_->inRoom; }

bool RoomClient::InRoom() const { return IsConnected() && impl_->inRoom; }

void RoomClient::CreateRoom(const std::string& name, int maxPlayers, bool isOpen) {
  if (!IsConnected()) return;
  impl_->Send(room::CreateRoom{name, std::uint8_t(std::clamp(maxPlayers, 0, 255)), isOpen});
}

void RoomClient::JoinRoom(const std::string& name) {
  if (!IsConnected()) return;
  impl_->hops = 0;
  impl_->Send(room::JoinRoom{name});
}

void RoomClient::JoinRandomRoom() {
  if (!IsConnected()) return;
  impl_->hops = 0;
  impl_->Send(room::JoinRandom{});
}

void RoomClient::LeaveRoom() {
  if (InRoom()) impl_->Send(room::LeaveRoom{});
}

void RoomClient::SetPlayerName(const std::string& name) {
  impl_->playerName = name;
  if (IsConnected()) impl_->Send(SetName{name});
}

const std::vector<RoomInfo>& RoomClient::RoomList() const { return impl_->roomList; }

RoomInfo RoomClient::CurrentRoom() const { return InRoom() ? impl_->room : RoomInfo{"", 0, 0, false}; }

void RoomClient::SetRoomOpen(bool isOpen) {
  if (InRoom()) impl_->Send(room::SetRoomOpen{isOpen});
}

std::vector<RoomPlayer> RoomClient::Players() const {
  std::vector<RoomPlayer> out;
  if (!InRoom()) return out;
  for (const PlayerEntry& e : impl_->players) out.push_back(impl_->Player(e.actor));
  return out;
}

bool RoomClient::IsMasterClient() const { return InRoom() && impl_->localActor == impl_->masterActor; }

int RoomClient::LocalActor() const { return InRoom() ? int(impl_->localActor) : 0; }

int RoomClient::PingMillis() const {
  const Impl& d = *impl_;
  return d.peer && d.peerUp ? int(d.peer->roundTripTime) : 0;
}

void RoomClient::Rpc(int viewId, const std::string& method, RoomTarget target, const RoomArg& arg) {
  Impl& d = *impl_;
  if (!InRoom()) return;
  bool runHere = target == RoomTarget::all || (target == RoomTarget::master && IsMasterClient());
  if (!(target == RoomTarget::master && IsMasterClient())) {
    room::Rpc m{std::uint32_t(viewId), room::Target(int(target)), method, ArgKind(int(arg.kind)), arg.data};
    d.Send(m);
  }
  if (runHere && callbacks.remoteCall) callbacks.remoteCall(viewId, method, arg, d.Player(d.localActor));
}

int RoomClient::CreateCopy(const std::string& templateName) {
  Impl& d = *impl_;
  if (!InRoom()) return 0;
  for (std::uint32_t tries = 1; tries < kViewsPerActor; ++tries) {
    std::uint32_t n = d.nextView;
    d.nextView = d.nextView % (kViewsPerActor - 1) + 1;
    std::uint32_t viewId = d.localActor * kViewsPerActor + n;
    if (d.ownCopies.count(viewId)) continue;
    d.ownCopies.insert(viewId);
    d.Send(room::CreateCopy{viewId, templateName});
    return int(viewId);
  }
  return 0;
}

void RoomClient::DestroyCopy(int viewId) {
  Impl& d = *impl_;
  if (!d.ownCopies.erase(std::uint32_t(viewId))) return;
  d.pendingStream.erase(std::uint32_t(viewId));
  d.lastStreamSent.erase(std::uint32_t(viewId));
  if (InRoom()) d.Send(room::DestroyCopy{std::uint32_t(viewId)});
}

void RoomClient::SendStream(int viewId, const std::string& bytes) {
  Impl& d = *impl_;
  if (!InRoom() || !d.ownCopies.count(std::uint32_t(viewId))) return;
  if (bytes.size() > kMaxStreamBytes) {
    d.localNotices.push_back("a stream update is too large");
    return;
  }
  d.pendingStream[std::uint32_t(viewId)] = bytes;
}

void RoomClient::SetSendRate(int perSecond) { impl_->sendRate = std::clamp(perSecond, 1, 60); }

int RoomClient::SendRate() const { return impl_->sendRate; }

void RoomClient::DropConnection(bool resume) {
  Impl& d = *impl_;
  if (d.state != Impl::State::welcomed) return;
  d.resumeAllowed = resume;
  // Forget the peer without telling the service, as a cut cable would.
  if (d.peer) enet_peer_reset(d.peer);
  if (resume) {
    d.Dropped();
  } else {
    // A silent client: the service times it out and then runs the grace.
    d.peer = nullptr;
    d.peerUp = false;
    d.state = Impl::State::resuming;
    d.resumeUntil = Clock::now() + std::chrono::milliseconds(d.graceMillis + kTimeoutMillis + 1000);
    d.nextAttempt = Clock::time_point::max();
  }
}

void RoomClient::Service() { impl_->Service(); }

}  // namespace velmora
