// The account screen against the embedded accounts service: the local
// password check, registration into the name window, the name reaching the
// menu's label, and the leaderboard panel's rows.
#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/platform/GameBackend.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Accounts/PlayfabManager.h"
#include "game/App/InputScript.h"

namespace velmora {
namespace {

// Drives the game's account screens through their fields and buttons, or through a bot or script,
// and checks the labels, the trace and the leaderboard rows that result. Each fixture launches the
// game once for its suite, so a sign-in, a chosen name and rival players carry over between tests
// in one process. Helpers such as Register() therefore return early when their work is done.
// Rivals are added straight over HTTP, past the screens, while account events are read back from
// the trace file. The final test needs no launch and exercises only the script parser.
class AccountScreenTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("AccountScreen");
    std::filesystem::create_directories(dataDir_);
    RunOptions o = LaunchOptions(7, "account-screen-device");
    o.startScene = "Login Screen";
    o.traceFile = (dataDir_ / "trace.jsonl").string();
    Launch(o, [] { return PlayfabManager::Instance.Get() != nullptr; });
  }

  static PlayfabManager& M() { return *PlayfabManager::Instance.Get(); }
  static std::string Status() { return M().MessageText ? M().MessageText->text : "(gone)"; }
  static Color StatusColor() { return M().MessageText->color; }

  // The account events of the trace so far.
  static std::vector<nlohmann::json> AccountEvents() {
    // Events may still be buffered, so they are written out before the file is read.
    Trace::Flush();
    std::ifstream in(dataDir_ / "trace.jsonl");
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) {
      // With exceptions off, a line that does not parse gives a discarded value, which is_object()
      // then rejects, so a half-written line is skipped.
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.value("event", "") == "account") out.push_back(j);
    }
    return out;
  }

  // Another player of the embedded service, straight over HTTP.
  static void AddPlayer(const std::string& device, const std::string& name, int score) {
    std::string base = GameBackend::BaseAddress();  // http://127.0.0.1:PORT/
    // Drops the trailing slash, since the client takes only scheme, host and port.
    httplib::Client c(base.substr(0, base.size() - 1));
    auto in = c.Post("/accounts/login-device",
                     nlohmann::json{{"titleId", "velmora"}, {"customId", device}}.dump(), "application/json");
    // A fatal check in a helper leaves only the helper: the calling test goes on and would fail
    // later for want of this player.
    ASSERT_TRUE(in);
    std::string ticket = nlohmann::json::parse(in->body)["ticket"];
    // The ticket from the log-in identifies the new player in the two posts below. Their results
    // are not checked, so a refusal shows up only as a missing name or row.
    httplib::Headers h{{"Authorization", "Bearer " + ticket}};
    c.Post("/accounts/display-name", h, nlohmann::json{{"displayName", name}}.dump(), "application/json");
    // The braces build an array holding a single object with a name and a value.
    c.Post("/accounts/statistics", h,
           nlohmann::json{{"statistics", {{{"name", "Score"}, {"value", score}}}}}.dump(), "application/json");
  }

  // What the tests before would have done: each test may run alone in its
  // own process.
  static void Register() {
    // A player already signed in by an earlier test is kept, along with whatever window is open.
    if (!M().loggedInPlayfabId.empty()) return;
    M().Open_EmailScreen();
    M().EmailInput->SetText("ana@example.org");
    M().PasswordInput->SetText("123456");
    M().RegisterButton();
    Frames(5);
  }
  // Submits the name and waits frame by frame, at most 1200 frames, for the main page, then gives
  // it 30 more to settle. It reports nothing on a timeout, so callers check MainPageOpen()
  // themselves.
  static void PickName(const std::string& name) {
    M().NameInput->SetText(name);
    M().SubmitNameButton();
    for (int i = 0; i < 1200 && !MainPageOpen(); ++i) Frames(1);
    Frames(30);
  }

  struct Row {
    std::string place, name, value;
    bool cyan;
  };
  // Reads the panel from top to bottom. Each row must hold at least three Text components, met in
  // the order place, name, value. The colour of the first decides cyan: full green and no red.
  static std::vector<Row> Rows() {
    std::vector<Row> rows;
    Transform* parent = M().RowsParent->transform();
    for (int i = 0; i < parent->childCount(); ++i) {
      std::vector<Text*> t;
      parent->GetChild(i)->gameObject()->GetComponentsInChildren<Text>(t, true);
      rows.push_back({t[0]->text, t[1]->text, t[2]->text, t[0]->color.g == 1 && t[0]->color.r == 0});
    }
    return rows;
  }
};

