// Avatar downloads against a small local server that serves pictures, an
// error page, garbage and a slow reply.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/picture/PictureSprites.h"
#include "engine/platform/WebRequest.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "tests/platform/PictureFixtures.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

// QuadrantPicture gets these in the order top-left, top-right, bottom-left, bottom-right. The
// probes below look for red, blue and yellow in the places that follow from that order.
const Rgba kRed{230, 40, 40, 255}, kGreen{40, 200, 60, 255}, kBlue{30, 60, 220, 255}, kYellow{250, 220, 30, 255};

// Stands for a table row: the image it fills and whether its routine ended.
struct AvatarRow : Component {
  Ref<Sprite> image;
  int uses = 0;
  bool finished = false;
  // The url is taken by value because the routine outlives the call that starts it, and a
  // reference could dangle once it suspends. The callback runs only when a sprite is delivered,
  // while finished is set either way, so finished with uses at 0 means the download failed.
  Routine Load(std::string url) {
    co_await ScoreProtocol::LoadAvatar(std::move(url), [this](Ref<Sprite> s) {
      image = s;
      ++uses;
    });
    finished = true;
  }
};

class AvatarDownloadTest : public ::testing::Test {
 protected:
  httplib::Server server;
  std::thread thread;
  std::string base;
  // Atomic because the handlers count on the server's threads while the test reads the value on
  // its own.
  std::atomic<int> served{0};

  void SetUp() override {
    SetLogQuiet(true);
    Engine::Init();
    PictureSprites::Clear();
    // 300 x 200: the bottom-left 128 x 128 holds 28 rows of the top-left
    // quadrant above 100 rows of the bottom-left one, and none of the right.
    const std::string png = EncodePng(QuadrantPicture(300, 200, 150, 100, kRed, kGreen, kBlue, kYellow));
    const std::string jpg = JpegBytes(QuadrantPicture(100, 60, 50, 30, kRed, kGreen, kBlue, kYellow), 90);
    // Builds a handler that owns a copy of the body, since the strings in SetUp are gone by the
    // time a request arrives. The type is kept as a bare pointer, so it must be a string literal.
    auto serve = [this](std::string body, const char* type, int status = 200) {
      return [this, body, type, status](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.status = status;
        res.set_content(body, type);
      };
    };
    server.Get("/wide.png", serve(png, "image/png"));
    server.Get("/small.jpg", serve(jpg, "image/jpeg"));
    server.Get("/garbage.png", serve("<html>not a picture</html>", "image/png"));
    // A picture with an error status is still a failed download.
    server.Get("/missing.png", serve(png, "image/png", 404));
    // Counts the request before sleeping, so a test can tell that the request has arrived while
    // its reply is still 400 ms away.
    server.Get("/slow.png", [this, png](const httplib::Request&, httplib::Response& res) {
      ++served;
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      res.set_content(png, "image/png");
    });
    // Lets the system pick a free port, so parallel runs don't collide. Binding before the thread
    // starts makes the port known here.
    int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, so it needs its own thread. The loop
    // below waits for it to be running before a test sends a request.
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    base = "http://127.0.0.1:" + std::to_string(port);
  }
  void TearDown() override {
    Engine::Shutdown();
    WebRequest::Shutdown();
    PictureSprites::Clear();
    // Stopping the server makes listen_after_bind return. Without that the join below would wait
    // forever, and destroying a thread that was not joined would end the program.
    server.stop();
    thread.join();
  }
  AvatarRow* Start(const std::string& url) {
    auto* row = GameObject::Create("Row")->AddComponent<AvatarRow>();
    row->StartCoroutine(row->Load(url));
    return row;
  }
  // Frames with real time passing, until `done` or the time is up.
  template <class F>
  static bool RunUntil(F done, double seconds) {
    // The steady clock keeps the limit right if the system time changes. Each pass advances the
    // engine by 0.02 s but sleeps only 5 ms, so engine time can run ahead of real time.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
      WebRequest::Pump();
      Engine::Tick(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asks once more, so a condition met in the last frame before the limit still counts as
    // success.
    return done();
  }
  // Returns the largest difference in red, green or blue and ignores alpha. For kRed, a pixel of
  // 235, 38, 40 gives 5.
  static int Diff(const uint8_t* p, const Rgba& c) {
    int d = 0;
    for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(int(p[i]) - int(c[i])));
    return d;
  }
  // Rows are packed with four bytes to a pixel, so (127, 27) in a texture 128 wide starts at byte
  // (27 * 128 + 127) * 4 = 14332. The coordinates must lie inside the texture.
  static const uint8_t* Pixel(const Texture& t, int x, int y) {
    return t.pixels().data() + (size_t(y) * size_t(t.width()) + size_t(x)) * 4;
  }
};

