#include "game/App/GameRunner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/anim/AnimationLibrary.h"
#include "engine/ui/UIContent.h"
#include "engine/audio/AudioContent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/ContentLoader.h"
#include "engine/core/ContentText.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/NotificationScheduler.h"
#include "engine/platform/Device.h"
#include "engine/platform/GameBackend.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/RoomClient.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/RenderContent.h"
#include "engine/scene/Physics.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/UiDrawListRenderer.h"
#include "engine/text/TextSystem.h"
#include "game/App/Autoplay.h"
#include "game/App/InputScript.h"
#include "game/GameTypes.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/ModulesState.h"
#include "game/Scripts/Generals/ScoreProtocol.h"
#include "game/Scripts/Generals/RoomNetwork.h"
#include "game/Scripts/Generals/SaveLoadData.h"
#ifdef __EMSCRIPTEN__
namespace velmora {
// The browser build brings no services of its own (a page cannot listen):
// it talks to the server its page names, so nothing here is ever started.
class Backend {
 public:
  std::string RoomsAddress() const { return {}; }
  void Stop() {}
};
}  // namespace velmora
#else
#include "server/Backend.h"
#endif

namespace velmora {

namespace {

// A headless run that names no clock starts at this fixed instant, so that
// its date stamps, and so its trace, repeat exactly.
constexpr const char* kHeadlessClock = "2026-01-01T12:00:00";

// A function-local static is built on the first call and lives until the process exits, so the
// pointer handed to SaveLoadData stays valid even after the runner is gone.
PreferenceStore& Store() {
  static PreferenceStore store;
  return store;
}

// Owns the script. GameRunner::script_ only borrows a pointer to it, so this must not be reset
// while a runner may still call Frame.
std::unique_ptr<InputScript> scriptHolder;

template <class Step>
bool LoadBuild(const std::string& contentDir, bool prerenderIcons, std::string& error, Step&& step) {
  std::string file = contentDir + "/build.json";
  std::string text;
  nlohmann::json j;
  if (!ReadContentFile(file, text, error) || !ParseContentJson(file, text, j, error)) return false;
  auto fail = [&](const std::string& where, const std::string& what) {
    error = "content error: " + file + ": " + where + ": " + what;
    return false;
  };
  if (!j.is_object()) return fail("/", "expected {\"layers\": [...], \"scenes\": [...]}");
  if (!j.contains("layers") || !j["layers"].is_array()) return fail("/layers", "expected a list of layer names");
  std::vector<std::string> layers;
  for (auto& l : j["layers"]) {
    if (!l.is_string()) return fail("/layers", "expected a list of layer names");
    layers.push_back(l.get<std::string>());
  }
  if (layers.size() > size_t(LayerMask::kMaxLayers)) return fail("/layers", "at most 32 layers");
  LayerMask::SetNames(layers);
  if (!j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty())
    return fail("/scenes", "expected the scenes of the build");
  std::vector<std::string> names;
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    const auto& s = j["scenes"][i];
    std::string where = "/scenes/" + std::to_string(i);
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
        !s["file"].is_string())
      return fail(where, "expected {\"name\": ..., \"file\": ...}");
    names.push_back(s["name"].get<std::string>());
  }
  // Assets first (templates name them), then templates (scenes place them).
  std::error_code ec;
  step("build list");
  if (std::filesystem::is_directory(contentDir + "/render", ec) &&
      !RenderContent::LoadDirectory(contentDir + "/render", error))
    return false;
  step("render content");
  if (std::filesystem::is_directory(contentDir + "/audio", ec) &&
      !AudioContent::LoadDirectory(contentDir + "/audio", error))
    return false;
  step("sounds");
  if (std::filesystem::is_directory(contentDir + "/anim", ec) &&
      !AnimationLibrary::LoadDirectory(contentDir + "/anim", error))
    return false;
  if (std::filesystem::is_directory(contentDir + "/icons", ec) && !UIContent::LoadIcons(contentDir + "/icons", error))
    return false;
  // In a window the icons are rasterised on worker threads from here on,
  // while the rest starts, not in the first frame.
  if (prerenderIcons) UiDrawListRenderer::PrerenderIcons();
  step("animations and icons");
  if (!ContentLoader::LoadTemplates(contentDir + "/templates", error)) return false;
  for (size_t i = 0; i < names.size(); ++i)
    if (!ContentLoader::AddScene(names[i], contentDir + "/" + j["scenes"][i]["file"].get<std::string>(), error))
      return false;
  SceneManager::SetBuildList(names);
  step("templates and scenes");
  return true;
}

