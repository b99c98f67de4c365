// Soak of the score service: a velmora-server process on a fresh SQLite file,
// fed at a steady rate (not as fast as it goes) with score posts and ranking
// reads for a long time, watched for what a long run shows and a short one
// hides: memory that keeps growing, errors that start late, latency that
// drifts. Prints one JSON line per figure.
//
//   velmora_score_soak SERVER_BINARY [--seconds 600] [--rate 400] [--warmup 120]
//
// Each window of 10 s prints its own figures to standard error; at the end
// the resident memory growth after warm-up, the error count and the p99 of
// the first and the last window after warm-up go to standard output.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

struct Window {
  std::mutex mutex;
  std::vector<double> latencies;  // milliseconds
  long errors = 0;
};

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void Emit(const char* metric, double value, const char* unit) {
  std::printf("{\"metric\":\"%s\",\"value\":%.6g,\"unit\":\"%s\"}\n", metric, value, unit);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SERVER_BINARY [--seconds S] [--rate R] [--warmup W]\n", argv[0]);
    return 2;
  }
  const std::string server = argv[1];
  double seconds = 600, rate = 400, warmup = 120;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    double v = std::atof(argv[i + 1]);
    if (a == "--seconds")
      seconds = v;
    else if (a == "--rate")
      rate = v;
    else if (a == "--warmup")
      warmup = v;
  }
  const int port = 18500 + int(::getpid() % 1000);
  const auto dir = std::filesystem::temp_directory_path() / ("velmora-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string db = "sqlite:" + (dir / "scores.db").string();
  const std::string listen = "127.0.0.1:" + std::to_string(port);

  pid_t child = ::fork();
  if (child == 0) {
    ::execl(server.c_str(), server.c_str(), "--listen", listen.c_str(), "--db", db.c_str(), "--no-rate-limit",
            "--quiet", "--threads", "32", "--keep-alive", "1000000", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  for (int i = 0; i < 200; ++i) {
    httplib::Client probe("127.0.0.1", port);
    if (auto r = probe.Get("/healthz"); r && r->status == 200) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // Senders: each keeps one connection and sends on its own fixed schedule,
  // so the rate stays what was asked even when a reply is slow.
  // Fewer than the server's threads: each of them serves one connection.
  constexpr int kSenders = 16;
  // Few enough that every one has posted by the end of the warm-up, so that
  // growth after it is not the table filling up.
  constexpr int kDevices = 2000;
  const double perSender = rate / kSenders;
  Window window;
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      c.set_read_timeout(5, 0);
      std::mt19937 random(unsigned(s) * 7919u + 1u);
      const auto start = Clock::now();
      for (long n = 0; !stop; ++n) {
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(n) / perSender)));
        const int device = int(random() % kDevices);
        const int kind = int(random() % 4);
        char id[40];
        std::snprintf(id, sizeof id, "%032x", device);
        httplib::Params form;
        std::string path;
        if (kind < 2) {
          path = "/PostScoreVelmora.php";
          form = {{"table", "useVelmora"},
                  {"idUser", id},
                  {"name", "Player " + std::to_string(device)},
                  {"avatar", "Null"},
                  {"country", device % 3 ? "PT" : "VN"},
                  {"score", std::to_string(random() % 100000)},
                  {"win", "0"},
                  {"lose", "0"},
                  {"fail", "0"}};
        } else if (kind == 2) {
          path = "/GetScoreVelmora.php";
          form = {{"table", "useVelmora"}, {"limit", "30"}};
        } else {
          path = "/GetScoreCountryVelmora.php";
          form = {{"table", "useVelmora"}, {"country", "PT"}, {"limit", "30"}};
        }
        const auto t0 = Clock::now();
        auto r = c.Post(path, form);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const bool ok = r && r->status == 200 && (kind >= 2 || r->body == "Done");
        std::lock_guard<std::mutex> lock(window.mutex);
        window.latencies.push_back(ms);
        if (!ok) ++window.errors;
        ++sent;
      }
    });
  }

  long errors = 0, warmRss = -1, lastRss = -1;
  double firstP99 = -1, lastP99 = 0, maxP99 = 0;
  const auto begin = Clock::now();
  for (double t = 10; t <= seconds + 1e-9; t += 10) {
    std::this_thread::sleep_until(begin +
                                  std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t)));
    std::vector<double> lat;
    long windowErrors = 0;
    {
      std::lock_guard<std::mutex> lock(window.mutex);
      lat.swap(window.latencies);
      windowErrors = window.errors;
      window.errors = 0;
    }
    errors += windowErrors;
    const long rss = RssKb(child);
    const double p50 = Percentile(lat, 0.50), p99 = Percentile(lat, 0.99);
    std::fprintf(stderr, "t=%4.0fs requests=%zu errors=%ld p50=%.2fms p99=%.2fms rss=%ldkB\n", t, lat.size(),
                 windowErrors, p50, p99, rss);
    if (t > warmup) {
      if (warmRss < 0) warmRss = rss;
      if (firstP99 < 0) firstP99 = p99;
      lastP99 = p99;
      maxP99 = std::max(maxP99, p99);
    }
    lastRss = rss;
  }
  stop = true;
  for (auto& s : senders) s.join();
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::filesystem::remove_all(dir);

  Emit("soak.score.seconds", seconds, "s");
  Emit("soak.score.requests", double(sent.load()), "requests");
  Emit("soak.score.rate", double(sent.load()) / seconds, "requests/s");
  Emit("soak.score.errors", double(errors), "requests");
  Emit("soak.score.rss_after_warmup", double(warmRss), "kB");
  Emit("soak.score.rss_end", double(lastRss), "kB");
  Emit("soak.score.rss_growth_after_warmup", warmRss > 0 ? 100.0 * double(lastRss - warmRss) / double(warmRss) : 0,
       "%");
  Emit("soak.score.p99_first_window", firstP99, "ms");
  Emit("soak.score.p99_last_window", lastP99, "ms");
  Emit("soak.score.p99_worst_window", maxP99, "ms");
  return errors == 0 ? 0 : 1;
}
