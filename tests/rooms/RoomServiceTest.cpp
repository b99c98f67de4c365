// The room service and the game's client on loopback: several clients in
// one process, each serviced as the game's frame loop does.
#include <enet/enet.h>
#include <httplib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/platform/RoomClient.h"
#include "tests/rooms/RoomTestPlayer.h"
#include "server/Backend.h"
#include "server/rooms/RoomProtocol.h"
#include "server/rooms/RoomService.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Runs a real room service on a free loopback port and connects several clients to it, each
// recording the events, calls and streams it receives. The clients make progress while Until or
// Pump services them, so a test acts on one client and then waits in Until for what another one
// sees. Pair gives the common starting point of a master and a joiner in one room. Where the
// game's client would not send what a test needs, the test drives a bare ENet peer from inside the
// wait. The last test stands apart and reaches the service through the backend.
class RoomServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { StartService({}); }

  // Can be called again by a test that needs other limits. The new service gets a new port, so
  // this has to come before the test makes its players.
  void StartService(RoomServiceConfig config) {
    // SetUp has already started the service when a test calls this with its own limits.
    service_.Stop();
    // Port 0 lets the system pick a free one; the number is read back after the start, so test
    // runs side by side do not collide.
    config.listen = "127.0.0.1:0";
    // A grace of exactly 5 is taken as not chosen and shortened to 1.5 seconds; another value is
    // kept. PastTheGraceTheOtherPlayerIsToldHeLeft counts on the 1.5.
    config.graceSeconds = config.graceSeconds == 5 ? 1.5 : config.graceSeconds;
    config.peerTimeoutMillis = 1000;
    config.logEvents = false;
    std::string error;
    ASSERT_TRUE(service_.Start(config, error)) << error;
    address_ = "127.0.0.1:" + std::to_string(service_.Port());
  }

  RoomTestPlayer& NewPlayer(const std::string& name, bool connect = true, const std::string& version = "v1.0") {
    // The players are held by pointer, so a reference returned earlier stays good when the vector
    // grows for the next player.
    players_.push_back(std::make_unique<RoomTestPlayer>(name));
    RoomTestPlayer& p = *players_.back();
    if (connect) {
      p.client.Connect(address_, version);
      // EXPECT, since gtest's ASSERT cannot be used in a function that returns a value. Players
      // whose connection is meant to fail pass connect = false and skip this wait.
      EXPECT_TRUE(Until([&] { return p.client.InLobby(); })) << name << " did not reach the lobby";
    }
    return p;
  }

  // Services every client until `done`, for at most `seconds`.
  bool Until(const std::function<bool()>& done, double seconds = 5) { return ServiceUntil(players_, done, seconds); }
  // The condition is never met, so the clients are serviced for the full time.
  void Pump(double seconds) { Until([] { return false; }, seconds); }

  // A matched pair: `a` made the room (master), `b` joined it at random.
  void Pair(RoomTestPlayer& a, RoomTestPlayer& b) {
    // Needs a lobby without an open room: the failed join shows that there is none, so the room
    // made next is the one place where the second player can land.
    a.client.JoinRandomRoom();
    ASSERT_TRUE(Until([&] { return a.Saw("randomJoinFailed"); }));
    a.client.CreateRoom("", 2, true);
    ASSERT_TRUE(Until([&] { return a.client.InRoom(); }));
    b.client.JoinRandomRoom();
    // Waits for both sides. Had it stopped at the joiner's own answer, the master might not know
    // of him yet when the test goes on.
    ASSERT_TRUE(Until([&] { return b.client.InRoom() && a.Saw("otherJoined"); }));
  }

  // Declared before the players and so destroyed after them: the clients are gone before the
  // service they talk to.
  RoomService service_;
  std::string address_;
  std::vector<std::unique_ptr<RoomTestPlayer>> players_;
};

