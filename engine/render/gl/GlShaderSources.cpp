#include "engine/render/gl/GlShaderSources.h"

namespace velmora::GlShaderSources {

// The world bend, in view space, as WorldBend::OffsetAt sums it: what lies
// ahead of the camera past the bias moves sideways and down with the
// square of its distance. A straight world has both amounts at zero, so
// the sum costs no branch (a software rasterizer runs both sides of one).
#define VELMORA_BEND_GLSL                 \
  "uniform vec4 uBend;\n"                 \
  "vec3 Bend(vec3 v) {\n"                 \
  "  float d = -v.z;\n"                   \
  "  float dx = max(0.0, d - uBend.z);\n" \
  "  float dy = max(0.0, d - uBend.w);\n" \
  "  v.x += uBend.x * dx * dx * 0.001;\n" \
  "  v.y -= uBend.y * dy * dy * 0.001;\n" \
  "  return v;\n"                         \
  "}\n"

// Linear fog by view depth, between the start and end distances: the
// share of the surface's own colour is depth * x + y, clamped, with x and
// y worked out once a frame (x = 0, y = 1 without fog).
#define VELMORA_FOG_GLSL                                             \
  "uniform vec3 uFogColor;\n"                                        \
  "uniform vec2 uFogLinear;\n"                                       \
  "float FogKeep(float depth) {\n"                                   \
  "  return clamp(depth * uFogLinear.x + uFogLinear.y, 0.0, 1.0);\n" \
  "}\n"                                                              \
  "vec3 Fog(vec3 c, float depth) { return mix(uFogColor, c, FogKeep(depth)); }\n"

// The mesh programs come in variants. With SOFT defined (after the
// version line) the mesh's normals light every pixel. Without, the mesh is
// drawn faceted (each vertex carries its triangle's normal) and each face
// is lit at its corners, so a pixel only fogs the colour it is given. FOG
// says how much fog the objects drawn can meet (the fragment shader's
// concern only): 0 none (all of them nearer than the fog's start), 2
// nothing but fog (all past its end: the fog's colour), 1 some.
//
// Each instance brings its model-view matrix as four columns. The matrix
// is affine, so its bottom row is known and carries the inverse squared
// scale of the three axes instead, which the normals need: worked out
// once per object on the processor rather than at every vertex.
const char* const kMeshVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "layout(location = 2) in vec4 aColor;\n"
    "layout(location = 3) in vec4 iM0;\n"
    "layout(location = 4) in vec4 iM1;\n"
    "layout(location = 5) in vec4 iM2;\n"
    "layout(location = 6) in vec4 iM3;\n"
    "uniform mat4 uProj;\n"
    "uniform vec4 uColor;\n"
    "#ifdef SOFT\n"
    "out vec4 vNormalDepth;\n"  // view-space normal, and the view depth for the fog
    "#else\n"
    "uniform vec3 uEmission;\n"
    "uniform vec3 uLightDir;\n"
    "uniform vec3 uLightColor;\n"
    "uniform vec3 uAmbient;\n"
    "out float vDepth;\n"
    "#endif\n"
    "out vec4 vColor;\n" VELMORA_BEND_GLSL
    "void main() {\n"
    "  mat3 m = mat3(iM0.xyz, iM1.xyz, iM2.xyz);\n"
    "  vec3 v = m * aPos + iM3.xyz;\n"
    // Normals of a rotated and scaled mesh: R S^-1 n, which is the 3 x 3
    // times n divided by the squared scale of each axis (the view only
    // turns, so it leaves those lengths alone).
    "  vec3 n = m * (aNormal * vec3(iM0.w, iM1.w, iM2.w));\n"
    "  vColor = uColor * aColor;\n"
    "#ifdef SOFT\n"
    "  v = Bend(v);\n"
    "  vNormalDepth = vec4(n, -v.z);\n"
    "#else\n"
    // The bend tilts a surface as it curves it away: the normal goes
    // through the inverse transpose of the bend's slope.
    "  float d = -v.z;\n"
    "  n.z += 0.002 * (uBend.x * max(0.0, d - uBend.z) * n.x - uBend.y * max(0.0, d - uBend.w) * n.y);\n"
    "  float diffuse = max(dot(normalize(n), -uLightDir), 0.0);\n"
    "  vColor.rgb = vColor.rgb * (uAmbient + uLightColor * diffuse) + uEmission;\n"
    "  v = Bend(v);\n"
    "  vDepth = -v.z;\n"
    "#endif\n"
    "  gl_Position = uProj * vec4(v, 1.0);\n"
    "}\n";

const char* const kMeshFragment =
    "#version 330 core\n"
    "in vec4 vColor;\n"
    "#ifdef SOFT\n"
    "in vec4 vNormalDepth;\n"
    "uniform vec3 uEmission;\n"
    "uniform vec3 uLightDir;\n"
    "uniform vec3 uLightColor;\n"
    "uniform vec3 uAmbient;\n"
    "#define DEPTH vNormalDepth.w\n"
    "#else\n"
    "in float vDepth;\n"
    "#define DEPTH vDepth\n"
    "#endif\n"
    "out vec4 fragColor;\n" VELMORA_FOG_GLSL
    "void main() {\n"
    "#if FOG == 2\n"
    "  fragColor = vec4(uFogColor, vColor.a);\n"
    "#else\n"
    "#ifdef SOFT\n"
    "  vec3 n = normalize(vNormalDepth.xyz);\n"
    "  float diffuse = max(dot(n, -uLightDir), 0.0);\n"
    "  vec3 c = vColor.rgb * (uAmbient + uLightColor * diffuse) + uEmission;\n"
    "#else\n"
    "  vec3 c = vColor.rgb;\n"
    "#endif\n"
    "#if FOG == 1\n"
    "  c = Fog(c, DEPTH);\n"
    "#endif\n"
    "  fragColor = vec4(c, vColor.a);\n"
    "#endif\n"
    "}\n";

// What lies wholly past the fog's end is the fog's colour at every pixel,
// whatever its light, so it is drawn from the positions alone; the rest
// of the vertex stage is the mesh program's, so its pixels fall where the
// mesh program would put them. Opaque materials and meshes only, whose
// vertex colours are all opaque: the alpha written is then 1.
const char* const kFoggedVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 3) in vec4 iM0;\n"
    "layout(location = 4) in vec4 iM1;\n"
    "layout(location = 5) in vec4 iM2;\n"
    "layout(location = 6) in vec4 iM3;\n"
    "uniform mat4 uProj;\n" VELMORA_BEND_GLSL
    "void main() {\n"
    "  mat3 m = mat3(iM0.xyz, iM1.xyz, iM2.xyz);\n"
    "  vec3 v = m * aPos + iM3.xyz;\n"
    "  v = Bend(v);\n"
    "  gl_Position = uProj * vec4(v, 1.0);\n"
    "}\n";

