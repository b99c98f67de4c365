// Two room services of one deployment on one throwaway PostgreSQL database,
// each with its own players, as two nodes behind a load balancer: players
// who reach different nodes find, join and race in each other's rooms, room
// names are unique across both, and a node that stops or dies takes its rooms
// out of the other's list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/rooms/RoomService.h"
#include "tests/rooms/RoomTestPlayer.h"
#include "tests/server/PgCluster.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

bool Listed(const RoomClient& c, const std::string& name, RoomInfo* out = nullptr) {
  for (const RoomInfo& r : c.RoomList()) {
    if (r.name != name) continue;
    if (out) *out = r;
    return true;
  }
  return false;
}

class TwoNodeRooms : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::PgTestDatabase::ClusterDir().empty()) GTEST_SKIP() << "two nodes share a PostgreSQL database";
    std::string error;
    ASSERT_TRUE(db_.Create("rooms_" + std::to_string(::getpid()), error)) << error;
  }
  void TearDown() override {
    players_.clear();
    a_.Stop();
    b_.Stop();
    db_.Drop();
  }

  RoomServiceConfig NodeConfig() const {
    RoomServiceConfig c;
    c.listen = "127.0.0.1:0";
    c.logEvents = false;
    c.directory = db_.ConnInfo();
    c.directoryHeartbeatSeconds = 0.2;
    c.directoryExpirySeconds = 1.5;
    c.listPushMillis = 50;
    return c;
  }

  void StartNodes() {
    std::string error;
    ASSERT_TRUE(a_.Start(NodeConfig(), error)) << error;
    ASSERT_TRUE(b_.Start(NodeConfig(), error)) << error;
  }
  static std::string AddressOf(const RoomService& s) { return "127.0.0.1:" + std::to_string(s.Port()); }

  RoomTestPlayer& PlayerOn(const RoomService& node, const std::string& name) {
    players_.push_back(std::make_unique<RoomTestPlayer>(name));
    RoomTestPlayer& p = *players_.back();
    p.client.Connect(AddressOf(node), "v1.0");
    EXPECT_TRUE(Until([&] { return p.client.InLobby(); })) << name << " did not reach the lobby";
    return p;
  }

  bool Until(const std::function<bool()>& done, double seconds = 5) { return ServiceUntil(players_, done, seconds); }

  test::PgTestDatabase db_;
  RoomService a_, b_;
  std::vector<std::unique_ptr<RoomTestPlayer>> players_;
};

TEST_F(TwoNodeRooms, APlayerOnOneNodeJoinsARoomMadeOnTheOtherAndTheyRace) {
  StartNodes();
  RoomTestPlayer& bea = PlayerOn(b_, "Bea");
  RoomTestPlayer& anna = PlayerOn(a_, "Anna");
  RoomTestPlayer& cid = PlayerOn(a_, "Cid");
  bea.client.CreateRoom("Track 7", 2, true);
  ASSERT_TRUE(Until([&] { return bea.client.InRoom(); }));

  // Node A lists the room of node B as its own.
  RoomInfo seen;
  ASSERT_TRUE(Until([&] { return Listed(anna.client, "Track 7", &seen); }));
  EXPECT_EQ(seen.playerCount, 1);
  EXPECT_EQ(seen.maxPlayers, 2);
  EXPECT_TRUE(seen.isOpen);

  anna.client.JoinRoom("Track 7");
  ASSERT_TRUE(Until([&] { return anna.client.InRoom() && bea.Saw("otherJoined"); }));
  EXPECT_EQ(anna.client.CurrentRoom().name, "Track 7");
  EXPECT_EQ(bea.Find("otherJoined"), "otherJoined Anna");
  std::vector<RoomPlayer> players = anna.client.Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].name, "Bea");
  EXPECT_TRUE(players[0].isMaster);
  EXPECT_FALSE(anna.client.IsMasterClient());
  // The move between nodes is not a new connection to the game.
  EXPECT_EQ(std::count(anna.events.begin(), anna.events.end(), "connected"), 1);
  EXPECT_EQ(std::count(anna.events.begin(), anna.events.end(), "joinedLobby"), 1);
  EXPECT_FALSE(anna.Saw("lost"));
  EXPECT_FALSE(anna.Saw("created"));
  EXPECT_EQ(a_.Stats().redirected, 1u);

  // The race's exchange: calls both ways, stamped with the true sender, and
  // the live view's stream.
  anna.client.Rpc(1, "AskJoinRoom", RoomTarget::master, RoomArg::String("Anna"));
  ASSERT_TRUE(Until([&] { return bea.CallOf("AskJoinRoom"); }));
  EXPECT_EQ(bea.CallOf("AskJoinRoom")->sender.name, "Anna");
  EXPECT_EQ(bea.CallOf("AskJoinRoom")->arg.data, "Anna");
  bea.client.Rpc(1, "SendJoinRoom", RoomTarget::others, RoomArg::String("Bea;Anna"));
  ASSERT_TRUE(Until([&] { return anna.CallOf("SendJoinRoom"); }));
  EXPECT_EQ(anna.CallOf("SendJoinRoom")->arg.data, "Bea;Anna");
  EXPECT_TRUE(anna.CallOf("SendJoinRoom")->sender.isMaster);
  int view = bea.client.CreateCopy("PreSyncServer");
  ASSERT_TRUE(Until([&] { return !anna.copies.empty(); }));
  EXPECT_EQ(anna.copies[0], view);
  bea.client.SendStream(view, "frame-1");
  ASSERT_TRUE(Until([&] { return !anna.streams.empty(); }));
  EXPECT_EQ(anna.streams[0], "frame-1");

  // Closed and full: refused on node A at once, with the room's own reason.
  bea.client.SetRoomOpen(false);
  ASSERT_TRUE(Until([&] { return Listed(cid.client, "Track 7", &seen) && !seen.isOpen; }));
  EXPECT_EQ(seen.playerCount, 2);
  cid.client.JoinRoom("Track 7");
  ASSERT_TRUE(Until([&] { return cid.Saw("joinFailed"); }));
  EXPECT_EQ(cid.Find("joinFailed"), "joinFailed the room Track 7 is closed");
  EXPECT_FALSE(cid.client.InRoom());

  // The first to crash leaves; the other is told, as on one node.
  anna.client.LeaveRoom();
  ASSERT_TRUE(Until([&] { return bea.Saw("otherLeft"); }));
  EXPECT_EQ(bea.Find("otherLeft"), "otherLeft Anna");
}

