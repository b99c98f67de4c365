// A small driver for a headless Chromium over its DevTools protocol, for the
// browser tests: it starts Debian's chromium with a throwaway profile, opens
// one page, and then taps, swipes, reloads, evaluates and takes screenshots
// while it collects the page's console. The browser is ours alone (started
// here, stopped by the destructor); nothing is downloaded.
//
// One thread drives it: every call sends its command and runs the protocol
// connection until the answer is in, keeping the events that arrive
// meanwhile (console lines, page loads). The websocket and JSON libraries
// stay inside DevTools.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

struct ConsoleLine {
  std::string level;  // "log", "warning", "error", ...; "exception" for an uncaught error
  std::string text;   // the arguments joined by spaces
};

struct BrowserOptions {
  // The page's viewport in CSS pixels, as a phone in portrait.
  int width = 405;
  int height = 720;
  double deviceScale = 1;
  // Seconds to wait for the browser to open its protocol port.
  double startSeconds = 30;
};

class Browser {
 public:
  Browser();
  ~Browser();  // closes the browser and removes its profile
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // The chromium to run: $VELMORA_CHROMIUM, else "chromium" on the PATH;
  // empty when there is none.
  static std::string FindChromium();

  // Starts the browser and opens a blank page with touch input on.
  bool Start(const BrowserOptions& options, std::string& error);

  // Navigates (or reloads) and waits for the page's load event.
  bool Open(const std::string& url, double seconds, std::string& error);
  bool Reload(double seconds, std::string& error);

  // Evaluates a script expression in the page (a promise is awaited); the
  // result as JSON text, or false with the exception's text in `error`.
  bool Evaluate(const std::string& expression, std::string& json, std::string& error);

  // Touches at (x, y) in CSS pixels: a press and a release `holdSeconds`
  // apart.
  bool Tap(double x, double y, std::string& error, double holdSeconds = 0.05);
  // A press at the start, `steps` moves along the line over `seconds`, and
  // a release at the end.
  bool Swipe(double x0, double y0, double x1, double y1, std::string& error,
             double seconds = 0.15, int steps = 6);

  // Types `text` as key presses (each character a key down with its text
  // and a key up), into whatever has the keyboard focus.
  bool Type(const std::string& text, std::string& error);

  // The page as a PNG.
  bool Screenshot(std::string& png, std::string& error);

  // Keeps the protocol running for `seconds` (console lines keep coming).
  void Wait(double seconds);
  // Runs until a console line satisfies `match` (looking at those already
  // in too, from `from` on), at most `seconds`; the index of the line, or -1.
  int WaitForConsole(const std::function<bool(const ConsoleLine&)>& match, double seconds,
                     std::size_t from = 0);
  // The same for a line that contains `text`.
  int WaitForConsole(const std::string& text, double seconds, std::size_t from = 0);

  const std::vector<ConsoleLine>& Console() const;
  // The browser's own output, for a failing test's message.
  std::string BrowserLog() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Starts `velmora-server --web-root DIR` on a free loopback port and stops
// it (SIGTERM) when destroyed.
class WebServer {
 public:
  WebServer() = default;
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // `binary` is the server; `dataDir` holds its stores. The address is the
  // base the server reports ("http://127.0.0.1:PORT/").
  bool Start(const std::string& binary, const std::string& webRoot, const std::string& dataDir,
             std::string& error);
  const std::string& Address() const { return address_; }

 private:
  int pid_ = -1;
  std::string address_;
};

}  // namespace velmora::test
