// The web build of the game, served by velmora-server --web-root and played
// in headless Chromium with touch events as a player on a phone plays it:
// through the start screens to the menu, a tap into a run, swipes that move
// the hero from lane to lane, the run to its end, and a reload that finds
// the coins the run saved. The page prints the game's trace and its saved
// coins to the console (docs/web.md); the screenshots of the menu, the run
// and the page after it are kept in the build tree (web-shots/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "engine/picture/Picture.h"
#include "tests/web/DevTools.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The viewport: a phone in portrait, in CSS pixels.
constexpr int kWidth = 405;
constexpr int kHeight = 720;

// Where the game's buttons are, as shares of the page from its top left
// (the interface is laid out from a 480 x 800 reference).
struct Spot {
  double x, y;
};
constexpr Spot kStartButton{0.5, 0.70};
constexpr Spot kGuestButton{0.5, 0.497};
constexpr Spot kNameField{0.5, 0.476};
constexpr Spot kNameOk{0.5, 0.58};
constexpr Spot kTapToPlay{0.5, 0.77};
// The middle of the track, where swipes start.
constexpr Spot kTrack{0.5, 0.6};
// The run-start item button at the bottom left (the guide's head start).
constexpr Spot kHeadStart{0.136, 0.824};
// The OK of the first-run bonus box after the first game over, and the
// high-score page's "Tap to continue".
constexpr Spot kBonusOk{0.5, 0.655};
constexpr Spot kContinue{0.5, 0.918};

fs::path WebBuild() {
  if (const char* given = std::getenv("VELMORA_WEB_BUILD"); given && *given) return given;
  return fs::path(VELMORA_SOURCE_DIR) / "build" / "web";
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A share of the pixels that differ clearly between two screenshots.
double Changed(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.empty()) return 1;
  std::size_t differ = 0, all = std::size_t(a.width) * std::size_t(a.height);
  for (std::size_t i = 0; i < all; ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
    if (d > 60) ++differ;
  }
  return double(differ) / double(all);
}

class WebGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Browser::FindChromium().empty()) {
      GTEST_SKIP() << "skipped: no chromium installed (scripts/install-deps.sh installs it)";
    }
    if (!fs::exists(WebBuild() / "index.html")) {
      if (!OnPath("emcc")) {
        GTEST_SKIP() << "skipped: no emscripten, so no web build (scripts/web.sh installs and builds it)";
      }
      FAIL() << (WebBuild() / "index.html").string() << " is missing: scripts/web.sh builds it";
    }
    dataDir = (fs::temp_directory_path() / ("velmora-web-game-" + std::to_string(::getpid()))).string();
    fs::remove_all(dataDir);
    shots = fs::path(VELMORA_BINARY_DIR) / "web-shots";
    fs::create_directories(shots);
    ASSERT_TRUE(server.Start(VELMORA_SERVER_BINARY, WebBuild().string(), dataDir, error)) << error;
    BrowserOptions options;
    options.width = kWidth;
    options.height = kHeight;
    ASSERT_TRUE(browser.Start(options, error)) << error;
  }

  void TearDown() override { fs::remove_all(dataDir); }

  // The index of the first trace line from `from` on that holds `fragment`
  // (a piece of its JSON, such as "\"event\":\"scene\",\"name\":\"MainGame\"").
  int WaitFor(const std::string& fragment, double seconds, std::size_t from = 0) {
    return browser.WaitForConsole(fragment, seconds, from);
  }

  std::size_t Mark() const { return browser.Console().size(); }

  bool Tap(Spot s) { return browser.Tap(s.x * kWidth, s.y * kHeight, error); }

  // A swipe from the track's middle by (dx, dy) shares of the page.
  bool Swipe(double dx, double dy) {
    double x = kTrack.x * kWidth, y = kTrack.y * kHeight;
    return browser.Swipe(x, y, x + dx * kWidth, y + dy * kHeight, error);
  }

  // Taps `spot` once a second until `fragment` shows in the console.
  int TapUntil(Spot spot, const std::string& fragment, double seconds) {
    std::size_t from = Mark();
    for (double waited = 0; waited < seconds; waited += 1) {
      if (!Tap(spot)) return -1;
      int at = WaitFor(fragment, 1, from);
      if (at >= 0) return at;
    }
    return -1;
  }

  // Makes `gesture` until `fragment` shows in the console (each try waits
  // 2 s for it), at most `tries` times; the line's index, or -1.
  int Again(const std::function<bool()>& gesture, const std::string& fragment, int tries = 4) {
    std::size_t from = Mark();
    for (int i = 0; i < tries; ++i) {
      if (!gesture()) return -1;
      int at = WaitFor(fragment, 2, from);
      if (at >= 0) return at;
    }
    return -1;
  }

  Picture Shot(const std::string& name) {
    std::string png;
    Picture picture;
    EXPECT_TRUE(browser.Screenshot(png, error)) << error;
    std::ofstream(shots / (name + ".png"), std::ios::binary) << png;
    EXPECT_TRUE(DecodePicture(png, picture, error)) << error;
    return picture;
  }

  // The coins the page last printed ("velmora: coins N"), from `from` on; -1 when none.
  int LastCoins(std::size_t from = 0) const {
    int coins = -1;
    const auto& lines = browser.Console();
    for (std::size_t i = from; i < lines.size(); ++i) {
      const std::string& t = lines[i].text;
      if (t.rfind("velmora: coins ", 0) == 0) coins = std::atoi(t.c_str() + 15);
    }
    return coins;
  }

  // Frame times of the page's animation frames, which drive the game's main
  // loop: mean, median and 95th percentile over `frames` frames, in ms.
  std::string FrameTimes(int frames) {
    std::string json;
    std::string script =
        "new Promise(done => { const d = []; let last = 0; function f(t) { if (last) d.push(t - last);"
        " last = t; if (d.length < " +
        std::to_string(frames) + ") requestAnimationFrame(f); else done(d); } requestAnimationFrame(f); })";
    if (!browser.Evaluate(script, json, error)) return "not measured: " + error;
    std::vector<double> d;
    std::stringstream in(json.substr(1, json.size() - 2));
    std::string item;
    while (std::getline(in, item, ',')) d.push_back(std::atof(item.c_str()));
    if (d.empty()) return "not measured";
    std::sort(d.begin(), d.end());
    double mean = std::accumulate(d.begin(), d.end(), 0.0) / double(d.size());
    char buf[160];
    std::snprintf(buf, sizeof buf, "mean %.1f ms, median %.1f ms, 95th percentile %.1f ms over %zu frames",
                  mean, d[d.size() / 2], d[std::min(d.size() - 1, d.size() * 95 / 100)], d.size());
    return buf;
  }

  std::string Lines(std::size_t from = 0) const {
    std::string all;
    const auto& lines = browser.Console();
    // A few lines before `from` too, for the context.
    for (std::size_t i = from > 10 ? from - 10 : 0; i < lines.size(); ++i) {
      all += lines[i].level + ": " + lines[i].text.substr(0, 300) + "\n";
    }
    if (all.size() > 12000) all = "..." + all.substr(all.size() - 12000);
    return all;
  }

  // From a fresh page to the menu: the start panel, the account screen (a
  // guest, with a name, when it is asked for), the loading scene.
  // Console lines before `since` are not looked at.
  void ToMenu(bool firstTime, std::size_t since) {
    // Started, or stopped by an error on the way (no use waiting on then).
    int started = browser.WaitForConsole(
        [](const ConsoleLine& l) {
          return l.text.find("velmora: started") != std::string::npos || l.level == "exception";
        },
        180, since);
    ASSERT_GE(started, 0) << "the game did not start in time\n" << Lines(since) << browser.BrowserLog();
    ASSERT_NE(browser.Console()[std::size_t(started)].level, "exception") << Lines(since);
    std::size_t from = Mark();
    ASSERT_GE(TapUntil(kStartButton, "\"event\":\"scene\",\"name\":\"Login Screen\"", 60), 0)
        << Lines(from);
    browser.Wait(1);
    Shot(firstTime ? "login" : "login-again");
    ASSERT_GE(TapUntil(kGuestButton, "\"event\":\"account\",\"action\":\"guest\"", 20), 0)
        << Lines(from);
    if (firstTime) {
      browser.Wait(0.5);
      ASSERT_TRUE(Tap(kNameField)) << error;
      browser.Wait(0.3);
      ASSERT_TRUE(browser.Type("Tester", error)) << error;
      browser.Wait(0.3);
      ASSERT_GE(TapUntil(kNameOk, "\"event\":\"scene\",\"name\":\"LoadData\"", 20), 0) << Lines(from);
    }
    ASSERT_GE(WaitFor("\"event\":\"scene\",\"name\":\"MainGame\"", 120, from), 0) << Lines(from);
    browser.Wait(2);  // the menu's opening animation
  }

  std::string error;
  std::string dataDir;
  fs::path shots;
  WebServer server;
  Browser browser;
};

