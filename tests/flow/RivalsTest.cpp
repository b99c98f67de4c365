// Rival ghosts and the player's country, in the real main scene against the
// game's own score service started in-process, with seeded players. A small
// local HTTP server stands in for the reverse geocoder and serves a rival's
// avatar picture.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/picture/Picture.h"
#include "engine/platform/LocationService.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/App/GameRunner.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/GetCountryPlayer.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#include "game/Scripts/Generals/UpperCase.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/MainGame/TerrainController.h"
#include "game/Scripts/OtherPage/LoadListEnemy.h"
#include "tests/flow/GameFixture.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// The status goes in exactly as given, so a case can hand the parser one with a leading space. All
// components end up in a single result.
std::string Geocode(const std::string& status, const std::string& components) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse><status>" + status + "</status><result>" +
         "<type>street_address</type><formatted_address>somewhere</formatted_address>" + components +
         "</result></GeocodeResponse>";
}

// An empty short name leaves the element out altogether instead of writing an empty one; the
// carry-over case of the country tests needs that. The type asked for comes first, followed by a
// second type that is the same for all.
std::string Component(const std::string& shortName, const std::string& type) {
  std::string s = "<address_component><long_name>" + shortName + " long</long_name>";
  if (!shortName.empty()) s += "<short_name>" + shortName + "</short_name>";
  return s + "<type>" + type + "</type><type>political</type></address_component>";
}

// Stands in for the geocoder and for a rival's picture host.
class SideServer {
 public:
  // The handlers run on the server's threads and hold this object's address. The picture is
  // finished before the thread starts and is only read afterwards, so it needs no lock; the reply
  // and the queries change while the server runs and are guarded by the mutex.
  SideServer() {
    Picture red;
    red.width = red.height = 64;
    red.rgba.assign(64 * 64 * 4, 255);
    // Pixels are four bytes, red first: green and blue drop to 40 while red and alpha keep 255.
    for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i + 1] = red.rgba[i + 2] = 40;
    std::vector<uint8_t> jpeg;
    std::string error;
    EncodeJpeg(red, 90, jpeg, error);
    avatar_.assign(jpeg.begin(), jpeg.end());
    server_.Get("/avatar/cy.jpg",
                [this](const httplib::Request&, httplib::Response& res) { res.set_content(avatar_, "image/jpeg"); });
    server_.Get("/maps/api/geocode/xml", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Kept as latlng, a bar, then sensor, for example 50.85034,4.35171|true, so that one
      // comparison checks both parameters.
      queries_.push_back(req.get_param_value("latlng") + "|" + req.get_param_value("sensor"));
      res.set_content(geocodeReply_, "application/xml");
    });
    // Bound here rather than in the thread, so the port is known by the time the constructor
    // returns and Base() can be used at once.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~SideServer() {
    // Stopping makes the listening call return; joining first would wait for ever.
    server_.stop();
    thread_.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void SetGeocodeReply(std::string reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    geocodeReply_ = std::move(reply);
  }
  // Returns a copy made under the lock, so the caller can look through it while further requests
  // come in.
  std::vector<std::string> Queries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queries_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string avatar_;
  std::mutex mutex_;
  std::string geocodeReply_;
  std::vector<std::string> queries_;
};

// A location service that starts up for `startUpSeconds` of game time and
// then reports `outcome`.
struct ScriptedLocation {
  float startUpSeconds = 0;
  LocationServiceStatus outcome = LocationServiceStatus::Running;
  LocationInfo where;
  // Game time of the last start; negative stands for a service that is not started.
  float startedAt = -1;
  int stops = 0;

  // The provider's functions keep a pointer to this object. Fields changed after the install take
  // effect at once, but the object must not go away while the provider is in use.
  void Install() {
    LocationService::Provider p;
    p.isEnabledByUser = [] { return true; };
    p.start = [this] { startedAt = Time::time(); };
    // Counts the stop and forgets the start, so the status is Stopped until the next start.
    p.stop = [this] {
      ++stops;
      startedAt = -1;
    };
    p.status = [this] {
      if (startedAt < 0) return LocationServiceStatus::Stopped;
      // With 2.5 s of start-up and a start at 10 s, the status is Initializing until 12.5 s and
      // the outcome from then on. A start-up of 0 gives the outcome straight away.
      return Time::time() - startedAt < startUpSeconds ? LocationServiceStatus::Initializing : outcome;
    };
    p.lastData = [this] { return where; };
    LocationService::SetProvider(p);
  }
};

class RivalsTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("rivals");
    // Started before the players are posted, because Cy's avatar address contains its port.
    side_ = new SideServer();
    RunOptions o = LaunchOptions(5, "rivals-device");
    o.systemLanguage = "French";
    Launch(o);
    // When the launch fails or the page is missing nothing is posted, and the asserts in SetUp
    // then fail each test with the reason.
    if (started_ && PageMainGame::Instance()) SeedPlayers();
  }
  static void TearDownTestSuite() {
    // The game quits before the side server goes, since its requests for the avatar and the
    // geocoder are answered there.
    Quit();
    delete side_;
    LocationService::ResetForTests();
    RemoveDataDir();
  }
  // The game is launched once for all tests, so the values that choose and filter the rivals are
  // put back before each of them.
  void SetUp() override {
    ASSERT_TRUE(started_) << error_;
    ASSERT_NE(PageMainGame::Instance(), nullptr) << "the main scene never opened";
    ASSERT_TRUE(seeded_) << "the seeded players were not posted";
    // 1 takes the rivals from the country ranking; the tests set 0 for friends, which gives no
    // rivals here.
    Modules::countryEnemy = 1;
    Modules::gameGuide = "NO";
    Modules::fbName = "Rivaltester";
    // The own best is the lower limit for rivals: 250 lets Zed in at 260 and keeps Di out at 100.
    Modules::totalScore = 250;
  }

  // Players of the country ranking, posted as other devices would.
  static void SeedPlayers() {
    struct Seed {
      const char *id, *name, *avatar, *score, *country;
    };
    // The seeds hold plain pointers, so this string has to live as long as the array that points
    // into it.
    const std::string cy = side_->Base() + "/avatar/cy.jpg";
    // Zed is posted after Di although he ranks above her, so the order the tests expect cannot
    // simply be the order of posting. Ed has a fitting score but another country.
    const Seed seeds[] = {{"seed-ana", "Ana", "Null", "900", "FR"},
                          {"seed-bo", "Bo", "Null", "600", "FR"},
                          {"seed-cy", "Cy", cy.c_str(), "300", "FR"},
                          {"seed-di", "Di", "Null", "100", "FR"},
                          {"seed-zed", "Zed", "Null", "260", "FR"},
                          {"seed-ed", "Ed", "Null", "700", "DE"}};
    seeded_ = true;
    for (const Seed& s : seeds) {
      auto r = WebRequest::PostForm(Modules::linkPost, {{"table", "useVelmora"},
                                                        {"idUser", s.id},
                                                        {"name", s.name},
                                                        {"avatar", s.avatar},
                                                        {"score", s.score},
                                                        {"country", s.country},
                                                        {"win", "0"},
                                                        {"lose", "0"},
                                                        {"fail", "0"}});
      // Frames go on while the post is under way, at most 300 for each player.
      for (int i = 0; i < 300 && !r->isDone(); ++i) Frames(1);
      // One refused or unanswered post leaves the flag false, whatever the later ones return.
      seeded_ = seeded_ && r->text() == "Done";
    }
  }

  // Runs at most the given number of frames. The condition is asked once more at the end, so one
  // that comes true in the very last frame still counts.
  template <class Pred>
  static bool FramesUntil(Pred done, int most) {
    for (int i = 0; i < most && !done(); ++i) Frames(1);
    return done();
  }

  // A run from the menu, held still once it plays: the rival step runs every
  // frame and the test sets the score itself.
  static void StartStillRun() {
    PageMainGame::Instance()->ResetGame();
    Frames(2);
    PageMainGame::Instance()->ClickPlayGame(false);
    ASSERT_TRUE(FramesUntil([] { return Modules::statusGame == StatusGame::play; }, 600)) << "the run never began";
    // At speed 0 the run earns no score of its own, so the score compared with the rivals is the
    // one the test writes.
    Modules::speedGame = 0;
    Modules::scorePlayer = 0;
  }

  static GameObject* Panel() { return Modules::panelHighScoreNow.Get(); }
  static bool PanelShown() { return Panel() && Panel()->activeSelf(); }
  // In the panel and in the ghosts the child called TextHighScore holds the name. The points still
  // missing are in Modules::textHighScore, which Missing() reads.
  static Text* PanelName() {
    GameObject* g = Modules::GetChildObject(Panel(), "TextHighScore");
    return g ? g->GetComponent<Text>() : nullptr;
  }
  static Image* PanelAvatar() {
    GameObject* g = Modules::GetChildObject(Panel(), "Avatar");
    return g ? g->GetComponent<Image>() : nullptr;
  }
  static GameObject* Ghosts() { return TerrainController::Instance()->containEffectAvatar.Get(); }
  // A ghost whose destruction has been requested can still be among the children, so those are
  // left out of the count.
  static int LiveGhosts() {
    int n = 0;
    for (int i = 0; i < Ghosts()->childCount(); ++i) n += Ghosts()->childObject(i)->IsDestroyRequested() ? 0 : 1;
    return n;
  }
  // Takes a child index, not a count of live ghosts; the newest ghost is the last child.
  static std::string GhostName(int i) {
    GameObject* g = Modules::GetChildObject(Ghosts()->childObject(i), "TextHighScore");
    return g ? g->GetComponent<Text>()->text : "<none>";
  }
  static std::string Missing() { return Modules::textHighScore ? Modules::textHighScore->text : "<none>"; }
  static std::string Code() { return SaveLoadData::LoadData("CodeCountry", true); }

  static inline SideServer* side_ = nullptr;
  static inline bool seeded_ = false;
};

