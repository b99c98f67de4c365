// A call that a widget makes when something happens to it (a button is
// clicked, a slider moves): a method, addressed by name through the
// reflection registry, on a target object.
//
// Content writes a call as an array:
//   [{"ref": "Canvas/Shop"}, "PageShopItems", "ButtonPlayClick"]
//   [{"ref": "Canvas/Box"}, "", "ChangeLanguage", "3"]
// target, component class ("" sends to every component of the target that
// has the method, as SendMessage does), method, and an optional argument.
// The argument is written as text and handed over in every form a method
// may take (text, whole number, number, flag), so "3" reaches a method
// taking an int as 3 and one taking a string as "3". Without an argument the
// widget's own value is passed (the slider's value, the input's text).
#pragma once

#include <string>
#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"

namespace velmora {

struct UICall {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  std::string argument;
  bool hasArgument = false;

  // Calls the method; a dead target, an unknown component or method is
  // skipped with a warning (logged once per call site).
  void Invoke(const MessageArg& dynamicArgument = {}) const;
  // The fixed argument in every form a method may take.
  static MessageArg ArgumentFromText(const std::string& text);
};

// Invokes each call in order. A call may switch objects off or destroy
// them; the list is read by index so a handler that edits it is safe.
void InvokeCalls(const std::vector<UICall>& calls, const MessageArg& dynamicArgument = {});

template <>
struct FieldTraits<UICall> {
  static bool Parse(const ContentReader& r, UICall& out);
  static void Copy(const UICall& s, UICall& d, CloneMap& m) {
    d = s;
    d.target = static_cast<GameObject*>(m.Remap(s.target.Get()));
  }
};

}  // namespace velmora
