// The menu's record, stop and upload buttons in the real main scene, with
// the platform's recorder: greyed out while there is none (headless), then
// through start, pause, resume, the crash's stop and the upload, with the
// picture fed as a window would feed it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/platform/RecorderService.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/Generals/Recorder.h"
#include "game/Scripts/MainGame/CameraController.h"
#include "game/Scripts/MainGame/MenuNote.h"
#include "game/Scripts/MainGame/MessagePauseGame.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "tests/flow/GameFixture.h"
#include "tests/platform/VideoProbe.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// The recorder's clock in seconds, shared by the tests of this file. It moves only where a line
// here adds to it, so the length of a clip does not depend on how fast the machine runs.
double clockNow = 100;

// An empty reference or an object without a Selectable counts as not lit. An expectation that a
// button is grey therefore means something only once the button is known to exist, which SetUp
// asserts for the page's buttons.
bool Lit(const Ref<GameObject>& button) {
  auto* s = button ? button->GetComponent<Selectable>() : nullptr;
  return s && s->interactable;
}

// A second of pictures at 30 a second, as the window's feed hands them over.
void FeedSecond() {
  // The size_t cast makes the product one of size_t: 270 x 450 x 4 = 486000 bytes, all of one
  // value.
  std::vector<uint8_t> picture(size_t(270) * 450 * 4, 200);
  for (int i = 0; i < 30; ++i) {
    // The clock steps before the recorder is asked, so 30 passes add one recorded second while the
    // sleeps take about 240 ms of real time.
    clockNow += 1.0 / 30;
    double t = 0;
    if (RecorderService::FrameWanted(t)) RecorderService::SubmitFrame(picture.data(), 270, 450, true, t);
    // Real time for the encoder to keep up; without it pictures would come faster and more of them
    // could be dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
}

// Polls for about 5 s of real time (500 x 10 ms). No game frames run meanwhile, so a condition
// that waits for a notice has to pump the service itself.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// One launched game serves the whole suite, so the page, the recorder and the static service carry
// their state from one test into the next.
class RecordTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    FreshDataDir("record");
    Launch(LaunchOptions(9, "record-device"));
  }
  static void TearDownTestSuite() {
    RecorderService::ResetForTests();
    GameFixture::TearDownTestSuite();
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << error_;
    page = PageMainGame::Instance();
    recorder = Recorder::Instance();
    ASSERT_TRUE(page && recorder) << "the main scene has its recorder";
    ASSERT_TRUE(page->butRecord && page->butStopRecord && page->butShareVideo && page->imgRecordIcon);
  }
  PageMainGame* page = nullptr;
  Recorder* recorder = nullptr;
};

// Has to run before the tests that call Enable: it asserts a recorder that is not enabled yet, and
// the game is not launched again between tests.
TEST_F(RecordTest, WithoutARecorderTheButtonsAreGreyedOutAndRecordDoesNothing) {
  ASSERT_FALSE(recorder->isEnable);
  page->UpdateRecordButtons();
  EXPECT_FALSE(Lit(page->butRecord));
  EXPECT_FALSE(Lit(page->butStopRecord));
  EXPECT_FALSE(Lit(page->butShareVideo));
  page->ButtonRecord();
  EXPECT_EQ(page->statusRecord, 0);
  EXPECT_EQ(RecorderService::state(), RecorderState::stopped);
}