// Needs no launched game: the reply text goes straight into the reader and the lists in Modules
// are checked.
TEST(RivalList, RivalsAreTheRankedPlayersAtOrAboveTheBestUpToTheFirstBadScore) {
  struct Case {
    const char* name;
    std::string reply;
    float best;
    std::vector<std::string> names;
  };
  // A row is name;avatar;score. In the cases that stop the reading, C has 800 against a best of 0
  // and would qualify; that it is missing shows that the bad row ends the list instead of being
  // skipped.
  const Case cases[] = {
      {"a best of 0 takes every row; the empty last row is skipped",
       "A;Null;900\nB;Null;600\n\nC;Null;0\n",
       0,
       {"A", "B", "C"}},
      {"a score equal to the best is taken, lower ones are not",
       "A;Null;900\nB;Null;600\nC;Null;300\n",
       600,
       {"A", "B"}},
      {"a best above every score takes none", "A;Null;900\n", 901, {}},
      {"a score that is not a number stops the reading", "A;Null;900\nB;Null;6x0\nC;Null;800\n", 0, {"A"}},
      {"a score beyond 32 bits stops the reading", "A;Null;900\nB;Null;3000000000\nC;Null;800", 0, {"A"}},
      {"a row without a score stops the reading", "A;Null;900\nB;Null\nC;Null;800", 0, {"A"}},
      {"the player's own row (his name at his best) is no rival", "A;Null;900\nMe;Null;600\nB;Null;600\n", 600,
       {"A", "B"}},
      {"his name at another score is another player's", "Me;Null;900\nMe;Null;600\n", 600, {"Me"}},
      {"no data", "null", 0, {}},
      {"an empty reply", "", 0, {}},
  };
  // A row is the player's own only when both name and score match: with a best of 600, Me at 600
  // is left out while Me at 900 stays.
  Modules::fbName = "Me";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Modules::fbNameEnemy.clear();
    Modules::fbHighScore.clear();
    Modules::fbAvatarEnemy.clear();
    LoadListEnemy::ReadRivals(c.reply, c.best);
    EXPECT_EQ(Modules::fbNameEnemy, c.names);
    // The three lists run in parallel, one index for one rival, so their lengths must agree even
    // when the reading stops halfway.
    EXPECT_EQ(Modules::fbHighScore.size(), c.names.size());
    EXPECT_EQ(Modules::fbAvatarEnemy.size(), c.names.size());
  }
  // The last case left the lists empty, so exactly one entry is expected. A negative score is a
  // valid number, and -5 is above a best of -10.
  LoadListEnemy::ReadRivals("A;http://pics/a.jpg;-5\n", -10);
  EXPECT_EQ(Modules::fbAvatarEnemy, std::vector<std::string>{"http://pics/a.jpg"});
  EXPECT_EQ(Modules::fbHighScore, std::vector<float>{-5});
}

