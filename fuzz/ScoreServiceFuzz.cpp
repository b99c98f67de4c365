// The score service's endpoints fed any form: the first byte picks the
// endpoint, then one "name=value" field per line (values as the HTTP layer
// hands them over, already decoded). The store is a real SQLite file made
// once per fuzzing process. A ranking reply stays rows of three fields.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "server/http/HttpMessage.h"
#include "server/score/ScoreService.h"

using namespace velmora;

namespace {

// The selector byte is taken modulo the six entries, so byte 7 picks index 1. Entries 1 and 2 are
// the ranking endpoints whose rows are checked below; reordering the list means changing those
// indices too.
constexpr const char* kPaths[] = {
    "/PostScoreVelmora.php",          "/GetScoreVelmora.php", "/GetScoreCountryVelmora.php",
    "/GetDataMultiplayerVelmora.php", "/GetMissions.php",     "/GetChallenge.php"};

struct Service {
  std::filesystem::path dir;
  ScoreService service;
  HttpRoutes routes;

  // The directory is wiped but not created here, so Open must succeed on a path whose parent does
  // not exist yet.
  Service() {
    dir = std::filesystem::temp_directory_path() / ("velmora-fuzz-score-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ScoreServiceConfig config;
    config.addressRate = 0;
    config.deviceRate = 0;
    // A fixed clock keeps time-dependent behaviour the same whenever an input is replayed.
    config.clock = [] { return std::int64_t(19783) * 86400 + 43200; };
    std::string error;
    if (!service.Open("sqlite:" + (dir / "scores.db").string(), config, error)) std::abort();
    service.AddRoutes(routes);
  }
  ~Service() {
    // Closed first, so that the database is no longer in use when its files are removed.
    service.Close();
    std::filesystem::remove_all(dir);
  }
};

Service& TheService() {
  // Built at the first non-empty input and shared by all later ones, so stored rows carry over and
  // a failure may depend on the inputs before it.
  static Service s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Service& s = TheService();
  HttpRequest req;
  req.method = "POST";
  req.path = kPaths[data[0] % std::size(kPaths)];
  req.remoteAddr = "127.0.0.1";
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const size_t eq = line.find('=');
    // Only the first '=' splits: "a=b=c" gives "a" and "b=c", and a line without one gives a name
    // with an empty value.
    req.params.emplace_back(std::string(line.substr(0, eq)),
                            eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1)));
    // The npos case needs its own branch: npos + 1 wraps to 0 and the last line would be read
    // forever.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  const HttpHandler* handler = s.routes.Find(req.method, req.path);
  if (!handler) std::abort();
  HttpResponse res;
  (*handler)(req, res);
  if (res.status < 200 || res.status > 599) std::abort();
  const bool ranking = req.path == kPaths[1] || req.path == kPaths[2];
  if (ranking && res.status == 200 && res.body != "null") {
    std::string_view body = res.body;
    while (!body.empty()) {
      const size_t end = body.find('\n');
      const std::string_view row = body.substr(0, end);
      // Two semicolons make three fields, so an empty row in the middle of the reply aborts as
      // well.
      if (std::count(row.begin(), row.end(), ';') != 2) std::abort();
      body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    }
  }
  return 0;
}
