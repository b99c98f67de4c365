/*
 * Checks the step that turns the renderer's desktop GLSL into GLSL ES 3.00. The first test
 * compares short sources with the exact text expected. The second converts the renderer's shaders,
 * writes each to a temporary file and has glslangValidator compile it, quoting its log when it
 * fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/gl/GlShaderSources.h"
#include "engine/render/gl/GlslEs.h"

using namespace velmora;
using namespace velmora::GlShaderSources;

namespace {

TEST(GlslEs, TurnsTheVersionLineIntoEs300WithPrecisions) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"#version 330 core\nvoid main() {}\n",
       "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\nvoid main() {}\n"},
      // What follows the version line stays, #defines included.
      {"#version 330 core\n#define SOFT 1\nout vec4 c;\n",
       "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
       "#define SOFT 1\nout vec4 c;\n"},
      // No version line, or the words elsewhere than at a line's start: as it is.
      {"void main() {}\n", "void main() {}\n"},
      {"// not #version 330 core\nvoid main() {}\n", "// not #version 330 core\nvoid main() {}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(EsShaderSource(c.source), c.expected) << c.source;
}

// Every shader the renderer builds, in every mesh variant, made into an
// ES 3.00 one, must be valid GLSL ES 3.00 for the browser build's WebGL 2.
TEST(GlslEs, EveryShaderOfTheRendererIsValidGlslEs300) {
  if (std::system("glslangValidator --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "glslangValidator (Debian's glslang-tools) is not installed";
  struct Shader {
    std::string name;
    std::string source;
    const char* stage;
  };
  // ui has only its vertex stage here, because its fragment shaders come from the UiVariant loop
  // below.
  std::vector<Shader> shaders = {
      {"sky", kSkyVertex, "vert"},           {"sky", kSkyFragment, "frag"},
      {"sky-bake", kSkyBakeVertex, "vert"},  {"sky-bake", kSkyBakeFragment, "frag"},
      {"particle", kParticleVertex, "vert"}, {"particle", kParticleFragment, "frag"},
      {"shadow", kShadowVertex, "vert"},     {"shadow", kShadowFragment, "frag"},
      {"ui", kUiVertex, "vert"},
      {"fogged-mesh", kFoggedVertex, "vert"}, {"fogged-mesh", kFoggedFragment, "frag"},
  };
  // Two softness settings times three fog modes give six variants, each with both stages: twelve
  // shaders, from mesh-0 to soft-mesh-2.
  for (bool soft : {false, true})
    for (int fog = 0; fog < 3; ++fog) {
      std::string name = std::string(soft ? "soft-mesh-" : "mesh-") + std::to_string(fog);
      shaders.push_back({name, MeshVariant(kMeshVertex, soft, fog), "vert"});
      shaders.push_back({name, MeshVariant(kMeshFragment, soft, fog), "frag"});
    }
  for (int v = 0; v < kUiVariants; ++v) shaders.push_back({"ui-" + std::to_string(v), UiVariant(v), "frag"});
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "glsl-es";
  std::filesystem::create_directories(dir);
  for (const Shader& s : shaders) {
    // glslangValidator picks the stage from the extension, .vert or .frag, which also keeps the
    // two stages of one name in separate files.
    const std::filesystem::path file = dir / (s.name + "." + s.stage);
    const std::filesystem::path log = dir / (s.name + "." + s.stage + ".log");
    // The unnamed stream closes at the end of this statement, so the whole source is on disk
    // before the validator reads it.
    std::ofstream(file) << EsShaderSource(s.source);
    // The quotes keep a temporary path with spaces in one piece. Both output streams go to the
    // log, so the failure message can show the validator's complaint.
    int code = std::system(("glslangValidator '" + file.string() + "' > '" + log.string() + "' 2>&1").c_str());
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_EQ(code, 0) << s.name << " " << s.stage << ":\n" << text.str();
  }
}

}  // namespace
