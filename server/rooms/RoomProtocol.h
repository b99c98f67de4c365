// The room service's wire format: one message per ENet packet, a one-byte
// operation code followed by the message's fields in order. Integers are
// little-endian of fixed width; strings and byte strings carry their length
// as an unsigned LEB128 number first; lists carry their count the same way.
//
// Encode and decode are pure functions of bytes, shared by the service and
// the game's client, so the two cannot drift apart and the decoder can be
// fuzzed alone. The decoder trusts nothing: an unknown code, a truncated
// field, a length beyond the packet or not in its shortest form, a flag
// that is not 0 or 1, an
// out-of-range target or argument kind, or bytes left over all refuse the
// whole message with a reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::room {

// Raised when a message changes incompatibly; a client of another
// protocol is refused at once with a reason. 2: a join may be redirected to
// another node of the deployment, which a client of 1 would not follow.
inline constexpr std::uint16_t kProtocolVersion = 2;

// Largest packet either side sends or accepts: a 128 x 128 avatar JPEG
// (the largest remote-call argument the game sends) fits with room to spare.
inline constexpr std::size_t kMaxPacketBytes = 64 * 1024;
// Largest serialisation update of a networked copy (a 60 x 80 live-view
// JPEG is 2 to 4 KiB).
inline constexpr std::size_t kMaxStreamBytes = 16 * 1024;
// Largest list of rooms pushed to the lobby.
inline constexpr std::size_t kMaxListedRooms = 100;
// A view id is owner actor x kViewsPerActor + a number from 1; the service
// checks that the owner is the sender.
inline constexpr std::uint32_t kViewsPerActor = 1000;

// Reliable messages each side keeps after sending them, so that a session
// taken back after a drop loses none (up to this many, or this many bytes).
inline constexpr std::size_t kResendLog = 256;
inline constexpr std::size_t kResendLogBytes = 128 * 1024;

// ENet channels: reliable, ordered messages on 0 (counted and kept for a
// resume); the newest-wins serialisation streams on 1; the lobby's room
// lists on 2 (reliable, but a newer list replaces an older one, so they are
// neither counted nor kept).
inline constexpr std::uint8_t kReliableChannel = 0;
inline constexpr std::uint8_t kStreamChannel = 1;
inline constexpr std::uint8_t kLobbyChannel = 2;
inline constexpr std::size_t kChannels = 3;

enum class Op : std::uint8_t {
  // client -> service
  hello = 1,
  resume,
  setName,
  createRoom,
  joinRoom,
  joinRandom,
  leaveRoom,
  setRoomOpen,
  rpc,
  createCopy,
  destroyCopy,
  stream,
  // service -> client
  welcome = 64,
  refused,
  notice,
  roomList,
  joined,
  createFailed,
  joinFailed,
  randomJoinFailed,
  left,
  playerJoined,
  playerLeft,
  masterChanged,
  roomOpen,
  rpcFrom,
  copyCreated,
  copyDestroyed,
  streamFrom,
  redirect,
};

// Whom a remote call goes to (the game's RoomTarget in the same order).
enum class Target : std::uint8_t { others = 0, master = 1, all = 2 };
// What a remote call's one argument is.
enum class ArgKind : std::uint8_t { none = 0, string = 1, bytes = 2 };

// A message is its operation code and its fields, visited in order by
// Fields() for the encoder and the decoder. Messages whose fields are the
// same share one body (`Msg`); the others spell theirs out.
template <Op O, class Body>
struct Msg : Body {
  static constexpr Op op = O;
};

struct NoFields {
  template <class F> void Fields(F&) {}
};
struct NameField {
  std::string name;
  template <class F> void Fields(F& f) { f(name); }
};
struct ReasonField {
  std::string reason;
  template <class F> void Fields(F& f) { f(reason); }
};
struct OpenField {
  bool isOpen = false;
  template <class F> void Fields(F& f) { f(isOpen); }
};
struct ActorField {
  std::uint32_t actor = 0;
  template <class F> void Fields(F& f) { f(actor); }
};
struct ViewField {
  std::uint32_t viewId = 0;
  template <class F> void Fields(F& f) { f(viewId); }
};

// --- client -> service -----------------------------------------------------

struct Hello {
  static constexpr Op op = Op::hello;
  std::uint16_t protocol = kProtocolVersion;
  std::string gameVersion;
  std::string playerName;
  template <class F> void Fields(F& f) { f(protocol), f(gameVersion), f(playerName); }
};

// Takes back a session whose connection dropped, within the grace.
// `received` counts the reliable messages this client had from the service
// in the session (the welcome not counted): the service sends it the rest.
struct Resume {
  static constexpr Op op = Op::resume;
  std::uint16_t protocol = kProtocolVersion;
  std::string token;
  std::uint32_t received = 0;
  template <class F> void Fields(F& f) { f(protocol), f(token), f(received); }
};

using SetName = Msg<Op::setName, NameField>;

struct CreateRoom {
  static constexpr Op op = Op::createRoom;
  std::string name;  // empty: the service names the room
  std::uint8_t maxPlayers = 2;
  bool isOpen = true;
  template <class F> void Fields(F& f) { f(name), f(maxPlayers), f(isOpen); }
};

using JoinRoom = Msg<Op::joinRoom, NameField>;
using JoinRandom = Msg<Op::joinRandom, NoFields>;
using LeaveRoom = Msg<Op::leaveRoom, NoFields>;
using SetRoomOpen = Msg<Op::setRoomOpen, OpenField>;

// No sender field: the service stamps the sender itself.
struct Rpc {
  static constexpr Op op = Op::rpc;
  std::uint32_t viewId = 0;
  Target target = Target::others;
  std::string method;
  ArgKind argKind = ArgKind::none;
  std::string arg;
  template <class F> void Fields(F& f) { f(viewId), f(target), f(method), f(argKind), f(arg); }
};

