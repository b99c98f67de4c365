// The accounts service in-process on loopback, over HTTP as the game calls
// it, on SQLite or on a PostgreSQL database:
//   bench_accounts [--db sqlite:PATH|postgres://...] [--seconds 3] [--threads 16] [--players 2000]
// Seeds the players (guests with names and a "Score"), then for each call
// kind runs the threads flat out for the given time and prints calls a
// second and the 99th-percentile latency as JSON lines. E-mail log-ins are
// bound by argon2id (64 MiB, two hashes at once), the others by the store.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/Backend.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string db;
  double seconds = 3;
  int threads = 16;
  int players = 2000;
};

Json Call(httplib::Client& c, const std::string& path, const Json& body, const std::string& ticket) {
  httplib::Headers h;
  if (!ticket.empty()) h.emplace("Authorization", "Bearer " + ticket);
  auto r = c.Post(path.c_str(), h, body.dump(), "application/json");
  if (!r) return Json{{"ok", false}};
  return Json::parse(r->body, nullptr, false);
}

void Print(const std::string& store, const char* metric, double value, const char* unit) {
  std::printf("{\"metric\":\"accounts_%s_%s\",\"value\":%.3f,\"unit\":\"%s\"}\n", store.c_str(),
              metric, value, unit);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--db") o.db = argv[i + 1];
    else if (flag == "--seconds") o.seconds = std::atof(argv[i + 1]);
    else if (flag == "--threads") o.threads = std::max(1, std::atoi(argv[i + 1]));
    else if (flag == "--players") o.players = std::max(60, std::atoi(argv[i + 1]));
    else {
      std::fprintf(stderr, "unknown flag %s\n", argv[i]);
      return 2;
    }
  }
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("velmora-bench-accounts-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  velmora::BackendConfig config;
  config.db = o.db.empty() ? "sqlite:" + (dir / "scores.db").string() : o.db;
  const std::string store = config.db.rfind("sqlite:", 0) == 0 ? "sqlite" : "postgres";
  config.rooms = false;
  config.logRequests = false;
  config.threads = o.threads;
  config.noticeSink = [](std::string_view) {};
  config.score.addressRate = 0;
  config.score.deviceRate = 0;
  config.accounts.loginAddressRate = 0;
  config.accounts.loginAccountRate = 0;
  config.accounts.outboxDir = (dir / "outbox").string();
  velmora::Backend backend;
  std::string error;
  if (!backend.Start(config, error)) {
    std::fprintf(stderr, "bench_accounts: %s\n", error.c_str());
    return 1;
  }
  const int port = backend.Port();

  // Seed: guests with names and values, and one e-mail account.
  std::vector<std::string> tickets(static_cast<std::size_t>(o.players));
  std::atomic<int> nextSeed{0};
  std::vector<std::thread> seeders;
  for (int t = 0; t < o.threads; ++t) {
    seeders.emplace_back([&] {
      httplib::Client c("127.0.0.1", port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      for (int i; (i = nextSeed++) < o.players;) {
        const std::string device = "bench-device-" + std::to_string(i);
        std::string ticket = Call(c, "/accounts/login-device",
                                  {{"titleId", "velmora"}, {"customId", device}}, "")
                                 .value("ticket", "");
        Call(c, "/accounts/display-name", {{"displayName", "Runner " + std::to_string(i)}}, ticket);
        Call(c, "/accounts/statistics",
             {{"statistics", {{{"name", "Score"}, {"value", (i * 7919) % 100000}}}}}, ticket);
        tickets[static_cast<std::size_t>(i)] = ticket;
      }
    });
  }
  for (auto& t : seeders) t.join();
  {
    httplib::Client c("127.0.0.1", port);
    Call(c, "/accounts/register",
         {{"titleId", "velmora"}, {"email", "bench@example.org"}, {"password", "bench-pw-1"}}, "");
  }

  struct Step {
    const char* name;
    std::function<bool(httplib::Client&, int i)> call;
  };
  const Step steps[] = {
      {"guest_login",
       [&](httplib::Client& c, int i) {
         return Call(c, "/accounts/login-device",
                     {{"titleId", "velmora"}, {"customId", "bench-device-" + std::to_string(i)}}, "")
             .value("ok", false);
       }},
      {"statistic",
       [&](httplib::Client& c, int i) {
         return Call(c, "/accounts/statistics",
                     {{"statistics", {{{"name", "Score"}, {"value", i * 13 % 100000}}}}},
                     tickets[static_cast<std::size_t>(i)])
             .value("ok", false);
       }},
      {"leaderboard",
       [&](httplib::Client& c, int i) {
         return Call(c, "/accounts/leaderboard", {{"statistic", "Score"}, {"max", 50}},
                     tickets[static_cast<std::size_t>(i)])
             .value("ok", false);
       }},
      {"around",
       [&](httplib::Client& c, int i) {
         return Call(c, "/accounts/leaderboard-around", {{"statistic", "Score"}, {"max", 50}},
                     tickets[static_cast<std::size_t>(i)])
             .value("ok", false);
       }},
      {"email_login",
       [&](httplib::Client& c, int) {
         return Call(c, "/accounts/login",
                     {{"titleId", "velmora"}, {"email", "bench@example.org"}, {"password", "bench-pw-1"}},
                     "")
             .value("ok", false);
       }},
  };
  Print(store, "players", o.players, "players");
  for (const Step& step : steps) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(o.threads));
    std::atomic<int> failed{0};
    const auto end = Clock::now() + std::chrono::duration<double>(o.seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t) {
      threads.emplace_back([&, t] {
        httplib::Client c("127.0.0.1", port);
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);
        c.set_read_timeout(60, 0);
        unsigned i = static_cast<unsigned>(t) * 104729u;
        while (Clock::now() < end) {
          auto start = Clock::now();
          bool ok = step.call(c, static_cast<int>(i++ % static_cast<unsigned>(o.players)));
          latencies[static_cast<std::size_t>(t)].push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());
          if (!ok) ++failed;
        }
      });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    const double p99 = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    Print(store, (std::string(step.name) + "_per_second").c_str(), all.size() / o.seconds, "1/s");
    Print(store, (std::string(step.name) + "_p99").c_str(), p99, "ms");
    if (failed > 0) Print(store, (std::string(step.name) + "_failed").c_str(), failed, "calls");
  }
  backend.Stop();
  fs::remove_all(dir);
  return 0;
}
