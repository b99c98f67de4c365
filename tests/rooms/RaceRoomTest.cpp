// The race's room manager in the real main scene, against the game's own
// room service started in-process. The other device is a room client driven
// by the test, speaking the race's remote calls as the other game would.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/picture/Picture.h"
#include "engine/picture/PictureSprites.h"
#include "engine/render/Camera.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/NetworkMagnager.h"
#include "game/Scripts/Generals/NetworkView.h"
#include "game/Scripts/Generals/RoomNetwork.h"
#include "tests/flow/GameFixture.h"
#include "tests/rooms/RoomTestPlayer.h"

namespace velmora {

// Stands in for the live view on a live-view copy: writes its next frame on
// each send tick and keeps what it reads.
class TestObserved : public Component, public NetworkObserved {
 public:
  std::string nextFrame;
  std::vector<std::string> read;
  bool writing = false;
  int starts = 0;
  static void Reflect(TypeBuilder<TestObserved>& t) { t.Method<&TestObserved::CallStart>("CallStart"); }
  void CallStart() { ++starts; }
  void SetSyncTarget(Image*, bool isWriting) override { writing = isWriting; }
  void OnSerializeNetworkView(NetworkStream& stream) override {
    if (stream.isWriting()) {
      if (!nextFrame.empty()) stream.SendNext(std::exchange(nextFrame, ""));
    } else {
      read.push_back(stream.ReceiveNext());
    }
  }
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kView = NetworkMagnager::kViewId;

class RaceRoomTest : public GameFixture {
 protected:
  // One game for the suite (content loads once a process); each test
  // starts from the menu, in the lobby, with a fresh rival.
  static void SetUpTestSuite() {
    FreshDataDir("race-room");
    Launch(LaunchOptions(7, "race0000000000000000000000000001"));
    TypeRegistry::Register<TestObserved>("TestObserved");
  }

  void SetUp() override {
    ASSERT_TRUE(started_) << error_;
    RoomNetwork::Client().LeaveRoom();
    Until([] { return !RoomNetwork::Client().InRoom(); }, 2);
    if (Modules::statusGame != StatusGame::menu) {
      // As the result box does, once the run's start animation is over.
      Modules::startViewOnline = false;
      Frames(240);
      PageMainGame::Instance()->ResetGame();
      Frames(60);
    }
    ASSERT_EQ(Modules::statusGame, StatusGame::menu);
    manager_ = Modules::networkManager.Get() ? Modules::networkManager->GetComponent<NetworkMagnager>() : nullptr;
    ASSERT_NE(manager_, nullptr);
    rival_ = std::make_unique<RoomTestPlayer>("Rival");
    rival_->client.Connect(RoomNetwork::Client().ServiceAddress(), "v1.0");
    RoomNetwork::ConnectUsingSettings();
    ASSERT_TRUE(Until([] { return RoomNetwork::Client().InLobby(); }));
    ASSERT_TRUE(Until([&] { return rival_->client.InLobby(); }));
  }
  void TearDown() override { rival_.reset(); }

  // Game frames and the rival's client, in real time, until `done`.
  bool Until(const std::function<bool()>& done, double seconds = 5, bool frames = true) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      if (frames) {
        runner_->Frame(1.0 / 60);
      } else {
        RoomNetwork::Service();  // the room client only: the run stands still
      }
      if (rival_) rival_->client.Service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // The game makes the room (master), the rival joins and asks in.
  void GameHostsRival() {
    RoomNetwork::Client().CreateRoom("", 2, true);
    ASSERT_TRUE(Until([] { return RoomNetwork::Client().InRoom(); }));
    ASSERT_EQ(Modules::listNamePlayer, std::vector<std::string>{Modules::namePlayOnline});
    rival_->client.JoinRoom(RoomNetwork::Client().CurrentRoom().name);
    ASSERT_TRUE(Until([&] { return rival_->client.InRoom(); }));
    rival_->client.Rpc(kView, "AskJoinRoom", RoomTarget::master, RoomArg::String("Rival"));
    ASSERT_TRUE(Until([&] { return rival_->CallOf("SendJoinRoom"); }));
  }