TEST_F(RoomServiceTest, QuickMatchPairsTwoPlayersAndNamesTheRoom) {
  RoomTestPlayer& a = NewPlayer("Anna");
  RoomTestPlayer& b = NewPlayer("Ben");
  // The order counts: the connection is reported before the lobby.
  EXPECT_EQ(a.events[0], "connected");
  EXPECT_EQ(a.events[1], "joinedLobby");
  Pair(a, b);
  EXPECT_EQ(a.Find("randomJoinFailed"), "randomJoinFailed no open room to join");
  EXPECT_TRUE(a.Saw("created"));
  EXPECT_FALSE(b.Saw("created"));
  EXPECT_TRUE(a.client.IsMasterClient());
  EXPECT_FALSE(b.client.IsMasterClient());
  EXPECT_EQ(a.Find("otherJoined"), "otherJoined Ben");
  RoomInfo room = b.client.CurrentRoom();
  // Pair asked for a room with an empty name, so this name came from the service.
  EXPECT_FALSE(room.name.empty());
  EXPECT_EQ(room.name, a.client.CurrentRoom().name);
  EXPECT_EQ(room.playerCount, 2);
  EXPECT_EQ(room.maxPlayers, 2);
  std::vector<RoomPlayer> players = b.client.Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].name, "Anna");
  EXPECT_TRUE(players[0].isMaster);
  EXPECT_EQ(players[1].name, "Ben");
  // The joiner's own number must be the one under which the others know him.
  EXPECT_EQ(b.client.LocalActor(), players[1].actor);
  // On loopback a ping can round down to 0.
  EXPECT_GE(b.client.PingMillis(), 0);

  // A full room takes no third player; he makes his own.
  RoomTestPlayer& c = NewPlayer("Cid");
  c.client.JoinRandomRoom();
  EXPECT_TRUE(Until([&] { return c.Saw("randomJoinFailed"); }));
  // Joining at random just skips a full room, while asking for it by name gets the reason.
  c.client.JoinRoom(room.name);
  EXPECT_TRUE(Until([&] { return c.Saw("joinFailed"); }));
  EXPECT_EQ(c.Find("joinFailed"), "joinFailed the room " + room.name + " is full");
}

TEST_F(RoomServiceTest, NamedRoomsAreListedAndATakenNameIsRefused) {
  RoomTestPlayer& a = NewPlayer("Anna");
  RoomTestPlayer& b = NewPlayer("Ben");
  RoomTestPlayer& c = NewPlayer("Cid");
  // The spaces around the name are trimmed before it is stored, so the request for "Track 7" below
  // collides with it.
  a.client.CreateRoom("  Track 7 ", 2, true);
  ASSERT_TRUE(Until([&] { return a.client.InRoom(); }));
  EXPECT_EQ(a.client.CurrentRoom().name, "Track 7");
  // The lobby is told of the new room without asking.
  ASSERT_TRUE(Until([&] { return !b.client.RoomList().empty(); }));
  EXPECT_EQ(b.client.RoomList()[0].name, "Track 7");
  EXPECT_EQ(b.client.RoomList()[0].playerCount, 1);
  EXPECT_EQ(b.client.RoomList()[0].maxPlayers, 2);
  EXPECT_TRUE(b.client.RoomList()[0].isOpen);

  b.client.CreateRoom("Track 7", 2, true);
  ASSERT_TRUE(Until([&] { return b.Saw("createFailed"); }));
  EXPECT_EQ(b.Find("createFailed"), "createFailed a room called Track 7 already exists");
  EXPECT_FALSE(b.client.InRoom());
  // Blank after trimming, holding a control character, and 25 characters long, one over the limit.
  for (const char* bad : {"   ", "a\nb", "0123456789012345678901234"}) {
    // Otherwise the refusal of the previous name would end the wait for this one.
    c.events.clear();
    c.client.CreateRoom(bad, 2, true);
    ASSERT_TRUE(Until([&] { return c.Saw("createFailed"); })) << bad;
  }
  b.client.JoinRoom("Track 7");
  ASSERT_TRUE(Until([&] { return b.client.InRoom(); }));
  EXPECT_EQ(b.client.CurrentRoom().playerCount, 2);
  c.client.JoinRoom("Nowhere");
  ASSERT_TRUE(Until([&] { return c.Saw("joinFailed"); }));
  EXPECT_EQ(c.Find("joinFailed"), "joinFailed no room is called Nowhere");
  // The third player is still in the lobby, so the list he sees must follow the player count of a
  // room he is not in.
  ASSERT_TRUE(Until([&] { return !c.client.RoomList().empty() && c.client.RoomList()[0].playerCount == 2; }));

  // The master leaves: the other player is told and becomes master; the
  // leaver is back in the lobby.
  a.client.LeaveRoom();
  ASSERT_TRUE(Until([&] { return a.Saw("left") && b.Saw("masterChanged"); }));
  // Checked without a further wait: the leave has to be reported before the change of master that
  // ended the wait above.
  EXPECT_TRUE(b.Saw("otherLeft Anna"));
  EXPECT_TRUE(b.client.IsMasterClient());
  EXPECT_TRUE(a.client.InLobby());
  b.client.LeaveRoom();
  // A room goes from the list with its last player.
  ASSERT_TRUE(Until([&] { return b.Saw("left") && c.client.RoomList().empty(); }));
}