TEST_F(RivalsTest, EveryResetLoadsTheCountryRankingOnceFromTheService) {
  ASSERT_EQ(Code(), "FR") << "the code the French system language gave at start-up";
  // Two resets in one frame: the second load replaces the first, it does not add to it.
  PageMainGame::Instance()->ResetGame();
  PageMainGame::Instance()->ResetGame();
  EXPECT_TRUE(Modules::fbNameEnemy.empty()) << "emptied at once";
  ASSERT_TRUE(FramesUntil([] { return !Modules::fbNameEnemy.empty(); }, 600)) << "no rivals arrived";
  // Time for the answer to the other reset to come in; if it added its rows, the names would be
  // doubled by now.
  Seconds(2.5f);
  const std::vector<std::string> expected{"Ana", "Bo", "Cy", "Zed"};
  EXPECT_EQ(Modules::fbNameEnemy, expected)
      << "best first; Di is below the best, Ed is not in FR, the player's own row is no rival";
  EXPECT_EQ(Modules::fbHighScore, (std::vector<float>{900, 600, 300, 260}));
  ASSERT_EQ(Modules::fbAvatarEnemy.size(), 4u);
  EXPECT_EQ(Modules::fbAvatarEnemy[2], side_->Base() + "/avatar/cy.jpg");
  EXPECT_EQ(Modules::fbAvatarEnemy[0], "Null");

  Modules::countryEnemy = 0;
  PageMainGame::Instance()->ResetGame();
  // Long enough for an unwanted load to arrive before the lists are checked to be empty.
  Seconds(2);
  EXPECT_TRUE(Modules::fbNameEnemy.empty()) << "friends as the source: no rivals";
}

