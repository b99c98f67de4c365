#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioContent.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace velmora {

namespace {

// Update fills an array sized by the first constant and publishes it to a mixer that has its own.
static_assert(AudioSystem::kMaxVoices == AudioMixer::kMaxVoices);

struct State {
  AudioMixer mixer;
  SDL_AudioDeviceID device = 0;
  bool ownsSubsystem = false;
  SDL_AudioSpec spec{};
  bool paused = false;
  double pauseStart = 0;
  double pausedTotal = 0;
  uint32_t serial = 0;
  std::vector<AudioSource*> tracked;  // in order of their first start
  std::vector<AudioSource*> candidates;
  std::array<AudioVoice, AudioSystem::kMaxVoices> voices{};
  int voiceCount = 0;
  int dropped = 0;
  AudioSystem::Tap tap = nullptr;
  void* tapUser = nullptr;
  double tapStart = 0;       // sound clock when the tap was set (no device)
  int64_t tapFramesFed = 0;  // frames handed to it since then (no device)
  std::vector<float> tapBuffer;
  bool mixedOnDemand = false;  // Render has been asked for a mix
};

// Never destroyed: clips held by static tables are destroyed at exit after
// any function-local static made later, and each tells us it is going.
State& S() {
  static State* s = new State;
  return *s;
}

void Callback(void* user, Uint8* stream, int bytes) {
  auto* s = static_cast<State*>(user);
  int frames = bytes / int(2 * sizeof(float));
  s->mixer.Mix(reinterpret_cast<float*>(stream), frames);
  if (s->tap) s->tap(s->tapUser, reinterpret_cast<const float*>(stream), frames);
}

}  // namespace

namespace {

// A device opened (paused, so its callback does not run yet), or why not.
struct Opened {
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec spec{};
  bool ownsSubsystem = false;
  std::string error;
};

double openMs = 0;  // written before the opening thread is joined

Opened OpenDevice() {
  const auto start = std::chrono::steady_clock::now();
  struct Timed {
    std::chrono::steady_clock::time_point start;
    ~Timed() { openMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); }
  } timed{start};
  Opened o;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      o.error = std::string("no sound: ") + SDL_GetError();
      return o;
    }
    o.ownsSubsystem = true;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  // About 11 ms at 48 kHz: short enough that a swipe's whoosh is not late.
  want.samples = 512;
  want.callback = Callback;
  want.userdata = &S();
  o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &o.spec, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!o.device) {
    o.error = std::string("no sound device: ") + SDL_GetError();
    if (o.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    o.ownsSubsystem = false;
  }
  return o;
}

// The opening thread is SDL's own, so that SDL frees what it keeps for
// the thread (its error text) when the thread ends.
struct Opener {
  SDL_Thread* thread = nullptr;
  Opened result;
  bool running() const { return thread != nullptr; }
  void Join() {
    SDL_WaitThread(thread, nullptr);
    thread = nullptr;
  }
};

Opener& PendingOpen() {
  static Opener* o = new Opener;  // never destroyed, like the state
  return *o;
}

}  // namespace

void AudioSystem::OpenDeviceInBackground() {
  Opener& o = PendingOpen();
  if (S().device || o.running()) return;
  o.thread = SDL_CreateThread(
      [](void* opener) {
        static_cast<Opener*>(opener)->result = OpenDevice();
        return 0;
      },
      "velmora-sound", &o);
  // No thread to be had: Init opens the device itself.
}

double AudioSystem::lastOpenMs() { return openMs; }

bool AudioSystem::Init(std::string& error) {
  State& s = S();
  Opener& pending = PendingOpen();
  Opened o;
  if (pending.running()) {
    pending.Join();
    o = std::move(pending.result);
    pending.result = {};
  } else if (s.device) {
    return true;
  } else {
    o = OpenDevice();
  }
  if (!o.device) {
    error = o.error;
    return false;
  }
  s.device = o.device;
  s.ownsSubsystem = o.ownsSubsystem;
  s.spec = o.spec;
  s.mixer.SetOutputRate(o.spec.freq);
  SDL_PauseAudioDevice(s.device, s.paused ? 1 : 0);
  return true;
}