TEST_F(RoomServiceTest, RemoteCallsReachTheirTargetStampedWithTheTrueSender) {
  RoomTestPlayer& a = NewPlayer("Anna");
  RoomTestPlayer& b = NewPlayer("Ben");
  Pair(a, b);
  int bActor = b.client.LocalActor();
  // To the master: from the joiner to the master only.
  b.client.Rpc(1, "AskJoinRoom", RoomTarget::master, RoomArg::String("Ben"));
  ASSERT_TRUE(Until([&] { return a.calls.size() == 1; }));
  EXPECT_EQ(a.calls[0].method, "AskJoinRoom");
  EXPECT_EQ(a.calls[0].arg.kind, RoomArg::Kind::string);
  EXPECT_EQ(a.calls[0].arg.data, "Ben");
  EXPECT_EQ(a.calls[0].sender.actor, bActor);
  EXPECT_EQ(a.calls[0].sender.name, "Ben");
  EXPECT_FALSE(a.calls[0].sender.isMaster);
  // A call to the master does not come back to its caller.
  EXPECT_TRUE(b.calls.empty());
  // The master's call to the master runs at once on him, and is not sent.
  a.client.Rpc(1, "Self", RoomTarget::master, RoomArg::None());
  // No client was serviced since the call, so it can only have run inside Rpc().
  EXPECT_EQ(a.calls.size(), 2u);
  // To all: the caller runs it inside Rpc(), the other one later.
  a.client.Rpc(1, "SendStartGame", RoomTarget::all, RoomArg::None());
  ASSERT_EQ(a.calls.size(), 3u);
  EXPECT_TRUE(a.calls[2].sender.isMaster);
  // A count of one with SendStartGame first also shows that the master's call to himself did not
  // reach the joiner.
  ASSERT_TRUE(Until([&] { return b.calls.size() == 1; }));
  EXPECT_EQ(b.calls[0].method, "SendStartGame");
  EXPECT_TRUE(b.calls[0].sender.isMaster);
  // Bytes arrive as they were sent, a 128 x 128 avatar's worth included.
  std::string avatar(24 * 1024, '\0');
  // 131 is odd, so each run of 256 bytes holds every byte value once (7, 138, 13, ...), zeros
  // included. Bytes cut off at a zero or changed as text would show in the comparison.
  for (size_t i = 0; i < avatar.size(); ++i) avatar[i] = char(i * 131 + 7);
  b.client.Rpc(1, "SendSyncAvatar", RoomTarget::others, RoomArg::Bytes(avatar));
  ASSERT_TRUE(Until([&] { return a.calls.size() == 4; }));
  EXPECT_EQ(a.calls[3].arg.kind, RoomArg::Kind::bytes);
  EXPECT_EQ(a.calls[3].arg.data, avatar);
  // The three calls that crossed from one player to the other; the master's call to himself does
  // not belong to them.
  EXPECT_GE(service_.Stats().relayed, 3u);
}

