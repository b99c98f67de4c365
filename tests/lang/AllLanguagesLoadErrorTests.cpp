/*
 * Damages a copy of the language files in one way at a time and checks that AllLanguages::Load
 * refuses it with a precise message. The fixture first loads the intact files, so the static table
 * has known contents before each faulty attempt. Every case then restores the copy, breaks it,
 * loads it and looks for the expected parts of the message. Afterwards the table must still hold
 * the earlier values, which proves that a failed load replaces nothing. A last test loads the
 * undamaged copy, so the failures can be put down to the damage.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/Scripts/Generals/AllLanguages.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kLangDir = fs::path(VELMORA_CONTENT_DIR) / "lang";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before anything reads it again.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A private copy of the shipped language files, so that each case breaks
// exactly one thing. Members are public because the cases below edit the copy
// through a reference to the fixture.
class AllLanguagesLoadErrorTest : public ::testing::Test {
 public:
  // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string,
  // and dir_ is taken from it only afterwards. The intact files are loaded last, which leaves
  // "PLAY" in the table while the copy says "PLAY NOW".
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-lang-XXXXXX").string();
    ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
    dir_ = pattern;
    FreshCopy();

    std::string error;
    ASSERT_TRUE(AllLanguages::Load(kLangDir.string(), 300, error)) << error;
  }

  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of the teardown.
    fs::remove_all(dir_, ec);
  }

  // English, read first, differs from the table loaded in SetUp, so that a
  // Load which kept the files read before the faulty one would show it.
  void FreshCopy() {
    // Overwriting undoes edits and brings back a deleted file, but it would not remove an extra
    // one. A case that adds a file would need its own clean-up.
    for (const auto& entry : fs::directory_iterator(kLangDir)) {
      fs::copy_file(entry.path(), dir_ / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    }
    EditJson("EN", [](Json& j) { j["menuPlay"] = "PLAY NOW"; });
  }

  // For faults that still leave valid JSON. Parsing would throw on a syntax error and could not
  // keep a repeated key, so those cases use EditText. The ordered JSON type keeps the keys in
  // their file order when written back.
  void EditJson(const std::string& code, const std::function<void(Json&)>& edit) {
    const fs::path path = dir_ / (code + ".json");
    Json file = Json::parse(ReadText(path));
    edit(file);
    WriteText(path, file.dump(2));
  }

  // Changes the raw bytes without parsing them, so the file may end up as something no JSON writer
  // would produce.
  void EditText(const std::string& code, const std::function<void(std::string&)>& edit) {
    const fs::path path = dir_ / (code + ".json");
    std::string text = ReadText(path);
    edit(text);
    WriteText(path, text);
  }

  fs::path dir_;
};

// All parts in expected must occur in the message, in no particular order, which leaves the
// wording between them free.
struct BrokenCase {
  const char* what;
  std::function<void(AllLanguagesLoadErrorTest&)> breakIt;
  std::vector<std::string> expected;  // parts of the message
};

TEST_F(AllLanguagesLoadErrorTest, EachFaultIsReportedWithTheFileAndTheKeyAndLosesNothing) {
  using T = AllLanguagesLoadErrorTest;
  const std::vector<BrokenCase> cases = {
      {"missing phrase",
       [](T& t) { t.EditJson("RU", [](Json& j) { j.erase("menuOn"); }); },
       {"RU.json", "\"menuOn\"", "missing"}},
      {"unknown key",
       [](T& t) { t.EditJson("FR", [](Json& j) { j["menuOnn"] = "x"; }); },
       {"FR.json", "unknown key \"menuOnn\""}},
      {"built entry in a file",
       [](T& t) { t.EditJson("DE", [](Json& j) { j["notifiTitle"] = "Velmora"; }); },
       {"DE.json", "\"notifiTitle\"", "built by the game"}},
      {"empty phrase",
       [](T& t) { t.EditJson("ES", [](Json& j) { j["shopTotal"] = " "; }); },
       {"ES.json", "\"shopTotal\"", "empty"}},
      {"phrase of the wrong type",
       [](T& t) { t.EditJson("PT", [](Json& j) { j["menuPlay"] = 5; }); },
       {"PT.json", "\"menuPlay\"", "must be a text"}},
      {"card list of the wrong length",
       [](T& t) { t.EditJson("JP", [](Json& j) { j["heroInfoHoverboard"].erase(1); }); },
       {"JP.json", "\"heroInfoHoverboard\"", "list of 2 texts"}},
      {"empty card",
       [](T& t) { t.EditJson("KR", [](Json& j) { j["heroInfoHero"][3] = ""; }); },
       {"KR.json", "\"heroInfoHero\" entry 4 of 7", "empty"}},
      {"invite note without its placeholder",
       [](T& t) { t.EditJson("CN", [](Json& j) { j["menuNoteInvite"] = "邀请好友"; }); },
       {"CN.json", "\"menuNoteInvite\"", "\"?\""}},
      {"broken JSON",
       [](T& t) {
         // The comma after the first phrase.
         t.EditText("SA", [](std::string& s) { s.erase(s.find("\",\n") + 1, 1); });
       },
       {"SA.json", "not valid JSON", "line 3"}},
      {"key given twice",
       [](T& t) { t.EditText("VN", [](std::string& s) { s.insert(1, "\n  \"menuOn\": \"Mở\","); }); },
       {"VN.json", "\"menuOn\"", "more than once"}},
      {"missing file", [](T& t) { fs::remove(t.dir_ / "EN.json"); }, {"EN.json", "missing"}},
      // What a file holds is quoted escaped, never echoed raw.
      {"key with a control character",
       [](T& t) { t.EditText("RU", [](std::string& s) { s.insert(1, "\n  \"menu\\u0007On\": \"x\","); }); },
       {"RU.json", "unknown key \"menu\\x07On\""}},
      {"number out of range",
       [](T& t) { t.EditText("ES", [](std::string& s) { s.insert(1, "\n  \"menuOn\": -1e999,"); }); },
       {"ES.json", "line 2, column 13: not valid JSON (number overflow"}},
      {"bytes that are not UTF-8",
       [](T& t) { t.EditText("DE", [](std::string& s) { s.insert(1, "\n  \"menu\xFF\x01\": \"x\","); }); },
       {"DE.json", "line 2, column 8: not valid JSON", "\\xFF"}},
  };

  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole test, not once per case, so the previous damage has to be
    // undone here.
    FreshCopy();
    c.breakIt(*this);

    std::string error;
    EXPECT_FALSE(AllLanguages::Load(dir_.string(), 300, error));
    for (const std::string& part : c.expected) {
      EXPECT_NE(std::string::npos, error.find(part)) << "message: " << error;
    }
    // Position 0 means that the message begins with this prefix, not merely that it contains it.
    EXPECT_EQ(0u, error.find("content error: ")) << "message: " << error;
    // Bytes are read as unsigned so that those of UTF-8 letters, 0x80 and above, pass the lower
    // bound. Control characters, line breaks included, and the raw 0xFF byte must not get through.
    for (unsigned char b : error) EXPECT_TRUE(b >= 0x20 && b != 0x7F && b != 0xFF) << "message: " << error;
    // The table loaded before the failed attempt is still whole.
    EXPECT_EQ("PLAY", AllLanguages::menuPlay[0]);
    // Index 1 is Russian and index 10 Vietnamese, so files from the start and the end of the order
    // are both checked. The size of 11 shows that the failed attempt neither added entries nor
    // dropped them.
    EXPECT_EQ("Вкл", AllLanguages::menuOn[1]);
    EXPECT_EQ("Velmora", AllLanguages::notifiTitle[10]);
    EXPECT_EQ(11u, AllLanguages::shopTotal.size());
  }
}

// The copy differs from the shipped files in one English phrase only. Reading "PLAY NOW"
// afterwards shows that a successful load does replace the table that SetUp filled.
TEST_F(AllLanguagesLoadErrorTest, UntouchedCopyLoads) {
  std::string error;
  EXPECT_TRUE(AllLanguages::Load(dir_.string(), 300, error)) << error;
  EXPECT_EQ("", error);
  EXPECT_EQ("PLAY NOW", AllLanguages::menuPlay[0]);
}

}  // namespace
}  // namespace velmora