TEST_F(RivalsTest, ARunShowsTheNextRivalAndPassingThemMakesGhostsUntilThePanelHides) {
  ASSERT_NO_FATAL_FAILURE(StartStillRun());
  EXPECT_FALSE(PanelShown()) << "hidden by the reset";
  // 390 frames are 6.5 s at 60 a second, half a second more than the panel may take.
  ASSERT_TRUE(FramesUntil([] { return PanelShown(); }, 6 * 60 + 30)) << "the panel was not filled within 6 s";
  ASSERT_EQ(Modules::fbNameEnemy.size(), 4u);
  // The list is best first and is used up from its end: Zed 260, Cy 300, Bo 600, Ana 900.
  EXPECT_EQ(PanelName()->text, "ZED") << "the lowest rival at or above the best (the player's own row is none)";
  EXPECT_EQ(Modules::totalScoreNow, 260);
  Modules::scorePlayer = 121.5f;
  Frames(1);
  EXPECT_EQ(Missing(), "138") << "260 - 121.5 = 138.5, half to even";

  // Ghosts are counted against this number, so any already there do not matter.
  const int ghostsBefore = LiveGhosts();
  Modules::scorePlayer = 260;  // reaching the score is enough
  Frames(1);
  EXPECT_EQ(LiveGhosts(), ghostsBefore + 1);
  EXPECT_EQ(GhostName(Ghosts()->childCount() - 1), "ZED");
  EXPECT_EQ(PanelName()->text, "CY");
  EXPECT_EQ(Modules::totalScoreNow, 300);
  EXPECT_EQ(Modules::fbNameEnemy.size(), 3u);
  // The panel moves on at once and does not wait for the download; the picture replaces the icon
  // some frames later.
  EXPECT_EQ(PanelAvatar()->sprite, Modules::iconAvatarNull) << "the no-avatar icon while Cy's picture loads";
  ASSERT_TRUE(FramesUntil([] { return PanelAvatar()->sprite != Modules::iconAvatarNull; }, 120))
      << "Cy's picture never arrived";
  // The side server's picture is 64 pixels wide, so this is the downloaded one.
  EXPECT_EQ(PanelAvatar()->sprite->rect.width, 64);
  Frames(1);
  EXPECT_EQ(Missing(), "40");

  // Past Cy, Bo and Ana in three frames: one ghost (they are less than 0.2 s
  // apart), yet the list still moves by one a frame and the panel hides.
  Seconds(0.3f);
  // Above all three that are left. The first frame passes Cy and makes the ghost, the second
  // passes Bo and the third Ana, both too soon after it for another.
  Modules::scorePlayer = 950;
  Frames(1);
  EXPECT_EQ(LiveGhosts(), ghostsBefore + 2);
  EXPECT_EQ(GhostName(Ghosts()->childCount() - 1), "CY");
  EXPECT_EQ(PanelName()->text, "BO");
  Frames(1);
  EXPECT_EQ(PanelName()->text, "ANA");
  Frames(1);
  EXPECT_FALSE(PanelShown()) << "the last rival hides the panel";
  EXPECT_TRUE(Modules::fbNameEnemy.empty() && Modules::fbHighScore.empty() && Modules::fbAvatarEnemy.empty());
  EXPECT_EQ(LiveGhosts(), ghostsBefore + 2);
  Seconds(1.1f);
  EXPECT_EQ(LiveGhosts(), ghostsBefore) << "ghosts are gone after 1 s";
  // With the lists empty and the panel hidden, even a far higher score must bring back neither the
  // panel nor a ghost.
  Modules::scorePlayer = 5000;
  Seconds(0.5f);
  EXPECT_FALSE(PanelShown()) << "hidden for the rest of the run";
  EXPECT_EQ(LiveGhosts(), ghostsBefore);
}

TEST_F(RivalsTest, WithoutRivalsThePanelShowsTheOwnBestAfterTheChecksRunOut) {
  Modules::countryEnemy = 0;
  ASSERT_NO_FATAL_FAILURE(StartStillRun());
  // 5.8 s and then 6.3 s in all enclose the sixth check, so a panel that comes too early fails as
  // well as one that comes too late.
  Seconds(5.8f);
  EXPECT_FALSE(PanelShown()) << "still waiting for rivals";
  Seconds(0.5f);
  ASSERT_TRUE(PanelShown()) << "shown at the sixth check";
  const std::string best = AllLanguages::Get(AllLanguages::playHighScore, Modules::indexLanguage);
  EXPECT_EQ(PanelName()->text, best);
  EXPECT_EQ(PanelAvatar()->sprite, Modules::iconAvatarNull);
  // With no rival the own best becomes the score to beat, so 251 below passes it.
  EXPECT_EQ(Modules::totalScoreNow, 250);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  Seconds(0.3f);
  const int ghostsBefore = LiveGhosts();
  Modules::scorePlayer = 251;
  Frames(1);
  EXPECT_FALSE(PanelShown()) << "the new best hides the panel";
  ASSERT_EQ(LiveGhosts(), ghostsBefore + 1);
  EXPECT_EQ(GhostName(Ghosts()->childCount() - 1), best);
}