struct CreateCopy {
  static constexpr Op op = Op::createCopy;
  std::uint32_t viewId = 0;
  std::string templateName;
  template <class F> void Fields(F& f) { f(viewId), f(templateName); }
};

using DestroyCopy = Msg<Op::destroyCopy, ViewField>;

struct Stream {
  static constexpr Op op = Op::stream;
  std::uint32_t viewId = 0;
  std::string bytes;
  template <class F> void Fields(F& f) { f(viewId), f(bytes); }
};

// --- service -> client -----------------------------------------------------

// On a resume, `received` counts the reliable messages the service had from
// the client in the session, so the client sends it the rest.
struct Welcome {
  static constexpr Op op = Op::welcome;
  std::string token;  // what Resume sends back
  std::uint32_t graceMillis = 0;
  bool resumed = false;
  std::uint32_t received = 0;
  template <class F> void Fields(F& f) { f(token), f(graceMillis), f(resumed), f(received); }
};

// The connection is refused or cut; the service closes it after this.
using Refused = Msg<Op::refused, ReasonField>;
// One message was refused; the connection stays.
using Notice = Msg<Op::notice, ReasonField>;

struct RoomEntry {
  std::string name;
  std::uint8_t playerCount = 0;
  std::uint8_t maxPlayers = 0;
  bool isOpen = true;
  template <class F> void Fields(F& f) { f(name), f(playerCount), f(maxPlayers), f(isOpen); }
  bool operator==(const RoomEntry&) const = default;
};

struct RoomList {
  static constexpr Op op = Op::roomList;
  std::vector<RoomEntry> rooms;
  template <class F> void Fields(F& f) { f(rooms); }
};

struct PlayerEntry {
  std::uint32_t actor = 0;
  std::string name;
  template <class F> void Fields(F& f) { f(actor), f(name); }
  bool operator==(const PlayerEntry&) const = default;
};

struct CopyEntry {
  std::uint32_t viewId = 0;
  std::string templateName;
  std::uint32_t owner = 0;
  template <class F> void Fields(F& f) { f(viewId), f(templateName), f(owner); }
  bool operator==(const CopyEntry&) const = default;
};

// The room this client is now in, whole: its players (in joining order) and
// the networked copies that already exist in it.
struct Joined {
  static constexpr Op op = Op::joined;
  std::string room;
  std::uint8_t maxPlayers = 0;
  bool isOpen = true;
  bool created = false;  // this client made the room
  std::uint32_t localActor = 0;
  std::uint32_t masterActor = 0;
  std::vector<PlayerEntry> players;
  std::vector<CopyEntry> copies;
  template <class F> void Fields(F& f) {
    f(room), f(maxPlayers), f(isOpen), f(created), f(localActor), f(masterActor), f(players), f(copies);
  }
};

using CreateFailed = Msg<Op::createFailed, ReasonField>;
using JoinFailed = Msg<Op::joinFailed, ReasonField>;
using RandomJoinFailed = Msg<Op::randomJoinFailed, ReasonField>;
using Left = Msg<Op::left, NoFields>;

struct PlayerJoined {
  static constexpr Op op = Op::playerJoined;
  PlayerEntry player;
  template <class F> void Fields(F& f) { f(player); }
};

using PlayerLeft = Msg<Op::playerLeft, ActorField>;
using MasterChanged = Msg<Op::masterChanged, ActorField>;
using RoomOpen = Msg<Op::roomOpen, OpenField>;

struct RpcFrom {
  static constexpr Op op = Op::rpcFrom;
  std::uint32_t sender = 0;  // the service's stamp
  std::uint32_t viewId = 0;
  std::string method;
  ArgKind argKind = ArgKind::none;
  std::string arg;
  template <class F> void Fields(F& f) { f(sender), f(viewId), f(method), f(argKind), f(arg); }
};

struct CopyCreated {
  static constexpr Op op = Op::copyCreated;
  CopyEntry copy;
  template <class F> void Fields(F& f) { f(copy); }
};

using CopyDestroyed = Msg<Op::copyDestroyed, ViewField>;

struct StreamFrom {
  static constexpr Op op = Op::streamFrom;
  std::uint32_t owner = 0;  // the service's stamp
  std::uint32_t viewId = 0;
  std::string bytes;
  template <class F> void Fields(F& f) { f(owner), f(viewId), f(bytes); }
};

// The room asked for is held by another node of the deployment: the client
// says goodbye here, connects to `address` (HOST:PORT) and joins `room`
// there. `random` tells it that it asked for a random room, so that a room
// gone full on the way is reported as a random join that failed.
struct Redirect {
  static constexpr Op op = Op::redirect;
  std::string address;
  std::string room;
  bool random = false;
  template <class F> void Fields(F& f) { f(address), f(room), f(random); }
};

using Message = std::variant<Hello, Resume, SetName, CreateRoom, JoinRoom, JoinRandom, LeaveRoom, SetRoomOpen, Rpc,
                             CreateCopy, DestroyCopy, Stream, Welcome, Refused, Notice, RoomList, Joined,
                             CreateFailed, JoinFailed, RandomJoinFailed, Left, PlayerJoined, PlayerLeft,
                             MasterChanged, RoomOpen, RpcFrom, CopyCreated, CopyDestroyed, StreamFrom, Redirect>;

std::string Encode(const Message& message);
// False, with `out` unspecified and a reason in `error`, for anything that
// is not exactly one well-formed message.
bool Decode(std::string_view bytes, Message& out, std::string& error);
// The operation's name, for logs ("rpc", "joinRandom"); "unknown" otherwise.
const char* OpName(Op op);

}  // namespace velmora::room