  // The start handshake with the game as master, answered as the other game
  // answers; returns once both runs have been started.
  void StartRace() {
    GameHostsRival();
    manager_->StartGame();
    ASSERT_TRUE(Until([&] { return rival_->CallOf("SendSyncServer") && !rival_->copies.empty(); }));
    rivalCopy_ = rival_->client.CreateCopy("PreSyncClient");
    rival_->client.Rpc(kView, "SendSyncClient", RoomTarget::master, RoomArg::None());
    ASSERT_TRUE(Until([&] { return Modules::startViewOnline && rival_->CallOf("SendStartGame"); }));
  }

  NetworkMagnager* manager_ = nullptr;
  std::unique_ptr<RoomTestPlayer> rival_;
  int rivalCopy_ = 0;
};

TEST_F(RaceRoomTest, MasterOnlyCallsFromTheOtherPlayerAreRefused) {
  GameHostsRival();
  std::vector<std::string> names = Modules::listNamePlayer;
  // The rival is not the master: whatever he sends in the master's place
  // changes nothing.
  rival_->client.Rpc(kView, "SendKickPlayer", RoomTarget::others, RoomArg::String(Modules::namePlayOnline));
  rival_->client.Rpc(kView, "SendJoinRoom", RoomTarget::others, RoomArg::String("Evil;Twin"));
  rival_->client.Rpc(kView, "SendSyncServer", RoomTarget::others, RoomArg::None());
  rival_->client.Rpc(kView, "SendStartGame", RoomTarget::all, RoomArg::None());
  // Nor can he reach the manager's other methods.
  rival_->client.Rpc(kView, "DisconectNetwork", RoomTarget::others, RoomArg::None());
  rival_->client.Rpc(kView, "OnPlayerLeftRoom", RoomTarget::others, RoomArg::String("Rival"));
  rival_->client.Rpc(kView, "StartGame", RoomTarget::others, RoomArg::None());
  Until([] { return false; }, 0.5);
  EXPECT_TRUE(RoomNetwork::Client().IsConnected());
  EXPECT_TRUE(RoomNetwork::Client().InRoom());
  EXPECT_EQ(Modules::listNamePlayer, names);
  EXPECT_EQ(manager_->syncWrite.Get(), nullptr);
  EXPECT_FALSE(Modules::startViewOnline);
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
}

TEST_F(RaceRoomTest, TheJoinerTakesTheMastersListAvatarAndKick) {
  rival_->client.CreateRoom("Rival's", 2, true);
  ASSERT_TRUE(Until([&] { return rival_->client.InRoom(); }));
  RoomNetwork::Client().JoinRoom("Rival's");
  ASSERT_TRUE(Until([&] { return rival_->CallOf("AskJoinRoom"); }));
  EXPECT_EQ(rival_->CallOf("AskJoinRoom")->arg.data, Modules::namePlayOnline);

  // Names with ";" come apart into more entries.
  rival_->client.Rpc(kView, "SendJoinRoom", RoomTarget::others,
                     RoomArg::String("Ri;val;" + Modules::namePlayOnline));
  ASSERT_TRUE(Until([] { return Modules::listNamePlayer.size() == 3; }));
  EXPECT_EQ(Modules::listNamePlayer[0], "Ri");

  // Avatars both ways: a large own picture travels shrunk to 128 x 128.
  Picture big;
  big.width = big.height = 300;
  big.rgba.assign(300 * 300 * 4, 200);
  Modules::fbMyAvatar = PictureSprites::Put("TestOwnAvatar", big);
  manager_->SyncAvatar();
  ASSERT_TRUE(Until([&] { return rival_->CallOf("SendSyncAvatar"); }));
  Picture sent;
  std::string error;
  ASSERT_TRUE(DecodePicture(rival_->CallOf("SendSyncAvatar")->arg.data, sent, error)) << error;
  EXPECT_EQ(sent.width, 128);
  EXPECT_EQ(sent.height, 128);
  Picture theirs;
  theirs.width = 100;
  theirs.height = 80;
  theirs.rgba.assign(100 * 80 * 4, 90);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(EncodeJpeg(theirs, 75, jpeg, error));
  Modules::fbEnemyAvatar = nullptr;
  rival_->client.Rpc(kView, "SendSyncAvatar", RoomTarget::others, RoomArg::Bytes(std::string(jpeg.begin(), jpeg.end())));
  ASSERT_TRUE(Until([] { return Modules::fbEnemyAvatar.Get() != nullptr; }));
  EXPECT_EQ(Modules::fbEnemyAvatar->rect.width, 100);
  EXPECT_EQ(Modules::fbEnemyAvatar->rect.height, 80);
  EXPECT_EQ(manager_->receiveImage.width, 100);
  // A picture far larger than an avatar is kept shrunk; garbage keeps the
  // last avatar.
  Picture huge;
  huge.width = 2000;
  huge.height = 1000;
  huge.rgba.assign(size_t(2000) * 1000 * 4, 30);
  jpeg.clear();
  ASSERT_TRUE(EncodeJpeg(huge, 50, jpeg, error));
  rival_->client.Rpc(kView, "SendSyncAvatar", RoomTarget::others, RoomArg::Bytes(std::string(jpeg.begin(), jpeg.end())));
  ASSERT_TRUE(Until([&] { return manager_->receiveImage.width == 128; }))
      << jpeg.size() << " bytes; rival: " << rival_->Find("notice") << " " << manager_->receiveImage.width;
  EXPECT_EQ(manager_->receiveImage.height, 64);
  rival_->client.Rpc(kView, "SendSyncAvatar", RoomTarget::others, RoomArg::Bytes("not a picture"));
  Until([] { return false; }, 0.3);
  EXPECT_EQ(manager_->receiveImage.width, 128);
  EXPECT_NE(Modules::fbEnemyAvatar.Get(), nullptr);

  // A kick of someone else is ignored; a kick of this player makes him leave.
  rival_->client.Rpc(kView, "SendKickPlayer", RoomTarget::others, RoomArg::String("Somebody"));
  Until([] { return false; }, 0.3);
  EXPECT_TRUE(RoomNetwork::Client().InRoom());
  rival_->client.Rpc(kView, "SendKickPlayer", RoomTarget::others, RoomArg::String(Modules::namePlayOnline));
  // The rival may hear of the leave before this client has its own answer.
  ASSERT_TRUE(Until([&] { return rival_->Saw("otherLeft") && !RoomNetwork::Client().InRoom(); }));
  EXPECT_TRUE(Modules::listNamePlayer.empty());
}

TEST_F(RaceRoomTest, TheMasterAnswersTheJoinerAndTheStartHandshakeStartsBothRuns) {
  GameHostsRival();
  EXPECT_EQ(Modules::listNamePlayer, (std::vector<std::string>{Modules::namePlayOnline, "Rival"}));
  EXPECT_EQ(rival_->CallOf("SendJoinRoom")->arg.data, Modules::namePlayOnline + ";Rival");
  EXPECT_TRUE(rival_->CallOf("SendJoinRoom")->sender.isMaster);

  // No avatar of his own: the rival is told so.
  Modules::fbMyAvatar = nullptr;
  manager_->SyncAvatar();
  ASSERT_TRUE(Until([&] { return rival_->CallOf("SendNullAvatar"); }));

  manager_->StartGame();
  ASSERT_TRUE(Until([&] { return rival_->CallOf("SendSyncServer") && !rival_->copies.empty(); }));
  EXPECT_FALSE(rival_->client.CurrentRoom().isOpen);  // closed to joins once the race starts
  EXPECT_TRUE(rival_->Saw("copy " + std::to_string(rival_->copies[0]) + " PreSyncServer"));
  GameObject* write = manager_->syncWrite.Get();
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(write->name(), "PreSyncServer(Clone)");
  EXPECT_FALSE(Modules::startViewOnline);

  rivalCopy_ = rival_->client.CreateCopy("PreSyncClient");
  rival_->client.Rpc(kView, "SendSyncClient", RoomTarget::master, RoomArg::None());
  ASSERT_TRUE(Until([&] { return Modules::startViewOnline; }));
  // The master's call to all ran on him at once: his run has started.
  EXPECT_NE(Modules::statusGame, StatusGame::menu);
  GameObject* read = manager_->syncRead.Get();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->name(), "PreSyncClient(Clone)");
  ASSERT_NE(manager_->cameraRender.Get(), nullptr);
  EXPECT_TRUE(manager_->cameraRender->gameObject()->activeInHierarchy());
  ASSERT_TRUE(Until([&] { return rival_->CallOf("SendStartGame"); }));
  EXPECT_TRUE(rival_->CallOf("SendStartGame")->sender.isMaster);