TEST_F(RoomServiceTest, ARawPeerCannotPassItselfOffAsTheMaster) {
  RoomTestPlayer& a = NewPlayer("Anna");
  RoomTestPlayer& b = NewPlayer("Ben");
  Pair(a, b);
  // A hand-made client that joins and then sends a kick: whatever it puts
  // in the packet, the service names it as the sender.
  b.client.LeaveRoom();
  // The room holds two, so the bare peer can join once the service has freed this place.
  ASSERT_TRUE(Until([&] { return a.Saw("otherLeft"); }));
  // No address makes it a host that only connects out, with one peer and no bandwidth limit.
  ENetHost* host = enet_host_create(nullptr, 1, room::kChannels, 0, 0);
  ASSERT_NE(host, nullptr);
  ENetAddress addr{};
  enet_address_set_host_ip(&addr, "127.0.0.1");
  addr.port = enet_uint16(service_.Port());
  // This just begins the connection. It completes while the host is serviced, so the hello waits
  // for the connect event.
  ENetPeer* peer = enet_host_connect(host, &addr, room::kChannels, 0);
  auto send = [&](const room::Message& m) {
    std::string p = room::Encode(m);
    // ENet copies the bytes into the packet, so the string may go out of scope. The packet is
    // queued here and leaves when the host is next serviced.
    enet_peer_send(peer, 0, enet_packet_create(p.data(), p.size(), ENET_PACKET_FLAG_RELIABLE));
  };
  std::vector<room::Message> got;
  // The bare peer is not among the players that Until services, so the waits below call this from
  // their condition. The zero timeout keeps it from blocking the other clients.
  auto pumpRaw = [&] {
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        send(room::Hello{room::kProtocolVersion, "v1.0", "Mallory"});
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        room::Message m;
        std::string error;
        if (room::Decode({reinterpret_cast<char*>(e.packet->data), e.packet->dataLength}, m, error))
          got.push_back(m);
        // A received packet belongs to the receiver and is freed after decoding, whether or not it
        // was a message.
        enet_packet_destroy(e.packet);
      }
    }
  };
  // Looks through everything received so far, since nothing is removed from the list; each wait
  // below therefore asks for a kind that has not come up before.
  auto has = [&](room::Op op) {
    return std::any_of(got.begin(), got.end(), [op](const room::Message& m) {
      return std::visit([](const auto& x) { return x.op; }, m) == op;
    });
  };
  ASSERT_TRUE(Until([&] {
    pumpRaw();
    // The room list stands for having reached the lobby, from where a room can be joined.
    return has(room::Op::roomList);
  }));
  send(room::JoinRandom{});
  ASSERT_TRUE(Until([&] {
    pumpRaw();
    return has(room::Op::joined);
  }));
  // A packet with a forged sender field appended is not a message at all.
  std::string forged = room::Encode(room::Rpc{1, room::Target::others, "SendKickPlayer", room::ArgKind::string, "Anna"});
  enet_peer_send(peer, 0, enet_packet_create(forged.data(), forged.size(), ENET_PACKET_FLAG_RELIABLE));
  std::string withSender = forged + std::string("\x01\x00\x00\x00", 4);
  enet_peer_send(peer, 0, enet_packet_create(withSender.data(), withSender.size(), ENET_PACKET_FLAG_RELIABLE));
  ASSERT_TRUE(Until([&] {
    pumpRaw();
    // Waits for both outcomes: the first packet delivered as a call, the second answered with a
    // notice.
    return !a.calls.empty() && has(room::Op::notice);
  }));
  // Two packets were sent and one call arrived, so the longer one was dropped whole and not read
  // up to its extra bytes.
  ASSERT_EQ(a.calls.size(), 1u);
  EXPECT_EQ(a.calls[0].method, "SendKickPlayer");
  EXPECT_FALSE(a.calls[0].sender.isMaster);
  EXPECT_EQ(a.calls[0].sender.name, "Mallory");
  EXPECT_NE(a.calls[0].sender.actor, a.client.LocalActor());
  // Only the master opens or closes the room.
  send(room::SetRoomOpen{false});
  Pump(0.2);
  pumpRaw();
  EXPECT_TRUE(a.client.CurrentRoom().isOpen);
  // The packet with the bytes left over; the well-formed kick does not count as malformed.
  EXPECT_EQ(service_.Stats().refusedMalformed, 1u);
  enet_peer_reset(peer);
  enet_host_destroy(host);
}

