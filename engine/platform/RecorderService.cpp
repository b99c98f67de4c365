/*
 * Records the game's picture and sound into one clip at a time and keeps the clock that leaves
 * pauses and background time out. OpenClip creates the recorder; FrameWanted then says when a
 * picture is due, SubmitFrame passes it on, and AudioTap feeds sound through an atomic pointer
 * that acts as a gate. A stop only marks the clip, since late captures may still arrive; the next
 * Pump, or a caller that needs the file, starts the background job that completes it. Pump also
 * reports finished share jobs, so it has to be called regularly.
 */
#include "engine/platform/RecorderService.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Device.h"
#include "engine/platform/VideoRecorder.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr int kFramesPerSecond = 30;
constexpr int kMaxLong = 1280, kMaxShort = 720;

// Background jobs write only sharesDone, encoded and dropped, and do so under doneMutex; the other
// fields have no lock.
struct State {
  bool enabled = false;
  bool ready = false;
  std::string description;
  std::function<void(bool)> readyListener;
  std::function<void()> uploadListener;
  RecorderState state = RecorderState::stopped;
  std::unique_ptr<VideoRecorder> recorder;
  std::future<void> finishing;  // the last clip being completed
  // Stopped, but the captures started before the stop are still to come
  // (they arrive a frame late): the clip is finished at the next Pump.
  bool finishPending = false;
  double stoppedAt = 0;
  fs::path clip, thumbnail;
  int drawableWidth = 540, drawableHeight = 900;
  int sampleRate = 48000;
  // Recorded time: clock at start, time spent paused, the pause's start.
  double started = 0, pausedTotal = 0, pausedAt = 0;
  // Recorded seconds, not clock time, from which FrameWanted accepts the next picture.
  double nextFrame = 0;
  bool firstThumbnail = false, secondThumbnail = false;
  int64_t encoded = 0, dropped = 0;
  std::function<double()> clock;
  bool preferWebm = false;
  bool wholeRun = false;   // --record: not the game's to pause or stop
  bool suspended = false;  // the window is in the background
  double suspendedAt = 0;
  // Share jobs run off the main thread; their results come back here.
  std::mutex doneMutex;
  int sharesDone = 0;
  std::vector<std::future<void>> shares;
};

// Allocated once and never deleted, so a job or sound call still running at exit does not find it
// destroyed.
State& S() {
  static State* s = new State;
  return *s;
}

// The sound thread reaches the recorder only through this gate: Stop
// closes it and waits until no call is inside before the recorder goes.
std::atomic<VideoRecorder*> audioTarget{nullptr};
std::atomic<int> audioInside{0};

double Now() {
  State& s = S();
  if (s.clock) return s.clock();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The pointer is cleared before the count is read, and AudioTap raises the count before it loads
// the pointer. So a sound call either sees null or is counted and waited for; swapping either pair
// would let it use a recorder that is being released.
void CloseAudioGate() {
  audioTarget.store(nullptr);
  while (audioInside.load() > 0) {
  }
}

void BeginFinishing();

// Starts the completion of a stopped clip if no Pump has done so yet, then blocks until the file
// is closed.
void WaitFinishing() {
  State& s = S();
  BeginFinishing();
  if (s.finishing.valid()) s.finishing.wait();
}

void TraceRecord(const char* action) { Trace::Event("record", {{"action", action}, {"file", S().clip.string()}}); }

std::string TwoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// $XDG_VIDEOS_DIR from user-dirs.dirs, "$HOME/..." expanded.
fs::path XdgVideos() {
  const char* home = std::getenv("HOME");
  std::string h = home ? home : "";
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset and falls back to .config in the home folder.
  fs::path dirs = (cfg && *cfg ? fs::path(cfg) : fs::path(h) / ".config") / "user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_VIDEOS_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string v = line.substr(key.size(), line.size() - key.size() - 1);
    // 5 is the length of "$HOME": with the home /home/u, "$HOME/Clips" becomes /home/u/Clips.
    if (v.rfind("$HOME", 0) == 0) v = h + v.substr(5);
    // A videos folder that is the home itself gets a folder of its own.
    if (!v.empty() && v[0] == '/' && fs::path(v) != fs::path(h)) return v;
  }
  return fs::path(h.empty() ? "/tmp" : h) / "Videos";
}

}  // namespace

