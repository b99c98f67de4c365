// velmora-server: runs the score and room services standalone, or edits the
// score store. The room service listens on UDP at the --listen port unless
// --rooms-listen names another address.
//   velmora-server --listen 127.0.0.1:8080 --db sqlite:/var/lib/velmora/scores.db
//   velmora-server load-goals goals.json --db sqlite:/var/lib/velmora/scores.db
//   velmora-server print-goals > goals.json
#include <CLI/CLI.hpp>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "server/score/GoalTables.h"
#include "server/Backend.h"

int main(int argc, char** argv) {
  velmora::BackendConfig config;
  config.listen = "127.0.0.1:8080";
  config.db = "sqlite:velmora-scores.db";
  bool noRateLimit = false;
  bool quiet = false;

  CLI::App app{"Velmora score and room services"};
  app.add_option("--listen", config.listen, "HOST:PORT to serve on (port 0 picks one)")
      ->capture_default_str();
  app.add_option("--db", config.db, "store, as sqlite:PATH")->capture_default_str();
  app.add_option("--threads", config.threads, "worker threads for the requests that read the store")
      ->capture_default_str()
      ->check(CLI::Range(1, 4096));
  app.add_option("--io-threads", config.ioThreads, "threads serving the sockets (0: from the cores)")
      ->capture_default_str()
      ->check(CLI::Range(0, 256));
  app.add_option("--max-connections", config.maxConnections, "open connections in total")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--max-connections-per-address", config.maxConnectionsPerAddress,
                 "open connections from one client address")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--head-timeout", config.headSeconds, "seconds for a whole request head")
      ->capture_default_str()
      ->check(CLI::Range(0.1, 3600.0));
  app.add_option("--body-timeout", config.bodySeconds, "seconds for a request body")
      ->capture_default_str()
      ->check(CLI::Range(0.1, 3600.0));
  app.add_option("--idle-timeout", config.idleSeconds,
                 "seconds a connection may wait for its next request")
      ->capture_default_str()
      ->check(CLI::Range(0.1, 3600.0));
  app.add_option("--keep-alive", config.keepAliveRequests, "requests per connection")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--address-rate", config.score.addressRate,
                 "requests per second per client address (0 lifts it)")
      ->capture_default_str();
  app.add_option("--address-burst", config.score.addressBurst, "burst per client address")
      ->capture_default_str();
  app.add_option("--device-rate", config.score.deviceRate,
                 "score posts per second per device (0 lifts it)")
      ->capture_default_str();
  app.add_option("--device-burst", config.score.deviceBurst, "burst per device")->capture_default_str();
  app.add_flag("--no-rate-limit", noRateLimit, "lift both rate limits (load tests)");
  app.add_option("--max-limit", config.score.maxLimit, "largest ranking length served")
      ->capture_default_str()
      ->check(CLI::Range(1, 10000));
  app.add_flag("--quiet", quiet, "no request log lines");
  app.add_option("--rooms-listen", config.roomsListen,
                 "HOST:PORT of the room service over UDP (default: the --listen address)");
  bool noRooms = false;
  app.add_flag("--no-rooms", noRooms, "do not run the room service");
  app.add_option("--rooms-grace", config.roomService.graceSeconds,
                 "seconds a dropped racer's place is kept")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 120.0));
  app.add_option("--rooms-version", config.roomService.gameVersions, "game versions the room service serves")
      ->capture_default_str();

  std::string goalsFile;
  CLI::App* loadGoals =
      app.add_subcommand("load-goals", "replace the mission and challenge tables from a file");
  loadGoals->add_option("file", goalsFile, "goals file (JSON)")->required();
  CLI::App* printGoals = app.add_subcommand("print-goals", "print the built-in goals file");
  app.require_subcommand(0, 1);

  CLI11_PARSE(app, argc, argv);

  if (*printGoals) {
    std::fputs(velmora::GoalTables::DefaultJson().c_str(), stdout);
    return 0;
  }
  std::string error;
  if (*loadGoals) {
    if (!velmora::ScoreService::LoadGoalsFile(config.db, goalsFile, error)) {
      std::fprintf(stderr, "velmora-server: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "velmora-server: goals loaded from %s\n", goalsFile.c_str());
    return 0;
  }

  if (noRateLimit) {
    config.score.addressRate = 0;
    config.score.deviceRate = 0;
  }
  config.logRequests = !quiet;
  config.rooms = !noRooms;
  config.roomService.logEvents = !quiet;

  // Every connection is a descriptor: take the hard limit, so that the
  // connection caps and not the descriptor limit decide who is refused.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Block the stop signals before any thread starts so that all inherit the
  // mask and only sigwait below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  velmora::Backend service;
  if (!service.Start(config, error)) {
    std::fprintf(stderr, "velmora-server: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "{\"event\":\"listening\",\"address\":\"%s\",\"rooms\":\"%s\"}\n",
               service.BaseAddress().c_str(), service.RoomsAddress().c_str());
  int signal = 0;
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "{\"event\":\"stopping\",\"signal\":%d}\n", signal);
  service.Stop();
  std::fprintf(stderr, "{\"event\":\"stopped\"}\n");
  return 0;
}