TEST_F(TwoNodeRooms, QuickMatchPairsPlayersOnDifferentNodesAndNamesAreUniqueAcrossThem) {
  StartNodes();
  RoomTestPlayer& bea = PlayerOn(b_, "Bea");
  RoomTestPlayer& anna = PlayerOn(a_, "Anna");
  RoomTestPlayer& cid = PlayerOn(a_, "Cid");
  bea.client.JoinRandomRoom();
  ASSERT_TRUE(Until([&] { return bea.Saw("randomJoinFailed"); }));
  EXPECT_EQ(bea.Find("randomJoinFailed"), "randomJoinFailed no open room to join");
  bea.client.CreateRoom("", 2, true);
  ASSERT_TRUE(Until([&] { return bea.client.InRoom(); }));
  const std::string auto1 = bea.client.CurrentRoom().name;
  EXPECT_EQ(auto1.rfind("Room", 0), 0u) << auto1;

  // At once, before node A has heard of the room: the directory answers.
  anna.client.JoinRandomRoom();
  ASSERT_TRUE(Until([&] { return anna.client.InRoom() && bea.Saw("otherJoined"); }));
  EXPECT_EQ(anna.client.CurrentRoom().name, auto1);
  EXPECT_FALSE(anna.Saw("randomJoinFailed"));

  // A room named by the service on the other node gets a name of its own.
  cid.client.CreateRoom("", 2, true);
  ASSERT_TRUE(Until([&] { return cid.client.InRoom(); }));
  EXPECT_NE(cid.client.CurrentRoom().name, auto1);
  cid.client.LeaveRoom();
  ASSERT_TRUE(Until([&] { return !cid.client.InRoom() && cid.client.InLobby(); }));

  // A name taken on one node is taken on the other; free again once left.
  RoomTestPlayer& dan = PlayerOn(b_, "Dan");
  dan.client.CreateRoom("Duel", 2, true);
  ASSERT_TRUE(Until([&] { return dan.client.InRoom(); }));
  cid.client.CreateRoom("Duel", 2, true);
  ASSERT_TRUE(Until([&] { return cid.Saw("createFailed"); }));
  EXPECT_EQ(cid.Find("createFailed"), "createFailed a room called Duel already exists");
  cid.client.JoinRoom("Nowhere");
  ASSERT_TRUE(Until([&] { return cid.Saw("joinFailed"); }));
  EXPECT_EQ(cid.Find("joinFailed"), "joinFailed no room is called Nowhere");
  // The name is free once the directory has let the room go, which node A
  // shows as the room leaving its list.
  ASSERT_TRUE(Until([&] { return Listed(cid.client, "Duel"); }));
  dan.client.LeaveRoom();
  ASSERT_TRUE(Until([&] { return !dan.client.InRoom(); }));
  ASSERT_TRUE(Until([&] { return !Listed(cid.client, "Duel"); }));
  cid.client.CreateRoom("Duel", 2, true);
  ASSERT_TRUE(Until([&] { return cid.client.InRoom(); }));
  EXPECT_EQ(cid.client.CurrentRoom().name, "Duel");

  // The room that has waited longest comes first, whichever node holds it:
  // a random join on B goes to A's "Duel", made before B's own "Open".
  dan.client.CreateRoom("Open", 2, true);
  ASSERT_TRUE(Until([&] { return dan.client.InRoom(); }));
  RoomTestPlayer& eve = PlayerOn(b_, "Eve");
  ASSERT_TRUE(Until([&] { return Listed(eve.client, "Duel") && Listed(eve.client, "Open"); }));
  ASSERT_GE(eve.client.RoomList().size(), 2u);
  EXPECT_EQ(eve.client.RoomList()[0].name, "Duel");
  EXPECT_EQ(eve.client.RoomList()[1].name, "Open");
  eve.client.JoinRandomRoom();
  ASSERT_TRUE(Until([&] { return eve.client.InRoom(); }));
  EXPECT_EQ(eve.client.CurrentRoom().name, "Duel");
}

