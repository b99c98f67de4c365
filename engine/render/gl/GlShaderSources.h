// The GLSL 3.30 sources of the renderer's programs.
#pragma once

#include <string>

namespace velmora::GlShaderSources {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kFoggedVertex;
extern const char* const kFoggedFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSkyBakeVertex;
extern const char* const kSkyBakeFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// A variant of a mesh shader: lit per pixel from the mesh's normals when
// soft (else faceted, lit per face corner), for objects that meet no fog
// (fog 0), some (1) or nothing but fog (2).
std::string MeshVariant(const char* source, bool soft, int fog);

// A variant of the interface's fragment shader for a draw command's kind of
// quads: bit 4 textured, and the command's UiShapeBits (1 rounded corners,
// 2 a radial cut). Eight in all.
std::string UiVariant(int variant);
constexpr int kUiVariants = 8;

}  // namespace velmora::GlShaderSources
