// The DevTools driver on a page of its own, served by velmora-server
// --web-root: touches arrive as the page's touch events, swipes as moves,
// screenshots show what WebGL drew, a reload keeps the page's stored data,
// and evaluation returns values and reports exceptions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/picture/Picture.h"
#include "tests/web/DevTools.h"

namespace velmora::test {
namespace {

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Browser::FindChromium().empty()) {
      GTEST_SKIP() << "skipped: no chromium installed (scripts/install-deps.sh installs it)";
    }
    dataDir = (std::filesystem::temp_directory_path() /
               ("velmora-web-driver-" + std::to_string(::getpid())))
                  .string();
    std::filesystem::remove_all(dataDir);
    ASSERT_TRUE(server.Start(VELMORA_SERVER_BINARY, VELMORA_SOURCE_DIR "/tests/web/page", dataDir,
                             error))
        << error;
    ASSERT_TRUE(browser.Start(BrowserOptions{}, error)) << error;
  }

  void TearDown() override { std::filesystem::remove_all(dataDir); }

  // The colour at the middle of the page.
  std::array<int, 3> Middle() {
    std::string png;
    EXPECT_TRUE(browser.Screenshot(png, error)) << error;
    Picture picture;
    EXPECT_TRUE(DecodePicture(png, picture, error)) << error;
    if (picture.empty()) return {-1, -1, -1};
    const uint8_t* p = picture.At(picture.width / 2, picture.height / 2);
    return {p[0], p[1], p[2]};
  }

  std::string Lines() {
    std::string all;
    for (const ConsoleLine& l : browser.Console()) all += l.level + ": " + l.text + "\n";
    return all;
  }

  std::string error;
  std::string dataDir;
  WebServer server;
  Browser browser;
};

TEST_F(Driver, TouchesScreenshotsReloadAndEvaluationOnItsOwnPage) {
  ASSERT_TRUE(browser.Open(server.Address(), 30, error)) << error;
  int ready = browser.WaitForConsole("ready ", 30);
  ASSERT_GE(ready, 0) << Lines() << browser.BrowserLog();
  EXPECT_EQ(browser.Console()[ready].text, "ready webgl2=yes taps=0 touch=yes");
  browser.Wait(0.3);
  EXPECT_EQ(Middle(), (std::array<int, 3>{255, 0, 0}));

  // A tap: a touch start where it was given, then the page's own tap.
  std::size_t mark = browser.Console().size();
  ASSERT_TRUE(browser.Tap(100, 200, error)) << error;
  int start = browser.WaitForConsole("touchstart 100 200", 10, mark);
  int tap = browser.WaitForConsole("tap 100 200 taps=1", 10, mark);
  EXPECT_GE(start, 0) << Lines();
  EXPECT_GT(tap, start) << Lines();
  browser.Wait(0.3);
  EXPECT_EQ(Middle(), (std::array<int, 3>{0, 255, 0}));

  struct Swipe {
    double x0, y0, x1, y1;
    const char* seen;
  };
  const Swipe swipes[] = {
      {60, 400, 340, 410, "swipe right"},
      {340, 400, 60, 390, "swipe left"},
      {200, 600, 210, 150, "swipe up"},
      {200, 150, 190, 600, "swipe down"},
  };
  for (const Swipe& s : swipes) {
    SCOPED_TRACE(s.seen);
    mark = browser.Console().size();
    ASSERT_TRUE(browser.Swipe(s.x0, s.y0, s.x1, s.y1, error)) << error;
    int seen = browser.WaitForConsole("swipe ", 10, mark);
    ASSERT_GE(seen, 0) << Lines();
    EXPECT_EQ(browser.Console()[seen].text, s.seen);
  }

  // What the page stored is there after a reload, and drawn.
  mark = browser.Console().size();
  ASSERT_TRUE(browser.Reload(30, error)) << error;
  int again = browser.WaitForConsole("ready ", 30, mark);
  ASSERT_GE(again, 0) << Lines();
  EXPECT_EQ(browser.Console()[again].text, "ready webgl2=yes taps=1 touch=yes");
  browser.Wait(0.3);
  EXPECT_EQ(Middle(), (std::array<int, 3>{0, 255, 0}));

  std::string value;
  ASSERT_TRUE(browser.Evaluate("1 + 2", value, error)) << error;
  EXPECT_EQ(value, "3");
  ASSERT_TRUE(browser.Evaluate("new Promise(r => setTimeout(() => r({a: 'x'}), 50))", value, error))
      << error;
  EXPECT_EQ(value, "{\"a\":\"x\"}");
  EXPECT_FALSE(browser.Evaluate("noSuchThing.field", value, error));
  EXPECT_NE(error.find("noSuchThing"), std::string::npos) << error;
  ASSERT_TRUE(browser.Evaluate("window.frameTimes.length", value, error)) << error;
  EXPECT_GT(std::stoi(value), 10);

  // A page that cannot be reached is an error, not a wait.
  EXPECT_FALSE(browser.Open("http://127.0.0.1:1/", 30, error));
  EXPECT_NE(error.find("cannot open http://127.0.0.1:1/: net::ERR_"), std::string::npos) << error;
}

}  // namespace
}  // namespace velmora::test
