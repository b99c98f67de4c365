// The lobby of named rooms and the room box, in the real main scene against
// the game's own room service, with scripted players for the other side.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/NetworkMagnager.h"
#include "game/Scripts/Generals/RoomNetwork.h"
#include "game/Scripts/MainGame/MessageNetwork.h"
#include "game/Scripts/MainGame/MessageRoom.h"
#include "game/Scripts/OtherPage/ButtonRoom.h"
#include "tests/flow/GameFixture.h"
#include "tests/rooms/RoomTestPlayer.h"

using namespace velmora;

namespace {

using Clock = std::chrono::steady_clock;

// Plays the lobby in one running game that all tests of the suite share, with scripted clients as
// the other players on the same room service. Each test enters through the quick match's box,
// leaves any room that put it in, and then works on the lobby and room boxes. Everything that
// crosses the service is awaited with Until, which steps the game and the scripted clients
// together. TearDown has to bring the game back out of the room and the lobby, or the next test
// would start from there.
class LobbyTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("lobby");
    Launch(LaunchOptions(3, "lobby000000000000000000000000001"));
  }

  void SetUp() override {
    ASSERT_TRUE(started_) << error_;
    Modules::namePlayOnline = "Me";
    // The lobby is reached from the quick match's box.
    PageMainGame::Instance()->ButtonOnlineClick();
    // Either state will do: the quick match may already have gone on from the lobby into a room by
    // the time this is checked.
    ASSERT_TRUE(Until([] { return RoomNetwork::Client().InLobby() || RoomNetwork::Client().InRoom(); }));
    GameObject* find = Modules::GetChildObject(GameObject::Find("Canvas"), "FindOpponent");
    ASSERT_NE(find, nullptr);
    find->SendMessage("ButtonLobby");
    // The lobby button may have a room to leave first, so the boxes are looked up only once the
    // client is out of it.
    ASSERT_TRUE(Until([] { return !RoomNetwork::Client().InRoom(); }));
    lobby_ = Box<MessageNetwork>("Network");
    room_ = Box<MessageRoom>("Room");
    ASSERT_NE(lobby_, nullptr);
    ASSERT_TRUE(lobby_->gameObject()->activeInHierarchy());
  }
  void TearDown() override {
    // The scripted players go first, so that none of them is stepped any more while the game
    // leaves its room. The null checks below matter because TearDown also runs after an assertion
    // in SetUp has ended it early.
    players_.clear();
    if (room_ && room_->gameObject()->activeSelf()) room_->ButtonClose();
    Until([] { return !RoomNetwork::Client().InRoom(); }, 3);
    if (lobby_) lobby_->ButtonCloseBox();
    // The condition never holds, so this simply runs the game for half a second and lets the
    // closing settle before the next test.
    Until([] { return false; }, 0.5);
  }

  template <class T>
  static T* Box(const char* name) {
    GameObject* g = Modules::GetChildObject(GameObject::Find("Canvas"), name);
    return g ? g->GetComponent<T>() : nullptr;
  }

  // Only begins the connection; the caller waits for InLobby before using the client. The returned
  // reference stays valid when more players are added, since the vector moves the pointers and not
  // the players.
  RoomTestPlayer& Player(const std::string& name) {
    players_.push_back(std::make_unique<RoomTestPlayer>(name));
    players_.back()->client.Connect(RoomNetwork::Client().ServiceAddress(), "v1.0");
    return *players_.back();
  }

  // Game frames and the players' clients, in real time, until `done`.
  bool Until(const std::function<bool()>& done, double seconds = 6) {
    // The limit is in real time, because replies from the service take real time. Each pass
    // advances the game by 1/60 s but sleeps only 2 ms, so game time can run well ahead of the
    // clock.
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      runner_->Frame(1.0 / 60);
      for (auto& p : players_) p->client.Service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // The rows the lobby shows (the template row aside): name and members.
  std::vector<std::pair<std::string, std::string>> Rows() const {
    std::vector<std::pair<std::string, std::string>> rows;
    GameObject* list = lobby_->contentListRoom.Get();
    for (int i = 0; list && i < list->childCount(); ++i) {
      GameObject* row = list->childObject(i);
      // A row whose destruction has been requested can still hang in the list, and counting it
      // would mix old rows with new ones.
      if (!row->activeSelf() || row->IsDestroyRequested()) continue;
      auto text = [row](const char* n) {
        GameObject* c = Modules::GetChildObject(row, n);
        return c && c->GetComponent<Text>() ? c->GetComponent<Text>()->text : std::string();
      };
      rows.push_back({text("Name"), text("Member")});
    }
    return rows;
  }

  // Empty both while the box is hidden and while it has no text, so a test can wait for a message
  // by waiting for a non-empty string.
  std::string QuickMessage() const {
    GameObject* box = lobby_->quickMessageBox.Get();
    Text* t = lobby_->textContentMessage.Get();
    return box && box->activeSelf() && t ? t->text : std::string();
  }

  // Both boxes belong to the game's scene and are looked up again for each test; only the players
  // below are owned here.
  MessageNetwork* lobby_ = nullptr;
  MessageRoom* room_ = nullptr;
  std::vector<std::unique_ptr<RoomTestPlayer>> players_;
};

