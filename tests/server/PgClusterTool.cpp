// velmora_pg_cluster start|stop DIR: the ctest fixture around the
// PostgreSQL runs of the service tests (see PgCluster.h).
#include <cstdio>
#include <string>

#include "tests/server/PgCluster.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s start|stop DIR\n", argv[0]);
    return 2;
  }
  const std::string command = argv[1];
  const std::string dir = argv[2];
  if (command == "start") {
    std::string error;
    if (!velmora::test::PgCluster::Start(dir, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("cluster running in %s\n", dir.c_str());
    return 0;
  }
  if (command == "stop") {
    velmora::test::PgCluster::Stop(dir);
    return 0;
  }
  std::fprintf(stderr, "unknown command %s\n", command.c_str());
  return 2;
}