TEST_F(AccountScreenTest, AFiveCharacterPasswordIsRefusedHereAndASixCharacterOneRegisters) {
  ASSERT_TRUE(started_) << error_;
  M().Open_EmailScreen();
  M().EmailInput->SetText("ana@example.org");
  M().PasswordInput->SetText("12345");
  M().RegisterButton();
  Frames(5);
  EXPECT_EQ("Password too short!", Status());
  EXPECT_EQ(1.0f, StatusColor().r);
  EXPECT_EQ(0.0f, StatusColor().g);
  // Holds because this test comes first in its suite: once another test had registered in the same
  // launch, the trace would already contain account events.
  EXPECT_TRUE(AccountEvents().empty()) << "nothing was sent";

  M().PasswordInput->SetText("123456");
  M().RegisterButton();
  Frames(5);
  auto events = AccountEvents();
  // Exactly one event for two presses of the button: the refused password left no trace.
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ("register", events[0]["action"]);
  EXPECT_TRUE(events[0]["ok"].get<bool>());
  EXPECT_EQ("Register & Logged In", Status());
  EXPECT_EQ(1.0f, StatusColor().g);
  EXPECT_FALSE(M().loggedInPlayfabId.empty());
  // A new player has no name yet: the name window asks for one.
  EXPECT_TRUE(M().NameWindow->activeSelf());
  EXPECT_FALSE(M().LoadingScreen->activeSelf());
}

TEST_F(AccountScreenTest, TheNameWindowRefusesAnEmptyNameThenTheNameReachesTheMenu) {
  ASSERT_TRUE(started_) << error_;
  Register();
  M().NameInput->SetText("");
  M().SubmitNameButton();
  Frames(2);
  EXPECT_EQ("Name cannot be empty!", Status());
  // Just past the two seconds after which the message is cleared.
  Seconds(2.1f);
  EXPECT_EQ("", Status()) << "cleared after 2 s";

  // The rival takes the name first. The player then asks for it in lower case and is still
  // refused, so a change of case does not make a name free.
  AddPlayer("other-device", "Ana Runner", 10);
  M().NameInput->SetText("ana runner");
  M().SubmitNameButton();
  Frames(3);
  EXPECT_EQ("Name not available, please try another!", Status());
  EXPECT_TRUE(M().NameWindow->activeSelf());
  // The refusal must come from the service with its code in the trace, not from a check on the
  // screen alone.
  EXPECT_EQ(1058, AccountEvents().back()["code"]);

  PickName("Ana Star");
  ASSERT_TRUE(MainPageOpen());
  EXPECT_EQ("Ana Star", PlayfabManager::PlayerName);
  GameObject* label = GameObject::Find("Canvas/Menu/PlayerName/Pill/Label");
  ASSERT_NE(nullptr, label);
  EXPECT_EQ("Ana Star", label->GetComponent<Text>()->text) << "the menu shows the new name at once";
}

TEST_F(AccountScreenTest, TheRunsCoinsReachTheLeaderboardAndASecondRequestReplacesEveryRow) {
  ASSERT_TRUE(started_) << error_;
  // Run alone, this test has to sign in, add the rival and pick the name itself. After the test
  // above, all three are already done.
  if (!MainPageOpen()) {
    Register();
    AddPlayer("other-device", "Ana Runner", 10);
    PickName("Ana Star");
  }
  ASSERT_TRUE(MainPageOpen());
  // (The embedded service limits log-ins per address: a few players do.)
  for (int i = 0; i < 20; ++i) AddPlayer("device-" + std::to_string(i), "Runner " + std::to_string(i), 1000 + i * 10);
  // Runner 0 has 1000 and Runner 1 has 1010, so 1005 falls between them.
  PlayfabManager::SendLeaderboard(1005);  // between the 0th and the 1st
  Frames(3);
  EXPECT_TRUE(AccountEvents().back()["ok"].get<bool>());

  M().GetLeaderboard();
  Frames(3);
  std::vector<Row> top = Rows();
  // Twenty runners, Ana Runner and the player make 22.
  ASSERT_EQ(22u, top.size());
  EXPECT_EQ("1", top[0].place);
  // Runner 19 leads with 1000 + 19 * 10 = 1190, and Ana Runner's 10 points come last.
  EXPECT_EQ("Runner 19", top[0].name);
  EXPECT_EQ("1190", top[0].value);
  EXPECT_EQ("Ana Runner", top[21].name);
  int cyan = 0;
  // Each true adds one, so the sum is the number of highlighted rows.
  for (const Row& r : top) cyan += r.cyan;
  EXPECT_EQ(1, cyan) << "the player's own row";

  M().GetLeaderboardAroundPlayer();
  Frames(3);
  std::vector<Row> around = Rows();
  // Rows added to the old ones instead of replacing them would give 44.
  ASSERT_EQ(22u, around.size()) << "every row of the first list is gone";
  EXPECT_EQ("1", around[0].place);
  int mine = 0;
  for (const Row& r : around) {
    if (r.name == "Ana Star") {
      ++mine;
      EXPECT_TRUE(r.cyan);
      EXPECT_EQ("1005", r.value);
      // Runners 1 to 19 score more than 1005, which puts the player in place 20, ahead of Runner 0
      // and Ana Runner.
      EXPECT_EQ("20", r.place);
    } else {
      EXPECT_FALSE(r.cyan) << r.name;
    }
  }
  // Without this count the loop would pass even if the player's row were absent.
  EXPECT_EQ(1, mine);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A first launch played by the bot from the intro, against the embedded
// services: it signs in as a guest, names the new player and reaches the menu.
class GuestLaunchTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("GuestLaunch");
    std::filesystem::create_directories(dataDir_);
    RunOptions o = LaunchOptions(3, "guest-launch-device");
    // With no start scene chosen, the launch has to pass through every scene, from Intro on.
    o.startScene.clear();
    o.autoplay = true;
    o.traceFile = (dataDir_ / "trace.jsonl").string();
    Launch(o);
  }
};

