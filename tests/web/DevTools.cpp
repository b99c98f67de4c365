/*
 * Runs a headless Chromium and a velmora-server as child processes and drives the browser's page
 * over a websocket. Browser's methods turn into protocol commands sent by Impl::Call, which then
 * runs the io_context until the matching reply is in. The read loop runs inside those same waits,
 * sorting replies by id and turning events into console lines and a load count. Nothing is
 * received between calls, so code that wants to pause uses Wait rather than a sleep. Once the
 * connection is marked broken it stays so, and later commands fail at once.
 */
#include "tests/web/DevTools.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

namespace velmora::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// The cast is needed because fractional seconds do not convert implicitly to the clock's integer
// ticks; anything below one tick is cut off.
Clock::duration Seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// A file that is missing or cannot be opened reads as empty text, which the polling loops below
// take as "not written yet".
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Collects six bits per character and emits a byte whenever eight are waiting. For "TWFu", T = 19
// and W = 22 give 19 * 64 + 22 = 1238 in 12 bits; 1238 >> 4 = 77 is 'M', and 4 bits stay for the
// next byte. Decoding ends at the first '='; any other character outside the alphabet, a line
// break included, returns false with `out` partly filled.
bool DecodeBase64(const std::string& text, std::string& out) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  out.clear();
  out.reserve(text.size() / 4 * 3);
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    int v = value(c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return true;
}

// Starts `argv` in a process group of its own with its output in `log`.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& log) {
  // The pointers refer to the strings in `argv`. The list is built before the fork, so the child
  // has nothing to allocate before it execs.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  // The child's group id equals its pid, which is what lets Reap signal the whole group with -pid.
  // If the exec fails the child exits with 127, so the caller sees a process that ended early
  // rather than a failed Spawn.
  if (pid == 0) {
    ::setpgid(0, 0);
    // The copies made by dup2 do not inherit close-on-exec, so the program keeps descriptors 1 and
    // 2 while the extra one closes itself.
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, 0);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

// Waits up to `seconds` for `pid` to end; kills its group past that.
void Reap(pid_t pid, double seconds) {
  // Covers a process that was never started and one already collected, whose owner has set its pid
  // to -1.
  if (pid <= 0) return;
  Clock::time_point end = Clock::now() + Seconds(seconds);
  // This loop only waits. The caller must already have asked the process to end, or the full time
  // passes before the kill.
  while (Clock::now() < end) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      ::kill(-pid, SIGKILL);  // helpers it left behind in its group
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Strings come out bare and other values as JSON, so console.log("n", 5) reads "n 5". Values JSON
// cannot hold, such as NaN, arrive as unserializableValue, and objects usually with just a
// description.
std::string ArgumentText(const json& arg) {
  if (arg.contains("value")) {
    const json& v = arg["value"];
    return v.is_string() ? v.get<std::string>() : v.dump();
  }
  if (arg.contains("unserializableValue")) return arg["unserializableValue"].get<std::string>();
  if (arg.contains("description")) return arg["description"].get<std::string>();
  return arg.value("type", std::string("?"));
}

}  // namespace

// Holds the connection, what has arrived on it, and the child process with its profile directory.
// Handlers capture `this` and run only while RunUntil is running the io_context.
struct Browser::Impl {
  // Declared before `ws` so that it is destroyed after it; the stream needs its context for as
  // long as it lives.
  net::io_context io;
  std::optional<websocket::stream<beast::tcp_stream>> ws;
  beast::flat_buffer in;
  bool broken = false;
  std::string brokenWhy;
  int nextId = 1;
  std::map<int, json> replies;
  std::vector<ConsoleLine> console;
  // Only ever grows. A caller notes the count before it navigates and waits for a higher one.
  int loads = 0;
  std::string session;
  pid_t pid = -1;
  fs::path profile;

  // The order matters: ask the browser to close while the connection still works, give it up to 5
  // seconds to exit, and remove the profile only once no process is writing there.
  ~Impl() {
    if (ws && !broken) {
      json ignored;
      std::string error;
      Call("Browser.close", json::object(), ignored, error, false, 3);
    }
    ws.reset();
    Reap(pid, 5);
    std::error_code ec;
    if (!profile.empty()) fs::remove_all(profile, ec);
  }