fs::path RecorderService::VideosFolder() {
  // With an overridden data directory the clips stay inside it, and the user's videos folder is
  // left alone.
  if (DataPaths::DataDirectoryOverridden()) return DataPaths::DataDirectory() / "Videos";
  return XdgVideos() / "Velmora";
}

void RecorderService::Enable() {
  State& s = S();
  if (s.enabled) return;
  s.enabled = true;
  std::string error;
  s.ready = VideoRecorder::Probe(s.description, error);
  if (s.ready)
    LogInfo("recorder: ready for recording: " + s.description);
  else
    LogWarning("recorder: not available: " + error);
  // The listener is told of a failed probe as well, with false.
  if (s.readyListener) s.readyListener(s.ready);
}

void RecorderService::Disable() {
  State& s = S();
  // The clip must be marked as stopped first, as WaitFinishing completes only a pending one.
  // FinishClip is used rather than Stop because Stop refuses a whole-run recording.
  if (s.state != RecorderState::stopped) FinishClip();
  WaitFinishing();
  for (auto& f : s.shares) f.wait();
  s.shares.clear();
  s.enabled = false;
  bool was = s.ready;
  s.ready = false;
  if (was && s.readyListener) s.readyListener(false);
}

bool RecorderService::ready() { return S().ready; }

void RecorderService::SetReadyListener(std::function<void(bool)> listener) {
  State& s = S();
  s.readyListener = std::move(listener);
  // A new listener hears the current state at once, so it does not matter whether it is set before
  // or after Enable.
  if (s.readyListener) s.readyListener(s.ready);
}

void RecorderService::SetUploadListener(std::function<void()> listener) { S().uploadListener = std::move(listener); }

namespace {

bool OpenClip(const fs::path& folder, const std::string& stem);

}  // namespace

bool RecorderService::Start() {
  State& s = S();
  if (!s.ready || s.state != RecorderState::stopped) return false;
  DateTime now = Device::Now();
  return OpenClip(VideosFolder(), "Velmora " + std::to_string(now.year) + "-" + TwoDigits(now.month) + "-" +
                                      TwoDigits(now.day) + " " + TwoDigits(now.hour) + "-" + TwoDigits(now.minute) +
                                      "-" + TwoDigits(now.second));
}

bool RecorderService::StartRun(const fs::path& file) {
  State& s = S();
  if (!s.ready || s.state != RecorderState::stopped) return false;
  fs::path absolute = fs::absolute(file);
  // Only folder and stem are passed on; the clip's real path is read back from the recorder in
  // OpenClip.
  if (!OpenClip(absolute.parent_path(), absolute.stem().string())) return false;
  // Must follow OpenClip, which clears the flag for ordinary clips.
  s.wholeRun = true;
  return true;
}