const char* const kFoggedFragment =
    "#version 330 core\n"
    "uniform vec3 uFogColor;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(uFogColor, 1.0); }\n";

// The sky's colour for a world direction at azimuth az (radians, turned
// by the sky's rotation) and elevation e (the direction's height, -1 to 1).
#define VELMORA_SKY_GLSL                                                                             \
  "uniform vec3 uTop;\n"                                                                             \
  "uniform vec3 uHorizon;\n"                                                                         \
  "uniform vec3 uBottom;\n"                                                                          \
  "uniform vec4 uCloud;\n"                                                                           \
  "uniform int uClouds;\n"                                                                           \
  "vec3 Sky(float az, float e) {\n"                                                                  \
  "  vec3 c = e > 0.0 ? mix(uHorizon, uTop, pow(e, 0.6)) : mix(uHorizon, uBottom, pow(-e, 0.4));\n"  \
  "  if (uClouds == 1) {\n" /* soft cloud banks above the horizon, laid out by azimuth */            \
  "    float n = 0.55 * sin(az * 5.0) + 0.3 * sin(az * 11.0 + 1.7) + 0.15 * sin(az * 23.0 + 4.1);\n" \
  "    float puff = 0.04 * sin(az * 37.0 + 2.3) + 0.03 * sin(az * 59.0);\n"                          \
  "    float h = 0.06 + 0.22 * max(n, 0.0) + puff;\n"                                                \
  "    float band = smoothstep(0.0, 0.04, e) * (1.0 - smoothstep(h * 0.6, h, e));\n"                 \
  "    float cover = smoothstep(0.0, 0.35, n) * band;\n"                                             \
  "    c = mix(c, uCloud.rgb, cover * uCloud.a);\n"                                                  \
  "  }\n"                                                                                            \
  "  return c;\n"                                                                                    \
  "}\n"