  // Keeps one read outstanding by starting the next from its own handler. After an error it does
  // not start another, and the broken flag ends whatever is waiting.
  void ReadNext() {
    ws->async_read(in, [this](beast::error_code ec, std::size_t) {
      if (ec) {
        broken = true;
        brokenWhy = "the protocol connection closed: " + ec.message();
        return;
      }
      OnMessage(beast::buffers_to_string(in.data()));
      in.consume(in.size());
      ReadNext();
    });
  }

  void OnMessage(const std::string& text) {
    // With exceptions off, text that is not JSON gives a discarded value and is skipped.
    json msg = json::parse(text, nullptr, false);
    if (msg.is_discarded()) return;
    // Replies carry the id of their command and events carry none. A reply is parked in `replies`
    // until the Call that waits for it takes it out.
    if (msg.contains("id")) {
      if (msg["id"].is_number_integer()) {
        int id = msg["id"].get<int>();
        replies[id] = std::move(msg);
      }
      return;
    }
    const std::string method = msg.value("method", std::string());
    // The conditional yields a temporary, and binding it to the reference keeps it alive to the
    // end of the function.
    const json& params = msg.contains("params") ? msg["params"] : json::object();
    if (method == "Runtime.consoleAPICalled") {
      std::string line;
      for (const json& arg : params.value("args", json::array())) {
        if (!line.empty()) line += ' ';
        line += ArgumentText(arg);
      }
      console.push_back({params.value("type", std::string("log")), line});
    } else if (method == "Runtime.exceptionThrown") {
      const json& d = params["exceptionDetails"];
      std::string text = d.value("text", std::string());
      if (d.contains("exception")) text += " " + ArgumentText(d["exception"]);
      console.push_back({"exception", text});
    } else if (method == "Log.entryAdded") {
      const json& e = params["entry"];
      console.push_back({"browser-" + e.value("level", std::string()),
                         e.value("text", std::string()) + " " + e.value("url", std::string())});
    } else if (method == "Page.loadEventFired") {
      ++loads;
    } else if (method == "Target.detachedFromTarget" || method == "Inspector.detached") {
      // Marking the connection broken makes pending waits return now instead of running to their
      // time limit.
      broken = true;
      brokenWhy = "the page went away (" + method + ")";
    }
  }

  // Runs handlers one at a time and tests `done` after each. `done` comes before `broken`, so a
  // condition met by the last message still counts as success even if the connection has since
  // closed.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    Clock::time_point end = Clock::now() + Seconds(seconds);
    while (!done()) {
      if (broken) return false;
      Clock::time_point now = Clock::now();
      if (now >= end) return false;
      // A context that has run out of work stays stopped, and run_one_for would return without
      // running anything until it is restarted.
      io.restart();
      io.run_one_for(end - now);
    }
    return true;
  }

  // Sends one command and waits for its own reply, while events received on the way are recorded.
  // `seconds` applies to the send and to the answer separately, so the default 60 can add up to
  // 120.
  bool Call(const std::string& method, const json& params, json& result, std::string& error,
            bool toPage = true, double seconds = 60) {
    if (broken) {
      error = method + ": " + brokenWhy;
      return false;
    }
    int id = nextId++;
    json msg = {{"id", id}, {"method", method}, {"params", params}};
    // The session id directs the command to the attached page; without it the command goes to the
    // browser itself, as the calls made before attaching and Browser.close require.
    if (toPage && !session.empty()) msg["sessionId"] = session;
    // Owned by the write, which may outlive this call when it times out.
    auto text = std::make_shared<std::string>(msg.dump());
    auto written = std::make_shared<std::optional<beast::error_code>>();
    ws->async_write(net::buffer(*text), [text, written](beast::error_code ec, std::size_t) {
      *written = ec;
    });
    // A write that timed out may still be pending, and the stream allows just one at a time, so
    // the connection is given up here. A late answer, by contrast, leaves it usable.
    if (!RunUntil([&] { return written->has_value(); }, seconds) || written->value()) {
      error = method + ": cannot send" + (broken ? ": " + brokenWhy : std::string());
      broken = true;
      return false;
    }
    if (!RunUntil([&] { return replies.count(id) > 0; }, seconds)) {
      error = method + ": " + (broken ? brokenWhy : "no answer in time");
      return false;
    }
    json reply = std::move(replies[id]);
    replies.erase(id);
    if (reply.contains("error")) {
      error = method + ": " + reply["error"].dump();
      return false;
    }
    result = reply.contains("result") ? reply["result"] : json::object();
    return true;
  }

  // The fixed id 1 makes a start and the moves after it one finger. A touchEnd must list no
  // points, hence `withPoint`.
  bool Touch(const char* type, double x, double y, bool withPoint, std::string& error) {
    json points = json::array();
    if (withPoint) {
      points.push_back({{"x", x}, {"y", y}, {"id", 1}, {"radiusX", 2}, {"radiusY", 2}, {"force", 1}});
    }
    json ignored;
    return Call("Input.dispatchTouchEvent", {{"type", type}, {"touchPoints", points}}, ignored,
                error);
  }

  // `before` must be read ahead of the command that starts the load, because the load event can
  // arrive while that command's reply is still awaited.
  bool WaitForLoad(int before, double seconds, std::string& error) {
    if (RunUntil([&] { return loads > before; }, seconds)) return true;
    error = broken ? brokenWhy : "the page did not finish loading in time";
    return false;
  }
};

