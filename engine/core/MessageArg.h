// The one argument a message or a method called by name may carry.
#pragma once

#include <string>

namespace velmora {

struct MessageArg {
  enum class Kind { None, Int, Float, Bool, String };
  Kind kind = Kind::None;
  int i = 0;
  float f = 0;
  bool b = false;
  std::string s;

  MessageArg() = default;
  MessageArg(int v) : kind(Kind::Int), i(v), f(float(v)) {}        // NOLINT
  MessageArg(float v) : kind(Kind::Float), i(int(v)), f(v) {}      // NOLINT
  MessageArg(bool v) : kind(Kind::Bool), i(v), f(v), b(v) {}       // NOLINT
  MessageArg(std::string v) : kind(Kind::String), s(std::move(v)) {}  // NOLINT
  MessageArg(const char* v) : kind(Kind::String), s(v) {}          // NOLINT
};

}  // namespace velmora