TEST_F(WebGame, TouchPlaysARunAndAReloadKeepsTheSavedCoins) {
  ASSERT_TRUE(browser.Open(server.Address(), 120, error)) << error;
  ASSERT_NO_FATAL_FAILURE(ToMenu(true, 0));
  // What the page cost to download, as served (headers included).
  std::string bytes;
  ASSERT_TRUE(browser.Evaluate(
      "JSON.stringify(performance.getEntriesByType('navigation')"
      ".concat(performance.getEntriesByType('resource'))"
      ".map(e => [e.name.replace(location.origin, ''), e.transferSize, e.decodedBodySize]))",
      bytes, error))
      << error;
  std::printf("web: the page's download as served ([path, bytes on the wire, bytes decoded]): %s\n",
              bytes.c_str());
  std::printf("web: frame time at the menu: %s\n", FrameTimes(180).c_str());
  Picture menu = Shot("menu");

  // Into a run: the start animation, then play.
  std::size_t from = Mark();
  ASSERT_GE(TapUntil(kTapToPlay, "\"event\":\"status\",\"value\":\"start\"", 10), 0) << Lines(from);
  ASSERT_GE(WaitFor("\"event\":\"status\",\"value\":\"play\"", 20, from), 0) << Lines(from);
  browser.Wait(0.5);
  Picture run = Shot("run");
  EXPECT_GT(Changed(menu, run), 0.2) << "the run looks like the menu";

  // The first-run guide asks for a swipe left, then right. Each step waits
  // for its gesture; one that a slow frame lost is made again.
  from = Mark();
  int left = Again([&] { return Swipe(-0.35, 0); },
                   "\"event\":\"hero\",\"action\":\"moveLeft\",\"detail\":\"-1\"");
  ASSERT_GE(left, 0) << Lines(from);
  EXPECT_GE(WaitFor("\"event\":\"hero\",\"action\":\"laneDone\",\"detail\":\"-1\"", 5, from), 0)
      << Lines(from);
  Picture leftLane = Shot("run-left-lane");
  EXPECT_GT(Changed(run, leftLane), 0.05) << "nothing moved on screen";
  browser.Wait(0.5);
  from = Mark();
  ASSERT_GE(Again([&] { return Swipe(0.35, 0); },
                  "\"event\":\"hero\",\"action\":\"moveRight\",\"detail\":\"0\""),
            0)
      << Lines(from);
  std::printf("web: frame time in the run: %s\n", FrameTimes(180).c_str());

  // Then the rest of the guide: a jump, a roll, a double tap for the
  // hoverboard and the head start's button. After that the run goes on
  // until the hero, left alone, crashes and the run ends.
  browser.Wait(0.5);
  from = Mark();
  ASSERT_GE(Again([&] { return Swipe(0, -0.3); }, "\"event\":\"hero\",\"action\":\"jump\""), 0)
      << Lines(from);
  browser.Wait(1);
  from = Mark();
  ASSERT_GE(Again([&] { return Swipe(0, 0.3); }, "\"event\":\"hero\",\"action\":\"roll\""), 0)
      << Lines(from);
  browser.Wait(1.2);
  from = Mark();
  auto doubleTap = [&] {
    double x = kTrack.x * kWidth, y = kTrack.y * kHeight;
    bool ok = browser.Tap(x, y, error, 0.04);
    browser.Wait(0.05);
    return ok && browser.Tap(x, y, error, 0.04);
  };
  ASSERT_GE(Again(doubleTap, "\"event\":\"hero\",\"action\":\"hoverboard\""), 0) << Lines(from);
  browser.Wait(1);
  from = Mark();
  ASSERT_GE(Again([&] { return Tap(kHeadStart); },
                  "\"event\":\"hero\",\"action\":\"item\",\"detail\":\"hoverbike\""),
            0)
      << Lines(from);
  from = Mark();
  int over = WaitFor("\"event\":\"status\",\"value\":\"over\"", 180, from);
  ASSERT_GE(over, 0) << Lines(from);
  browser.Wait(1);
  Shot("save-me");
  // No keys for the revive: the offer runs out, then the first run's bonus
  // box gives its coins.
  ASSERT_GE(WaitFor("\"event\":\"box\",\"name\":\"BonusFirst\",\"action\":\"open\"", 30, from), 0)
      << Lines(from);
  browser.Wait(1);
  Shot("bonus");
  ASSERT_GE(TapUntil(kBonusOk, "\"event\":\"box\",\"name\":\"BonusFirst\",\"action\":\"close\"", 10), 0)
      << Lines(from);
  browser.Wait(3);
  Shot("high-score");
  // On to the results page, which posts the score and fetches the rankings
  // from the server that served the page.
  from = Mark();
  EXPECT_GE(TapUntil(kContinue, "GetScoreVelmora.php", 15), 0) << Lines(from);
  EXPECT_GE(WaitFor("\"event\":\"web\"", 10, from), 0);
  browser.Wait(3);
  Shot("results");
  int coins = LastCoins();
  EXPECT_GT(coins, 0) << Lines(from);
  // The save of that total reached IndexedDB.
  std::size_t coinsAt = 0;
  for (std::size_t i = 0; i < browser.Console().size(); ++i) {
    if (browser.Console()[i].text.rfind("velmora: coins ", 0) == 0) coinsAt = i;
  }
  ASSERT_GE(WaitFor("velmora: saved data stored", 10, coinsAt), 0) << Lines(coinsAt);

  // A reload starts the page afresh from what it stored.
  from = Mark();
  ASSERT_TRUE(browser.Reload(120, error)) << error;
  ASSERT_NO_FATAL_FAILURE(ToMenu(false, from));
  EXPECT_EQ(LastCoins(from), coins) << Lines(from);
  Shot("menu-after-reload");
  // The game's own figures, printed every 5 s.
  int stats = browser.WaitForConsole(
      [](const ConsoleLine& l) { return l.text.find(" frames/s, work ") != std::string::npos; }, 10,
      from);
  std::printf("web: coins saved %d, read back after the reload; the game's own figures: %s\n", coins,
              stats >= 0 ? browser.Console()[std::size_t(stats)].text.c_str() : "none");
}

}  // namespace
}  // namespace velmora::test