Browser::Browser() : impl_(std::make_unique<Impl>()) {}

Browser::~Browser() = default;

std::string Browser::FindChromium() {
  // An unset or empty variable falls through to the PATH search; a given path is returned without
  // checking that it can be run.
  if (const char* given = std::getenv("VELMORA_CHROMIUM"); given && *given) return given;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    fs::path candidate = fs::path(dir) / "chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

bool Browser::Start(const BrowserOptions& options, std::string& error) {
  Impl& s = *impl_;
  std::string chromium = FindChromium();
  if (chromium.empty()) {
    error = "no chromium found (install Debian's chromium, or set VELMORA_CHROMIUM)";
    return false;
  }
  // mkdtemp writes the generated name over the X's, so this has to be a writable array.
  char dir[] = "/tmp/velmora-chromium-XXXXXX";
  if (!::mkdtemp(dir)) {
    error = "cannot make a browser profile directory";
    return false;
  }
  // Recorded at once, so that the destructor removes the directory whichever later step fails.
  s.profile = dir;
  std::vector<std::string> argv = {
      chromium,
      "--headless=new",
      "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader",
      "--remote-debugging-port=0",
      "--user-data-dir=" + s.profile.string(),
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-extensions",
      "--disable-dev-shm-usage",
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
      "--window-size=" + std::to_string(options.width) + "," + std::to_string(options.height),
      "about:blank",
  };
  // Chromium refuses to run its sandbox as root (CI runs as root).
  if (::geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
  s.pid = Spawn(argv, s.profile / "browser.log");
  if (s.pid < 0) {
    error = "cannot start " + chromium;
    return false;
  }

  // The browser writes its port and its endpoint's path once it listens.
  fs::path portFile = s.profile / "DevToolsActivePort";
  std::string port, path;
  Clock::time_point end = Clock::now() + Seconds(options.startSeconds);
  while (port.empty() || path.empty()) {
    // A successful waitpid also collects the process, so its pid may be reused; -1 stops the
    // destructor from signalling a stranger.
    if (::waitpid(s.pid, nullptr, WNOHANG) == s.pid) {
      s.pid = -1;
      error = "chromium exited at start: " + BrowserLog();
      return false;
    }
    if (Clock::now() > end) {
      error = "chromium opened no protocol port in time: " + BrowserLog();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The first line is the port and the second the endpoint's path. While the file is missing or
    // has only its first line, one of them is empty and the loop goes round again.
    std::istringstream lines(ReadFile(portFile));
    std::getline(lines, port);
    std::getline(lines, path);
  }

  beast::error_code ec;
  s.ws.emplace(s.io);
  net::ip::tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"),
                                  static_cast<unsigned short>(std::stoi(port)));
  beast::get_lowest_layer(*s.ws).socket().connect(endpoint, ec);
  if (!ec) s.ws->handshake("127.0.0.1:" + port, path, ec);
  if (ec) {
    error = "cannot reach the browser's protocol port: " + ec.message();
    s.broken = true;
    return false;
  }
  s.ws->read_message_max(512u * 1024 * 1024);  // screenshots come as one message
  // The read loop has to be running before the first Call, or no reply would ever be received.
  s.ReadNext();

  json result;
  if (!s.Call("Target.createTarget", {{"url", "about:blank"}}, result, error, false)) return false;
  std::string target = result.value("targetId", std::string());
  // With `flatten`, the page's messages travel over this same websocket, told apart by the session
  // id.
  if (!s.Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, result, error,
              false)) {
    return false;
  }
  s.session = result.value("sessionId", std::string());
  json ignored;
  // The events OnMessage handles are sent only once their domain is enabled. The chain stops at
  // the first command that fails, leaving its message in `error`.
  return s.Call("Page.enable", json::object(), ignored, error) &&
         s.Call("Runtime.enable", json::object(), ignored, error) &&
         s.Call("Log.enable", json::object(), ignored, error) &&
         s.Call("Emulation.setDeviceMetricsOverride",
                {{"width", options.width},
                 {"height", options.height},
                 {"deviceScaleFactor", options.deviceScale},
                 {"mobile", true}},
                ignored, error) &&
         s.Call("Emulation.setTouchEmulationEnabled", {{"enabled", true}, {"maxTouchPoints", 5}},
                ignored, error) &&
         s.Call("Emulation.setFocusEmulationEnabled", {{"enabled", true}}, ignored, error);
}

bool Browser::Open(const std::string& url, double seconds, std::string& error) {
  int before = impl_->loads;
  json result;
  if (!impl_->Call("Page.navigate", {{"url", url}}, result, error)) return false;
  // An unreachable address still gets a normal reply, with errorText inside. Returning here avoids
  // waiting for the load.
  if (result.contains("errorText")) {
    error = "cannot open " + url + ": " + result["errorText"].get<std::string>();
    return false;
  }
  return impl_->WaitForLoad(before, seconds, error);
}

bool Browser::Reload(double seconds, std::string& error) {
  int before = impl_->loads;
  json ignored;
  return impl_->Call("Page.reload", json::object(), ignored, error) &&
         impl_->WaitForLoad(before, seconds, error);
}

bool Browser::Evaluate(const std::string& expression, std::string& out, std::string& error) {
  json result;
  if (!impl_->Call("Runtime.evaluate",
                   {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}},
                   result, error)) {
    return false;
  }
  // A script that throws is not a protocol error either: the call succeeds and the exception is
  // described in the result.
  if (result.contains("exceptionDetails")) {
    const json& d = result["exceptionDetails"];
    error = d.value("text", std::string("exception"));
    if (d.contains("exception")) error += " " + ArgumentText(d["exception"]);
    return false;
  }
  const json& value = result["result"];
  // A result without a value, such as undefined, is reported as "null". A string keeps its JSON
  // quotes.
  out = value.contains("value") ? value["value"].dump() : "null";
  return true;
}