TEST_F(LobbyTest, TheListShowsTheFirstTenOpenRoomsAndATakenNameIsRefused) {
  for (int i = 0; i < 12; ++i) {
    RoomTestPlayer& p = Player("Host" + std::to_string(i));
    ASSERT_TRUE(Until([&p] { return p.client.InLobby(); }));
    p.client.CreateRoom("Alpha" + std::to_string(i), 2, true);
    // Waiting for each room before the next host starts makes sure that all twelve exist, two more
    // than the list is expected to show.
    ASSERT_TRUE(Until([&p] { return p.client.InRoom(); }));
  }
  ASSERT_TRUE(Until([this] { return Rows().size() == 10; }, 8)) << Rows().size() << " rows";
  // One member, the host, of the two places the room was created with.
  EXPECT_EQ(Rows()[0].second, "1/2");
  // The same name again: the service refuses and the box says so.
  lobby_->inputNameRoom->SetText("Alpha3");
  lobby_->ButtonCreateRoom();
  ASSERT_TRUE(Until([this] { return !QuickMessage().empty(); }));
  EXPECT_EQ(QuickMessage(), AllLanguages::Get(AllLanguages::menuRoomsExists, Modules::indexLanguage));
  EXPECT_FALSE(RoomNetwork::Client().InRoom());
  // A name of spaces only is refused before anything is sent.
  const Color origin = lobby_->inputNameRoom->placeholder->color;
  lobby_->inputNameRoom->SetText("   ");
  lobby_->ButtonCreateRoom();
  // Checked with no frame in between, so the colour has to change within the button call itself.
  EXPECT_EQ(lobby_->inputNameRoom->placeholder->color, (Color{1, 0, 0, 1})) << "the placeholder turns red";
  // 70 frames are about 1.17 s of game time, just past the second the red lasts.
  Frames(70);
  EXPECT_EQ(lobby_->inputNameRoom->placeholder->color, origin) << "for a second";
  EXPECT_FALSE(RoomNetwork::Client().InRoom());
}

TEST_F(LobbyTest, ARowJoinsItsRoomWhoseMasterCanKick) {
  RoomTestPlayer& host = Player("Host");
  ASSERT_TRUE(Until([&host] { return host.client.InLobby(); }));
  host.client.CreateRoom("Harbour", 2, true);
  ASSERT_TRUE(Until([&host] { return host.client.InRoom(); }));
  ASSERT_TRUE(Until([this] {
    for (auto& r : Rows())
      if (r.first == "Harbour") return true;
    return false;
  }, 8));
  // Tap the row.
  GameObject* list = lobby_->contentListRoom.Get();
  ButtonRoom* row = nullptr;
  // The list also holds children that may lack a ButtonRoom, hence the null check. No frame runs
  // between finding the row and tapping it, so the list cannot be rebuilt in the meantime and
  // leave the pointer stale.
  for (int i = 0; i < list->childCount(); ++i)
    if (auto* b = list->childObject(i)->GetComponent<ButtonRoom>(); b && b->nameRoom == "Harbour") row = b;
  ASSERT_NE(row, nullptr);
  row->ClickButton();
  // The host answers the joiner as the master's game does: the name list.
  ASSERT_TRUE(Until([&host] { return host.CallOf("AskJoinRoom") != nullptr; }));
  // The joiner sends the name that SetUp put into namePlayOnline.
  EXPECT_EQ(host.CallOf("AskJoinRoom")->arg.data, "Me");
  // The names travel as one string parted by semicolons, the master's first; "Host;Me" becomes the
  // two entries of listNamePlayer awaited next.
  host.client.Rpc(NetworkMagnager::kViewId, "SendJoinRoom", RoomTarget::others, RoomArg::String("Host;Me"));
  ASSERT_TRUE(Until([this] { return room_->gameObject()->activeSelf() && Modules::listNamePlayer.size() == 2; }));
  // Gives the box a few more frames to fill its labels after the list has arrived.
  Until([] { return false; }, 0.2);
  EXPECT_EQ(room_->textTitleMessage->text, "Harbour (2/2)");
  EXPECT_EQ(room_->nameCompetitor->text, "Host") << "the joiner's competitor is the first name";
  // The master kicks the second name: this device leaves and the box closes.
  host.client.Rpc(NetworkMagnager::kViewId, "SendKickPlayer", RoomTarget::others, RoomArg::String("Me"));
  ASSERT_TRUE(Until([] { return !RoomNetwork::Client().InRoom(); }));
  // Awaited on its own, as the box may close some frames after the client has left the room.
  ASSERT_TRUE(Until([this] { return !room_->gameObject()->activeSelf(); }));
}

}  // namespace