TEST(RivalList, NamesAreShownInUpperCaseInEveryScriptThatHasCases) {
  EXPECT_EQ(UpperCase("zoë d'arc"), "ZOË D'ARC");
  EXPECT_EQ(UpperCase("ivan иванов"), "IVAN ИВАНОВ");
  EXPECT_EQ(UpperCase("nguyễn đức"), "NGUYỄN ĐỨC");
  // The last letter is the final form of sigma, which shares its capital with the ordinary one.
  EXPECT_EQ(UpperCase("σοφίας"), "ΣΟΦΊΑΣ");
  EXPECT_EQ(UpperCase("たろう 42"), "たろう 42");
  // The literal is split because b is also a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(UpperCase(std::string("a\xff"
                                  "b")),
            std::string("A\xff"
                        "B"))
      << "bytes that are not UTF-8 stay";
  // The first three bytes are a genuine replacement character, which must not be mistaken for a
  // decoding error. The lone last byte announces a second one that never comes.
  EXPECT_EQ(UpperCase(std::string("\xef\xbf\xbd \xc3")), std::string("\xef\xbf\xbd \xc3"))
      << "a replacement character and a cut-off sequence stay";
  // Decoded without a length check the two bytes would give 0x61, the letter a, and come out as a
  // capital.
  EXPECT_EQ(UpperCase(std::string("\xc1\xa1")), std::string("\xc1\xa1")) << "an over-long 'a' stays as it is";
}

TEST_F(RivalsTest, TheCountryCodeComesFromTheLanguageOnlyWhileNoneIsSaved) {
  struct Case {
    const char* saved;
    const char* expected;
  };
  // The stored word Null counts as no code, so the French system language gives FR. A saved DE
  // stays although the language would say otherwise.
  for (const Case& c : {Case{"", "FR"}, Case{"Null", "FR"}, Case{"DE", "DE"}}) {
    SCOPED_TRACE(c.saved);
    SaveLoadData::SaveData("CodeCountry", c.saved, true);
    GameObject* g = GameObject::Create("Country");
    g->AddComponent<GetCountryPlayer>();
    // The component does its work once frames run, so the code is read after two of them.
    Frames(2);
    EXPECT_EQ(Code(), c.expected);
    Destroy(g);
  }
}

TEST_F(RivalsTest, TheLocationOverwritesTheCodeWithTheGeocodedCountry) {
  // Sends the geocoder request to the side server, which records it and answers with the reply set
  // below.
  Settings::Set("geocode_host", side_->Base());
  // The locality comes first and must be passed over; of the two countries the first one, BE, is
  // taken.
  side_->SetGeocodeReply(
      Geocode("OK", Component("Bruxelles", "locality") + Component("BE", "country") + Component("XX", "country")));
  ScriptedLocation location;
  location.startUpSeconds = 2.5f;
  location.where = {50.85034f, 4.351710f};
  location.Install();
  // A code is already saved, so the change to BE shows that the location overrides it, unlike the
  // language.
  SaveLoadData::SaveData("CodeCountry", "FR", true);
  GameObject* g = GameObject::Create("Country");
  g->AddComponent<GetCountryPlayer>();
  Seconds(1);
  EXPECT_TRUE(side_->Queries().empty()) << "nothing is asked while the service starts up";
  // 1 s of the 2.5 s start-up has passed; 4 s of frames cover the rest and the request.
  ASSERT_TRUE(FramesUntil([] { return Code() == "BE"; }, 4 * 60)) << "the geocoded country was not saved";
  ASSERT_EQ(side_->Queries().size(), 1u);
  // The position is written with a point and without trailing zeros, so 4.351710 becomes 4.35171.
  EXPECT_EQ(side_->Queries()[0], "50.85034,4.35171|true");
  EXPECT_EQ(location.stops, 1) << "the service is stopped before the request";
  Destroy(g);

  // A service that never finishes starting up: given up after 20 s, nothing asked.
  location.startUpSeconds = 1000;
  // The stops are counted afresh for this part, while the queries keep adding up: the count of 1
  // further down is still the request made above.
  location.stops = 0;
  SaveLoadData::SaveData("CodeCountry", "FR", true);
  g = GameObject::Create("Country");
  g->AddComponent<GetCountryPlayer>();
  // 19.5 s and then 20.5 s enclose the limit of 20 s.
  Seconds(19.5f);
  EXPECT_EQ(location.stops, 0);
  Seconds(1);
  EXPECT_EQ(location.stops, 1);
  EXPECT_EQ(side_->Queries().size(), 1u);
  EXPECT_EQ(Code(), "FR");
  Destroy(g);

  // A failed service asks nothing either.
  location.startUpSeconds = 0;
  location.outcome = LocationServiceStatus::Failed;
  g = GameObject::Create("Country");
  g->AddComponent<GetCountryPlayer>();
  Seconds(1);
  EXPECT_EQ(side_->Queries().size(), 1u);
  EXPECT_EQ(Code(), "FR");
  Destroy(g);
  // The provider points into the local object above, so it is replaced before that object goes out
  // of scope.
  LocationService::ResetForTests();
}

