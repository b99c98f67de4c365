// The client of the game's accounts backend (the accounts service of
// velmora-server): log-ins, recovery mail, display names, the statistic and
// its leaderboards. Each operation answers later, on the main thread, with
// its success callback or its error callback, never both. The signed-in
// player's ticket lives here, in memory only: each start signs in again.
//
// Every operation and its answer is a trace event
// {"event":"account","action":…,"ok":…,"code":N}; tickets and passwords
// never reach the trace.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

struct BackendError {
  int code = 0;
  std::string message;  // for the player
  std::string report;   // the full text, for the log
};

struct BackendLogin {
  std::string playerId;
  bool created = false;
  bool hasProfile = false;
  std::string displayName;  // from the profile; empty when none
};

struct BackendEntry {
  int position = 0;  // from 0
  std::string displayName;
  std::string playerId;
  long long value = 0;
};

// What a reply of the service carries, read leniently: a member that is
// missing or of another type reads as empty (false, 0), since a reply is
// outside input and must never stop the game.
struct BackendReply {
  std::string ticket;
  std::string playerId;
  bool created = false;
  bool hasProfile = false;
  std::string profileName;  // the profile's display name
  std::string displayName;  // the name a rename settled on
  std::vector<BackendEntry> entries;
};

class GameBackend {
 public:
  // The code of an answer that never came (no connection, a time-out, a
  // reply that is not the service's).
  static constexpr int kUnreachable = 2;
  // Not signed in, or the ticket was refused.
  static constexpr int kNotSignedIn = 1100;

  using Error = std::function<void(const BackendError&)>;
  using Done = std::function<void()>;
  using LoggedIn = std::function<void(const BackendLogin&)>;
  using Entries = std::function<void(const std::vector<BackendEntry>&)>;

  // Base address of the service ("http://127.0.0.1:PORT/") and the title.
  static void Configure(const std::string& baseAddress, const std::string& titleId);
  static const std::string& BaseAddress();
  static const std::string& TitleId();
  static bool SignedIn();
  static const std::string& PlayerId();
  static void SignOut();

  static void RegisterWithEmail(const std::string& email, const std::string& password,
                                LoggedIn ok, Error fail);
  static void LoginWithEmail(const std::string& email, const std::string& password,
                             bool profile, LoggedIn ok, Error fail);
  static void LoginWithCustomId(const std::string& customId, bool create, bool profile,
                                LoggedIn ok, Error fail);
  static void SendRecoveryEmail(const std::string& email, Done ok, Error fail);
  static void UpdateDisplayName(const std::string& name,
                                std::function<void(const std::string& name)> ok, Error fail);
  static void UpdateStatistics(const std::vector<std::pair<std::string, int>>& values, Done ok,
                               Error fail);
  static void GetLeaderboard(const std::string& statistic, int start, int maxCount, Entries ok,
                             Error fail);
  static void GetLeaderboardAroundPlayer(const std::string& statistic, int maxCount, Entries ok,
                                         Error fail);

  // Reads the answer to `action`: the reply's text and the request layer's
  // error (empty when a reply came). False, with `error` set, when the call
  // failed: the service's refusal, or no reply of the service at all.
  static bool ReadReply(const char* action, const std::string& text,
                        const std::string& requestError, BackendReply& reply,
                        BackendError& error);
};

}  // namespace velmora