  // The live-view copies stream both ways: the game's own copy writes, the
  // rival's copy reads.
  // (In place of the copies' own live view, which needs a renderer to capture.)
  auto* mine = write->AddComponent<TestObserved>();
  auto* theirs = read->AddComponent<TestObserved>();
  write->GetComponent<NetworkView>()->observed = mine;
  read->GetComponent<NetworkView>()->observed = theirs;
  mine->nextFrame = "jpeg-of-the-game";
  ASSERT_TRUE(Until([&] { return !rival_->streams.empty(); }));
  NetworkStream got(false);
  ASSERT_TRUE(NetworkStream::Decode(rival_->streams[0], got));
  EXPECT_EQ(got.ReceiveNext(), "jpeg-of-the-game");
  NetworkStream frame(true);
  frame.SendNext("jpeg-of-the-rival");
  rival_->client.SendStream(rivalCopy_, frame.Encode());
  ASSERT_TRUE(Until([&] { return !theirs->read.empty(); }));
  EXPECT_EQ(theirs->read[0], "jpeg-of-the-rival");
  EXPECT_TRUE(mine->read.empty());

  // The rival leaves mid-race: this device leaves too and cleans up.
  rival_->client.LeaveRoom();
  ASSERT_TRUE(Until([] { return !RoomNetwork::Client().InRoom(); }, 5, false));
  Until([] { return false; }, 0.1);
  EXPECT_EQ(manager_->syncWrite.Get(), nullptr);
  EXPECT_EQ(manager_->syncRead.Get(), nullptr);
  EXPECT_TRUE(Modules::listNamePlayer.empty());
  EXPECT_FALSE(manager_->cameraRender->gameObject()->activeInHierarchy());
  EXPECT_EQ(GameObject::Find("PreSyncServer(Clone)"), nullptr);
  EXPECT_EQ(GameObject::Find("PreSyncClient(Clone)"), nullptr);
}

TEST_F(RaceRoomTest, ALostConnectionDuringARaceCountsABreakOff) {
  StartRace();
  int failBefore = Modules::failNow;
  RoomNetwork::Client().DropConnection(false);
  // The run stands still meanwhile, so no crash ends the race first.
  ASSERT_TRUE(Until([&] { return rival_->Saw("otherLeft"); }, 15, false));
  ASSERT_TRUE(Until([] { return !RoomNetwork::Client().IsConnected(); }, 8, false));
  EXPECT_EQ(Modules::failNow, failBefore + 1);
  EXPECT_EQ(manager_->syncWrite.Get(), nullptr);
  EXPECT_TRUE(Modules::listNamePlayer.empty());
}

TEST_F(RaceRoomTest, TheFirstCrashLeavesTheRoomAndTheRivalIsToldHeLeft) {
  StartRace();
  // Nobody steers: the hero runs into the first barrier; a race offers no
  // revive, so his device leaves the room.
  // The rival may hear of the leave before this client has its own answer.
  ASSERT_TRUE(Until([&] { return rival_->Saw("otherLeft") && !RoomNetwork::Client().InRoom(); }, 90));
  EXPECT_TRUE(RoomNetwork::Client().IsConnected());
  EXPECT_EQ(Modules::failNow, 0);
}

}  // namespace
}  // namespace velmora
