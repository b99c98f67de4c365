// velmora-server: runs the score, accounts and room services standalone, or
// edits the score store. The room service listens on UDP at the --listen port
// unless --rooms-listen names another address.
//   velmora-server --listen 127.0.0.1:8080 --db sqlite:/var/lib/velmora/scores.db
//   velmora-server load-goals goals.json --db sqlite:/var/lib/velmora/scores.db
//   velmora-server print-goals > goals.json
#include <CLI/CLI.hpp>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "server/common/PgConnection.h"
#include "server/score/GoalTables.h"
#include "server/Backend.h"

// Command-line flags are parsed straight into the fields of one BackendConfig, with a few locals
// folded in afterwards. A subcommand then does a single job (printing the built-in goals or
// loading a goals file into the store) and exits without starting a service. Otherwise the
// descriptor limit is raised and the stop signals are blocked before Backend starts, and the main
// thread sleeps in sigwait until one arrives. Results meant for a pipe go to stdout; messages and
// JSON event lines go to stderr.
int main(int argc, char** argv) {
  velmora::BackendConfig config;
  // These must be set before the options are bound: capture_default_str copies the variable's
  // value into the help text at the moment it is called.
  config.listen = "127.0.0.1:8080";
  config.db = "sqlite:velmora-scores.db";
  bool noRateLimit = false;
  bool quiet = false;

  CLI::App app{"Velmora score, accounts and room services"};
  app.add_option("--listen", config.listen, "HOST:PORT to serve on (port 0 picks one)")
      ->capture_default_str();
  app.add_option("--db", config.db, "store, as sqlite:PATH or postgres://...")->capture_default_str();
  // Kept apart from config because PgConnection takes them through a static call after parsing.
  // Both ranges end at one hour: 3600 seconds and 3600000 milliseconds.
  velmora::PgTimeouts pgTimeouts;
  app.add_option("--db-connect-timeout", pgTimeouts.connectSeconds,
                 "PostgreSQL: seconds to reach the database (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(0, 3600));
  app.add_option("--db-statement-timeout", pgTimeouts.statementMillis,
                 "PostgreSQL: milliseconds any one statement may take (0: no limit)")
      ->capture_default_str()
      ->check(CLI::Range(0, 3600000));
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
  // The lower bound of 0.1 rules out zero, so the three connection timeouts cannot be switched off
  // the way the database ones can.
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
  // No default is captured here because it depends on another flag; the help text describes it
  // instead.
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
  app.add_option("--rooms-public", config.roomService.publicAddress,
                 "HOST:PORT where players reach this node's room service, for the other nodes to send them "
                 "(with a PostgreSQL --db; default: the room service's address)");
  app.add_option("--rooms-node-expiry", config.roomService.directoryExpirySeconds,
                 "seconds after which a silent node's rooms are no longer listed")
      ->capture_default_str()
      ->check(CLI::Range(1.0, 600.0));

  // A reference, not a copy: the options below write into config itself, which is what Start
  // receives.
  velmora::AccountsServiceConfig& accounts = config.accounts;
  std::vector<std::string> titles;
  app.add_option("--accounts-db", accounts.db,
                 "account store, as sqlite:PATH or postgres://... (default: accounts.db beside a "
                 "SQLite score store, else the score store's database)");
  // default_str only changes what the help shows and puts nothing into titles. An empty vector
  // after parsing therefore means the flag was not given.
  app.add_option("--title", titles, "a title id the accounts service serves (repeatable)")
      ->default_str("velmora");
  int ticketHours = 24;
  app.add_option("--ticket-hours", ticketHours, "session ticket lifetime")
      ->capture_default_str()
      ->check(CLI::Range(1, 24 * 365));
  app.add_option("--login-address-rate", accounts.loginAddressRate,
                 "log-in attempts per second per client address (0 lifts it)")
      ->capture_default_str();
  app.add_option("--login-address-burst", accounts.loginAddressBurst, "burst per client address")
      ->capture_default_str();
  app.add_option("--login-account-rate", accounts.loginAccountRate,
                 "log-in attempts per second per account (0 lifts it)")
      ->capture_default_str();
  app.add_option("--login-account-burst", accounts.loginAccountBurst, "burst per account")
      ->capture_default_str();
  // CLI11 reads the environment variable only when the flag is absent, so a flag on the command
  // line wins.
  app.add_option("--smtp-url", accounts.smtpUrl,
                 "SMTP relay for recovery mail, smtp://HOST:587 or smtps://HOST:465 "
                 "(default: files in the outbox)")
      ->envname("VELMORA_SMTP_URL");
  app.add_option("--smtp-user", accounts.smtpUser, "user name at the relay")
      ->envname("VELMORA_SMTP_USER");
  app.add_option("--smtp-ca-file", accounts.smtpCaFile,
                 "PEM certificates to trust for the relay (default: the system's)")
      ->envname("VELMORA_SMTP_CA_FILE");
  // The relay's password comes only from the environment, never from a flag
  // that every user of the machine can read in the process list.
  if (const char* pw = std::getenv("VELMORA_SMTP_PASSWORD")) accounts.smtpPassword = pw;
  app.add_option("--mail-from", accounts.mailFrom, "sender of recovery mail")
      ->capture_default_str();
  app.add_option("--outbox", accounts.outboxDir,
                 "directory for recovery mail when no relay is set (default: outbox beside the "
                 "account store)");
  app.add_option("--public-url", accounts.publicUrl,
                 "address players reach this server at, for the link in recovery mail");

  std::string goalsFile;
  CLI::App* loadGoals =
      app.add_subcommand("load-goals", "replace the mission and challenge tables from a file");
  loadGoals->add_option("file", goalsFile, "goals file (JSON)")->required();
  CLI::App* printGoals = app.add_subcommand("print-goals", "print the built-in goals file");
  // No subcommand runs the services; naming both in one call is a parse error.
  app.require_subcommand(0, 1);

  // On a bad value or --help this macro prints the message and returns from main, so the code
  // below sees only values that passed their checks.
  CLI11_PARSE(app, argc, argv);
  // Done ahead of the branches, so that load-goals, which opens the store named by --db, comes
  // after it just as the services do.
  velmora::PgConnection::SetTimeouts(pgTimeouts);

  // An App converts to true once it has been parsed, which is how the chosen subcommand is told.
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

  // Applied after parsing, so it wins over explicit rates in whatever order the flags came. Only
  // the rates are zeroed, since 0 lifts a limit whatever the burst; the log-in limits stay as set.
  if (noRateLimit) {
    config.score.addressRate = 0;
    config.score.deviceRate = 0;
  }
  config.logRequests = !quiet;
  // Replaces the configured list rather than adding to it: --title a --title b serves exactly a
  // and b.
  if (!titles.empty()) accounts.titles = titles;
  // Widened to 64 bits before multiplying. The default 24 hours gives 86400 seconds, and the
  // largest allowed value, 8760 hours, gives 31536000.
  accounts.ticketSeconds = std::int64_t(ticketHours) * 3600;
  config.rooms = !noRooms;
  config.roomService.logEvents = !quiet;

  // Every connection is a descriptor: take the hard limit, so that the
  // connection caps and not the descriptor limit decide who is refused.
  rlimit files{};
  // A process may raise its soft limit up to the hard one without privilege, for example from 1024
  // to 4096. If either call fails, the old limit stays and the server still starts.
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
  // A stop signal that arrives while this runs is not lost: it stays pending and sigwait below
  // returns with it at once.
  if (!service.Start(config, error)) {
    std::fprintf(stderr, "velmora-server: %s\n", error.c_str());
    return 1;
  }
  // The addresses come from the running service and not from config, because with port 0 the flag
  // does not say which port was picked.
  std::fprintf(stderr, "{\"event\":\"listening\",\"address\":\"%s\",\"rooms\":\"%s\"}\n",
               service.BaseAddress().c_str(), service.RoomsAddress().c_str());
  int signal = 0;
  // Since the signal is taken here and not in a handler, the shutdown below is ordinary code, free
  // of the limits on what a handler may call.
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "{\"event\":\"stopping\",\"signal\":%d}\n", signal);
  // The mask is still in force, so a second SIGTERM or SIGINT does not cut this short. The
  // "stopped" line follows only once Stop has returned.
  service.Stop();
  std::fprintf(stderr, "{\"event\":\"stopped\"}\n");
  return 0;
}