TEST_F(RoomServiceTest, ClosedRoomsTakeNoOneAndCopiesAreOwnedByTheirCreator) {
  RoomTestPlayer& a = NewPlayer("Anna");
  RoomTestPlayer& b = NewPlayer("Ben");
  Pair(a, b);
  a.client.SetRoomOpen(false);
  b.client.SetRoomOpen(true);  // not his to change
  // The room must have become closed and stayed so after the joiner's request to open it.
  ASSERT_TRUE(Until([&] { return !b.client.CurrentRoom().isOpen && b.Saw("notice"); }));
  EXPECT_EQ(b.Find("notice"), "notice only the room's master opens or closes it");
  RoomTestPlayer& c = NewPlayer("Cid");
  c.client.JoinRoom(a.client.CurrentRoom().name);
  ASSERT_TRUE(Until([&] { return c.Saw("joinFailed"); }));
  EXPECT_EQ(c.Find("joinFailed"), "joinFailed the room " + a.client.CurrentRoom().name + " is closed");

  int mine = a.client.CreateCopy("PreSyncServer");
  // The owner's number is part of the copy's id: 1001 divided by 1000 gives actor 1. The id is
  // known at once, before the service has answered.
  EXPECT_EQ(mine / 1000, a.client.LocalActor());
  // The blank after "copy" keeps a "copyGone" event from matching.
  ASSERT_TRUE(Until([&] { return b.Saw("copy "); }));
  EXPECT_EQ(b.Find("copy "), "copy " + std::to_string(mine) + " PreSyncServer Anna");
  // Streams arrive at the send rate, newest wins; a stream into someone
  // else's copy goes nowhere.
  b.client.SendStream(mine, "forged");
  a.client.SendStream(mine, "old");
  // Both updates are handed over before the client is serviced, so the second replaces the first
  // and "old" is not sent.
  a.client.SendStream(mine, "frame1");
  ASSERT_TRUE(Until([&] { return !b.streams.empty(); }));
  EXPECT_EQ(b.streams[0], "frame1");
  // Sent after the first frame has arrived; sooner, it could have replaced that one and the count
  // would stop at one.
  a.client.SendStream(mine, "frame2");
  ASSERT_TRUE(Until([&] { return b.streams.size() == 2; }));
  EXPECT_EQ(b.streams[1], "frame2");
  // By now two later frames have made the trip, and the joiner's update has still not reached the
  // copy's owner.
  EXPECT_TRUE(a.streams.empty());
  // A copy goes with its owner.
  a.client.LeaveRoom();
  ASSERT_TRUE(Until([&] { return b.Saw("copyGone " + std::to_string(mine)); }));
}

TEST_F(RoomServiceTest, AnOversizedMessageIsRefusedAndTheConnectionStays) {
  RoomTestPlayer& a = NewPlayer("Anna");
  RoomTestPlayer& b = NewPlayer("Ben");
  Pair(a, b);
  // The argument alone fills the largest packet, so with the call's other fields the message is
  // over the cap.
  b.client.Rpc(1, "SendSyncAvatar", RoomTarget::others, RoomArg::Bytes(std::string(room::kMaxPacketBytes, 'x')));
  ASSERT_TRUE(Until([&] { return b.Saw("notice"); }));
  EXPECT_EQ(b.Find("notice"), "notice the message is larger than 65536 bytes");
  int copy = b.client.CreateCopy("PreSyncClient");
  b.client.SendStream(copy, std::string(room::kMaxStreamBytes + 1, 'x'));
  // Clears the notice about the call, so that the next one found is about the stream. This works
  // after SendStream because the update is examined when the client is next serviced, not inside
  // that call.
  b.events.clear();
  ASSERT_TRUE(Until([&] { return b.Saw("notice"); }));
  EXPECT_EQ(b.Find("notice"), "notice a stream update is too large");

  // Past the client's own check, the service refuses it too.
  ENetHost* host = enet_host_create(nullptr, 1, room::kChannels, 0, 0);
  ENetAddress addr{};
  enet_address_set_host_ip(&addr, "127.0.0.1");
  addr.port = enet_uint16(service_.Port());
  ENetPeer* peer = enet_host_connect(host, &addr, room::kChannels, 0);
  bool noticed = false;
  // The condition does the bare peer's work as well: each round services its host, then reports
  // whether the notice has come.
  ASSERT_TRUE(Until([&] {
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        std::string hello = room::Encode(room::Hello{room::kProtocolVersion, "v1.0", "Big"});
        // Reliable packets on one channel arrive in the order sent, so the hello is handled before
        // the oversized message queued right behind it.
        enet_peer_send(peer, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
        // 100000 letters against a cap of 65536 bytes.
        std::string big = room::Encode(room::SetName{std::string(100000, 'n')});
        enet_peer_send(peer, 0, enet_packet_create(big.data(), big.size(), ENET_PACKET_FLAG_RELIABLE));
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        room::Message m;
        std::string error;
        if (room::Decode({reinterpret_cast<char*>(e.packet->data), e.packet->dataLength}, m, error) &&
            std::holds_alternative<room::Notice>(m))
          noticed = true;
        enet_packet_destroy(e.packet);
      }
    }
    return noticed;
  }));
  // One, not three: the call and the stream above were stopped in the client and did not reach the
  // service.
  EXPECT_EQ(service_.Stats().refusedOversized, 1u);
  EXPECT_TRUE(a.client.InRoom());
  EXPECT_TRUE(b.client.InRoom());
  enet_peer_reset(peer);
  enet_host_destroy(host);
}

