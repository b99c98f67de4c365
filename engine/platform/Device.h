// Device services: the identifier of this installation, the system
// language, the local clock, the system browser and quitting. Static, as the
// game calls them from anywhere on its one thread. Each has an override so
// that a headless run is the same on every machine.
#pragma once

#include <functional>
#include <string>

#include "engine/platform/DateTime.h"

namespace velmora {

class Device {
 public:
  // 32 lower-case hex characters, made once from the system's random source
  // and kept in "device-id" in the data directory, or the override as given.
  static std::string DeviceUniqueIdentifier();
  static void SetDeviceIdOverride(const std::string& id);

  // The English name of the language of the locale environment (LC_ALL, then
  // LC_MESSAGES, then LANG), as the game's country table names languages;
  // "English" for the C locale, "unknown" for a language it does not list.
  // With an override, the override exactly as given.
  static std::string SystemLanguage();
  static void SetSystemLanguageOverride(const std::string& name);

  // The local date and time. With a clock override: the start plus the whole
  // seconds the elapsed-seconds source reports (none set: 0).
  static DateTime Now();
  static void SetClockOverride(const DateTime& start);
  static void SetElapsedSecondsSource(std::function<double()> source);

  // Opens an http, https or mailto address in the system browser (xdg-open,
  // started directly with the address as its one argument). Other schemes,
  // and addresses with blanks or control characters, are refused and logged.
  // Headless, a valid address is only recorded in LastOpenedURL().
  static bool OpenURL(const std::string& url);
  static const std::string& LastOpenedURL();

  // Opens a local file or folder (an absolute path) with the desktop's
  // program for it, through xdg-open like OpenURL. Headless, only recorded.
  static bool OpenPath(const std::string& path);
  static const std::string& LastOpenedPath();

  // Puts text on the system clipboard through the hook the window installs;
  // without one (headless) the text is only kept in LastClipboardText().
  static bool SetClipboardText(const std::string& text);
  static void SetClipboardHook(std::function<bool(const std::string&)> hook);
  static const std::string& LastClipboardText();
  static void SetHeadless(bool headless);

  // Asks the main loop to end; it reads QuitRequested() once per frame.
  static void Quit();
  static bool QuitRequested();

  static void ResetForTests();
};

}  // namespace velmora
