// Playback in the steady state allocates nothing: every frame of a run
// samples the hero and the open boxes.
#include <cstdlib>
#include <new>

#include "tests/anim/AnimTestSupport.h"

namespace {
// Gates the count, so that fixture setup, JSON parsing and the test framework's own allocations
// outside a measured window stay out of it. Neither variable is atomic, so the total is exact only
// while a single thread allocates.
bool counting = false;
long allocations = 0;
}  // namespace

// The replacement pairs malloc with free on purpose; GCC, seeing through
// the inlined operators, takes that for a new/free mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Replaces the allocator for the whole test program; the standard new[] forwards here, so arrays
// are counted as well. A request for 0 bytes asks malloc for 1, because malloc(0) may return null,
// which here would be taken for exhausted memory and throw.
void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The compiler may pick this sized form when it knows the type, so it has to be replaced together
// with the plain one to keep every block paired with malloc.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace velmora::animtest {
namespace {

class AllocationTest : public AnimTest {};

TEST_F(AllocationTest, SteadyPlaybackWithEventsAllocatesNothing) {
  Clip(R"({"name": "Run", "length": 0.5, "wrapMode": "Loop", "tracks": [
      {"path": "Hips", "position": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.5, "v": [0, 1, 0], "ease": true}]},
      {"path": "Hips/Spine", "rotation": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.5, "v": [0, 360, 0]}]},
      {"path": "", "component": "Receiver", "field": "alpha", "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1}]}],
      "events": [{"time": 0.25, "function": "Add", "int": 1}]})");
  Controller(R"({"name": "Idle", "layers": [{"name": "Base Layer", "states": [{"name": "Run", "clip": "Run"}]}]})");
  GameObject* hero = Rig("Hero");
  auto* anim = hero->AddComponent<Animation>();
  anim->clips.push_back(Assets::Find<AnimationClip>("Run"));
  anim->Play("Run");
  GameObject* box = Rig("Box");
  auto* animator = box->AddComponent<Animator>();
  animator->controller = Assets::Find<AnimatorController>("Idle");
  animator->updateMode = AnimatorUpdateMode::UnscaledTime;
  Ticks(30);  // binds, and delivers the first events

  // The warm-up has already delivered events, so the check uses the difference. 100 frames cover
  // two seconds, which is four loops of 0.5 s; one Add of 1 per loop on two players gives 8.
  const int before = hero->GetComponent<Receiver>()->sum + box->GetComponent<Receiver>()->sum;
  counting = true;
  allocations = 0;
  for (int i = 0; i < 100; ++i) {
    // Calling the players directly keeps the rest of a frame's work out of the measured window.
    anim->LateUpdate();
    animator->LateUpdate();
  }
  // Cleared before the expectations, since a failure message allocates.
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(hero->GetComponent<Receiver>()->sum + box->GetComponent<Receiver>()->sum - before, 8)
      << "two seconds of a half-second loop on each player, one event a loop";
}

TEST_F(AllocationTest, AClipMadeReadyAheadPlaysWithoutAllocating) {
  Clip(R"({"name": "Jump", "length": 0.5, "tracks": [
      {"path": "Hips", "position": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.5, "v": [0, 2, 0]}]}]})");
  GameObject* hero = Rig("Hero");
  auto* anim = hero->AddComponent<Animation>();
  Ref<AnimationClip> jump = Assets::Find<AnimationClip>("Jump");
  AnimationState* state = anim->StateFor(jump);
  ASSERT_NE(state, nullptr) << "made under the clip's name";
  EXPECT_EQ(anim->StateFor(jump), state) << "and found again, not made twice";
  EXPECT_EQ(anim->GetClipCount(), 1);
  EXPECT_EQ(anim->StateFor(Ref<AnimationClip>()), nullptr);
  // Makes the binding now; otherwise that work would fall into the counted Play and Sample.
  anim->Rebind();

  counting = true;
  allocations = 0;
  anim->Play("Jump");
  anim->Sample();
  counting = false;
  EXPECT_EQ(allocations, 0) << "state and binding were made ahead";
  Ticks(10);
  // The clip lifts the hips from 0 to 2, so any progress through it shows as a positive y.
  EXPECT_GT(hero->transform()->Find("Hips")->localPosition().y, 0) << "the binding made ahead drives the rig";
}

}  // namespace
}  // namespace velmora::animtest