// "HOST:PORT" of a base address such as "http://HOST:PORT/": where the room
// service of that deployment is, on UDP at the same port number.
std::string RoomsAddressOf(const std::string& base) {
  std::string rest = base;
  int port = 80;
  if (size_t scheme = rest.find("://"); scheme != std::string::npos) {
    if (rest.compare(0, scheme, "https") == 0) port = 443;
    rest = rest.substr(scheme + 3);
  }
  rest = rest.substr(0, rest.find('/'));
  if (rest.empty()) return "";
  size_t colon = rest.rfind(':');
  if (colon != std::string::npos && rest.find(']', colon) == std::string::npos) return rest;
  return rest + ":" + std::to_string(port);
}

// Sixteen lower-case digits, padded with zeros: 255 gives 00000000000000ff. The fixed width keeps
// device ids and hashes the same length.
std::string Hex(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

GameRunner::GameRunner() = default;
GameRunner::~GameRunner() {
  if (startThread_.joinable()) startThread_.join();
}

void GameRunner::Prepare(const RunOptions& o) {
  options_ = o;
  startupSteps_.clear();
  stepStart_ = std::chrono::steady_clock::now();
  if (options_.contentDir.empty()) options_.contentDir = VELMORA_CONTENT_DIR;
  Engine::Init();
  Physics::Init();  // hooks the physics step into the engine's fixed step
  // The data directory is settled here, on the caller's thread: the window
  // (its remembered size) reads it while the rest starts on another.
  if (!options_.dataDir.empty()) DataPaths::SetDataDirectoryOverride(options_.dataDir);
  DataPaths::DataDirectory();
}

bool GameRunner::Start(const RunOptions& o, std::string& error) {
  Prepare(o);
  return StartSteps(error);
}

void GameRunner::StartInBackground(const RunOptions& o) {
  if (startThread_.joinable()) startThread_.join();
  startOk_ = false;
  startError_.clear();
  Prepare(o);
  startThread_ = std::thread([this] { startOk_ = StartSteps(startError_); });
}

bool GameRunner::JoinStart(std::string& error) {
  if (!startThread_.joinable()) {
    error = "the game was not started";
    return false;
  }
  startThread_.join();
  if (!startOk_) error = startError_;
  return startOk_;
}

bool GameRunner::StartSteps(std::string& error) {
  auto step = [&](const char* name) {
    auto now = std::chrono::steady_clock::now();
    startupSteps_.push_back({name, std::chrono::duration<double, std::milli>(now - stepStart_).count()});
    stepStart_ = now;
  };
  if (options_.fps <= 0) {
    error = "--fps must be at least 1";
    return false;
  }
  Settings::Load();
  Device::SetHeadless(options_.headless);
  // Headless runs keep the reminder schedule in the data directory only.
  NotificationScheduler::SetHeadless(options_.headless);
  if (options_.noReminders) Settings::Set("reminders", "off");
  if (!options_.systemLanguage.empty()) Device::SetSystemLanguageOverride(options_.systemLanguage);
  std::string deviceId = options_.deviceId;
  if (deviceId.empty() && options_.headless) {
    // Reproducible headless runs: the device is named by the seed.
    deviceId = Hex(options_.seed * 0x9E3779B97F4A7C15ULL + 0x5851F42D4C957F2DULL) + "0000000000000000";
  }
  if (!deviceId.empty()) Device::SetDeviceIdOverride(deviceId);
  std::string clock = options_.now.empty() && options_.headless ? kHeadlessClock : options_.now;
  if (!clock.empty()) {
    DateTime start;
    if (!ParseIso8601(clock, start)) {
      error = "--now: \"" + clock + "\" is not a date and time like 2026-12-23T10:00:00";
      return false;
    }
    Device::SetClockOverride(start);
    Device::SetElapsedSecondsSource([] { return Time::unscaledTimeAsDouble(); });
  }
  Random::InitState(options_.seed);

  if (!options_.traceFile.empty() && !Trace::Open(options_.traceFile)) {
    error = "--trace: cannot write " + options_.traceFile;
    return false;
  }
  if (options_.autoplay && !options_.scriptFile.empty()) {
    error = "--autoplay and --script cannot be used together: both would move the same pointer";
    return false;
  }
  if (options_.autoplay && !(options_.autoplaySkill >= 0 && options_.autoplaySkill <= 1)) {
    error = "--autoplay-skill must be between 0 and 1";
    return false;
  }
  if (options_.autoplay) {
    AutoplayOptions bo;
    bo.seed = options_.seed;
    bo.skill = options_.autoplaySkill;
    bo.race = options_.autoplayRace;
    bot_ = std::make_unique<Autoplay>(bo);
  }
  if (!options_.scriptFile.empty()) {
    scriptHolder = std::make_unique<InputScript>();
    if (!scriptHolder->Load(options_.scriptFile, error)) return false;
    script_ = scriptHolder.get();
  }

  step("settings");
  Store().Open(DataPaths::PreferencesFile());
  Store().SetObserver([](const std::string& key, const std::string& value, bool deleted) {
    if (deleted) {
      Trace::EventRaw("pref", {{"key", "\"" + key + "\""}, {"deleted", "true"}});
    } else {
      Trace::Event("pref", {{"key", key}, {"value", value}});
    }
  });
  SaveLoadData::SetPrefs(&Store());
  SaveLoadData::khoaBiMat = SaveLoadData::DefaultKey();
  std::string server = options_.server.empty() ? Settings::Get("server_url", "") : options_.server;
#ifdef __EMSCRIPTEN__
  if (server.empty()) LogWarning("no server named; rankings and accounts stay unreachable");
#else
  // No deployment named: the game brings its own services, on loopback,
  // with their files beside the saved data. They open their files and start
  // on a thread of their own while the content loads; what needs their
  // address waits for them just before the first scene.
  int localPort = 0;
  bool serviceStarted = false;
  std::string serviceError;
  struct Joined {
    std::thread thread;
    void Join() {
      if (thread.joinable()) thread.join();
    }
    ~Joined() { Join(); }
  } serviceStart;
  if (server.empty()) {
    BackendConfig config;
    config.db = "sqlite:" + (DataPaths::DataDirectory() / "scores.db").string();
    config.threads = 2;
    config.ioThreads = 1;
    config.logRequests = false;
    config.roomService.logEvents = false;
    // A window listens on a known loopback port, so that a second window on
    // this machine finds the first one's services and the two can race;
    // headless runs (tests, bots) keep services of their own.
    localPort = options_.headless ? 0 : Settings::GetInt("local_port", 47615);
    config.listen = "127.0.0.1:" + std::to_string(localPort);
    config.noticeSink = [](std::string_view line) { LogInfo(std::string(line.substr(0, line.find_last_not_of('\n') + 1))); };
    embedded_ = std::make_unique<Backend>();
    serviceStart.thread = std::thread([this, config = std::move(config), &serviceStarted, &serviceError] {
      serviceStarted = embedded_->Start(config, serviceError);
    });
  }
#endif
  step("saved data and score service");

  RegisterGameTypes();
  if (!AllLanguages::Load(options_.contentDir + "/lang", Modules::coinBonusInvite, error)) return false;
  step("languages");
  // Sounds are made on worker threads while the game starts in a window; a
  // headless run has no one to hear them, so each is made when first played.
  AudioContent::SetSynthesis(options_.headless ? AudioContent::Synthesis::OnFirstUse
                                               : AudioContent::Synthesis::Background);
  if (!LoadBuild(options_.contentDir, !options_.headless, error, step)) return false;
  {
    // Without fonts the game still runs; its texts are laid out roughly and not drawn.
    std::string fontError;
    if (!TextSystem::Init(options_.contentDir + "/fonts.json", fontError)) LogWarning(fontError);
  }
  step("fonts");

#ifndef __EMSCRIPTEN__
  if (embedded_) {
    serviceStart.Join();
    if (serviceStarted) {
      server = embedded_->BaseAddress();
    } else if (localPort != 0) {
      LogInfo("the local services did not start (" + serviceError + "); using those another game on this "
              "machine runs on port " + std::to_string(localPort));
      server = "http://127.0.0.1:" + std::to_string(localPort) + "/";
      embedded_.reset();
    } else {
      LogWarning("the local score service did not start (" + serviceError + "); rankings stay empty");
      embedded_.reset();
    }
  }
#endif
  Modules::SetScoreServerBase(server);
  // The accounts service answers on the score server's port unless another is named.
  std::string accounts = !options_.accountsServer.empty() ? options_.accountsServer : Settings::Get("accounts_url", server);
  GameBackend::Configure(accounts, options_.titleId.empty() ? Settings::Get("backend.title_id", "velmora") : options_.titleId);
  {
    std::string rooms = Settings::Get("rooms_address", "");
    if (rooms.empty()) rooms = embedded_ ? embedded_->RoomsAddress() : RoomsAddressOf(server);
    RoomClient::Instance().SetServiceAddress(rooms);
    RoomClient::Instance().SetSendRate(Settings::GetInt("room_send_rate", 10));
    RoomNetwork::Init();
  }
  // The embedded services always answer, so their replies are waited for;
  // a named server's only for a bounded time (docs/headless.md).
  WebRequest::SetDeterministic(options_.headless, embedded_ ? server : std::string());
  step("the wait for the score service");

  SceneManager::SetSceneLoadedListener([](const std::string& name) { Trace::Event("scene", {{"name", name}}); });
  if (options_.headless) {
    Screen::width = 480;
    Screen::height = 800;
  }
  if (!options_.startScene.empty()) {
    if (!ContentLoader::HasScene(options_.startScene)) {
      error = "--start-scene: no scene \"" + options_.startScene + "\" in the build";
      return false;
    }
    SceneManager::LoadScene(options_.startScene);
  } else {
    SceneManager::LoadScene(0);
  }
  Engine::SetEndOfFrameHook([this] {
    std::string e;
    if (!SceneManager::ProcessPendingLoad(e)) failure_ = e;
  });
  if (!SceneManager::ProcessPendingLoad(error)) return false;
  TraceStatus();
  step("first scene");
  return true;
}

// Compares the status with the last one traced. A status entered and left again between two calls
// leaves no event.
void GameRunner::TraceStatus() {
  int s = int(Modules::statusGame);
  if (s != lastStatus_) {
    lastStatus_ = s;
    Trace::Event("status", {{"value", StatusGameName(Modules::statusGame)}});
  }
}

void GameRunner::TraceRace() {
  // A break-off is a race cut by a lost connection; the start, wins and
  // losses are traced where they happen.
  if (Modules::failNow > lastFailNow_) Trace::Event("race", {{"action", "breakOff"}});
  lastFailNow_ = Modules::failNow;
}

void GameRunner::Frame(double frameSeconds) {
  WebRequest::Pump();
  ScoreProtocol::SettlePosts();
  RoomNetwork::Service();
  // The renderer follows the effects level the player chose.
  RenderSettings::effectsLevel = Modules::reducedEffect;
  if (script_) {
    double now = Time::unscaledTimeAsDouble() + frameSeconds;
    script_->FeedDue(now, Modules::KTCScenes, Vector2(float(Screen::width), float(Screen::height)),
                     [](const std::string& path) {
                       GameObject* g = GameObject::Find(path);
                       Trace::Event("click", {{"path", path}, {"found", g ? "yes" : "no"}});
                       if (g) g->SendMessage("OnPointerClick");
                     });
  }
  if (bot_) {
    auto t0 = std::chrono::steady_clock::now();
    bot_->FeedFrame(float(frameSeconds));
    botSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Engine::Tick(float(frameSeconds));
  AudioSystem::Update();
  TraceStatus();
  TraceRace();
  if (Trace::enabled() && Time::timeAsDouble() + 1e-9 >= nextHashTime_) {
    while (nextHashTime_ <= Time::timeAsDouble() + 1e-9) nextHashTime_ += 1.0;
    Trace::Event("hash", {{"run", Hex(ModulesState::RunFieldsHash())}});
  }
}

bool GameRunner::quitRequested() const { return Device::QuitRequested(); }

int GameRunner::RunHeadless() {
  const double dt = 1.0 / options_.fps;
  int64_t frames = options_.frames;
  if (frames <= 0 && options_.seconds > 0) frames = int64_t(options_.seconds * options_.fps + 0.5);
  // While connected to the room service a headless run keeps its game time
  // in step with the wall clock: a race is a real-time exchange with
  // another device, which a run far ahead of real time would not be.
  auto wallStart = std::chrono::steady_clock::now();
  double gameAtWallStart = 0;
  bool paced = false;
  for (int64_t i = 0; frames <= 0 || i < frames; ++i) {
    bool connected = RoomClient::Instance().IsConnected();
    if (connected && !paced) {
      wallStart = std::chrono::steady_clock::now();
      gameAtWallStart = double(i) * dt;
    }
    paced = connected;
    if (paced) {
      auto due = wallStart + std::chrono::duration<double>(double(i) * dt - gameAtWallStart);
      std::this_thread::sleep_until(due);
    }
    Frame(dt);
    if (!failure_.empty()) {
      std::fprintf(stderr, "%s\n", failure_.c_str());
      return 1;
    }
    if (quitRequested()) break;
  }
  return 0;
}

void GameRunner::Finish() {
  if (options_.dumpState) std::printf("%s\n", ModulesState::Dump().c_str());
  std::fflush(stdout);
  Trace::Close();
  RoomNetwork::Shutdown();
  Engine::Shutdown();
  TextSystem::Shutdown();
  WebRequest::Shutdown();
  if (embedded_) embedded_->Stop();
}

}  // namespace velmora
