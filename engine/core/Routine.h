// Resumable routines on C++20 coroutines.
//
//   Routine Blink() {
//     while (true) { Toggle(); co_await WaitForSeconds(0.5f); }
//   }
//   StartCoroutine(Blink());
//
// A routine runs at once up to its first wait, then the engine resumes it
// once per frame (after Update) when its wait is over. Game-time waits stand
// still while the time scale is 0; real-time waits do not. Awaiting another
// Routine runs it as a child and continues when it has finished.
//
// With GCC 12, await a WaitUntil held in a named local, not a temporary:
//   WaitUntil ready{[request] { return request->isDone(); }};
//   co_await std::move(ready);
// GCC 12 destroys a temporary holding a capturing lambda wrongly across the
// suspension (a crash as soon as the capture owns something).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace velmora {

struct RoutineId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

struct WaitForSeconds {
  float seconds;
};
struct WaitForSecondsRealtime {
  float seconds;
};
// Resume once the condition holds; it is tested once per frame.
struct WaitUntil {
  std::function<bool()> condition;
};
// Resume in the next frame.
struct NextFrame {};

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind : uint8_t { None, NextFrame, GameTime, RealTime, Until, Child };
  Kind kind = Kind::None;
  double until = 0;  // GameTime / RealTime deadline
  std::function<bool()> condition;
  RoutineId child;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Suspend {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Suspend await_transform(WaitForSeconds w);
    Suspend await_transform(WaitForSecondsRealtime w);
    Suspend await_transform(WaitUntil w);
    Suspend await_transform(NextFrame);
    Suspend await_transform(Routine child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_{};
};

}  // namespace velmora
