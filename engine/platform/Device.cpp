/*
 * Answers the engine's questions about the machine it runs on and passes requests out to the
 * desktop. The state is a set of unlocked variables private to this source, so calls have to come
 * from one thread. Identity, language and clock look for an override first and turn to the data
 * directory, the environment or the system time only without one. Requests to open something are
 * checked, handed to a child process unless headless is set, and recorded only once they succeed.
 */
#include "engine/platform/Device.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string_view>
#include <thread>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataPaths.h"

extern char** environ;

namespace velmora {

namespace {

constexpr size_t kDeviceIdLength = 32;

std::optional<std::string> deviceIdOverride;
// Filled on the first request and then kept, so an identifier that could not be stored still stays
// the same until ResetForTests.
std::optional<std::string> deviceId;
std::optional<std::string> systemLanguageOverride;
std::optional<DateTime> clockStart;
std::function<double()> elapsedSeconds;
bool headless = false;
bool quitRequested = false;
std::string lastOpenedUrl;

struct LanguageName {
  std::string_view code;
  std::string_view name;
};

// ISO 639-1 codes to the names the game's country table is keyed by.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"zh", "Chinese"},    {"cs", "Czech"},
    {"da", "Danish"},    {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},
    {"fo", "Faroese"},   {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
    {"el", "Greek"},     {"he", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
    {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},
    {"lv", "Latvian"},   {"lt", "Lithuanian"}, {"nb", "Norwegian"},  {"nn", "Norwegian"},
    {"no", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},
    {"ru", "Russian"},   {"sr", "Serbo-Croatian"}, {"hr", "Serbo-Croatian"},
    {"bs", "Serbo-Croatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"}, {"es", "Spanish"},
    {"sv", "Swedish"},   {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"}, {"hi", "Hindi"},
};

bool IsDeviceId(std::string_view text) {
  if (text.size() != kDeviceIdLength) return false;
  for (char c : text) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

std::string NewDeviceId() {
  unsigned char bytes[kDeviceIdLength / 2];
  size_t filled = 0;
  // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the loop
  // goes on from what is already filled; another error leaves it with the array incomplete.
  while (filled < sizeof bytes) {
#ifdef __EMSCRIPTEN__
    // The browser's crypto.getRandomValues.
    ssize_t n = getentropy(bytes + filled, sizeof bytes - filled) == 0 ? ssize_t(sizeof bytes - filled) : -1;
#else
    ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<size_t>(n);
  }
  // After such an error the whole array is drawn afresh, including the bytes already filled, so
  // none is left uninitialised.
  if (filled < sizeof bytes) {
    std::random_device random;
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // High half first: the byte 0xA7 gives 0xA7 >> 4 = 10, the character a, then 0xA7 & 15 = 7, so
    // it adds a7. Sixteen bytes make the 32 characters.
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

// The identifier seeds the scrambling key of the saved data, so a lost one
// makes every scrambled value read as absent: a file that does not hold one
// is kept aside rather than replaced, and one that cannot be read at all is
// left alone (this process then uses a new identifier it does not store).
std::string LoadOrMakeDeviceId() {
  const std::filesystem::path file = DataPaths::DataDirectory() / "device-id";
  std::string bytes;
  bool missing = false;
  std::string error;
  if (AtomicFile::Read(file, bytes, missing, error)) {
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    if (IsDeviceId(bytes)) return bytes;
    std::filesystem::path movedTo;
    if (AtomicFile::MoveAside(file, movedTo, error)) {
      std::fprintf(stderr, "velmora: device: %s does not hold a device identifier; kept as %s\n",
                   file.c_str(), movedTo.c_str());
    } else {
      std::fprintf(stderr, "velmora: device: %s does not hold a device identifier and %s\n",
                   file.c_str(), error.c_str());
      // Writing now would overwrite the file that could not be moved, so this identifier is
      // returned without being stored.
      return NewDeviceId();
    }
  } else if (!missing) {
    std::fprintf(stderr, "velmora: device: %s; using an identifier for this run only\n", error.c_str());
    return NewDeviceId();
  }
  AtomicFile::RemoveStaleTemporaries(file);
  std::string id = NewDeviceId();
  // The line end makes 33 bytes on disk and is stripped on load before the length check. A failed
  // write is only logged, and the identifier still serves this run.
  if (!AtomicFile::Write(file, id + "\n", error)) {
    std::fprintf(stderr, "velmora: device: cannot keep the device identifier: %s\n", error.c_str());
  }
  return id;
}

std::string LocaleFromEnvironment() {
#ifdef __EMSCRIPTEN__
  // The browser's language ("pt-BR"), read the way a locale is.
  char tag[64] = {};
  EM_ASM({ stringToUTF8(navigator.language || "", $0, $1); }, tag, int(sizeof tag));
  return tag;
#endif
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset: with LC_ALL empty, LC_MESSAGES unset and
    // LANG holding de_DE.UTF-8, the result is de_DE.UTF-8.
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "";
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only text is lowered, so prefix must already be lower-case: MailTo: in the text matches mailto:,
// but a prefix with a capital in it would match nothing.
bool HasPrefixIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

bool IsOpenableUrl(std::string_view url) {
  bool schemeAllowed = false;
  for (std::string_view prefix : {std::string_view("http://"), std::string_view("https://"),
                                  std::string_view("mailto:")}) {
    if (HasPrefixIgnoringCase(url, prefix) && url.size() > prefix.size()) schemeAllowed = true;
  }
  if (!schemeAllowed) return false;
  for (char c : url) {
    auto byte = static_cast<unsigned char>(c);
    // Covers the space, tabs, line ends and the null byte, which would cut the address short once
    // it is passed on as a C string. Bytes from 0x80 up are accepted, so UTF-8 text goes through.
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// Refused addresses come from outside; keep the log line one printable line.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 200)) {
    auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  if (text.size() > 200) out += "...";
  return out;
}

}  // namespace

std::string Device::DeviceUniqueIdentifier() {
  if (deviceIdOverride) return *deviceIdOverride;
  if (!deviceId) deviceId = LoadOrMakeDeviceId();
  return *deviceId;
}

void Device::SetDeviceIdOverride(const std::string& id) { deviceIdOverride = id; }

// Cuts the locale into parts and looks the language up: pt_BR.UTF-8 becomes pt_BR, then pt and BR,
// and the table gives Portuguese. Case is folded on the way, because the table and the territory
// checks compare exactly.
std::string Device::SystemLanguage() {
  if (systemLanguageOverride) return *systemLanguageOverride;
  std::string locale = LocaleFromEnvironment();
  // "pt_BR.UTF-8@euro": language, territory, codeset, modifier.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return "English";
  size_t separator = locale.find_first_of("_-");
  std::string language;
  for (char c : locale.substr(0, separator)) language += Lower(c);
  std::string territory;
  if (separator != std::string::npos) {
    for (char c : locale.substr(separator + 1)) territory += Upper(c);
  }
  if (language == "zh") {
    // Only Chinese depends on the territory; with another one, or none, it falls through to the
    // table and gives plain Chinese.
    if (territory == "CN" || territory == "SG") return "Chinese (simplified)";
    if (territory == "TW" || territory == "HK") return "Chinese (traditional)";
  }
  for (const auto& entry : kLanguages) {
    if (entry.code == language) return std::string(entry.name);
  }
  return "unknown";
}

void Device::SetSystemLanguageOverride(const std::string& name) { systemLanguageOverride = name; }

DateTime Device::Now() {
  if (clockStart) {
    double elapsed = elapsedSeconds ? elapsedSeconds() : 0.0;
    // NaN, infinity and negative times count as zero: converting a non-finite double to an integer
    // is undefined, and the clock must not show a time before its start.
    if (!std::isfinite(elapsed) || elapsed < 0) elapsed = 0;
    // A sum of fixed steps lands a hair under a whole second (150 x 0.02);
    // the clock should still tick on that frame.
    return AddSeconds(*clockStart, static_cast<int64_t>(std::floor(elapsed + 1e-6)));
  }
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  // The tm structure counts years from 1900 and months from 0, hence the additions. Its seconds
  // may reach 60 on a leap second, which is held at 59.
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec};
}

void Device::SetClockOverride(const DateTime& start) { clockStart = Normalize(start); }

void Device::SetElapsedSecondsSource(std::function<double()> source) { elapsedSeconds = std::move(source); }

namespace {

// No shell: the argument reaches xdg-open as one word, whatever it holds.
bool SpawnXdgOpen(const std::string& what) {
#ifdef __EMSCRIPTEN__
  // A page opens an address in a new tab, and has no files to show.
  if (what.empty() || what[0] == '/') return false;
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, what.c_str());
  return true;
#endif
  char program[] = "xdg-open";
  std::string argument = what;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = 0;
  int result = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (result != 0) {
    std::fprintf(stderr, "velmora: device: cannot start xdg-open: %s\n", std::strerror(result));
    return false;
  }
  // Reap it off the main thread; xdg-open may wait for the program it starts.
  std::thread([pid] {
    int status = 0;
    // Without this wait the finished child would stay a zombie for the life of the process; a
    // signal only makes the wait start again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::string lastOpenedPath;
std::string lastClipboardText;
std::function<bool(const std::string&)> clipboardHook;

}  // namespace

// A null byte is refused as well, since it would end the argument early and open a different path.
// LastOpenedPath changes only on success.
bool Device::OpenPath(const std::string& path) {
  // Absolute, so that no path can pass for an option of xdg-open.
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) {
    std::fprintf(stderr, "velmora: device: refused to open \"%s\": not an absolute path\n", Printable(path).c_str());
    return false;
  }
  if (!headless && !SpawnXdgOpen(path)) return false;
  lastOpenedPath = path;
  return true;
}

const std::string& Device::LastOpenedPath() { return lastOpenedPath; }

bool Device::SetClipboardText(const std::string& text) {
  // Kept before the hook runs, so LastClipboardText holds the new text even when the hook returns
  // false. With no hook the call counts as a success.
  lastClipboardText = text;
  return !clipboardHook || clipboardHook(text);
}

void Device::SetClipboardHook(std::function<bool(const std::string&)> hook) { clipboardHook = std::move(hook); }

const std::string& Device::LastClipboardText() { return lastClipboardText; }

bool Device::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    std::fprintf(stderr, "velmora: device: refused to open \"%s\": only http, https and mailto addresses\n",
                 Printable(url).c_str());
    return false;
  }
  if (headless) {
    lastOpenedUrl = url;
    return true;
  }
  if (!SpawnXdgOpen(url)) return false;
  lastOpenedUrl = url;
  return true;
}

const std::string& Device::LastOpenedURL() { return lastOpenedUrl; }

void Device::SetHeadless(bool value) { headless = value; }

void Device::Quit() { quitRequested = true; }

bool Device::QuitRequested() { return quitRequested; }

// Clearing deviceId drops the cached identifier too, so the next request without an override goes
// back to the file.
void Device::ResetForTests() {
  deviceIdOverride.reset();
  deviceId.reset();
  systemLanguageOverride.reset();
  clockStart.reset();
  elapsedSeconds = nullptr;
  headless = false;
  quitRequested = false;
  lastOpenedUrl.clear();
  lastOpenedPath.clear();
  lastClipboardText.clear();
  clipboardHook = nullptr;
}

}  // namespace velmora
