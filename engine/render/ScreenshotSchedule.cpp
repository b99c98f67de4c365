/*
 * Keeps a queue of screenshot requests sorted by game time. Add checks a request and inserts it in
 * place; SaveDue takes the due ones off the front and writes each through RenderSystem.
 */
#include "engine/render/ScreenshotSchedule.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/render/RenderSystem.h"

namespace velmora {

bool ScreenshotSchedule::Add(std::string_view request, std::string& error) {
  size_t colon = request.find(':');
  std::string when(request.substr(0, colon == std::string_view::npos ? 0 : colon));
  std::string path(colon == std::string_view::npos ? std::string_view() : request.substr(colon + 1));
  char* end = nullptr;
  double t = when.empty() ? -1 : std::strtod(when.c_str(), &end);
  // strtod must consume the whole text, so "2.5s" is refused, and isfinite turns away "inf" and
  // "nan", which strtod accepts.
  if (colon == std::string_view::npos || when.empty() || !end || *end != '\0' || !std::isfinite(t) || t < 0) {
    error = "screenshot \"" + std::string(request) + "\": expected T:PATH.png with T the game time in seconds";
    return false;
  }
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (path.size() <= 4 || ext != ".png") {
    error = "screenshot \"" + std::string(request) + "\": the picture is written as PNG, name a PATH.png";
    return false;
  }
  Shot s{t, path};
  // upper_bound places a shot after those with an equal time, so ties keep the order they were
  // added.
  auto at = std::upper_bound(shots_.begin(), shots_.end(), t, [](double v, const Shot& o) { return v < o.time; });
  shots_.insert(at, std::move(s));
  return true;
}

bool ScreenshotSchedule::SaveDue(double gameTime, std::string& error) {
  bool ok = true;
  // Shots at 1.0 and 1.2 are both saved from a frame at 1.3.
  while (!shots_.empty() && shots_.front().time <= gameTime) {
    std::string e;
    if (!RenderSystem::SaveScreenshot(shots_.front().path, e)) {
      if (ok) error = e;
      ok = false;
    }
    shots_.erase(shots_.begin());
  }
  return ok;
}

}  // namespace velmora