TEST_F(RoomServiceTest, AnotherGameVersionIsRefusedWithAReason) {
  // Made without connecting, as NewPlayer would expect him to reach the lobby.
  RoomTestPlayer& old = NewPlayer("Old", false);
  old.client.Connect(address_, "v0.9");
  ASSERT_TRUE(Until([&] { return old.Saw("lost"); }));
  EXPECT_EQ(old.Find("lost"),
            "lost this game version (v0.9) cannot race here: the room service plays v1.0. Please update the game.");
  EXPECT_FALSE(old.client.IsConnected());
  // The version is judged before the client reports a connection, so the game does not see a
  // short-lived success.
  EXPECT_FALSE(old.Saw("connected"));
  EXPECT_EQ(service_.Stats().refusedVersion, 1u);
  // Nothing listens: the player is told that too.
  RoomTestPlayer& lonely = NewPlayer("Lonely", false);
  lonely.client.Connect("127.0.0.1:1", "v1.0");
  // 8 seconds instead of the usual 5, to leave the connection attempt time to run out.
  EXPECT_TRUE(Until([&] { return lonely.Saw("lost"); }, 8));
  RoomTestPlayer& typo = NewPlayer("Typo", false);
  // An address without a port is reported through the same event as a failed connection, so the
  // game has one path to handle.
  typo.client.Connect("no port here", "v1.0");
  EXPECT_TRUE(Until([&] { return typo.Saw("lost"); }));
}

TEST_F(RoomServiceTest, ADroppedPlayerTakesHisPlaceBackWithinTheGrace) {
  RoomTestPlayer& a = NewPlayer("Anna");
  RoomTestPlayer& b = NewPlayer("Ben");
  Pair(a, b);
  // With true the client comes back for its place; with false, as in the next test, it stays away.
  b.client.DropConnection(true);
  // While he is away, what is sent to him waits for him.
  a.client.Rpc(1, "SendSyncServer", RoomTarget::others, RoomArg::None());
  // Waits for the call as well as the resume, since what was kept for him is delivered once he is
  // back.
  ASSERT_TRUE(Until([&] { return service_.Stats().resumed == 1 && !b.calls.empty(); }));
  EXPECT_EQ(b.calls[0].method, "SendSyncServer");
  EXPECT_TRUE(b.client.InRoom());
  EXPECT_FALSE(b.Saw("lost"));
  // The master must not notice the gap at all.
  EXPECT_FALSE(a.Saw("otherLeft"));
  // The way back works too: his calls still carry his name after the resume.
  b.client.Rpc(1, "SendSyncClient", RoomTarget::master, RoomArg::None());
  ASSERT_TRUE(Until([&] { return !a.calls.empty(); }));
  EXPECT_EQ(a.calls[0].sender.name, "Ben");
}

TEST_F(RoomServiceTest, PastTheGraceTheOtherPlayerIsToldHeLeft) {
  RoomTestPlayer& a = NewPlayer("Anna");
  RoomTestPlayer& b = NewPlayer("Ben");
  Pair(a, b);
  // Taken before the drop, so the measured time cannot come out shorter than the grace itself.
  auto dropped = Clock::now();
  b.client.DropConnection(false);
  ASSERT_TRUE(Until([&] { return a.Saw("otherLeft Ben"); }, 6));
  double waited = std::chrono::duration<double>(Clock::now() - dropped).count();
  EXPECT_GE(waited, 1.5);  // the place was kept for the grace
  EXPECT_EQ(service_.Stats().expired, 1u);
  // The dropped client learns of the loss on its own side, separately from the master being told.
  ASSERT_TRUE(Until([&] { return b.Saw("lost"); }, 6));
  EXPECT_FALSE(b.client.IsConnected());
  // A player who says goodbye leaves at once.
  RoomTestPlayer& c = NewPlayer("Cid");
  // The first player is still in his room, which has a free place again, so the random join leads
  // there.
  c.client.JoinRandomRoom();
  ASSERT_TRUE(Until([&] { return a.Saw("otherJoined Cid"); }));
  c.client.Disconnect();
  // One second is shorter than the grace of 1.5, so a goodbye that was treated like a drop would
  // fail here.
  EXPECT_TRUE(Until([&] { return a.Saw("otherLeft Cid"); }, 1));
}