TEST(CountryDetection, OnlyAnOkReplyWithACountryComponentGivesACode) {
  struct Case {
    const char* name;
    std::string reply;
    bool found;
    std::string code;
  };
  const Case cases[] = {
      {"the first country component wins", Geocode("OK", Component("Lyon", "locality") + Component("FR", "country")),
       true, "FR"},
      {"a status other than OK", Geocode("ZERO_RESULTS", Component("FR", "country")), false, ""},
      {"a status that is only almost OK", Geocode(" OK", Component("FR", "country")), false, ""},
      {"no country component", Geocode("OK", Component("Lyon", "locality")), false, ""},
      {"not well-formed XML", "<GeocodeResponse><status>OK</status><result>", false, ""},
      {"not XML at all", "{\"status\": \"OK\"}", false, ""},
      // The short name carries over from the component before.
      {"a country without a short name", Geocode("OK", Component("Lyon", "locality") + Component("", "country")), true,
       "Lyon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string code;
    EXPECT_EQ(GetCountryPlayer::CountryFromGeocode(c.reply, code), c.found);
    // The code is compared only after a success; what a failed call leaves in it is not part of
    // the contract.
    if (c.found) {
      EXPECT_EQ(code, c.code);
    }
  }
  // Seven significant digits survive the float: five decimals for the latitude, four for the
  // longitude, and the minus sign is kept.
  EXPECT_EQ(GetCountryPlayer::GeocodeAddress("https://geo.example", -33.86882f, 151.2093f),
            "https://geo.example/maps/api/geocode/xml?latlng=-33.86882,151.2093&sensor=true");
}

}  // namespace

namespace {

// The desktop's stand-in for a location service is the `location` setting.
TEST(CountryDetection, TheLocationSettingIsReadAsTwoNumbersWithinRange) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The limits belong to the range: 90 and -180 are accepted, 91 and 180.5 are not. Spaces around
  // the numbers are allowed, a third number is not, and nan is refused although it can be read as
  // a number.
  for (const Case& c : {Case{"50.85034,4.35171", true}, Case{" -33.9 , 151.2 ", true}, Case{"90,-180", true},
                        Case{"91,0", false}, Case{"0,180.5", false}, Case{"50.8", false}, Case{"north,east", false},
                        Case{"1,2,3", false}, Case{"nan,0", false}, Case{"", false}}) {
    SCOPED_TRACE(c.text);
    LocationInfo info;
    EXPECT_EQ(LocationService::ParsePosition(c.text, info), c.ok);
  }
  Settings::Set("location", "48.5,2.25");
  // Puts the provider that reads the setting in place, whatever an earlier test installed.
  LocationService::ResetForTests();
  ASSERT_TRUE(LocationService::isEnabledByUser());
  LocationService::Start();
  EXPECT_EQ(LocationService::status(), LocationServiceStatus::Running);
  // 48.5 and 2.25 are exact in binary, so plain equality is enough.
  EXPECT_EQ(LocationService::lastData().latitude, 48.5f);
  EXPECT_EQ(LocationService::lastData().longitude, 2.25f);
  LocationService::Stop();
  // Changed without a reset: the next start must read the setting again instead of keeping the old
  // position.
  Settings::Set("location", "somewhere");
  LocationService::Start();
  EXPECT_EQ(LocationService::status(), LocationServiceStatus::Failed) << "a setting that is no position";
  // Settings and service are shared by the whole process, so both are put back for the tests that
  // follow.
  Settings::ResetForTests();
  LocationService::ResetForTests();
}

}  // namespace
