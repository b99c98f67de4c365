/*
 * Reads widget calls from content and carries them out by name. Parse fills a UICall, InvokeCalls
 * runs a list of them, and Invoke picks the argument, then either sends the message to the whole
 * object or calls one named component.
 */
#include "engine/ui/UICall.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace velmora {

// "3" gives i 3 and f 3; "2.7" gives f 2.7 and i 2; "1" also sets the flag.
MessageArg UICall::ArgumentFromText(const std::string& text) {
  MessageArg a(text);
  const char* end = text.data() + text.size();
  int i = 0;
  auto [p, ec] = std::from_chars(text.data(), end, i);
  bool whole = ec == std::errc() && p == end;
  char* floatEnd = nullptr;
  float f = std::strtof(text.c_str(), &floatEnd);
  bool number = !text.empty() && floatEnd == end;
  if (number) a.f = f;
  // The integer parse is preferred because a float cannot hold every int exactly. The limit below
  // keeps the cast within int's range.
  if (whole)
    a.i = i;
  else if (number && std::fabs(f) < 2.1e9f)
    a.i = int(f);
  a.b = text == "true" || text == "1";
  return a;
}

void UICall::Invoke(const MessageArg& dynamicArgument) const {
  GameObject* g = target.Get();
  if (!g) {
    if (!method.empty()) LogWarningOnce("UI call \"" + method + "\": its target is gone");
    return;
  }
  const MessageArg fixed = hasArgument ? ArgumentFromText(argument) : MessageArg{};
  const MessageArg& arg = hasArgument ? fixed : dynamicArgument;
  if (component.empty()) {
    g->SendMessage(method, arg);
    return;
  }
  for (Component* c : g->components()) {
    // Only the first component of that class is called, and the loop ends there, so a handler that
    // alters the component list does not disturb it.
    if (!c->type() || c->type()->name != component) continue;
    if (!c->CallMethod(method, arg))
      LogWarningOnce("UI call: " + component + " on \"" + g->name() + "\" has no method \"" + method + "\"");
    return;
  }
  LogWarningOnce("UI call \"" + method + "\": \"" + g->name() + "\" has no " + component);
}

void InvokeCalls(const std::vector<UICall>& calls, const MessageArg& dynamicArgument) {
  for (size_t i = 0; i < calls.size(); ++i) {
    UICall call = calls[i];  // a handler may change the list under us
    call.Invoke(dynamicArgument);
  }
}

bool FieldTraits<UICall>::Parse(const ContentReader& r, UICall& out) {
  out = UICall{};
  if (!r.IsArray() || r.Size() < 3 || r.Size() > 4)
    return r.Fail(
        "expected a call [target, \"Component\", \"Method\"] or [target, \"Component\", \"Method\", \"argument\"]");
  if (!FieldTraits<Ref<GameObject>>::Parse(r.At(0), out.target)) return false;
  if (!r.At(1).Read(out.component) || !r.At(2).Read(out.method)) return false;
  if (out.method.empty()) return r.At(2).Fail("a call needs a method name");
  if (r.Size() == 4) {
    if (!r.At(3).Read(out.argument)) return false;
    // Set even for an empty string, so "" is passed as a fixed argument instead of the widget's
    // value.
    out.hasArgument = true;
  }
  return true;
}

}  // namespace velmora