TEST_F(TwoNodeRooms, ANodeThatStopsOrDiesTakesItsRoomsOutOfTheList) {
  // A third node in a process of its own, killed outright later: made
  // before this process starts any thread, so the fork copies none.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(ready[0]);
    RoomService node;
    std::string error;
    if (!node.Start(NodeConfig(), error)) ::_exit(2);
    RoomClient ghost;
    ghost.Connect(AddressOf(node), "v1.0");
    ghost.callbacks.joinedLobby = [&] { ghost.CreateRoom("Ghost", 2, true); };
    ghost.callbacks.joinedRoom = [&] { (void)!::write(ready[1], "r", 1); };
    for (;;) {
      ghost.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } reaper{pid};
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the third node made no room";
  ::close(ready[0]);
  StartNodes();
  RoomTestPlayer& anna = PlayerOn(a_, "Anna");
  RoomTestPlayer& bea = PlayerOn(b_, "Bea");
  bea.client.CreateRoom("Lane", 2, true);
  ASSERT_TRUE(Until([&] { return Listed(anna.client, "Lane") && Listed(anna.client, "Ghost"); }));

  // A node that stops says so: its rooms go at once, not at the expiry.
  auto stopped = Clock::now();
  b_.Stop();
  ASSERT_TRUE(Until([&] { return !Listed(anna.client, "Lane"); }));
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - stopped).count(), 1.0);

  // A node that dies says nothing: its rooms go once it has been silent for
  // the expiry, and their names are free again.
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  reaper.pid = 0;
  EXPECT_TRUE(Listed(anna.client, "Ghost"));
  ASSERT_TRUE(Until([&] { return !Listed(anna.client, "Ghost"); }, 10));
  EXPECT_GE(a_.Stats().expiredNodes, 1u);
  anna.client.JoinRoom("Ghost");
  ASSERT_TRUE(Until([&] { return anna.Saw("joinFailed"); }));
  EXPECT_EQ(anna.Find("joinFailed"), "joinFailed no room is called Ghost");
  anna.client.CreateRoom("Ghost", 2, true);
  ASSERT_TRUE(Until([&] { return anna.client.InRoom(); }));
}

TEST_F(TwoNodeRooms, AJoinSentToANodeThatDoesNotAnswerFailsAndKeepsThePlayerConnected) {
  StartNodes();
  // A node that beats but cannot be reached (a wrong public address, or a
  // firewall): its room is listed, and a player sent there comes back.
  PGconn* c = PQconnectdb(db_.ConnInfo().c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK);
  PGresult* r = PQexec(c,
                       "INSERT INTO room_nodes (node, address) VALUES ('far', '127.0.0.1:9');"
                       "INSERT INTO room_directory (name, node, address, player_count, max_players, is_open)"
                       " VALUES ('Far', 'far', '127.0.0.1:9', 1, 2, true)");
  ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  RoomTestPlayer& anna = PlayerOn(a_, "Anna");
  anna.client.JoinRoom("Far");
  ASSERT_TRUE(Until([&] { return anna.Saw("joinFailed"); }, 15));
  EXPECT_EQ(anna.Find("joinFailed"), "joinFailed the room Far cannot be reached");
  EXPECT_FALSE(anna.Saw("lost"));
  EXPECT_TRUE(anna.client.InLobby());
  // Back on its node, the player plays on.
  anna.client.CreateRoom("Near", 2, true);
  ASSERT_TRUE(Until([&] { return anna.client.InRoom(); }));
}

}  // namespace
}  // namespace velmora
