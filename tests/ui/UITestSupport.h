// A small interface world for the tests: the engine, one canvas on a
// chosen screen, and helpers to place objects in it.
#pragma once

#include "engine/ui/UITypes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Assets.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonStatus.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIStackBody.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace velmora::uitest {

// A target for calls made by widgets.
class Counter : public Component {
 public:
  // Each of the four methods below adds one, so a call shows up even when the value it passes
  // equals the starting one, such as 0.
  int calls = 0;
  int lastInt = 0;
  float lastFloat = 0;
  std::string lastText;

  // These strings are the names a test passes to CallTo as the method.
  static void Reflect(TypeBuilder<Counter>& t) {
    t.Method<&Counter::Bump>("Bump");
    t.Method<&Counter::TakeInt>("TakeInt");
    t.Method<&Counter::TakeFloat>("TakeFloat");
    t.Method<&Counter::TakeText>("TakeText");
  }
  void Bump() { ++calls; }
  void TakeInt(int v) { ++calls, lastInt = v; }
  void TakeFloat(float v) { ++calls, lastFloat = v; }
  void TakeText(const std::string& v) { ++calls, lastText = v; }
};

// The default component must equal the name RegisterTestTypes gives Counter; pass another to aim
// at a different component on target.
inline UICall CallTo(GameObject* target, const std::string& method, const std::string& component = "Counter") {
  UICall c;
  c.target = target;
  c.component = component;
  c.method = method;
  return c;
}

// The same registrations the game makes.
inline void RegisterTestTypes() {
  // Transform keeps its registered name but loses its create function; GameObject::Create already
  // gives objects one, which Rect relies on.
  TypeRegistry::Register<Transform>("Transform").create = nullptr;
  velmora::RegisterUITypes();
  TypeRegistry::Register<Counter>("Counter");
}

// gtest builds a fresh fixture for each test, but the engine, content, input and screen are
// reached through static members, so SetUp has to put them back to a known state.
class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    RegisterTestTypes();
    Engine::Init();
    ContentLoader::Clear();
    Input::ResetForTests();
    // Set before the canvas is made, so it starts from this size and not one left by an earlier
    // test; TearDown does not restore Screen.
    SetScreen(480, 800);
    canvasObject = GameObject::Create("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
  }
  void TearDown() override {
    Engine::Shutdown();
    ContentLoader::Clear();
    Input::ResetForTests();
  }

  static void SetScreen(int w, int h) {
    Screen::width = w;
    Screen::height = h;
  }

  // An object under parent (the canvas when none) with a RectTransform.
  RectTransform* Rect(const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 anchored, Vector2 size,
                      Vector2 pivot = {0.5f, 0.5f}, GameObject* parent = nullptr) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent((parent ? parent : canvasObject)->transform(), false);
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = anchored;
    rt->sizeDelta = size;
    rt->pivot = pivot;
    return rt;
  }
  // A centred box of that size at a canvas position (canvas centre is 0, 0).
  RectTransform* Box(const std::string& name, Vector2 at, Vector2 size, GameObject* parent = nullptr) {
    // Both anchors lie at the parent's middle, so size is the full size: 100 by 50 at 0, 0 spans
    // -50 to 50 and -25 to 25. Given a parent, the position is measured from that parent's centre
    // instead of the canvas's.
    return Rect(name, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size, {0.5f, 0.5f}, parent);
  }
  // Returns the new component, not rt, so keep rt first if the test needs both.
  template <class T>
  T* With(RectTransform* rt) {
    return rt->gameObject()->AddComponent<T>();
  }

  // A frame, pointer events included.
  static void Tick(float dt = 1.0f / 60) { Engine::Tick(dt); }

  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace velmora::uitest