void AudioSystem::Shutdown() {
  State& s = S();
  if (Opener& pending = PendingOpen(); pending.running()) {
    // Opened for an Init that never came.
    pending.Join();
    if (pending.result.device) SDL_CloseAudioDevice(pending.result.device);
    if (pending.result.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    pending.result = {};
  }
  if (s.device) {
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
  }
  if (s.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.ownsSubsystem = false;
  s.mixer.SetOutputRate(48000);
}

bool AudioSystem::deviceOpen() { return S().device != 0; }

int AudioSystem::outputRate() { return S().mixer.outputRate(); }

std::string AudioSystem::DeviceDescription() {
  State& s = S();
  if (!s.device) return "no sound device";
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::string(driver ? driver : "?") + ", " + std::to_string(s.spec.freq) + " Hz, " +
         std::to_string(int(s.spec.channels)) + " channels, " + std::to_string(int(s.spec.samples)) +
         " frames a buffer";
}

// Pausing at 10 s and resuming at 15 s makes pausedTotal 5: the clock stands at 10 meanwhile and
// reads 15 at 20 s.
double AudioSystem::Clock() {
  State& s = S();
  return (s.paused ? s.pauseStart : Time::unscaledTimeAsDouble()) - s.pausedTotal;
}

void AudioSystem::SetPaused(bool paused) {
  State& s = S();
  // A second pause in a row would otherwise move pauseStart and make the clock jump ahead.
  if (paused == s.paused) return;
  if (paused)
    s.pauseStart = Time::unscaledTimeAsDouble();
  else
    s.pausedTotal += Time::unscaledTimeAsDouble() - s.pauseStart;
  s.paused = paused;
  if (s.device) SDL_PauseAudioDevice(s.device, paused ? 1 : 0);
}

bool AudioSystem::paused() { return S().paused; }

uint32_t AudioSystem::NextStartSerial() { return ++S().serial; }

// Does not look for duplicates: a player added twice would take two voices. The list holds plain
// pointers that Update follows, so a player must leave it before it is destroyed.
void AudioSystem::Track(AudioSource* source) {
  S().tracked.push_back(source);
  source->tracked_ = true;
}

void AudioSystem::Untrack(AudioSource* source) {
  auto& t = S().tracked;
  t.erase(std::remove(t.begin(), t.end(), source), t.end());
  source->tracked_ = false;
}

namespace {

// Whether anything turns the voices into sound: a device, a tap or a caller
// of Render. Until then a clip played before its samples are made is left
// unmade; its voice counts all the same and is heard once something mixes.
bool SamplesWanted(const State& s) { return s.device || s.tap || s.mixedOnDemand; }

}  // namespace

void AudioSystem::Update() {
  State& s = S();
  AudioContent::InstallFinished();
  const bool wanted = SamplesWanted(s);
  // Forget the players that are done; the rest are this frame's candidates.
  s.candidates.clear();
  size_t kept = 0;
  for (AudioSource* a : s.tracked) {
    a->SyncPitch();
    bool alive = a->isPlaying() || (a->paused_ && a->playing_ && a->clip);
    if (!alive) {
      a->tracked_ = false;
      continue;
    }
    s.tracked[kept++] = a;
    AudioClip* c = a->clip.Get();
    // A clip played before its samples are made waits for them here, once
    // anything mixes.
    if (c && c->pending() && wanted) AudioContent::EnsureSamples(c);
    if (c && (!c->samples.empty() || c->pending())) s.candidates.push_back(a);
  }
  s.tracked.resize(kept);

  // Over the limit, music goes first and then the newest sounds: a cut
  // whoosh from a second ago is missed less than the coin just taken.
  if (int(s.candidates.size()) > kMaxVoices) {
    std::partial_sort(s.candidates.begin(), s.candidates.begin() + kMaxVoices, s.candidates.end(),
                      [](const AudioSource* a, const AudioSource* b) {
                        if (a->loop != b->loop) return a->loop;
                        return a->startSerial_ > b->startSerial_;
                      });
  }
  s.voiceCount = std::min<int>(int(s.candidates.size()), kMaxVoices);
  s.dropped = int(s.candidates.size()) - s.voiceCount;
  for (int i = 0; i < s.voiceCount; ++i) {
    const AudioSource* a = s.candidates[size_t(i)];
    const AudioClip* c = a->clip.Get();
    AudioVoice& v = s.voices[size_t(i)];
    v.source = a->InstanceId();
    v.playId = uint32_t(a->playCount_);
    v.samples = c->samples.data();
    v.frames = uint32_t(c->samples.size());
    v.clipRate = float(c->sampleRate);
    v.gain = a->mute ? 0.0f : std::clamp(a->volume, 0.0f, 1.0f);
    v.pitch = std::fabs(a->pitch);
    v.startSeconds = float(a->time());
    v.loop = a->loop;
    v.paused = a->paused_;
  }
  s.mixer.Publish(s.voices.data(), s.voiceCount);
  FeedTap();
}

void AudioSystem::FeedTap() {
  State& s = S();
  if (!s.tap || s.device) return;
  int64_t owed = std::llround((Clock() - s.tapStart) * s.mixer.outputRate()) - s.tapFramesFed;
  // A stall longer than a second is not made up: the recording skips it.
  int frames = int(std::clamp<int64_t>(owed, 0, s.mixer.outputRate()));
  if (frames == 0) return;
  s.tapBuffer.resize(size_t(frames) * 2);
  s.mixer.Mix(s.tapBuffer.data(), frames);
  s.tap(s.tapUser, s.tapBuffer.data(), frames);
  s.tapFramesFed += owed;
}

void AudioSystem::SetTap(Tap tap, void* user) {
  State& s = S();
  if (s.device) SDL_LockAudioDevice(s.device);
  s.tap = tap;
  s.tapUser = user;
  s.tapStart = Clock();
  s.tapFramesFed = 0;
  if (s.device) SDL_UnlockAudioDevice(s.device);
}

int AudioSystem::voiceCount() { return S().voiceCount; }
int AudioSystem::droppedCount() { return S().dropped; }
int AudioSystem::trackedCount() { return int(S().tracked.size()); }

bool AudioSystem::Render(float* stereo, int frames) {
  State& s = S();
  if (s.device) {
    std::fill(stereo, stereo + 2 * std::max(0, frames), 0.0f);
    return false;
  }
  if (!s.mixedOnDemand) {
    // The first mix asked for: the clips of the voices playing now are made
    // and handed over before it.
    s.mixedOnDemand = true;
    Update();
  }
  s.mixer.Mix(stereo, frames);
  return true;
}

void AudioSystem::ForgetSamples(const float* samples) {
  State& s = S();
  // The lock keeps the callback out, so no mix is halfway through these samples when the caller
  // frees them.
  if (s.device) SDL_LockAudioDevice(s.device);
  s.mixer.Forget(samples);
  if (s.device) SDL_UnlockAudioDevice(s.device);
}

void AudioSystem::ResetForTests() {
  Shutdown();
  State& s = S();
  for (AudioSource* a : s.tracked) a->tracked_ = false;
  s.tracked.clear();
  s.candidates.clear();
  s.paused = false;
  s.pauseStart = 0;
  s.pausedTotal = 0;
  s.voiceCount = 0;
  s.dropped = 0;
  s.tap = nullptr;
  s.tapUser = nullptr;
  s.mixedOnDemand = false;
  s.mixer.Reset();
}

}  // namespace velmora
