/*
 * Owns the process's one font library together with the shaper and measurer that refer to it,
 * builds them in that order and takes them down in reverse.
 */
#include "engine/text/TextSystem.h"

#include <memory>

#include "engine/text/FontLibrary.h"
#include "engine/text/ShapedTextMeasurer.h"
#include "engine/text/TextShaper.h"

namespace velmora {

namespace {
struct State {
  std::unique_ptr<FontLibrary> fonts;
  std::unique_ptr<TextShaper> shaper;
  std::unique_ptr<ShapedTextMeasurer> measurer;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool TextSystem::Init(const std::string& fontListFile, std::string& error) {
  // Whatever ran before is taken down first, so a failed start leaves the system inactive rather
  // than on the old fonts.
  Shutdown();
  auto fonts = std::make_unique<FontLibrary>();
  if (!fonts->LoadFile(fontListFile, error)) return false;
  if (!fonts->HasFaces()) {
    error = fontListFile + ": no installed face for the default font (install fonts-noto-core)";
    return false;
  }
  State& s = S();
  s.fonts = std::move(fonts);
  s.shaper = std::make_unique<TextShaper>(*s.fonts);
  s.measurer = std::make_unique<ShapedTextMeasurer>(*s.fonts, *s.shaper);
  TextMeasurer::Set(s.measurer.get());
  return true;
}

void TextSystem::Shutdown() {
  State& s = S();
  // The measurer is uninstalled before it is destroyed; if none was started here, the installed
  // one is left alone.
  if (s.measurer) TextMeasurer::Set(nullptr);
  s.measurer.reset();
  s.shaper.reset();
  s.fonts.reset();
}

bool TextSystem::active() { return S().fonts != nullptr; }
FontLibrary* TextSystem::Fonts() { return S().fonts.get(); }
TextShaper* TextSystem::Shaper() { return S().shaper.get(); }

}  // namespace velmora
