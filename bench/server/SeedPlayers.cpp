// Fills a fresh score database with synthetic players for the load run:
//   velmora_score_seed PATH PLAYERS COUNTRIES
// Player n is "bench<n>" in country n % COUNTRIES (the wrk script posts with
// the same rule), with a random best score. Prints one JSON line.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "server/score/GoalTables.h"
#include "server/score/SqliteMigrations.h"

namespace {

// The 50 country codes of the run, the first ones those the game's language
// table produces.
const char* const kCountries[] = {
    "US", "RU", "FR", "DE", "ES", "PT", "SA", "JP", "KR", "CN", "VN", "ZA", "BY", "BJ", "HK",
    "DK", "BE", "EE", "FU", "FI", "JR", "IL", "HU", "IS", "ID", "IT", "LV", "LT", "NO", "PL",
    "RO", "SP", "SK", "SI", "SE", "TH", "TR", "UA", "GB", "CA", "BR", "MX", "AR", "IN", "AU",
    "NZ", "NL", "AT", "CH", "IE"};

// Runs the statements of the string in turn and stops at the first that fails, so a false return
// can leave earlier ones applied. SQLite allocates the message, which has to go back through
// sqlite3_free; a null there does nothing.
bool Exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "velmora_score_seed: %s\n", message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: velmora_score_seed PATH PLAYERS COUNTRIES\n");
    return 2;
  }
  const std::string path = argv[1];
  const long players = std::strtol(argv[2], nullptr, 10);
  const int countries = std::atoi(argv[3]);
  // Text that is not a number parses as 0 and is turned away here too. The limit of 50 is the
  // length of kCountries and keeps n % countries inside the array.
  if (players <= 0 || countries <= 0 || countries > 50) {
    std::fprintf(stderr, "velmora_score_seed: PLAYERS > 0 and COUNTRIES 1 to 50\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return 1;
  std::string error;
  if (!Exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF;") ||
      !velmora::SqliteMigrations::Apply(db, velmora::GoalTables::Default(), error)) {
    std::fprintf(stderr, "velmora_score_seed: %s\n", error.c_str());
    return 1;
  }
  sqlite3_stmt* st = nullptr;
  // Compiled after the migrations because the players table has to exist by then. ?5 is bound once
  // and fills all three time columns.
  sqlite3_prepare_v2(db,
                     "INSERT INTO players (id_user, name, avatar, country, score, reached_at,"
                     " created_at, updated_at) VALUES (?1, ?2, 'Null', ?3, ?4, ?5, ?5, ?5);",
                     -1, &st, nullptr);
  std::mt19937_64 random(12345);
  std::uniform_int_distribution<int> score(0, 5000000);
  // One transaction spans the inserts; without it SQLite would commit each row by itself, which is
  // far slower.
  Exec(db, "BEGIN;");
  for (long n = 0; n < players; ++n) {
    std::string id = "bench" + std::to_string(n);
    std::string name = "Player" + std::to_string(n);
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    // With 3 countries, player 7 takes index 1, "RU". The literals outlive the statement, so
    // SQLite need not copy them, unlike the two local strings above.
    sqlite3_bind_text(st, 3, kCountries[n % countries], -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 4, score(random));
    sqlite3_bind_int64(st, 5, n);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "velmora_score_seed: %s\n", sqlite3_errmsg(db));
      return 1;
    }
    sqlite3_reset(st);
  }
  // A statement left unfinalized would make sqlite3_close refuse with SQLITE_BUSY.
  sqlite3_finalize(st);
  // A checkpoint cannot run inside the open transaction, so it follows COMMIT. It moves the log
  // into the main file and cuts the log to zero length.
  if (!Exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);")) return 1;
  sqlite3_close(db);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("{\"metric\": \"seed_players\", \"value\": %ld, \"unit\": \"players\"}\n", players);
  std::printf("{\"metric\": \"seed_seconds\", \"value\": %.1f, \"unit\": \"s\"}\n", seconds);
  return 0;
}