TEST_F(AvatarDownloadTest, AWidePictureShowsItsBottomLeftCorner) {
  AvatarRow* row = Start(base + "/wide.png");
  ASSERT_TRUE(RunUntil([&] { return row->finished; }, 10));
  ASSERT_EQ(row->uses, 1);
  ASSERT_TRUE(row->image && row->image->texture);
  const Texture& t = *row->image->texture;
  ASSERT_EQ(t.width(), 128) << "cropped, not scaled";
  ASSERT_EQ(t.height(), 128);
  EXPECT_EQ(row->image->rect.width, 128);
  EXPECT_EQ(row->image->rect.height, 128);
  // Texture rows run from the top: rows 0-27 come from the picture's rows
  // 72-99 (top-left quadrant), rows 28-127 from its rows 100-199.
  struct Probe {
    int x, y;
    Rgba colour;
  } probes[] = {{0, 0, kRed}, {127, 27, kRed}, {0, 28, kBlue}, {127, 28, kBlue}, {64, 127, kBlue}, {127, 127, kBlue}};
  // PNG is lossless and a crop blends nothing, so the colours must match exactly. The probes on
  // rows 27 and 28 sit on both sides of the colour change and would show a crop that is one row
  // off.
  for (const Probe& p : probes) EXPECT_EQ(Diff(Pixel(t, p.x, p.y), p.colour), 0) << p.x << "," << p.y;
}

TEST_F(AvatarDownloadTest, ASmallJpegIsUsedWhole) {
  AvatarRow* row = Start(base + "/small.jpg");
  ASSERT_TRUE(RunUntil([&] { return row->finished; }, 10));
  ASSERT_EQ(row->uses, 1);
  const Texture& t = *row->image->texture;
  ASSERT_EQ(t.width(), 100);
  ASSERT_EQ(t.height(), 60);
  // Both probes are the centres of their quadrants, away from the edges that JPEG smears. The
  // tolerance of 8 allows for its lossy colours.
  EXPECT_LE(Diff(Pixel(t, 25, 15), kRed), 8);
  EXPECT_LE(Diff(Pixel(t, 75, 45), kYellow), 8);
}

TEST_F(AvatarDownloadTest, FailedDownloadsNeverFillTheImage) {
  // In order: two links that mean no avatar, a good status with a body that is no picture, a
  // picture with status 404, a path without a handler and a port where no server is expected.
  const std::string links[] = {"Null",
                               "",
                               base + "/garbage.png",
                               base + "/missing.png",
                               base + "/nothing-here.png",
                               "http://127.0.0.1:1/closed.png"};
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    AvatarRow* row = Start(link);
    // The routine has to end after a failure too, or whatever awaits it would hang.
    ASSERT_TRUE(RunUntil([&] { return row->finished; }, 10));
    EXPECT_EQ(row->uses, 0);
    EXPECT_FALSE(row->image);
  }
  // The two are garbage.png and missing.png. The path without a handler is answered by the server
  // library itself and doesn't reach the counter.
  EXPECT_EQ(served.load(), 2) << "\"Null\" and an empty link are never requested";
  EXPECT_EQ(PictureSprites::Count(), 0u);
}

TEST_F(AvatarDownloadTest, ARowSwitchedOffBeforeTheReplyIsNotFilled) {
  AvatarRow* row = Start(base + "/slow.png");
  // Waiting for the request to arrive places the switch-off inside the 400 ms before the reply.
  ASSERT_TRUE(RunUntil([&] { return served.load() == 1; }, 5));
  row->gameObject()->SetActive(false);
  WebRequest::WaitAll(5);
  // The condition is never true, so this runs frames for the full 0.3 s and gives the routine a
  // chance to resume after the reply is in.
  RunUntil([] { return false; }, 0.3);
  EXPECT_EQ(row->uses, 0);
  EXPECT_FALSE(row->finished);
}

TEST_F(AvatarDownloadTest, RebuildingATableReusesTheSprites) {
  std::vector<AvatarRow*> first;
  // The three rows ask for the same link before any frame has run, so the requests overlap and
  // must still end in one shared sprite.
  for (int i = 0; i < 3; ++i) first.push_back(Start(base + "/wide.png"));
  first.push_back(Start(base + "/small.jpg"));
  ASSERT_TRUE(
      RunUntil([&] { return std::all_of(first.begin(), first.end(), [](AvatarRow* r) { return r->finished; }); }, 10));
  EXPECT_EQ(first[0]->image, first[1]->image) << "one sprite per link";
  AvatarRow* again = Start(base + "/wide.png");
  // Taken after Start, so the new row and its object are already counted and only a new texture or
  // sprite could change the number.
  const size_t live = ObjectRegistry::LiveCount();
  ASSERT_TRUE(RunUntil([&] { return again->finished; }, 10));
  EXPECT_EQ(again->image, first[0]->image);
  EXPECT_EQ(PictureSprites::Count(), 2u);
  EXPECT_EQ(ObjectRegistry::LiveCount(), live) << "no new texture or sprite";
}

}  // namespace
