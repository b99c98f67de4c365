// A menu box of a title, a note and one button, each a phrase of the
// language table, that closes on its close button or the back key. The rate,
// share and invite boxes are such boxes and add what their button does.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace velmora {

class Text;

class MenuPhraseBox : public Component {
 public:
  Ref<Text> textTitle, textNote, textButton;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void StartShowMessage();
  void ButtonCloseClick();

 protected:
  struct Phrases {
    const std::vector<std::string>* title;
    const std::vector<std::string>* note;  // in the notes' font
    const std::vector<std::string>* button;
  };
  explicit MenuPhraseBox(Phrases phrases) : phrases_(phrases) {}

 private:
  Phrases phrases_;
};

}  // namespace velmora