TEST_F(GuestLaunchTest, AFirstLaunchThroughTheGuestPathReachesTheMenu) {
  ASSERT_TRUE(started_) << error_;
  // The test runs no frames of its own, so the launch must already have brought the bot to the
  // menu.
  ASSERT_TRUE(MainPageOpen());
  Trace::Flush();
  std::ifstream in(dataDir_ / "trace.jsonl");
  // Account and scene events go into one list in file order, so the comparison below also fixes
  // how they interleave. An extra or failed attempt would break it too.
  std::vector<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) continue;
    std::string event = j.value("event", "");
    if (event == "account") seen.push_back(j.value("action", "") + (j.value("ok", false) ? " ok" : " failed"));
    if (event == "scene") seen.push_back("scene " + j.value("name", ""));
  }
  EXPECT_EQ((std::vector<std::string>{"scene Intro", "scene Login Screen", "guest ok", "name ok", "scene LoadData",
                                      "scene MainGame"}),
            seen);
  // "guest-" is the first six characters of the device id "guest-launch-device".
  EXPECT_EQ("Runner guest-", PlayfabManager::PlayerName) << "the bot names the player after the device";
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A player's typing, from an input script: clicks focus the fields, text
// commands type into them (a "#" and escaped quotes inside the text stay
// text), and the register button sends what was typed.
class ScriptedTypingTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("ScriptedTyping");
    std::filesystem::create_directories(dataDir_);
    std::ofstream(dataDir_ / "typing.txt")
        << "0.50 click Canvas/Choice/ButtonEmail\n"
           "0.70 click Canvas/EmailScreen/Panel/EmailInput\n"
           "0.80 text \"mia@example.org\"   # the address\n"
           "0.90 click Canvas/EmailScreen/Panel/PasswordInput\n"
           "1.00 text \"pa#ss \\\"w\\\\d\"\n"
           "1.20 click Canvas/EmailScreen/Panel/ButtonRegister\n";
    RunOptions o = LaunchOptions(5, "scripted-typing-device");
    o.startScene = "Login Screen";
    o.scriptFile = (dataDir_ / "typing.txt").string();
    Launch(o, [] { return PlayfabManager::Instance.Get() != nullptr; });
    // Runs past the last command at 1.20 seconds and leaves time for the registration to be
    // answered.
    Seconds(1.5f);
  }
  static PlayfabManager& M() { return *PlayfabManager::Instance.Get(); }
};

TEST_F(ScriptedTypingTest, TypedTextReachesTheFocusedFieldsAndRegisters) {
  ASSERT_TRUE(started_) << error_;
  EXPECT_EQ("mia@example.org", M().EmailInput->text);
  // Ten characters, enough for the screen's own length check, with the hash, the quote and the
  // backslash all kept.
  EXPECT_EQ("pa#ss \"w\\d", M().PasswordInput->text);
  EXPECT_FALSE(M().loggedInPlayfabId.empty()) << "registered with what was typed";
  EXPECT_EQ("Register & Logged In", M().MessageText->text);
  EXPECT_TRUE(M().NameWindow->activeSelf());
}

TEST(InputScriptText, MalformedTextCommandsNameTheirLine) {
  struct Case {
    const char* script;
    // Only a part of the expected message, looked up inside the full one.
    const char* error;
  };
  const Case cases[] = {
      {"0.1 text\n", "line 1: \"text\" needs a text in double quotes"},
      {"0.1 key up\n0.2 text unquoted\n", "line 2: \"text\" needs"},
      {"0.1 text \"never ends\n", "line 1: \"text\" needs"},
      {"0.1 text \"bad \\q escape\"\n", "line 1: \"text\" needs"},
      {"0.1 text \"a\" \"b\"\n", "line 1: unexpected \"\"b\"\""},
  };
  for (const Case& c : cases) {
    // A new parser and error for each case, so nothing carries over from the previous one.
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.script, error)) << c.script;
    EXPECT_NE(std::string::npos, error.find(c.error)) << c.script << " gave " << error;
  }
  InputScript script;
  std::string error;
  // Empty quotes are a valid text, unlike a missing one. A hash after the closing quote starts a
  // comment, while one between quotes belongs to the text, as do characters outside ASCII.
  ASSERT_TRUE(script.Parse("0.1 text \"\"  # nothing\n0.2 text \"ミラ # 星\"\n", error)) << error;
  ASSERT_EQ(2u, script.commands().size());
  EXPECT_EQ("", script.commands()[0].text);
  EXPECT_EQ("ミラ # 星", script.commands()[1].text);
}

}  // namespace
}  // namespace velmora
