/*
 * Checks how clip and controller descriptions written as JSON become assets, and what an author is
 * told when one is wrong. The directory tests write small content trees to disk, load them and
 * look the results up in the Assets registry by name, while the table of faults feeds single texts
 * straight to the loaders. Both expect the same contract: a failed load returns false, names the
 * file and the place in the error string, and leaves nothing behind in the registry. Controllers
 * depend on clips, because a state refers to its clip by name.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/anim/AnimTestSupport.h"

namespace velmora::animtest {
namespace {

namespace fs = std::filesystem;

class AnimationLibraryTest : public AnimTest {
 protected:
  // The process id in the directory name keeps test processes running side by side from deleting
  // each other's files. Process ids are reused, so a tree left by an aborted run is removed first;
  // remove_all accepts a path that does not exist. The directory itself is made by the first
  // Write.
  void SetUp() override {
    AnimTest::SetUp();
    dir_ = fs::temp_directory_path() / ("velmora-anim-" + std::to_string(getpid()));
    fs::remove_all(dir_);
  }
  // Undoes SetUp in reverse order, the files first and the base fixture last.
  void TearDown() override {
    fs::remove_all(dir_);
    AnimTest::TearDown();
  }
  // Creates the missing parent directories, because ofstream does not. The stream is a temporary,
  // so it is flushed and closed at the end of the statement and the text is on disk before a
  // loader reads it.
  void Write(const std::string& rel, const std::string& text) {
    fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  fs::path dir_;
};

TEST_F(AnimationLibraryTest, LoadsEveryClipAndControllerUnderTheDirectory) {
  // Has no length and no wrapMode, to show the defaults: the last key is at 0.3 and the event at
  // 0.25, so the later of the two, 0.3, becomes the length, and the clip plays once.
  Write("clips/BoxOpen.json", R"({"name": "BoxOpen", "tracks": [{"path": "Panel",
      "scale": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.3, "v": [1, 1, 1]}]}],
      "events": [{"time": 0.25, "function": "PlayAudioShow"}]})");
  // The file name and the clip's name differ on purpose: the clip is registered, and referred to
  // by the controller, as RunNormal. It also lies one directory deeper, so the search has to
  // descend.
  Write("clips/hero/Run.json", R"({"name": "RunNormal", "length": 0.8, "wrapMode": "Loop",
      "tracks": [{"path": "Hips", "rotation": [{"t": 0, "v": [0, 0, 0]}]}]})");
  // This is not valid JSON, so the load can succeed only if files of other kinds are passed over.
  Write("clips/notes.txt", "not a clip");
  Write("controllers/Box.json", R"({"name": "MessageBox", "parameters": [{"name": "TriOpen", "type": "Trigger"}],
      "layers": [{"name": "Base Layer", "states": [{"name": "Hide"}, {"name": "Open", "clip": "BoxOpen"},
        {"name": "Run", "clip": "RunNormal"}],
        "transitions": [{"from": "Any State", "to": "Open", "conditions": ["TriOpen"]}]}]})");
  std::string error;
  ASSERT_TRUE(AnimationLibrary::LoadDirectory(dir_, error)) << error;
  AnimationClip* open = Assets::Find<AnimationClip>("BoxOpen");
  ASSERT_NE(open, nullptr);
  EXPECT_FLOAT_EQ(open->length(), 0.3f) << "without a length, the last key or event time";
  EXPECT_EQ(open->wrapMode, WrapMode::Once);
  ASSERT_EQ(open->events().size(), 1u);
  EXPECT_EQ(open->events()[0].functionName, "PlayAudioShow");
  AnimationClip* run = Assets::Find<AnimationClip>("RunNormal");
  ASSERT_NE(run, nullptr);
  EXPECT_FLOAT_EQ(run->length(), 0.8f);
  AnimatorController* box = Assets::Find<AnimatorController>("MessageBox");
  ASSERT_NE(box, nullptr);
  // Compares pointers: the state must refer to the registered clip itself, not to a second copy of
  // it.
  EXPECT_EQ(box->layers[0].states[1].clip.Get(), open);
  // State 2 plays RunNormal, whose wrapMode is Loop; state 1 plays BoxOpen, which has none and so
  // does not loop. Neither state says anything about looping itself.
  EXPECT_TRUE(box->layers[0].states[2].loop) << "a looped clip makes a looping state";
  EXPECT_FALSE(box->layers[0].states[1].loop);
}

// Loading is all or nothing across the directory. Three failures are tried in turn: two clips of
// one name, a controller with an unknown clip, and a directory that is absent.
TEST_F(AnimationLibraryTest, AFaultAnywhereAddsNothingAndNamesTheFile) {
  Write("clips/A.json", R"({"name": "A", "length": 1})");
  Write("clips/B.json", R"({"name": "A", "length": 2})");
  std::string error;
  EXPECT_FALSE(AnimationLibrary::LoadDirectory(dir_, error));
  // The later file is blamed and the earlier one is named as the other definition, so the author
  // can find both.
  EXPECT_NE(error.find("B.json: /name: clip \"A\" is also defined in"), std::string::npos) << error;
  EXPECT_NE(error.find("A.json"), std::string::npos) << error;
  EXPECT_EQ(Assets::Find<AnimationClip>("A"), nullptr);

  // With the duplicate gone, A.json is sound, and the only fault left is the controller's
  // reference to a clip that no file defines.
  fs::remove(dir_ / "clips/B.json");
  Write("controllers/C.json", R"({"name": "C", "layers": [{"name": "L", "states": [{"name": "S", "clip": "Nope"}]}]})");
  EXPECT_FALSE(AnimationLibrary::LoadDirectory(dir_, error));
  EXPECT_NE(error.find("C.json: /layers/0/states/0/clip: no clip \"Nope\""), std::string::npos) << error;
  EXPECT_EQ(Assets::Find<AnimationClip>("A"), nullptr) << "a sound clip file is not added when another file fails";

  EXPECT_FALSE(AnimationLibrary::LoadDirectory(dir_ / "missing", error));
  EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
}

TEST_F(AnimationLibraryTest, ReportsThePlaceOfEachKindOfFault) {
  // The flag picks the clip or the controller loader, and expect is a fragment the message must
  // contain, not the whole message.
  struct Case {
    bool clip;
    const char* json;
    const char* expect;
  };
  // Places are written as paths into the JSON with indexes from zero, so /tracks/0/position/1/t is
  // the time of the second key of the first track. Text that does not parse has no such path and
  // gets a line and column counted from one: in the first case the stray brace is the 12th
  // character of the second line. Times are printed with six decimals, as in 0.500000.
  const Case cases[] = {
      {true, "{\"name\": \"A\",\n \"length\": }", "x.json: line 2, column 12: not valid JSON"},
      {true, R"({"length": 1})", "x.json: /: a clip needs a \"name\""},
      {true, R"({"name": "A", "speed": 1})", "/speed: unknown key \"speed\""},
      {true, R"({"name": "A", "wrapMode": "Forever"})", "/wrapMode: expected one of: Once, Loop, PingPong, ClampForever"},
      {true, R"({"name": "A", "tracks": [{"path": "Hips"}]})", "/tracks/0: a track needs \"position\""},
      {true, R"({"name": "A", "tracks": [{"path": "/Hips", "scale": [{"t": 0, "v": [1, 1, 1]}]}]})",
       "/tracks/0/path: a path is names separated"},
      {true, R"({"name": "A", "tracks": [{"position": [{"t": 0.5, "v": [0, 0, 0]}, {"t": 0.2, "v": [1, 0, 0]}]}]})",
       "/tracks/0/position/1/t: keys must be in time order"},
      {true, R"({"name": "A", "length": 0.3, "tracks": [{"scale": [{"t": 0.5, "v": [1, 1, 1]}]}]})",
       "/tracks/0/scale/0/t: time 0.500000 is past the clip's length 0.300000"},
      {true, R"({"name": "A", "tracks": [{"scale": [{"t": 0, "v": [1, 1]}]}]})", "/tracks/0/scale/0/v: expected [x, y, z]"},
      {true, R"({"name": "A", "tracks": [{"scale": [{"t": -1, "v": [1, 1, 1]}]}]})", "/tracks/0/scale/0/t: a time cannot be negative"},
      {true, R"({"name": "A", "tracks": [{"scale": []}]})", "/tracks/0/scale: expected a non-empty array of keys"},
      {true, R"({"name": "A", "tracks": [{"path": "H", "scale": [{"t": 0, "v": [1, 1, 1]}]},
                                          {"path": "H", "position": [{"t": 0, "v": [1, 1, 1]}]}]})",
       "/tracks/1: another track already animates \"H\""},
      {true, R"({"name": "A", "tracks": [{"active": [{"t": 0, "v": 1}]}]})", "/tracks/0/active/0/v: expected true or false"},
      {true, R"({"name": "A", "tracks": [{"component": "Nope", "field": "alpha", "keys": [{"t": 0, "v": 1}]}]})",
       "/tracks/0/component: unknown component \"Nope\""},
      {true, R"({"name": "A", "tracks": [{"component": "Receiver", "field": "sum", "keys": [{"t": 0, "v": 1}]}]})",
       "/tracks/0/field: \"sum\" is not an animated float field of Receiver"},
      {true, R"({"name": "A", "events": [{"time": 0, "function": "Add", "int": 1, "string": "x"}]})",
       "/events/0: an event carries at most one argument"},
      {true, R"({"name": "A", "length": 1, "events": [{"time": 2, "function": "Ping"}]})", "/events/0/time: time 2.000000 is past"},
      {false, R"({"name": "C"})", "/layers: a controller needs a non-empty array of layers"},
      {false, R"({"name": "C", "parameters": [{"name": "T", "type": "Trigger", "default": true}],
                  "layers": [{"name": "L", "states": [{"name": "S"}]}]})",
       "/parameters/0/default: a trigger starts unset and has no default"},
      {false, R"({"name": "C", "layers": [{"name": "L", "states": [{"name": "S"}, {"name": "S"}]}]})",
       "/layers/0/states/1/name: another state of this layer is called \"S\""},
      {false, R"({"name": "C", "layers": [{"name": "L", "defaultState": "X", "states": [{"name": "S"}]}]})",
       "/layers/0/defaultState: no state \"X\" in this layer"},
      {false, R"({"name": "C", "layers": [{"name": "L", "states": [{"name": "S"}],
                  "transitions": [{"from": "S", "to": "S"}]}]})",
       "/layers/0/transitions/0: a transition needs conditions or an exitTime"},
      {false, R"({"name": "C", "parameters": [{"name": "T", "type": "Trigger"}], "layers": [{"name": "L",
                  "states": [{"name": "S"}], "transitions": [{"from": "Any State", "to": "S", "conditions": ["T"], "exitTime": 1}]}]})",
       "/layers/0/transitions/0/exitTime: a transition from any state has no exit time"},
      {false, R"({"name": "C", "layers": [{"name": "L", "states": [{"name": "S"}],
                  "transitions": [{"from": "S", "to": "S", "conditions": ["Nope"]}]}]})",
       "/layers/0/transitions/0/conditions/0: no parameter \"Nope\" in this controller"},
      {false, R"({"name": "C", "parameters": [{"name": "N", "type": "Float"}], "layers": [{"name": "L",
                  "states": [{"name": "S"}], "transitions": [{"from": "S", "to": "S",
                  "conditions": [{"parameter": "N", "mode": "Equals", "threshold": 1}]}]}]})",
       "/layers/0/transitions/0/conditions/0/mode: this mode does not apply"},
      {false, R"({"name": "C", "layers": [{"name": "L", "states": [{"name": "S"}],
                  "transitions": [{"from": "T", "to": "S", "exitTime": 1}]}]})",
       "/layers/0/transitions/0/from: no state \"T\" in this layer"},
  };
  for (const Case& c : cases) {
    std::string error;
    bool ok = c.clip ? AnimationLibrary::AddClipFromText("x.json", c.json, error)
                     : AnimationLibrary::AddControllerFromText("x.json", c.json, error);
    EXPECT_FALSE(ok) << c.json;
    EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error << "\nwanted: " << c.expect;
    // Searching backwards from position 0 can match only at the very start, so this requires the
    // message to begin with the file name given to the loader.
    EXPECT_EQ(error.rfind("content error: x.json: ", 0), 0u) << error;
  }
  // Checked once after the loop: the cases share one registry, so an asset left behind by any of
  // them would still be here.
  EXPECT_TRUE(Assets::Names<AnimationClip>().empty());
  EXPECT_TRUE(Assets::Names<AnimatorController>().empty());
}

}  // namespace
}  // namespace velmora::animtest
