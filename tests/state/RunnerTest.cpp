// The headless game as a player's machine runs it: the real binary, a real
// data directory, the dumped state and the trace.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the game could not be started or was ended by a signal, which no ordinary
// exit status equals.
struct Result {
  int code = -1;
  std::string out;
};

// The game's standard output, and with `withErrors` its error output too.
Result RunGame(const std::string& args, bool withErrors = false) {
  // The line is run by the shell, so args must already be fit for it. Error output is dropped by
  // default, so that log lines do not mix with the JSON a test parses.
  std::string cmd = std::string(VELMORA_BINARY) + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  Result r;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // Waits for the game to end. The output has been read to its end before this, so the game cannot
  // be stuck on a full pipe.
  int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A file that cannot be opened reads as empty, which is why the trace test first asserts that its
// trace is not empty.
std::string ReadAll(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A score server that accepts every connection and then answers only after
// `answerAfter` seconds ("Done"), or never when that is negative.
class SlowServer {
 public:
  // The port in the zeroed address is 0, so the system picks a free one, and getsockname reads it
  // back for Url(). If binding or listening fails, no thread is started and the port stays 0.
  explicit SlowServer(double answerAfter) : answerAfter_(answerAfter) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 64) != 0) return;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SlowServer() {
    // The thread must have ended before the descriptors are closed, since Serve uses clients_ and
    // listen_ without a lock.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (auto& c : clients_) ::close(c.fd);
    ::close(listen_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int accepted() const { return accepted_; }

 private:
  struct Client {
    int fd;
    std::chrono::steady_clock::time_point since;
    bool answered;
  };
  void Serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      // Waits at most 20 ms, so the loop comes round often enough to notice stop_ and the replies
      // that have fallen due, even when nobody connects.
      if (::poll(&p, 1, 20) > 0) {
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd >= 0) {
          clients_.push_back({fd, std::chrono::steady_clock::now(), false});
          ++accepted_;
        }
      }
      for (auto& c : clients_) {
        // The delay counts from each connection's own accept: with 25.0, a client accepted at
        // second 3 is answered at about second 28. A negative delay skips the client in each
        // round, and its connection stays open until the destructor.
        if (c.answered || answerAfter_ < 0 ||
            std::chrono::steady_clock::now() - c.since < std::chrono::duration<double>(answerAfter_))
          continue;
        // The length sent leaves out the terminating zero, so the body is the four bytes
        // announced. MSG_NOSIGNAL matters when the game has already hung up: a SIGPIPE would end
        // the whole test program.
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nDone";
        (void)!::send(c.fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
        c.answered = true;
      }
    }
  }
  double answerAfter_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  // Atomic because the test reads it while the server's thread counts.
  std::atomic<int> accepted_{0};
  std::vector<Client> clients_;
  std::thread thread_;
};

class RunnerTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // The process id and the test's name keep tests running side by side apart; leftovers under
    // the same name are removed first.
    dir = fs::temp_directory_path() /
          ("velmora-run-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(RunnerTest, AFirstLaunchDumpsTheNewPlayerState) {
  Result r = RunGame("--headless --start-scene LoadData --data-dir " + (dir / "data").string() +
                 " --seconds 2 --dump-state");
  ASSERT_EQ(r.code, 0) << r.out;
  // Parsed with exceptions off: bad output gives a discarded value, and the next line prints it.
  auto j = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << r.out;
  EXPECT_EQ(j["totalKey"], 0);
  EXPECT_EQ(j["totalCoin"], 0);
  EXPECT_EQ(j["totalSkis"], 5);
  EXPECT_EQ(j["totalHeadStart"], 3);
  EXPECT_EQ(j["totalScore"], 100);
  EXPECT_EQ(j["codeHeroUse"], "001");
  EXPECT_EQ(j["codeSkisUse"], "001");
  EXPECT_EQ(j["gameGuide"], "YES");
  EXPECT_EQ(j["totalUseGame"], 1);
  EXPECT_EQ(j["statusGame"], "menu");
  EXPECT_EQ(j["listHeroUnlock"], nlohmann::json::array({"001"}));

  // The same data directory again, so this is a second launch. One frame is enough, as the count
  // rises while loading.
  Result again = RunGame("--headless --start-scene LoadData --data-dir " + (dir / "data").string() +
                     " --frames 1 --dump-state");
  ASSERT_EQ(again.code, 0);
  EXPECT_EQ(nlohmann::json::parse(again.out)["totalUseGame"], 2) << "the store was kept on disk";
}