TEST_F(RoomServiceTest, APeerThatFloodsIsSlowedThenCutOff) {
  RoomServiceConfig config;
  // Low limits, so that small loops are enough to pass them.
  config.floodRate = 50;
  config.floodBurst = 20;
  config.floodBacklog = 40;
  StartService(config);
  RoomTestPlayer& a = NewPlayer("Anna");
  RoomTestPlayer& b = NewPlayer("Ben");
  Pair(a, b);
  // A burst over the rate is slowed, not lost.
  for (int i = 0; i < 30; ++i) b.client.Rpc(1, "Burst", RoomTarget::others, RoomArg::None());
  ASSERT_TRUE(Until([&] { return a.calls.size() == 30; }));
  EXPECT_GT(service_.Stats().slowed, 0u);
  EXPECT_TRUE(b.client.IsConnected());
  // 200 calls at once are far beyond what burst and backlog can hold.
  for (int i = 0; i < 200; ++i) b.client.Rpc(1, "Flood", RoomTarget::others, RoomArg::None());
  ASSERT_TRUE(Until([&] { return b.Saw("lost"); }));
  EXPECT_EQ(b.Find("lost"), "lost too many messages: the connection was closed");
  EXPECT_EQ(service_.Stats().cutOff, 1u);
  EXPECT_TRUE(Until([&] { return a.Saw("otherLeft Ben"); }));
  // A few of the largest messages hold as many bytes as many small ones.
  RoomTestPlayer& c = NewPlayer("Cid");
  c.client.JoinRandomRoom();
  ASSERT_TRUE(Until([&] { return c.client.InRoom(); }));
  // Fewer messages than the 30 that were merely slowed above, but 24 times 60 KiB is 1440 KiB, so
  // it is the bytes held back that cut this player off.
  for (int i = 0; i < 24; ++i)
    c.client.Rpc(1, "Big", RoomTarget::others, RoomArg::Bytes(std::string(60 * 1024, char(i))));
  ASSERT_TRUE(Until([&] { return c.Saw("lost"); }));
  // The count runs on from the first player who was cut off.
  EXPECT_EQ(service_.Stats().cutOff, 2u);
}

TEST(RoomBackend, RunsTheRoomServiceOnTheHttpPortNumber) {
  Backend backend;
  BackendConfig config;
  // The process id in the file name keeps test runs side by side from sharing a database.
  config.db = "sqlite:" + (std::filesystem::temp_directory_path() /
                           ("velmora-rooms-backend-" + std::to_string(::getpid()) + ".db"))
                              .string();
  config.logRequests = false;
  config.roomService.logEvents = false;
  std::string error;
  ASSERT_TRUE(backend.Start(config, error)) << error;
  // HTTP runs over TCP and ENet over UDP, so both can listen on the same port number.
  EXPECT_EQ(backend.RoomsAddress(), "127.0.0.1:" + std::to_string(backend.Port()));
  RoomClient client;
  bool lobby = false;
  client.callbacks.joinedLobby = [&] { lobby = true; };
  client.Connect(backend.RoomsAddress(), "v1.0");
  auto end = Clock::now() + std::chrono::seconds(5);
  // There is no fixture here to service the client, so the test does it itself, with a deadline in
  // case the lobby is not reached.
  while (!lobby && Clock::now() < end) {
    client.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(lobby);
  EXPECT_EQ(backend.RoomsStats().players, 1u);
  // The room service's figures and health come with the score service's.
  httplib::Client http("127.0.0.1", backend.Port());
  auto metrics = http.Get("/metrics");
  ASSERT_TRUE(metrics);
  // The line end is part of the match, as "1" alone would also be found in 10.
  EXPECT_NE(metrics->body.find("velmora_rooms_players 1\n"), std::string::npos);
  // A refusal reason is listed while its count is still zero.
  EXPECT_NE(metrics->body.find("velmora_rooms_refusals_total{reason=\"version\"} 0"), std::string::npos);
  auto health = http.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  client.Disconnect();
  backend.Stop();
  // Drops the seven characters of "sqlite:" to get the file's path, once the backend has stopped
  // using it.
  std::filesystem::remove(config.db.substr(7));
}

}  // namespace
}  // namespace velmora