// The sky picture: azimuth 0 to 360 degrees across, elevation up the rows
// as the signed square of the row's position (-1 to 1), which gives the
// rows near the horizon, where the gradient is steep and the clouds lie,
// the most detail. Drawn again only when the sky's colours change.
const char* const kSkyBakeVertex =
    "#version 330 core\n"
    "out vec2 vNdc;\n"
    "void main() {\n"
    "  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);\n"
    "  vNdc = p;\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";

const char* const kSkyBakeFragment =
    "#version 330 core\n"
    "in vec2 vNdc;\n"
    "out vec4 fragColor;\n" VELMORA_SKY_GLSL
    "void main() {\n"
    "  float az = (vNdc.x * 0.5 + 0.5) * 6.28318530718;\n"
    "  float e = vNdc.y * abs(vNdc.y);\n"
    "  fragColor = vec4(Sky(az, e), 1.0);\n"
    "}\n";

const char* const kSkyVertex =
    "#version 330 core\n"
    "uniform mat3 uViewToWorld;\n"
    "uniform vec2 uTanHalf;\n"
    "out vec3 vDir;\n"
    "void main() {\n"
    // One triangle that covers the screen, at the far plane; the view
    // direction through each corner is linear across the screen.
    "  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);\n"
    "  vDir = uViewToWorld * vec3(p * uTanHalf, -1.0);\n"
    "  gl_Position = vec4(p, 1.0, 1.0);\n"
    "}\n";

const char* const kSkyFragment =
    "#version 330 core\n"
    "in vec3 vDir;\n"
    "uniform float uRotation;\n"  // radians
    "uniform sampler2D uSky;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "  vec3 d = normalize(vDir);\n"
    "  float u = (atan(d.z, d.x) + uRotation) * 0.159154943092;\n"
    "  float v = 0.5 + 0.5 * sign(d.y) * sqrt(abs(d.y));\n"
    "  fragColor = vec4(texture(uSky, vec2(u, v)).rgb, 1.0);\n"
    "}\n";

const char* const kParticleVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec2 aCorner;\n"
    "layout(location = 1) in vec4 iPosSize;\n"
    "layout(location = 2) in vec4 iColor;\n"
    "uniform mat4 uView;\n"
    "uniform mat4 uProj;\n"
    "out vec2 vCorner;\n"
    "out vec4 vColor;\n"
    "out float vDepth;\n" VELMORA_BEND_GLSL
    "void main() {\n"
    "  vec3 c = Bend((uView * vec4(iPosSize.xyz, 1.0)).xyz);\n"
    "  vec3 v = c + vec3(aCorner * iPosSize.w, 0.0);\n"
    "  vCorner = aCorner;\n"
    "  vColor = iColor;\n"
    "  vDepth = -v.z;\n"
    "  gl_Position = uProj * vec4(v, 1.0);\n"
    "}\n";

const char* const kParticleFragment =
    "#version 330 core\n"
    "in vec2 vCorner;\n"
    "in vec4 vColor;\n"
    "in float vDepth;\n"
    "out vec4 fragColor;\n" VELMORA_FOG_GLSL
    "void main() {\n"
    "  float r = length(vCorner) * 2.0;\n"
    "  float a = vColor.a * (1.0 - smoothstep(0.5, 1.0, r));\n"
    "  if (a <= 0.0) discard;\n"
    "  fragColor = vec4(Fog(vColor.rgb, vDepth), a);\n"
    "}\n";