bool Browser::Tap(double x, double y, std::string& error, double holdSeconds) {
  if (!impl_->Touch("touchStart", x, y, true, error)) return false;
  Wait(holdSeconds);
  return impl_->Touch("touchEnd", x, y, false, error);
}

bool Browser::Swipe(double x0, double y0, double x1, double y1, std::string& error,
                    double seconds, int steps) {
  if (!impl_->Touch("touchStart", x0, y0, true, error)) return false;
  // Moves are evenly spaced and the last lands on the end point, since the release carries no
  // position. With the defaults, 60 to 340 goes in six steps of about 46.7 pixels, 25 ms apart.
  for (int i = 1; i <= steps; ++i) {
    Wait(seconds / steps);
    double t = double(i) / steps;
    if (!impl_->Touch("touchMove", x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, true, error)) {
      return false;
    }
  }
  return impl_->Touch("touchEnd", x1, y1, false, error);
}

bool Browser::Type(const std::string& text, std::string& error) {
  json ignored;
  // Each byte becomes one key press, so `text` has to be plain ASCII.
  for (char c : text) {
    std::string key(1, c);
    if (!impl_->Call("Input.dispatchKeyEvent",
                     {{"type", "keyDown"}, {"key", key}, {"text", key}, {"unmodifiedText", key}},
                     ignored, error) ||
        !impl_->Call("Input.dispatchKeyEvent", {{"type", "keyUp"}, {"key", key}}, ignored, error)) {
      return false;
    }
    Wait(0.03);
  }
  return true;
}

