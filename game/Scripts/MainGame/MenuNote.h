// A short note on screen ("Copied to the clipboard", "Video saved") that
// shows for a few seconds over everything else and goes by itself. It
// counts real time, so it also goes while the game is paused.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class MenuNote : public Component {
 public:
  Ref<GameObject> panelNote;  // shown while a note is up
  Ref<Text> textNote;
  float timeShow = 3.0f;

  static void Reflect(TypeBuilder<MenuNote>& t);
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Shows the text (already in the current language) on the scene's note;
  // a note already up is replaced. Nothing when the scene has none.
  static void Show(const std::string& text);
  // The text of the note showing, "" when none is up: for tests.
  static std::string Showing();

 private:
  float left_ = 0;
};

}  // namespace velmora
