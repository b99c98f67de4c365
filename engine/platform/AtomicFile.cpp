/*
 * Replaces, reads and sets aside whole files through POSIX calls, turning errno into the error
 * text. Write fills a temporary named after the target and this process's pid, and its order
 * matters: write, fsync, close, rename, then fsync of the directory. The same name pattern lets
 * RemoveStaleTemporaries recognise leftovers and ask the kernel whether their writer still runs.
 * MoveAside relies on the errno that RenameNoReplace leaves to choose between trying another name
 * and giving up.
 */
#include "engine/platform/AtomicFile.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebStorage.h"
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace velmora {

namespace {

constexpr std::string_view kTemporaryInfix = ".tmp-";

// Reads errno, so callers build the text before close() or unlink() can overwrite it.
std::string ErrnoText(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// One temporary name per process: the game is single-threaded, and a name
// that carries the pid lets a later process tell a dead writer's leftovers
// from a live writer's file.
std::filesystem::path TemporaryFor(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  name += kTemporaryInfix;
  name += std::to_string(static_cast<long>(getpid()));
  // Kept beside the target because rename() cannot cross file systems. For pid 4312,
  // preferences.txt gives preferences.txt.tmp-4312.
  return file.parent_path() / name;
}

// write() may take fewer bytes than offered: if 4 of 10 go through, the loop offers the remaining
// 6. Empty input succeeds without a call.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool FsyncDirectory(const std::filesystem::path& dir) {
  // A bare file name has an empty parent path, which stands for the current directory.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  // close() may change errno, and Write still needs the fsync's value for its message.
  int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

// rename() would silently replace an earlier moved-aside file; renameat2 with
// RENAME_NOREPLACE refuses, and link()+unlink() does the same on file systems
// that do not support the flag.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef __EMSCRIPTEN__
  // The browser's file system has neither the flag nor hard links, and the
  // page is the only writer of its data.
  if (::access(to.c_str(), F_OK) == 0) {
    // The same code renameat2 gives for a taken name, so MoveAside goes on to the next candidate.
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
#else
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // These codes lead to the link() fallback. Others, EEXIST among them, go back to the caller with
  // errno intact.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
#endif
}

}  // namespace

AtomicFile::Target::Target(const std::filesystem::path& f)
    : file(f), temporary(TemporaryFor(f)), directory(f.parent_path()) {}

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view bytes,
                       std::string& error) {
  return Write(Target(file), bytes, error);
}

bool AtomicFile::Write(const Target& target, std::string_view bytes, std::string& error) {
  const std::filesystem::path& file = target.file;
  const std::filesystem::path& temporary = target.temporary;
  // O_TRUNC empties a leftover that carries this same pid, which RemoveStaleTemporaries skips.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = ErrnoText("cannot create", temporary);
    return false;
  }
  if (!WriteAll(fd, bytes)) {
    error = ErrnoText("cannot write", temporary);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  // The bytes must reach the disk before the rename, or a power cut could leave the final name on
  // an incomplete file.
  if (::fsync(fd) != 0) {
    error = ErrnoText("cannot flush", temporary);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  // close() can still report a delayed write error, and here the old file has not been replaced
  // yet.
  if (::close(fd) != 0) {
    error = ErrnoText("cannot close", temporary);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    error = ErrnoText("cannot rename into place", file);
    ::unlink(temporary.c_str());
    return false;
  }
  // Without this the rename itself may not survive a power cut.
  if (!FsyncDirectory(target.directory)) {
    error = ErrnoText("cannot flush directory", target.directory);
    return false;
  }
#ifdef __EMSCRIPTEN__
  // In the browser the file is in memory until the page's storage has it.
  WebStorage::Flush();
#endif
  return true;
}

bool AtomicFile::Read(const std::filesystem::path& file, std::string& bytes, bool& missing,
                      std::string& error) {
  bytes.clear();
  missing = false;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Taken from errno before the message is built; a permission error, for example, leaves
    // `missing` false.
    missing = errno == ENOENT;
    error = ErrnoText("cannot open", file);
    return false;
  }
  struct stat st {};
  // The size is only a hint for reserving memory; the loop reads to the end of the file even if it
  // has grown since.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes.reserve(static_cast<size_t>(st.st_size));
  }
  char buffer[1 << 14];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // `bytes` keeps what was read so far, so its content counts only when Read returns true.
      error = ErrnoText("cannot read", file);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool AtomicFile::MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo,
                           std::string& error) {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = file.string() + ".unreadable-" + stamp;
  // The first try has no number, so a second file set aside within the same second ends in "-2",
  // and the last try in "-1000".
  for (int n = 1; n <= 1000; ++n) {
    std::filesystem::path candidate = n == 1 ? base : base + "-" + std::to_string(n);
    if (RenameNoReplace(file, candidate)) {
      movedTo = candidate;
      // The move has already happened, so the result of this flush does not change the answer.
      FsyncDirectory(file.parent_path());
      return true;
    }
    if (errno != EEXIST) {
      error = ErrnoText("cannot move aside", file);
      return false;
    }
  }
  error = "cannot move aside " + file.string() + ": too many earlier unreadable copies";
  return false;
}

void AtomicFile::RemoveStaleTemporaries(const std::filesystem::path& file) {
  const std::string prefix = file.filename().string() + std::string(kTemporaryInfix);
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  // The error_code forms keep a missing or unreadable directory from throwing; the loop just ends.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    long pid = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    auto [parsedEnd, parseError] = std::from_chars(first, last, pid);
    // The whole rest of the name must be a positive number: "4312" passes, "43x" and "0" do not.
    // kill() would take zero or a negative value as a process group.
    if (parseError != std::errc() || parsedEnd != last || pid <= 0) continue;
    if (pid == static_cast<long>(getpid())) continue;
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it is alive
    // under another user, so ESRCH alone marks the file as stale.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace velmora