const char* const kShadowVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec2 aCorner;\n"
    "layout(location = 1) in vec4 iPosAngle;\n"
    "layout(location = 2) in vec4 iSize;\n"
    "layout(location = 3) in vec4 iColor;\n"
    "uniform mat4 uView;\n"
    "uniform mat4 uProj;\n"
    "out vec2 vCorner;\n"
    "out vec4 vColor;\n"
    "out float vDepth;\n" VELMORA_BEND_GLSL
    "void main() {\n"
    "  float s = sin(iPosAngle.w), c = cos(iPosAngle.w);\n"
    "  vec2 o = aCorner * iSize.xy;\n"
    "  vec3 w = iPosAngle.xyz + vec3(o.x * c + o.y * s, 0.0, -o.x * s + o.y * c);\n"
    "  vec3 v = Bend((uView * vec4(w, 1.0)).xyz);\n"
    "  vCorner = aCorner;\n"
    "  vColor = iColor;\n"
    "  vDepth = -v.z;\n"
    "  gl_Position = uProj * vec4(v, 1.0);\n"
    "}\n";

const char* const kShadowFragment =
    "#version 330 core\n"
    "in vec2 vCorner;\n"
    "in vec4 vColor;\n"
    "in float vDepth;\n"
    "out vec4 fragColor;\n" VELMORA_FOG_GLSL
    "void main() {\n"
    "  float r = length(vCorner) * 2.0;\n"
    "  float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));\n"
    // A shadow in thick fog fades with what it lies on.
    "  a *= FogKeep(vDepth);\n"
    "  if (a <= 0.0) discard;\n"
    "  fragColor = vec4(vColor.rgb, a);\n"
    "}\n";

const char* const kUiVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec2 aPos;\n"
    "layout(location = 1) in vec2 aUv;\n"
    "layout(location = 2) in vec4 aColor;\n"
    "layout(location = 3) in vec4 aLocalHalf;\n"
    "layout(location = 4) in vec4 aShape;\n"
    "layout(location = 5) in float aSign;\n"
    "uniform vec2 uScreen;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "out vec4 vLocalHalf;\n"
    "out vec4 vShape;\n"
    "out float vSign;\n"
    "void main() {\n"
    "  vUv = aUv;\n"
    "  vColor = aColor;\n"
    "  vLocalHalf = aLocalHalf;\n"
    "  vShape = aShape;\n"
    "  vSign = aSign;\n"
    "  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";

// vShape: corner radius, radial flag, fill amount, fill start angle; the
// same sums as UiShapes.h.
const char* const kUiFragment =
    "#version 330 core\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in vec4 vLocalHalf;\n"
    "in vec4 vShape;\n"
    "in float vSign;\n"
    "uniform sampler2D uTexture;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "  vec4 c = vColor;\n"
    "#if TEXTURED\n"
    "  c *= texture(uTexture, vUv);\n"
    "#endif\n"
    "  vec2 p = vLocalHalf.xy;\n"
    "  vec2 h = vLocalHalf.zw;\n"
    "#if ROUNDED\n"
    "  if (vShape.x > 0.0) {\n"
    "    float r = clamp(vShape.x, 0.0, min(h.x, h.y));\n"
    "    vec2 q = abs(p) - (h - vec2(r));\n"
    "    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;\n"
    "    c.a *= clamp(0.5 - d, 0.0, 1.0);\n"
    "  }\n"
    "#endif\n"
    "#if RADIAL\n"
    "  if (vShape.y > 0.5) {\n"
    "    float a = atan(p.y, p.x);\n"
    "    float rel = vSign < 0.0 ? vShape.w - a : a - vShape.w;\n"
    "    rel = rel - 6.28318530718 * floor(rel / 6.28318530718);\n"
    "    if (rel > vShape.z * 6.28318530718) discard;\n"
    "  }\n"
    "#endif\n"
    "  if (c.a <= 0.0) discard;\n"
    "  fragColor = c;\n"
    "}\n";

std::string UiVariant(int variant) {
  std::string s = kUiFragment;
  s.insert(s.find('\n') + 1, std::string("#define TEXTURED ") + ((variant & 4) ? "1" : "0") + "\n#define ROUNDED " +
                                   ((variant & 1) ? "1" : "0") + "\n#define RADIAL " + ((variant & 2) ? "1" : "0") +
                                   "\n");
  return s;
}

std::string MeshVariant(const char* source, bool soft, int fog) {
  std::string s = source;
  s.insert(s.find('\n') + 1, std::string(soft ? "#define SOFT 1\n" : "") + "#define FOG " + std::to_string(fog) + "\n");
  return s;
}

}  // namespace velmora::GlShaderSources
