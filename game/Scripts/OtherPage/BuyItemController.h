// A single-use row of the shop: its count text, and the table of what each
// single-use item code counts, caps and saves.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

class Text;

class BuyItemController : public Component {
 public:
  // 2 hoverboard, 3 mystery box, 4 head start, 5 score booster.
  int codeItem = 2;
  Ref<Text> textTotal;

  static void Reflect(TypeBuilder<BuyItemController>& t);

  void LoadDataNow();

  // The row's count text in the current language: "Total N", or the note
  // that a bought box is opened at once.
  static std::string CountText(int codeItem);
  // The count a purchase raises, its cap and its writer; none for the
  // mystery box (opened at once) and for an unknown code.
  static int* CountOf(int codeItem);
  static int MaxOf(int codeItem);
  static void SaveCount(int codeItem);
};

}  // namespace velmora