namespace {

bool OpenClip(const fs::path& folder, const std::string& stem) {
  State& s = S();
  // The previous clip has to be complete before its recorder, path and future are replaced below.
  WaitFinishing();
  VideoRecorderOptions o;
  o.folder = folder;
  o.stem = stem;
  auto [w, h] = RecorderService::CaptureSize(s.drawableWidth, s.drawableHeight);
  o.width = w;
  o.height = h;
  o.framesPerSecond = kFramesPerSecond;
  o.sampleRate = s.sampleRate;
  o.preferWebm = s.preferWebm;
  auto r = std::make_unique<VideoRecorder>();
  std::string error;
  if (!r->Open(o, error)) {
    LogWarning("recorder: cannot start: " + error);
    return false;
  }
  s.recorder = std::move(r);
  s.clip = s.recorder->file();
  s.thumbnail = fs::path(s.clip).replace_extension(".png");
  LogInfo("recorder: recording " + std::to_string(w) + "x" + std::to_string(h) + " at " +
          std::to_string(kFramesPerSecond) + " fps with " + s.recorder->description() + " to " + s.clip.string());
  // The clock is read after Open, so the time taken to set up the recorder is not part of the
  // clip.
  s.started = Now();
  s.pausedTotal = 0;
  s.nextFrame = 0;
  s.firstThumbnail = s.secondThumbnail = false;
  {
    std::lock_guard lock(s.doneMutex);
    s.encoded = s.dropped = 0;
  }
  s.state = RecorderState::recording;
  s.wholeRun = false;
  // A clip begun in the background stands still from its first moment: the sound gate stays shut,
  // and only the time away since this start is deducted on return.
  if (s.suspended)
    s.suspendedAt = s.started;
  else
    audioTarget.store(s.recorder.get());
  TraceRecord("start");
  return true;
}

}  // namespace

namespace {

// Encoding the last queued frames and closing the file happen off the main
// thread; whoever needs the file next waits for it.
void BeginFinishing() {
  State& s = S();
  if (!s.finishPending || !s.recorder) return;
  s.finishPending = false;
  // Ownership moves to the job, leaving s.recorder null, which makes SubmitFrame, Stop and
  // TakeThumbnail turn down calls from here on. The job gets its own copy of the path, because
  // s.clip changes with the next recording.
  std::shared_ptr<VideoRecorder> r(s.recorder.release());
  s.finishing = std::async(std::launch::async, [r, file = s.clip] {
    std::string error;
    State& st = S();
    if (r->Finish(error))
      LogInfo("recorder: clip finished: " + file.string() + " (" + std::to_string(r->framesEncoded()) + " frames, " +
              std::to_string(r->framesDropped()) + " dropped)");
    else
      LogWarning("recorder: the clip could not be finished: " + error);
    std::lock_guard lock(st.doneMutex);
    st.encoded = r->framesEncoded();
    st.dropped = r->framesDropped();
  });
}

}  // namespace

bool RecorderService::Pause() {
  State& s = S();
  // A whole-run recording cannot be paused, resumed or stopped through these calls; FinishClip is
  // what ends it.
  if (s.state != RecorderState::recording || s.wholeRun) return false;
  CloseAudioGate();
  // Paused in the background: the clip already stood still from then on.
  s.pausedAt = s.suspended ? s.suspendedAt : Now();
  s.state = RecorderState::paused;
  TraceRecord("pause");
  return true;
}

bool RecorderService::Resume() {
  State& s = S();
  if (s.state != RecorderState::paused || s.wholeRun) return false;
  s.pausedTotal += Now() - s.pausedAt;
  s.state = RecorderState::recording;
  if (!s.suspended) audioTarget.store(s.recorder.get());
  TraceRecord("resume");
  return true;
}

bool RecorderService::Stop() {
  State& s = S();
  if (s.state == RecorderState::stopped || !s.recorder || s.wholeRun) return false;
  return FinishClip();
}

bool RecorderService::FinishClip() {
  State& s = S();
  if (s.state == RecorderState::stopped || !s.recorder) return false;
  s.wholeRun = false;
  CloseAudioGate();
  // Has to be read before the state changes, as RecordedSeconds gives 0 once stopped. SubmitFrame
  // compares late captures with it.
  s.stoppedAt = RecordedSeconds();
  s.state = RecorderState::stopped;
  TraceRecord("stop");
  s.finishPending = true;
  return true;
}

RecorderState RecorderService::state() { return S().state; }

