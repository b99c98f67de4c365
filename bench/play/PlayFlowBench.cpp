// What a few minutes of play meet: the game is played headless by its bot
// (--autoplay) from a fresh data directory on several seeds at once, and the
// traces are read for every pick-up taken, every flight or ride started and
// every mission and challenge completed. Prints, as JSON lines, how often
// each happens per minute of play (time in a run: playing, in a balloon
// flight or on the bonus road; menus and pages are not counted), on how many
// seeds it happened at all, and in which run the first mission and the first
// challenge were completed.
//
//   bench_play_flows [seconds per seed, default 600] [seeds, default 1,2,3]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Figures {
  double playSeconds = 0;
  int runs = 0;
  std::map<std::string, int> events;  // "pickup.balloon", "flight.bonusRoad", "goal.mission"
  int firstMissionRun = 0, firstChallengeRun = 0;
};

Figures Read(const fs::path& trace) {
  Figures f;
  std::ifstream in(trace);
  std::string line;
  double since = -1;
  auto inRun = [](const std::string& s) { return s == "play" || s == "flyScene" || s == "bonusEffect"; };
  double last = 0;
  while (std::getline(in, line)) {
    nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.contains("event")) continue;
    const double t = e.value("t", 0.0);
    last = t;
    const std::string ev = e["event"];
    if (ev == "status") {
      const std::string v = e.value("value", "");
      if (v == "start") ++f.runs;
      if (inRun(v) && since < 0) since = t;
      if (!inRun(v) && since >= 0) {
        f.playSeconds += t - since;
        since = -1;
      }
    } else if (ev == "pickup" || ev == "flight") {
      ++f.events[ev + "." + e.value("kind", "")];
    } else if (ev == "goal" && e.value("action", "") == "done") {
      const std::string kind = e.value("kind", "");
      ++f.events["goal." + kind];
      int& first = kind == "mission" ? f.firstMissionRun : f.firstChallengeRun;
      if (!first) first = f.runs;
    }
  }
  if (since >= 0) f.playSeconds += last - since;
  return f;
}

void Print(const std::string& metric, double value, const char* unit) {
  std::printf("{\"metric\":\"%s\",\"value\":%.3f,\"unit\":\"%s\"}\n", metric.c_str(), value, unit);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
  std::vector<std::string> seeds;
  {
    std::stringstream list(argc > 2 ? argv[2] : "1,2,3");
    for (std::string s; std::getline(list, s, ',');)
      if (!s.empty()) seeds.push_back(s);
  }
  const fs::path work = fs::temp_directory_path() / ("velmora-play-flows-" + std::to_string(::getpid()));
  fs::remove_all(work);
  std::vector<pid_t> children;
  for (const std::string& seed : seeds) {
    const fs::path dir = work / seed;
    fs::create_directories(dir);
    std::vector<std::string> args = {VELMORA_GAME_BINARY, "--headless", "--autoplay", "--seconds", std::to_string(seconds),
                                     "--seed", seed, "--data-dir", (dir / "data").string(), "--trace",
                                     (dir / "trace.jsonl").string()};
    std::vector<char*> argvChild;
    for (std::string& a : args) argvChild.push_back(a.data());
    argvChild.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawn(&pid, argvChild[0], &actions, nullptr, argvChild.data(), environ) != 0) {
      std::fprintf(stderr, "cannot start %s\n", argvChild[0]);
      return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    children.push_back(pid);
  }
  bool failed = false;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  if (failed) {
    std::fprintf(stderr, "a game run failed; its stderr is under %s\n", work.c_str());
    return 1;
  }

  Figures all;
  std::map<std::string, int> seedsMet;
  std::vector<Figures> perSeed;
  for (const std::string& seed : seeds) {
    Figures f = Read(work / seed / "trace.jsonl");
    all.playSeconds += f.playSeconds;
    all.runs += f.runs;
    for (auto& [k, n] : f.events) {
      all.events[k] += n;
      if (n > 0) ++seedsMet[k];
    }
    perSeed.push_back(f);
  }
  const double minutes = all.playSeconds / 60;
  Print("play_minutes", minutes, "min");
  Print("runs", all.runs, "runs");
  // Every kind the game has, so that one never met shows as 0.
  const char* pickups[] = {"coin",   "key",         "sneaker",   "magnet",     "jetpack", "trampoline",
                           "xpoint", "hoverboard",  "scoreBooster", "headStart", "mysteryBox", "hoverbike",
                           "balloon", "missions",   "challenge", "roadBonus",  "boxBonus"};
  const char* flights[] = {"jetpack", "hoverbike", "trampoline", "balloon", "bonusRoad"};
  auto report = [&](const std::string& key) {
    Print(key + ".per_min", minutes > 0 ? all.events[key] / minutes : 0, "1/min");
    Print(key + ".seeds", seedsMet[key], "seeds");
  };
  for (const char* k : pickups) report(std::string("pickup.") + k);
  for (const char* k : flights) report(std::string("flight.") + k);
  for (const char* k : {"mission", "challenge"}) report(std::string("goal.") + k);
  for (size_t i = 0; i < perSeed.size(); ++i) {
    Print("first_mission_run.seed" + seeds[i], perSeed[i].firstMissionRun, "run");
    Print("first_challenge_run.seed" + seeds[i], perSeed[i].firstChallengeRun, "run");
  }
  fs::remove_all(work);
  return 0;
}