bool Browser::Screenshot(std::string& png, std::string& error) {
  json result;
  if (!impl_->Call("Page.captureScreenshot", {{"format", "png"}}, result, error)) return false;
  if (!DecodeBase64(result.value("data", std::string()), png) || png.empty()) {
    error = "the screenshot is not base64";
    return false;
  }
  return true;
}

void Browser::Wait(double seconds) {
  // The condition is never met, so this lasts the full time unless the connection breaks first.
  impl_->RunUntil([] { return false; }, seconds);
}

int Browser::WaitForConsole(const std::function<bool(const ConsoleLine&)>& match, double seconds,
                            std::size_t from) {
  std::size_t next = from;
  int found = -1;
  // `next` survives between runs of the scan, so each line is offered to `match` once however many
  // messages arrive. An index is returned because the console's storage can move as it grows.
  auto scan = [&] {
    for (; found < 0 && next < impl_->console.size(); ++next) {
      if (match(impl_->console[next])) found = static_cast<int>(next);
    }
    return found >= 0;
  };
  impl_->RunUntil(scan, seconds);
  return found;
}

int Browser::WaitForConsole(const std::string& text, double seconds, std::size_t from) {
  return WaitForConsole(
      [&text](const ConsoleLine& line) { return line.text.find(text) != std::string::npos; },
      seconds, from);
}

const std::vector<ConsoleLine>& Browser::Console() const { return impl_->console; }

std::string Browser::BrowserLog() const {
  std::string log = ReadFile(impl_->profile / "browser.log");
  // Keeps the end of a long log, where the reason for an exit is most likely to be.
  if (log.size() > 4000) log = "..." + log.substr(log.size() - 4000);
  return log;
}

WebServer::~WebServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    Reap(pid_, 10);
  }
}

// Port 0 lets the system choose a free port, so the real address has to be read back from the
// server's log. On a timeout pid_ is kept, and the destructor stops the server.
bool WebServer::Start(const std::string& binary, const std::string& webRoot,
                      const std::string& dataDir, std::string& error) {
  fs::create_directories(dataDir);
  fs::path log = fs::path(dataDir) / "server.log";
  pid_ = Spawn({binary, "--listen", "127.0.0.1:0", "--db", "sqlite:" + dataDir + "/scores.db",
                "--web-root", webRoot, "--quiet"},
               log);
  if (pid_ < 0) {
    error = "cannot start " + binary;
    return false;
  }
  // {"event":"listening","address":"http://127.0.0.1:PORT/",...}
  Clock::time_point end = Clock::now() + Seconds(20);
  while (Clock::now() < end) {
    std::string text = ReadFile(log);
    std::size_t at = text.find("\"event\":\"listening\",\"address\":\"");
    if (at != std::string::npos) {
      std::size_t start = text.find("http", at);
      std::size_t stop = text.find('"', start);
      // Without a closing quote the line is only partly written, so the log is read again on the
      // next round.
      if (stop != std::string::npos) {
        address_ = text.substr(start, stop - start);
        return true;
      }
    }
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      error = "velmora-server exited: " + text;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = "velmora-server did not start listening in time: " + ReadFile(log);
  return false;
}

}  // namespace velmora::test