// Moves the clock's zero past the time away. With a start at 100 and an absence from 110 to 130,
// pausedTotal grows by 20, and at 135 the clip is 135 - 100 - 20 = 15 seconds long. If it was
// paused at 105, pausedAt moves to 125 too, so it still reads 125 - 100 - 20 = 5 and a later
// Resume does not deduct the absence twice.
void RecorderService::Suspend(bool suspended) {
  State& s = S();
  if (suspended == s.suspended) return;
  s.suspended = suspended;
  if (suspended) {
    s.suspendedAt = Now();
    CloseAudioGate();
  } else {
    // The time away is not recorded, whatever the clip's state.
    double away = Now() - s.suspendedAt;
    s.pausedTotal += away;
    if (s.state == RecorderState::paused) s.pausedAt += away;
    if (s.state == RecorderState::recording) audioTarget.store(s.recorder.get());
  }
}

bool RecorderService::TakeThumbnail() {
  State& s = S();
  if (s.state == RecorderState::stopped || !s.recorder) return false;
  s.recorder->RequestThumbnail(s.thumbnail);
  return true;
}

bool RecorderService::PlayLast() {
  State& s = S();
  WaitFinishing();
  std::error_code ec;
  if (s.clip.empty() || !fs::exists(s.clip, ec)) return false;
  return Device::OpenPath(fs::absolute(s.clip).string());
}

bool RecorderService::ShareLast(const std::vector<std::pair<std::string, std::string>>& fields) {
  State& s = S();
  WaitFinishing();
  std::error_code ec;
  if (s.clip.empty() || !fs::exists(s.clip, ec)) return false;
  fs::path clip = fs::absolute(s.clip);
  // Writing the metadata may take a while, so it runs as a job with its own copies of path and
  // fields. The job only raises a count, also when the write failed; Pump turns that count into
  // listener calls on its own thread.
  s.shares.push_back(std::async(std::launch::async, [clip, fields] {
    std::string error;
    if (!VideoRecorder::WriteMetadata(clip, fields, error)) LogWarning("recorder: " + error);
    State& st = S();
    std::lock_guard lock(st.doneMutex);
    ++st.sharesDone;
  }));
  Device::OpenPath(clip.parent_path().string());
  Device::SetClipboardText(clip.string());
  return true;
}

const fs::path& RecorderService::lastClip() { return S().clip; }
const fs::path& RecorderService::lastThumbnail() { return S().thumbnail; }

bool RecorderService::FrameWanted(double& seconds) {
  State& s = S();
  if (s.state != RecorderState::recording || s.suspended) return false;
  double t = RecordedSeconds();
  // The small tolerance accepts a frame that comes a hair early through rounding, instead of
  // losing it to the next call.
  if (t + 1e-4 < s.nextFrame) return false;
  seconds = t;
  // Aims at the next slot of the fixed grid, not at t plus one frame, so delays do not add up. At
  // 30 fps, t = 0.05 is slot 1 and the next is 2 / 30; after a stall to t = 0.21, slot 6, it is 7
  // / 30, and the missed slots are skipped.
  s.nextFrame = (std::floor(t * kFramesPerSecond + 1e-4) + 1) / kFramesPerSecond;
  return true;
}

// Fits the size into the limits, turned to match its orientation, without ever enlarging it.
// 2560x1440 is scaled by 0.5 to 1280x720. Clearing the lowest bit makes both sides even, so
// 541x901 becomes 540x900, and neither falls below 2. An empty size gives 0 by 0.
std::pair<int, int> RecorderService::CaptureSize(int w, int h) {
  if (w <= 0 || h <= 0) return {0, 0};
  double limitW = w >= h ? kMaxLong : kMaxShort, limitH = w >= h ? kMaxShort : kMaxLong;
  double scale = std::min({1.0, limitW / w, limitH / h});
  return {std::max(2, int(w * scale) & ~1), std::max(2, int(h * scale) & ~1)};
}

void RecorderService::SetDrawableSize(int width, int height) {
  S().drawableWidth = width;
  S().drawableHeight = height;
}