TEST_F(RecordTest, ButtonsFollowStartPauseResumeTheCrashsStopAndTheUpload) {
  // The lambda reads the variable at each call, so later additions to clockNow reach the recorder
  // without setting the clock again.
  RecorderService::SetClockForTests([] { return clockNow; });
  RecorderService::SetDrawableSize(270, 450);
  RecorderService::Enable();
  ASSERT_TRUE(recorder->isEnable) << "the service says it is ready once its encoders open";
  EXPECT_TRUE(Lit(page->butRecord));
  EXPECT_FALSE(Lit(page->butStopRecord));
  EXPECT_FALSE(Lit(page->butShareVideo));

  // One button drives statusRecord from 0 to 1, then between 1 (recording) and 2 (paused); the
  // stop brings it back to 0.
  page->ButtonRecord();  // start
  ASSERT_EQ(page->statusRecord, 1);
  EXPECT_EQ(page->imgRecordIcon->color, page->colorRecordStart);
  EXPECT_TRUE(Lit(page->butStopRecord));
  EXPECT_TRUE(Lit(page->butShareVideo)) << "a clip is on its way";
  FeedSecond();
  page->ButtonRecord();  // pause
  EXPECT_EQ(page->statusRecord, 2);
  EXPECT_EQ(page->imgRecordIcon->color, page->colorRecordStop);
  // If the pause were counted, the clip checked below would last about 7 s instead of 2.
  clockNow += 5;         // paused: not recorded
  page->ButtonRecord();  // resume
  EXPECT_EQ(page->statusRecord, 1);
  EXPECT_EQ(page->imgRecordIcon->color, page->colorRecordStart);
  FeedSecond();

  // The hero's crash stops the recording through the main camera.
  CameraController::Main()->gameObject()->SendMessage("ButtonStopRecord");
  EXPECT_EQ(page->statusRecord, 0);
  EXPECT_EQ(RecorderService::state(), RecorderState::stopped);
  EXPECT_FALSE(Lit(page->butStopRecord));
  EXPECT_TRUE(Lit(page->butShareVideo));
  EXPECT_EQ(MenuNote::Showing(), AllLanguages::Get(AllLanguages::menuVideoSaved, Modules::indexLanguage));
  // The pause box's share-video button lights up when the box opens.
  ASSERT_TRUE(page->mesPauseGame);
  auto* pause = page->mesPauseGame->GetComponent<MessagePauseGame>();
  ASSERT_TRUE(pause && pause->butShareVideo);
  // Greyed out first, so that the lit button below can only be the work of opening the box.
  pause->butShareVideo->SendMessage("Disable");
  pause->ShowMessageBox();
  EXPECT_TRUE(Lit(pause->butShareVideo));

  fs::path clip = RecorderService::lastClip();
  EXPECT_EQ(clip.parent_path(), dataDir_ / "Videos");
  // Set after the stop and before the upload; the probe below has to find this very score in the
  // clip.
  Modules::totalScore = 4321;
  page->ButtonUploadVideo("");
  EXPECT_EQ(Device::LastClipboardText(), fs::absolute(clip).string());
  EXPECT_EQ(Device::LastOpenedPath(), fs::absolute(clip).parent_path().string());
  ASSERT_TRUE(Eventually([&] {
    RecorderService::Pump();
    return !recorder->isAvailableVideo;
  })) << "the upload-completed notice comes once the file is handed on";
  EXPECT_FALSE(Lit(page->butShareVideo));

  test::VideoProbe p = test::ProbeVideo(clip.string());
  ASSERT_TRUE(p.opened) << p.error;
  // A machine too busy to encode in time drops pictures, counted.
  EXPECT_NEAR(p.videoSeconds, 2.0, double(1 + RecorderService::framesDropped()) / 30 + 1e-6);
  EXPECT_EQ(p.title, AllLanguages::gameName);
  EXPECT_EQ(p.score, "4321");
  EXPECT_TRUE(fs::exists(RecorderService::lastThumbnail()));

  // Nothing left to share: the pressed button greys itself out.
  page->mesPauseGame->SetActive(true);
  pause->butShareVideo->SendMessage("Enable");
  // The argument is the scene path of the pressed button; the earlier calls pass none and so name
  // no button to grey out.
  page->ButtonUploadVideo("Canvas/Boxes/Pause/ButtonVideo");
  EXPECT_FALSE(Lit(pause->butShareVideo));
  page->mesPauseGame->SetActive(false);
}

}  // namespace

namespace {

TEST_F(RecordTest, TheWindowInTheBackgroundHoldsTheClipStill) {
  RecorderService::SetClockForTests([] { return clockNow; });
  RecorderService::SetDrawableSize(270, 450);
  RecorderService::Enable();
  // The page is shared with the tests before, so the press below must be made to count as a start,
  // not as a pause or resume.
  page->statusRecord = 0;
  page->ButtonRecord();
  ASSERT_EQ(page->statusRecord, 1);
  FeedSecond();
  RecorderService::Suspend(true);
  double t = 0;
  clockNow += 30;  // away for half a minute
  EXPECT_FALSE(RecorderService::FrameWanted(t));
  RecorderService::Suspend(false);
  // The clock has moved 31 s since the start, but only the second that was fed counts.
  EXPECT_NEAR(RecorderService::RecordedSeconds(), 1.0, 1e-6);
  FeedSecond();
  page->ButtonStopRecord();
  fs::path clip = RecorderService::lastClip();
  page->ButtonUploadVideo("");  // waits for the file
  test::VideoProbe p = test::ProbeVideo(clip.string());
  ASSERT_TRUE(p.opened) << p.error;
  EXPECT_NEAR(p.videoSeconds, 2.0, double(1 + RecorderService::framesDropped()) / 30 + 1e-6);
}

}  // namespace
