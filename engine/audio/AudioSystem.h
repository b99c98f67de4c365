// The sound "server": the sound device, the mixer and the list of playing
// players.
//
//   AudioSystem::Init(error);      // opens the device; false: play silent
//   each frame, after Engine::Tick:  AudioSystem::Update();
//   at the end:                    AudioSystem::Shutdown();
//
// Without a device (never opened, or no device to open) everything but the
// output goes on: players keep their clocks, Update gathers the voices, and
// Render mixes them on demand, so headless runs and tests see the same
// state as a window with speakers. Clips made on first use are made only
// once something mixes (a device, a tap, a call of Render).
//
// Sound runs on its own clock, the unscaled time less the time spent
// paused: stopping game time (the pause box) does not stop a button click
// or the music, while SetPaused (the window in the background) holds every
// sound where it is.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

class AudioSource;

class AudioSystem {
 public:
  // Voices mixed at once; players beyond it keep their state but are not heard.
  static constexpr int kMaxVoices = 32;

  // Opens the default output device, 48 kHz (or what it offers) stereo float.
  static bool Init(std::string& error);
  // Starts opening the device on a thread of its own (a sound server may
  // take a while to answer); the next Init waits for it and takes it over.
  // Call on the main thread once SDL's video is up (SDL starts its parts
  // safely side by side only after that) and before anything plays.
  static void OpenDeviceInBackground();
  // Milliseconds the last opening of the device took, on whichever thread.
  static double lastOpenMs();
  static void Shutdown();
  static bool deviceOpen();
  // Output frames per second: the device's, else 48000.
  static int outputRate();
  static std::string DeviceDescription();

  // Main thread, once per frame: drops finished players and hands the
  // mixer a snapshot of the rest (music first, then the newest sounds).
  static void Update();

  static void SetPaused(bool paused);
  static bool paused();
  // Seconds of sound time.
  static double Clock();

  // Voices handed to the mixer and players left out for the limit, at the
  // last Update.
  static int voiceCount();
  static int droppedCount();
  // Players that Play has started and that are not yet known to be done.
  static int trackedCount();

  // Without a device: mixes the last snapshot into frames stereo frames.
  // False (and silence) while a device pulls the sound itself.
  static bool Render(float* stereo, int frames);

  // The recorder's tap: every stereo frame the mixer makes is also handed to
  // `tap` (nullptr: none). With a device it is called on the device's
  // thread right after each mix; without one Update mixes the frames the
  // sound clock owes since the tap was set and hands them over on the main
  // thread, so a recording has its sound either way.
  using Tap = void (*)(void* user, const float* stereo, int frames);
  static void SetTap(Tap tap, void* user);

  // A clip's samples are going away: no voice may read them any more.
  static void ForgetSamples(const float* samples);

  // Closes the device and forgets every player and the pause.
  static void ResetForTests();

 private:
  friend class AudioSource;
  static void Track(AudioSource* source);
  static void Untrack(AudioSource* source);
  static uint32_t NextStartSerial();
  static void FeedTap();
};

}  // namespace velmora
