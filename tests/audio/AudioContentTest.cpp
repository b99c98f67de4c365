/*
 * Loads the game's audio descriptions, which are synthesized into samples instead of being read as
 * recordings, and judges the outcome by measurement: length, level, spectrum and how well music
 * loops. Other tests give the loader small texts, to pin down how ringing notes wrap round a loop
 * and how faults are reported. The last test compares the ways of scheduling synthesis, which must
 * differ only in when the samples arrive. Clips live in the global Assets registry and the
 * synthesis mode is global too, so tests clear the one and restore the other. The mode has to be
 * chosen before the load it is meant to affect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ClipAnalysis.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioContent.h"
#include "engine/core/Assets.h"

namespace velmora {
namespace {

// The directory comes from a macro set by the build and must expand to a string literal.
const std::string kContent = std::string(VELMORA_CONTENT_DIR) + "/audio";

// The game's clips, by the names the resource list registers them under.
const std::vector<std::string> kGameClips = {
    "audioBackgrond",  "audioRoadBonus",   "audioButton",      "audioTapPlay",    "audioOpenBox",
    "audioSwipeMove",  "audioSwipeUp",     "audioSwipeDown",   "audioUpSkis",     "audioCollider",
    "audioColliderDie", "audioSurprise",   "audioShowMessage", "audioRocket",     "audioCable",
    "audioTrapoline",  "audioBrokenGlass", "audioParReborn",   "audioParColSkis", "audioBonusText",
    "audioEatBonusBox", "audioPoStart",    "audioPoNear",      "audioPoFar"};
// These two are also in kGameClips; being listed here is what gives them the limits for music
// instead of those for effects.
const std::vector<std::string> kMusic = {"audioBackgrond", "audioRoadBonus"};
// Played by pick-up effects and barriers rather than the resource list.
const std::vector<std::string> kWorldClips = {"EatCoin", "EatItem", "EatKey", "HornCar", "HornTrain"};

bool IsMusic(const std::string& name) { return std::count(kMusic.begin(), kMusic.end(), name) > 0; }

// Returns a reference into the clip, which is good only until the clip is cleared or replaced, so
// callers that reload must copy first. An unknown name gives a static empty vector, because a
// reference to a local one would dangle.
const std::vector<float>& Samples(const std::string& name) {
  static const std::vector<float> none;
  AudioClip* c = Assets::Find<AudioClip>(name);
  return c ? c->samples : none;
}

// The content is loaded once for the whole suite, since synthesizing it for each test would repeat
// the same work. The result is kept in static members, and SetUp turns a failed load into a
// failure of every test with the loader's message.
class GameSoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Drops clips left by tests that ran earlier in the process, as some tests here go through
    // every registered name.
    Assets::Clear();
    std::string error;
    loaded_ = AudioContent::LoadDirectory(kContent, error);
    error_ = error;
  }
  static void TearDownTestSuite() { Assets::Clear(); }
  void SetUp() override { ASSERT_TRUE(loaded_) << error_; }
  static inline bool loaded_ = false;
  static inline std::string error_;
};

TEST_F(GameSoundsTest, EveryClipOfTheGameIsMadeWithASaneLength) {
  std::vector<std::string> all = kGameClips;
  all.insert(all.end(), kWorldClips.begin(), kWorldClips.end());
  for (const std::string& name : all) {
    AudioClip* c = Assets::Find<AudioClip>(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->name(), name);
    EXPECT_EQ(c->sampleRate, 44100);
    // The cast avoids integer division: 66150 samples at 44100 a second are 1.5 s, not 1. The
    // tolerance of 0.0001 s is about four samples.
    EXPECT_NEAR(c->length(), double(c->samples.size()) / c->sampleRate, 1e-4);
    if (IsMusic(name)) {
      EXPECT_GE(c->length(), 8.0f) << name << ": a loop short enough to notice is tiresome";
      EXPECT_LE(c->length(), 60.0f) << name;
    } else {
      EXPECT_GE(c->length(), 0.04f) << name;
      EXPECT_LE(c->length(), 4.0f) << name << ": an effect that outlasts its moment";
    }
  }
}

TEST_F(GameSoundsTest, LevelsAreBalancedWithoutClippingOrOffset) {
  // Goes through the registry and not the lists above, so a clip newly added to the content is
  // held to these limits without a change here.
  for (const std::string& name : Assets::Names<AudioClip>()) {
    ClipLevels l = MeasureLevels(Samples(name), 44100);
    EXPECT_EQ(l.clipped, 0) << name;
    // Together with the next check this keeps peaks between about 0.94 and 0.25 of the 0 dB level,
    // leaving headroom while no clip gets lost.
    EXPECT_LE(l.peakDb, -0.5) << name;
    EXPECT_GE(l.peakDb, -12.0) << name << ": too quiet beside the others";
    // A constant offset wastes headroom and can click when a clip starts or stops.
    EXPECT_LT(std::fabs(l.dc), 0.002) << name;
    if (IsMusic(name)) {
      // Under the effects: the music fills the background.
      EXPECT_GE(l.rmsDb, -24.0) << name;
      EXPECT_LE(l.rmsDb, -14.0) << name;
    } else {
      // Effects are judged by their loudest RMS and not the overall one, which a long fading tail
      // would pull down.
      EXPECT_GE(l.loudestRmsDb, -26.0) << name;
      EXPECT_LE(l.loudestRmsDb, -8.0) << name << ": harsh";
    }
  }
}

TEST_F(GameSoundsTest, EachSoundSitsWhereItsKindSoundsInTheSpectrum) {
  // The bands bound the spectral centroid, roughly the balance point of the sound's energy over
  // frequency. They are wide, so a sound can be retuned within its character; a thud that turns
  // into a hiss falls outside.
  struct Case {
    const char* name;
    double lowHz, highHz;
  } cases[] = {
      {"EatCoin", 1500, 6000},          // a bright ping
      {"audioBrokenGlass", 2500, 9000}, // shards
      {"audioCollider", 60, 900},       // a thud
      {"audioSwipeDown", 60, 1500},     // a roll: low whoosh
      {"audioColliderDie", 150, 2500},  // a crash: body and debris
      {"audioSwipeMove", 700, 5000},    // whooshes
      {"audioSwipeUp", 700, 5000},
      {"audioPoStart", 1500, 5000},     // a whistle
      {"HornCar", 300, 2500},
      {"HornTrain", 150, 1500},
      {"audioRocket", 200, 3000},       // roaring thrust
      {"audioBackgrond", 300, 3000},
      {"audioRoadBonus", 300, 3000},
  };
  for (const Case& c : cases) {
    ClipLevels l = MeasureLevels(Samples(c.name), 44100);
    EXPECT_GE(l.centroidHz, c.lowHz) << c.name;
    EXPECT_LE(l.centroidHz, c.highHz) << c.name;
  }
}

TEST_F(GameSoundsTest, SynthesisIsDeterministic) {
  std::map<std::string, std::vector<float>> first;
  // Copies the samples, because the second load replaces the clips they belong to.
  for (const std::string& name : Assets::Names<AudioClip>()) first[name] = Samples(name);
  std::string error;
  ASSERT_TRUE(AudioContent::LoadDirectory(kContent, error)) << error;
  for (const auto& [name, samples] : first) {
    const std::vector<float>& again = Samples(name);
    // Must stop the test on a mismatch: memcmp below reads as many bytes as the first version has
    // and would run past a shorter second one.
    ASSERT_EQ(again.size(), samples.size()) << name;
    // Compares bytes, which is stricter than comparing floats: even 0.0 and -0.0 count as
    // different.
    EXPECT_EQ(0, std::memcmp(again.data(), samples.data(), samples.size() * sizeof(float))) << name;
  }
}

TEST_F(GameSoundsTest, MusicLoopsAreSeamless) {
  for (const std::string& name : kMusic) {
    SeamCheck s = MeasureSeam(Samples(name), 44100);
    EXPECT_LT(s.stepRatio, 3.0) << name << ": a click where the loop starts again";
    // A new bar often starts with a louder beat, so the jump at the seam is measured against the
    // piece's own jumps at bar lines. If those reach 5 dB, the seam must stay under 8 dB.
    EXPECT_LT(s.levelJumpDb, s.barLineJumpDb + 3.0) << name << ": the level jumps at the seam";
  }
}

TEST(MusicLoopTest, NotesRingingPastTheEndContinueAtTheStart) {
  // One bar of four beats at 120 a minute (2 s); a ringing hit on the last
  // beat (1.5 s) must be heard over the start of the next pass.
  const char* text = R"({"music": [{"name": "Fold", "tempo": 120, "stepsPerBeat": 1,
    "drums": {"ring": {"layers": [{"wave": "sine", "freq": 440, "length": 0.05,
                                   "envelope": {"attack": 0.001, "release": 1.5}}]}},
    "patterns": {"a": {"bars": 1, "tracks": {"ring": ". . . X"}}},
    "sequence": ["a"]}]})";
  std::string error;
  ASSERT_TRUE(AudioContent::LoadTexts({{"fold.json", text}}, error)) << error;
  const std::vector<float>& x = Samples("Fold");
  // Four beats of 0.5 s make 2 s, or 88200 samples. The ringing tail must not lengthen the clip,
  // or each pass would start late.
  ASSERT_EQ(x.size(), size_t(2 * 44100));
  // Measures the part between two times in seconds. Both must lie within the 2 s clip, as the
  // iterators are not checked.
  auto rmsDb = [&](double from, double to) {
    std::vector<float> part(x.begin() + long(from * 44100), x.begin() + long(to * 44100));
    return MeasureLevels(part, 44100).rmsDb;
  };
  // The hit at 1.5 s has a release of 1.5 s, so it rings until about 3.05 s, which wraps round to
  // about 1.05 s. The start must therefore be audible, while the window from 1.2 s to 1.49 s lies
  // after the tail and before the hit.
  EXPECT_GT(rmsDb(0.0, 0.2), -30.0) << "the tail folded onto the start";
  EXPECT_LT(rmsDb(1.2, 1.49), -60.0) << "silence before the hit";
  EXPECT_GT(rmsDb(1.5, 1.6), -12.0) << "the hit on the last beat";
  EXPECT_LT(MeasureSeam(x, 44100).stepRatio, 3.0);
  // This test has no fixture to tidy up after it.
  Assets::Clear();
}

TEST(AudioContentErrorsTest, ErrorsNameTheFileAndThePath) {
  const std::string good = R"({"sounds": [{"name": "Good", "layers": [{"wave": "sine", "freq": 440}]}]})";
  // Wraps a pattern in an otherwise valid piece with one instrument, lead, and one drum, kick. The
  // first argument is pasted in as the value of pattern a, so it may also close that and add a
  // pattern b; the second goes after the sequence, for further keys of the piece. Two steps to a
  // beat and four beats to a bar make 8 steps a bar.
  auto music = [](const std::string& pattern, const std::string& more = "") {
    return R"({"music": [{"name": "M", "stepsPerBeat": 2,
      "instruments": {"lead": {"layers": [{"wave": "square"}]}},
      "drums": {"kick": {"layers": [{"wave": "sine", "freq": 60}]}},
      "patterns": {"a": )" + pattern + R"(}, "sequence": ["a"])" + more + "}]}";
  };
  // Each case is a set of files loaded together, which lets one of them clash with another.
  // Indexes in a path count from zero but steps in a track from one, and bar lines are not steps:
  // in lead/1, the second bar, Q5 is step 5.
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::string expected;
  } cases[] = {
      {{{"a.json", "{"}}, "content error: a.json: line 1, column 2: not valid JSON"},
      {{{"a.json", R"({"sound": []})"}}, "a.json: /sound: unknown key \"sound\""},
      {{{"a.json", R"({"sounds": [{"name": "X", "layers": [{"wave": "sin", "freq": 1}]}]})"}},
       "a.json: /sounds/0/layers/0/wave: expected \"sine\""},
      {{{"a.json", R"({"sounds": [{"name": "X", "layers": [{"wave": "saw"}]}]})"}},
       "a.json: /sounds/0/layers/0: a layer of this wave needs \"freq\""},
      {{{"a.json", R"({"sounds": [{"name": "X", "layers": [{"wave": "saw", "freq": "H4"}]}]})"}},
       "a.json: /sounds/0/layers/0/freq: \"H4\" is not a note name"},
      {{{"a.json", R"({"sounds": [{"name": "X", "layers": [{"wave": "noise", "gain": 9}]}]})"}},
       "a.json: /sounds/0/layers/0/gain: expected a number from 0 to 4"},
      {{{"a.json", R"({"sounds": [{"name": "X", "layers": [{"wave": "noise", "lowpass": {"to": 300}}]}]})"}},
       "a.json: /sounds/0/layers/0/lowpass: a filter needs \"from\""},
      {{{"a.json", R"({"sounds": [{"name": "X", "layers": [{"wave": "noise", "length": 9.5}],
                      "echo": {"delay": 0.5, "feedback": 0.9, "mix": 0.5}}]})"}},
       "a.json: /sounds/0: lasts 13.55 s; a sound may last at most 10 s"},
      {{{"a.json", good}, {"b.json", good}}, "b.json: /sounds/0/name: \"Good\" is already made by a.json"},
      {{{"m.json", music(R"({"bars": 1, "tracks": {"lead": "C5 - . ."}})")}},
       "m.json: /music/0/patterns/a/tracks/lead: has 4 steps; 1 bar of 4 beats of 2 steps need 8"},
      {{{"m.json", music(R"({"tracks": {"lead": ["C5 - - - | . . . .", "C5 . E5 . Q5 . . ."]}})")}},
       "m.json: /music/0/patterns/a/tracks/lead/1: step 5: \"Q5\" is not a note"},
      {{{"m.json", music(R"({"tracks": {"kick": "x . x . C4 . . ."}})")}},
       "m.json: /music/0/patterns/a/tracks/kick: step 5: \"C4\" is not a drum hit"},
      {{{"m.json", music(R"({"tracks": {"bass": "x . x . x . x ."}})")}},
       "m.json: /music/0/patterns/a/tracks/bass: no instrument or drum \"bass\""},
      {{{"m.json", music(R"({"tracks": {}}, "b": {"tracks": {}})", R"(, "tempo": 500)")}},
       "m.json: /music/0/tempo: expected a number from 40 to 240"},
      {{{"m.json", R"({"music": [{"name": "M", "instruments": {"lead": {"layers": [{"wave": "sine", "freq": 440}]}},
                      "patterns": {"a": {"tracks": {}}}, "sequence": ["a"]}]})"}},
       "m.json: /music/0/instruments/lead/layers/0/freq: an instrument plays the notes' pitch"},
      {{{"m.json", R"({"music": [{"name": "M", "patterns": {"a": {"tracks": {}}}, "sequence": ["a", "b"]}]})"}},
       "m.json: /music/0/sequence/1: no pattern \"b\""},
  };
  for (const Case& c : cases) {
    // Starts every case from an empty registry, so the check for no clips below speaks for this
    // load alone.
    Assets::Clear();
    std::string error;
    EXPECT_FALSE(AudioContent::LoadTexts(c.files, error)) << c.expected;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    EXPECT_TRUE(Assets::Names<AudioClip>().empty()) << "a broken load makes nothing: " << c.expected;
  }
  std::string error;
  EXPECT_FALSE(AudioContent::LoadDirectory("/nonexistent/audio", error));
  EXPECT_NE(error.find("/nonexistent/audio: no such directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Made on workers, or when first played, every clip has from the start the
// length it ends with, and the samples that come are those made at once.
TEST(AudioSynthesisTest, LaterSynthesisGivesTheSameClipsAndKnowsTheirLengthsAtOnce) {
  std::string error;
  Assets::Clear();
  // Synthesis during the load gives the reference that the two deferred modes are compared with.
  AudioContent::SetSynthesis(AudioContent::Synthesis::Now);
  ASSERT_TRUE(AudioContent::LoadDirectory(kContent, error)) << error;
  std::map<std::string, std::vector<float>> now;
  std::map<std::string, float> lengths;
  for (const std::string& name : kGameClips) {
    // Both maps hold copies, since the clips are cleared before each of the other modes is tried.
    now[name] = Samples(name);
    lengths[name] = Assets::Find<AudioClip>(name)->length();
  }
  for (auto mode : {AudioContent::Synthesis::Background, AudioContent::Synthesis::OnFirstUse}) {
    Assets::Clear();
    AudioContent::SetSynthesis(mode);
    ASSERT_TRUE(AudioContent::LoadDirectory(kContent, error)) << error;
    for (const std::string& name : kGameClips) {
      AudioClip* c = Assets::Find<AudioClip>(name);
      ASSERT_NE(c, nullptr) << name;
      // Checked before any samples are asked for, and for exact equality: the length has to be
      // worked out from the description just as synthesis does it.
      EXPECT_EQ(c->length(), lengths[name]) << name;
      // Only this mode promises that nothing is made yet. In the background a worker may already
      // have finished some clips, so checking there would depend on timing.
      if (mode == AudioContent::Synthesis::OnFirstUse) {
        EXPECT_TRUE(c->pending()) << name;
        EXPECT_TRUE(c->samples.empty()) << name;
      }
    }
    // One asked for, the rest as they come (or all at once).
    AudioClip* first = Assets::Find<AudioClip>(kGameClips[3]);
    // Asks for one clip ahead of the others; it must be complete on return, whichever mode is set.
    AudioContent::EnsureSamples(first);
    EXPECT_FALSE(first->pending());
    EXPECT_EQ(first->samples, now[kGameClips[3]]);
    // Completes whatever is still pending, so that all clips can be compared with the reference.
    AudioContent::FinishAll();
    for (const std::string& name : kGameClips) {
      EXPECT_FALSE(Assets::Find<AudioClip>(name)->pending()) << name;
      EXPECT_EQ(Samples(name), now[name]) << name;
    }
  }
  // Clips dropped while their samples are on the way are no trouble.
  AudioContent::SetSynthesis(AudioContent::Synthesis::Background);
  ASSERT_TRUE(AudioContent::LoadDirectory(kContent, error)) << error;
  Assets::Clear();
  // Called with the registry already empty, so work begun for the dropped clips has to end without
  // them. It also comes before the mode changes, so no background work is carried into a later
  // test.
  AudioContent::FinishAll();
  // The mode outlives this test, and others read samples directly after loading.
  AudioContent::SetSynthesis(AudioContent::Synthesis::Now);
}

}  // namespace
}  // namespace velmora