TEST_F(RunnerTest, SameSeedSameTraceByteForByte) {
  // Every run gets a data directory of its own, so nothing saved by one can change the next. The
  // directory names differ between a and b, so the traces agree only if no path gets into them.
  auto traced = [&](const std::string& name, int seed) {
    RunGame("--headless --start-scene LoadData --data-dir " + (dir / name).string() + " --seed " +
        std::to_string(seed) + " --seconds 3 --trace " + (dir / (name + ".jsonl")).string());
    return ReadAll(dir / (name + ".jsonl"));
  };
  std::string a = traced("a", 7), b = traced("b", 7), c = traced("c", 8);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c) << "another seed names another device and other race names";
  EXPECT_NE(a.find("\"event\":\"scene\",\"name\":\"LoadData\""), std::string::npos);
  EXPECT_NE(a.find("\"event\":\"status\",\"value\":\"menu\""), std::string::npos);
  EXPECT_NE(a.find("\"key\":\"SaveTotalUseGame\",\"value\":\"1\""), std::string::npos);
  EXPECT_NE(a.find("\"event\":\"hash\""), std::string::npos);
}

TEST_F(RunnerTest, BadFlagsAndScriptsFailClearly) {
  std::ofstream(dir / "bad.txt") << "0.5 down 10\n";
  Result r = RunGame("--headless --script " + (dir / "bad.txt").string() + " --data-dir " + (dir / "d").string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(RunGame("--headless --start-scene Nowhere --data-dir " + (dir / "d").string()).code, 0);
  EXPECT_NE(RunGame("--headless --now yesterday --data-dir " + (dir / "d").string()).code, 0);
}

// A headless game pointed at a server that never answers, or answers only
// after 25 s, goes on in normal wall time: such a reply is waited for a
// bounded second per request, then lands when it lands. Normal is the same
// run against a server that refuses at once.
TEST_F(RunnerTest, ASlowServerDoesNotStopTheGameClock) {
  // The directory is wiped so that each run is a first launch with the same work to do. The time
  // taken includes starting and ending the process.
  auto play = [&](const std::string& url) {
    fs::remove_all(dir / "d");
    auto t0 = std::chrono::steady_clock::now();
    Result r = RunGame("--headless --autoplay --seconds 120 --server " + url + " --data-dir " + (dir / "d").string());
    EXPECT_EQ(r.code, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  // The baseline takes the machine's own speed out of the limit below.
  const double offline = play("http://127.0.0.1:9/");
  for (double answerAfter : {-1.0, 25.0}) {
    SCOPED_TRACE(answerAfter);
    SlowServer server(answerAfter);
    const double took = play(server.Url());
    // Without this, a game that did not contact the server at all would pass the time check.
    EXPECT_GE(server.accepted(), 2) << "the game asked the server";
    // One second for each connection accepted, plus five to spare: with an offline run of 4 s and
    // 3 connections the limit is 12 s.
    EXPECT_LT(took, offline + server.accepted() * 1.0 + 5) << "took " << took << " s, offline " << offline << " s";
  }
}

// The build list's syntax errors name the line and column, as every content
// file's do.
TEST_F(RunnerTest, ABrokenBuildListNamesTheLineAndColumn) {
  fs::create_directories(dir / "content");
  // The real language files are linked in, so the build list is the broken part of this content
  // directory. Clearing the test's directory removes the link and not what it points to.
  fs::create_directory_symlink(fs::path(VELMORA_CONTENT_DIR) / "lang", dir / "content" / "lang");
  std::ofstream(dir / "content" / "build.json") << "{\n  \"layers\": [\"Default\",]\n}\n";
  Result r =
      RunGame("--headless --content-dir " + (dir / "content").string() + " --data-dir " + (dir / "d").string(), true);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(
      r.out.find("content error: " + (dir / "content" / "build.json").string() + ": line 2, column 24: not valid JSON"),
      std::string::npos)
      << r.out;
}

}  // namespace