// Length of the clip so far, without pauses or time away. The end is the earliest of now, the
// pause and the suspension, so the value stands still during either.
double RecorderService::RecordedSeconds() {
  State& s = S();
  if (s.state == RecorderState::stopped) return 0;
  double end = s.state == RecorderState::paused ? s.pausedAt : Now();
  if (s.suspended) end = std::min(end, s.suspendedAt);
  return std::max(0.0, end - s.started - s.pausedTotal);
}

void RecorderService::SubmitFrame(const uint8_t* rgba, int width, int height, bool bottomUp, double seconds) {
  State& s = S();
  if (!s.recorder) return;
  // After a stop only the captures started before it.
  if (s.state == RecorderState::stopped && !(s.finishPending && seconds + 1e-6 < s.stoppedAt)) return;
  // Asks for a thumbnail with the first frame and once more with the first frame at or past one
  // second, both for the same path.
  if (!s.firstThumbnail || (!s.secondThumbnail && seconds >= 1.0)) {
    s.recorder->RequestThumbnail(s.thumbnail);
    (s.firstThumbnail ? s.secondThumbnail : s.firstThumbnail) = true;
  }
  // The stride of width * 4 means the rows must be packed, four bytes per pixel with no padding.
  s.recorder->SubmitFrame(rgba, width, height, width * 4, bottomUp, seconds);
  std::lock_guard lock(s.doneMutex);
  s.encoded = s.recorder->framesEncoded();
  s.dropped = s.recorder->framesDropped();
}

void RecorderService::AudioTap(void*, const float* stereo, int frames) {
  // Count first, then load the pointer: CloseAudioGate relies on this order.
  audioInside.fetch_add(1);
  if (VideoRecorder* r = audioTarget.load()) r->SubmitAudio(stereo, frames);
  audioInside.fetch_sub(1);
}

void RecorderService::SetSampleRate(int rate) {
  // Takes effect with the next clip, since OpenClip hands the rate to the recorder. Zero and
  // negative rates are ignored.
  if (rate > 0) S().sampleRate = rate;
}

void RecorderService::Pump() {
  State& s = S();
  BeginFinishing();
  int done;
  {
    // The count is taken and reset under the lock, but the listeners run without it: one that asks
    // for framesEncoded would otherwise lock the same mutex again and hang.
    std::lock_guard lock(s.doneMutex);
    done = s.sharesDone;
    s.sharesDone = 0;
  }
  for (int i = 0; i < done; ++i) {
    LogInfo("recorder: upload completed: " + s.clip.string());
    if (s.uploadListener) s.uploadListener();
  }
  // Only futures that are ready are erased, because destroying one from std::async waits for its
  // job. A job raises the count just before it ends, so its future may stay until a later Pump.
  s.shares.erase(std::remove_if(s.shares.begin(), s.shares.end(),
                                [](std::future<void>& f) {
                                  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                }),
                 s.shares.end());
}

int64_t RecorderService::framesEncoded() {
  std::lock_guard lock(S().doneMutex);
  return S().encoded;
}

int64_t RecorderService::framesDropped() {
  std::lock_guard lock(S().doneMutex);
  return S().dropped;
}

void RecorderService::SetClockForTests(std::function<double()> clock) { S().clock = std::move(clock); }
void RecorderService::PreferWebmForTests(bool webm) { S().preferWebm = webm; }

void RecorderService::ResetForTests() {
  // Goes first, while clock, paths and listeners are still set: it ends a running clip and waits
  // for all jobs, so none of them can touch the fields reset below.
  Disable();
  State& s = S();
  s.readyListener = nullptr;
  s.uploadListener = nullptr;
  s.clip.clear();
  s.thumbnail.clear();
  s.clock = nullptr;
  s.preferWebm = false;
  s.suspended = false;
  s.sharesDone = 0;
  s.drawableWidth = 540;
  s.drawableHeight = 900;
}

}  // namespace velmora
