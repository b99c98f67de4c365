// A throwaway PostgreSQL cluster for the service tests, made with Debian's
// initdb and pg_ctl in a directory of its own under /tmp and removed again.
// PostgreSQL refuses to run as root, so as root (CI) the cluster belongs to
// the postgres user and its commands run through runuser. It listens on a
// Unix socket in its directory only, never on a network port.
//
// The ctest fixture (velmora_pg_cluster start|stop DIR) starts one cluster
// for a whole test run; tests with VELMORA_TEST_PG=DIR in their environment
// run against it, each in a database of its own (PgTestDatabase).
#pragma once

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora::test {

class PgCluster {
 public:
  // The directory of the server binaries, from pg_config.
  static std::string BinDir() {
    std::FILE* p = ::popen("pg_config --bindir 2>/dev/null", "r");
    std::string out;
    if (p) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    // libpq-dev's pg_config names the client's directory; the server's
    // binaries live under the same major version.
    if (!std::filesystem::exists(out + "/initdb")) {
      for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql")) {
        if (std::filesystem::exists(entry.path() / "bin/initdb")) return (entry.path() / "bin").string();
      }
    }
    return out;
  }

  // Makes and starts a cluster in dir (which must not exist); false with a
  // message on failure.
  static bool Start(const std::string& dir, std::string& error) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const bool root = ::geteuid() == 0;
    if (root && std::system(("chown postgres:postgres '" + dir + "'").c_str()) != 0) {
      error = "cannot give " + dir + " to the postgres user";
      return false;
    }
    ::chmod(dir.c_str(), 0700);
    const std::string bin = BinDir();
    const std::string as = root ? "runuser -u postgres -- " : "";
    std::string initdb = as + "'" + bin + "/initdb' -D '" + dir + "/data' -A trust -U postgres" +
                         " -E UTF8 --no-sync >'" + dir + "/initdb.log' 2>&1";
    if (std::system(initdb.c_str()) != 0) {
      error = "initdb failed, see " + dir + "/initdb.log";
      return false;
    }
    std::string start = as + "'" + bin + "/pg_ctl' -D '" + dir + "/data' -l '" + dir +
                        "/server.log' -w -t 60 -o \"-k '" + dir +
                        "' -c listen_addresses='' -c fsync=off -c synchronous_commit=off"
                        " -c full_page_writes=off -c max_connections=300\" start >/dev/null 2>&1";
    if (std::system(start.c_str()) != 0) {
      error = "pg_ctl start failed, see " + dir + "/server.log";
      return false;
    }
    std::ofstream(dir + "/conninfo") << ConnInfo(dir, "postgres");
    return true;
  }

  static void Stop(const std::string& dir) {
    const std::string as = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
    std::string stop = as + "'" + BinDir() + "/pg_ctl' -D '" + dir +
                       "/data' -m immediate -w stop >/dev/null 2>&1";
    if (std::system(stop.c_str()) != 0) {
      std::fprintf(stderr, "pg_ctl stop failed for %s\n", dir.c_str());
    }
    std::filesystem::remove_all(dir);
  }

  static std::string ConnInfo(const std::string& dir, const std::string& database) {
    return "postgresql:///" + database + "?host=" + dir + "&user=postgres";
  }
};

// A database of its own on the run's cluster, made empty and dropped again.
class PgTestDatabase {
 public:
  // The cluster directory of the run, or empty when the tests use SQLite.
  static std::string ClusterDir() {
    const char* dir = std::getenv("VELMORA_TEST_PG");
    return dir ? dir : "";
  }

  bool Create(const std::string& name, std::string& error) {
    dir_ = ClusterDir();
    name_ = name;
    return Run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", error) &&
           Run("CREATE DATABASE " + name_, error);
  }

  std::string ConnInfo() const { return PgCluster::ConnInfo(dir_, name_); }

  void Drop() {
    std::string ignored;
    if (!name_.empty()) Run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", ignored);
    name_.clear();
  }

 private:
  // name_ is made by the test from letters, digits and "_" only.
  bool Run(const std::string& sql, std::string& error) {
    PGconn* c = PQconnectdb(PgCluster::ConnInfo(dir_, "postgres").c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
      PGresult* r = PQexec(c, sql.c_str());
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    if (!ok) error = PQerrorMessage(c);
    PQfinish(c);
    return ok;
  }

  std::string dir_;
  std::string name_;
};

}  // namespace velmora::test
