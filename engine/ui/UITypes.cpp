/*
 * Ties each UI component class to the string name the type registry knows it by. The second
 * template argument, where there is one, names the UI base class, so the order of the calls
 * follows the inheritance between these classes. The strings are independent of the C++
 * identifiers: renaming a class leaves its registered name as it was until the string is edited
 * too.
 */
#include "engine/ui/UITypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonStatus.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIStackBody.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace velmora {

void RegisterUITypes() {
  TypeRegistry::Register<RectTransform>("RectTransform");
  TypeRegistry::Register<Canvas>("Canvas");
  TypeRegistry::Register<Graphic>("Graphic");
  // Graphic has to stay above this line and the two after it, which name it as their base;
  // Selectable stands in the same relation to Button, Slider and InputField.
  TypeRegistry::Register<Image, Graphic>("Image");
  TypeRegistry::Register<RawImage, Graphic>("RawImage");
  TypeRegistry::Register<Text, Graphic>("Text");
  TypeRegistry::Register<Mask>("Mask");
  TypeRegistry::Register<RectMask2D>("RectMask2D");
  TypeRegistry::Register<Selectable>("Selectable");
  TypeRegistry::Register<Button, Selectable>("Button");
  TypeRegistry::Register<Slider, Selectable>("Slider");
  TypeRegistry::Register<InputField, Selectable>("InputField");
  TypeRegistry::Register<ButtonStatus>("ButtonStatus");
  TypeRegistry::Register<ScrollRect>("ScrollRect");
  TypeRegistry::Register<EventTrigger>("EventTrigger");
  TypeRegistry::Register<EventSystem>("EventSystem");
  TypeRegistry::Register<LayoutElement>("LayoutElement");
  TypeRegistry::Register<LayoutGroup>("LayoutGroup");
  // LayoutGroup is registered in its own right just above, so both directions can refer to it
  // here.
  TypeRegistry::Register<VerticalLayoutGroup, LayoutGroup>("VerticalLayoutGroup");
  TypeRegistry::Register<HorizontalLayoutGroup, LayoutGroup>("HorizontalLayoutGroup");
  TypeRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
  TypeRegistry::Register<UIStackBody>("UIStackBody");
}

}  // namespace velmora
