// A directory of the fuzzing process's own for the files a target writes,
// removed when the process ends. It is on a memory file system when there
// is one: a target that writes a file for every input (or commits to a
// database) would otherwise wait on the disk far longer than it runs.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora {

inline const std::filesystem::path& FuzzWorkDir(const char* name) {
  // Never destroyed: the clean-up at exit runs after function statics are.
  static const std::filesystem::path* const dir = [name] {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                           ? shm
                                           : std::filesystem::temp_directory_path();
    auto* d = new std::filesystem::path(base / ("velmora-fuzz-" + std::string(name) + "-" + std::to_string(::getpid())));
    std::filesystem::remove_all(*d, ec);
    std::filesystem::create_directories(*d);
    std::atexit([] {
      std::error_code gone;
      std::filesystem::remove_all(FuzzWorkDir(""), gone);
    });
    return d;
  }();
  return *dir;
}

}  // namespace velmora
