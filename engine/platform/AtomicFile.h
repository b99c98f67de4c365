// Whole-file replacement that a crash cannot tear, and the "keep it aside"
// move for files that could not be read. Both the preference store and the
// device identifier are small files that are rewritten whole, so they share
// this instead of each carrying its own copy of the fsync dance.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

class AtomicFile {
 public:
  // Writes `bytes` to a temporary file beside `file`, fsyncs it, renames it
  // over `file` and fsyncs the directory. At every moment `file` is either the
  // old content or the new one. The new file is private to the user (0600).
  // On failure returns false with a readable reason in `error`; the old file
  // is untouched and the temporary is removed.
  static bool Write(const std::filesystem::path& file, std::string_view bytes, std::string& error);

  // The paths a Write works with, worked out once for a file that is written
  // again and again (the preference store saves after every change).
  struct Target {
    Target() = default;
    explicit Target(const std::filesystem::path& file);
    std::filesystem::path file, temporary, directory;
  };
  static bool Write(const Target& target, std::string_view bytes, std::string& error);

  // Reads the whole file. Returns false with `error` set when it cannot;
  // `missing` tells a file that does not exist from one that cannot be read.
  static bool Read(const std::filesystem::path& file, std::string& bytes, bool& missing,
                   std::string& error);

  // Renames `file` to "<file>.unreadable-YYYYMMDD-HHMMSS" (local time), adding
  // "-2", "-3", ... when that name is taken. Never replaces an existing file.
  static bool MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo,
                        std::string& error);

  // Removes temporaries that a killed process left beside `file`. Only those
  // of processes that no longer exist: another live process may be mid-write.
  static void RemoveStaleTemporaries(const std::filesystem::path& file);
};

}  // namespace velmora
