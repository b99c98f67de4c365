// The open/close button of a shop row. Opening grows the row from its
// closed to its open height over a few fixed steps (closing any other open
// row of the list), closing shrinks it back; the scroll view's spring and
// glide are held still while a row opens.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class LayoutElement;
class ScrollRect;

class ButtonDownItem : public Component {
 public:
  Ref<GameObject> listItems;  // its children are the rows
  float minHeightItem = 80;
  float maxHeightItem = 160;
  int timeRun = 10;  // fixed steps
  bool statusOpen = false;
  Ref<GameObject> objParent;  // the list content, moved along when pulling up
  Ref<ScrollRect> myScrollrect;
  float pointWorld = -1;  // reference-screen height below which an opening row pulls the list up
  float originElas = 0.1f, originDeceler = 0.135f;
  Ref<LayoutElement> layoutEdit;  // the row's, two levels up
  float stepRun = 0;
  bool mesRun = false;
  int runTime = 0;
  int typeRun = 1;  // 1 opening, -1 closing
  bool pullUp = false;

  static void Reflect(TypeBuilder<ButtonDownItem>& t);

  void Start() override;
  void FixedUpdate() override;

  void ButtonClick();
  void ButtonDown();
  void ButtonUp();

 private:
  // Another row opens: this one closes, also when it is still opening.
  void CloseForAnother();
  void StartRun(int type);
  void SetHeight(float height);
  void ShowArrow();
};

}  // namespace velmora
