#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShadowBlob.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlShaderSources.h"

namespace velmora {

namespace {

// One vertex as Upload lays it out for the GPU: 28 bytes, with the position at 0, the normal at 12
// and the colour at 24. Those offsets are written out in Upload and must change together with this
// struct.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  uint8_t r, g, b, a;
};

// Triangles between flushes on a software rasterizer (see Init).
constexpr int kSoftwareFlushTriangles = 8000;

// The sky picture: azimuth across, elevation up.
constexpr int kSkyWidth = 1024, kSkyHeight = 256;

// Clamps to 0 to 1 and rounds to the nearest step: 0.5 gives 127.5 and so 128, and 1.7 gives 255.
uint8_t Byte(float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.0f)); }

void Uniform3(GLint loc, Vector3 v) { glUniform3f(loc, v.x, v.y, v.z); }
void Uniform3(GLint loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }

MeshVertex VertexOf(const Mesh& mesh, uint32_t i, Vector3 normal) {
  Vector3 p = mesh.vertices[i];
  Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
  return {p.x, p.y, p.z, normal.x, normal.y, normal.z, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// The mesh's vertices with their own normals (up where it has none).
void Smooth(const Mesh& mesh, std::vector<MeshVertex>& out) {
  out.resize(mesh.vertices.size());
  for (uint32_t i = 0; i < out.size(); ++i)
    out[i] = VertexOf(mesh, i, i < mesh.normals.size() ? mesh.normals[i] : Vector3::up());
}

// The mesh for flat shading: every vertex carries the normal of the
// triangles it is used by, so the vertex stage can light each face once. A
// vertex shared by faces that point different ways (round shapes) is
// copied for each; one shared within a face (a box's quads) stays one.
// Triangles that name a vertex the mesh lacks are left out.
void Facet(const Mesh& mesh, std::vector<MeshVertex>& out, std::vector<uint32_t>& indices) {
  const uint32_t count = uint32_t(mesh.vertices.size());
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> firstCopy(count, kNone);  // per mesh vertex, its first copy in out
  std::vector<uint32_t> nextCopy;                 // per copy, the next copy of the same vertex
  out.clear();
  indices.clear();
  out.reserve(count);
  indices.reserve(mesh.indices.size());
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t* tri = &mesh.indices[t];
    if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;
    Vector3 a = mesh.vertices[tri[0]], b = mesh.vertices[tri[1]], c = mesh.vertices[tri[2]];
    Vector3 n = Vector3::Cross(b - a, c - a);
    // A triangle without area covers no pixel; any normal will do.
    float length = n.Magnitude();
    n = length > 0 ? n / length : Vector3::up();
    for (int k = 0; k < 3; ++k) {
      uint32_t copy = firstCopy[tri[k]], last = kNone;
      while (copy != kNone && Vector3::Dot({out[copy].nx, out[copy].ny, out[copy].nz}, n) < 0.99999f) {
        last = copy;
        copy = nextCopy[copy];
      }
      if (copy == kNone) {
        copy = uint32_t(out.size());
        out.push_back(VertexOf(mesh, tri[k], n));
        nextCopy.push_back(kNone);
        (last == kNone ? firstCopy[tri[k]] : nextCopy[last]) = copy;
      }
      indices.push_back(copy);
    }
  }
}

// The mesh's positions, each once, for drawing its shape alone: vertices
// that differ only in normal or colour become one. Triangles that name a
// vertex the mesh lacks are left out. False when a vertex colour is not
// opaque.
struct PositionKey {
  uint32_t x, y, z;  // the coordinates' bits
  bool operator==(const PositionKey&) const = default;
};
struct PositionHash {
  size_t operator()(const PositionKey& k) const { return (k.x * 73856093u) ^ (k.y * 19349663u) ^ (k.z * 83492791u); }
};

bool Positions(const Mesh& mesh, std::vector<Vector3>& out, std::vector<uint32_t>& indices) {
  const uint32_t count = uint32_t(mesh.vertices.size());
  std::unordered_map<PositionKey, uint32_t, PositionHash> index;
  std::vector<uint32_t> remap(count, UINT32_MAX);
  out.clear();
  indices.clear();
  indices.reserve(mesh.indices.size());
  auto place = [&](uint32_t v) {
    if (remap[v] == UINT32_MAX) {
      Vector3 p = mesh.vertices[v];
      PositionKey key;
      std::memcpy(&key.x, &p.x, 4);
      std::memcpy(&key.y, &p.y, 4);
      std::memcpy(&key.z, &p.z, 4);
      auto [it, fresh] = index.try_emplace(key, uint32_t(out.size()));
      if (fresh) out.push_back(p);
      remap[v] = it->second;
    }
    return remap[v];
  };
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t* tri = &mesh.indices[t];
    if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;
    for (int k = 0; k < 3; ++k) indices.push_back(place(tri[k]));
  }
  for (const Color& c : mesh.colors)
    if (Byte(c.a) != 255) return false;
  return true;
}

// How much fog an instance's pixels can meet, as the mesh programs' FOG
// variants number it.
enum class FogSpan { none = 0, some = 1, full = 2 };

// The share of a surface's own colour the fog leaves at a view depth d is
// d * scale + offset, clamped to 0..1 (scale 0 and offset 1 without fog).
struct FogLinear {
  float scale = 0, offset = 1;
};

FogLinear FogLinearNow() {
  if (!RenderSettings::fog) return {};
  float span = std::max(RenderSettings::fogEndDistance - RenderSettings::fogStartDistance, 1e-4f);
  return {-1.0f / span, RenderSettings::fogEndDistance / span};
}

// From the mesh's bounding sphere placed by the instance's view matrix:
// every vertex lies within the sphere's depth range.
FogSpan SpanOf(const Matrix4x4& modelView, const Mesh& mesh, FogLinear fog) {
  if (fog.scale == 0) return fog.offset >= 1 ? FogSpan::none : FogSpan::some;
  float depth = -modelView.MultiplyPoint(mesh.bounds().center()).z;
  float scale2 = 0;
  for (int c = 0; c < 3; ++c) {
    const float* col = &modelView.m[c * 4];
    scale2 = std::max(scale2, col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
  }
  float r = mesh.boundingRadius() * std::sqrt(scale2);
  if ((depth + r) * fog.scale + fog.offset >= 1) return FogSpan::none;
  if ((depth - r) * fog.scale + fog.offset <= 0) return FogSpan::full;
  return FogSpan::some;
}

// Model matrices go to attributes 3 to 6, one column each, one per instance.
void BindInstanceColumns(GLuint vbo, uint32_t firstInstance) {
  // Call this with the mesh's vertex array bound, since that is where the pointers are recorded.
  // The first instance goes into the byte offset because OpenGL 3.3 has no draw call that takes a
  // base instance: with matrices of 64 bytes, column 2 of instance 10 starts at 10 * 64 + 32 =
  // 672.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(3 + c);
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                          reinterpret_cast<const void*>(size_t(firstInstance) * sizeof(Matrix4x4) + c * 16));
    glVertexAttribDivisor(3 + c, 1);
  }
}

}  // namespace

bool GlRenderer::Init(std::string& error) {
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed; the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  using namespace GlShaderSources;
  for (int soft = 0; soft < 2; ++soft)
    for (int fog = 0; fog < 3; ++fog) {
      std::string name = std::string(soft ? "soft mesh" : "mesh") + " (fog " + std::to_string(fog) + ")";
      if (!meshPrograms_[soft][fog].Build(name.c_str(), MeshVariant(kMeshVertex, soft, fog).c_str(),
                                          MeshVariant(kMeshFragment, soft, fog).c_str(), error))
        return false;
    }
  if (!foggedProgram_.Build("fogged mesh", kFoggedVertex, kFoggedFragment, error) ||
      !skyProgram_.Build("sky", kSkyVertex, kSkyFragment, error) ||
      !skyBakeProgram_.Build("sky picture", kSkyBakeVertex, kSkyBakeFragment, error) ||
      !particleProgram_.Build("particle", kParticleVertex, kParticleFragment, error) ||
      !shadowProgram_.Build("shadow", kShadowVertex, kShadowFragment, error))
    return false;
  for (int v = 0; v < kUiVariants; ++v) {
    std::string name = "interface (variant " + std::to_string(v) + ")";
    if (!uiPrograms_[v].Build(name.c_str(), kUiVertex, UiVariant(v).c_str(), error)) return false;
  }

  glGenVertexArrays(1, &emptyVao_);
  glGenBuffers(1, &instanceVbo_);

  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenBuffers(1, &cornerVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);

  // Billboards: the corner, then position and size, then colour per instance.
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  for (GLuint a = 1; a <= 2; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(size_t(a - 1) * 16));
    glVertexAttribDivisor(a, 1);
  }

  // Shadows: the corner, then position and turn, size, colour per instance.
  glGenVertexArrays(1, &shadowVao_);
  glGenBuffers(1, &shadowVbo_);
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  for (GLuint a = 1; a <= 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 48, reinterpret_cast<const void*>(size_t(a - 1) * 16));
    glVertexAttribDivisor(a, 1);
  }

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiIbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  const GLsizei stride = sizeof(UiVertex);
  auto attr = [&](GLuint loc, GLint n, size_t offsetFloats) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetFloats * 4));
  };
  attr(0, 2, 0);
  attr(1, 2, 2);
  attr(2, 4, 4);
  attr(3, 4, 8);
  attr(4, 4, 12);
  attr(5, 1, 16);
  glBindVertexArray(0);

  glGenTextures(1, &skyTexture_);
  glBindTexture(GL_TEXTURE_2D, skyTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSkyWidth, kSkyHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);  // round the horizon
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &skyFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, skyFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, skyTexture_, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  skyValid_ = false;

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Mesa's software rasterizers shade the vertices and sort the triangles
  // into screen tiles on this thread, and their raster threads start on
  // the tiles only at a flush. Flushing every several thousand triangles lets
  // them fill in the first part of the world while the rest is still being
  // sorted (a quarter off the benchmark's frame on two threads). A tiled
  // GPU would rather see one flush a frame, so only those drivers get it.
  const auto* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string deviceName = device ? device : "";
  bool software = deviceName.find("llvmpipe") != std::string::npos || deviceName.find("softpipe") != std::string::npos;
  flushTriangles_ = software ? kSoftwareFlushTriangles : 0;
  trianglesSinceFlush_ = 0;

  // Triangles wind outward by the cross product in the engine's frame; the
  // view matrix mirrors z, which turns them clockwise on screen.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  return true;
}

void GlRenderer::Shutdown() {
  for (auto& [id, m] : meshes_) Delete(m);
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [id, t] : targets_) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
  }
  meshes_.clear();
  textures_.clear();
  targets_.clear();
  GLuint vaos[] = {emptyVao_, particleVao_, shadowVao_, uiVao_};
  glDeleteVertexArrays(4, vaos);
  GLuint bufs[] = {instanceVbo_, cornerVbo_, particleVbo_, shadowVbo_, uiVbo_, uiIbo_};
  glDeleteBuffers(6, bufs);
  glDeleteTextures(1, &whiteTexture_);
  glDeleteTextures(1, &skyTexture_);
  glDeleteFramebuffers(1, &skyFbo_);
  skyValid_ = false;
  for (auto& variants : meshPrograms_)
    for (GlProgram& p : variants) p.Destroy();
  foggedProgram_.Destroy();
  skyProgram_.Destroy();
  skyBakeProgram_.Destroy();
  particleProgram_.Destroy();
  shadowProgram_.Destroy();
  for (GlProgram& p : uiPrograms_) p.Destroy();
}

const GlRenderer::GpuGeometry& GlRenderer::Upload(const Mesh& mesh, Shape shape) {
  GpuMesh& m = meshes_[mesh.InstanceId()];
  GpuGeometry& g = shape == Shape::faceted ? m.faceted : shape == Shape::smooth ? m.smooth : m.positions;
  if (g.vao && g.version == mesh.version()) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  std::vector<MeshVertex> v;
  std::vector<Vector3> positions;
  std::vector<uint32_t> ownIndices;
  if (shape == Shape::faceted)
    Facet(mesh, v, ownIndices);
  else if (shape == Shape::smooth)
    Smooth(mesh, v);
  else
    g.opaqueColors = Positions(mesh, positions, ownIndices);
  const std::vector<uint32_t>& indices = shape == Shape::smooth ? mesh.indices : ownIndices;
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  if (shape == Shape::positions) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(Vector3)), positions.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
  } else {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<const void*>(24));
  }
  glBindVertexArray(0);
  g.indexCount = GLsizei(indices.size());
  g.version = mesh.version();
  return g;
}

// Returns the OpenGL texture for an interface picture and uploads it only when the version has
// moved on. An upload binds the texture to the active unit; a cached one is returned without
// binding, so the caller has to bind it.
GLuint GlRenderer::TextureFor(const UiTexture& t) {
  GpuTexture& g = textures_[t.id];
  if (g.id && g.version == t.version) return g.id;
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  // Rows are packed without padding. An RGB row 5 pixels wide is 15 bytes, and the default
  // alignment of 4 would read 16 and skew the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (t.width > 0 && t.height > 0 && t.pixels)
    glTexImage2D(GL_TEXTURE_2D, 0, t.rgb ? GL_RGB8 : GL_RGBA8, t.width, t.height, 0, t.rgb ? GL_RGB : GL_RGBA,
                 GL_UNSIGNED_BYTE, t.pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  g.version = t.version;
  return g.id;
}

// Finds the framebuffer behind a render texture. With create it also makes one, or gives the old
// one new storage when the size has changed, which discards its contents. Without create a size
// change is ignored and the target is returned as it stands, or null if there is none. Making
// storage leaves the window's framebuffer bound, so callers bind the result themselves.
GlRenderer::GpuTarget* GlRenderer::TargetFor(const RenderTexture& rt, bool create) {
  auto it = targets_.find(rt.InstanceId());
  if (it != targets_.end() && it->second.width == rt.width && it->second.height == rt.height) return &it->second;
  if (!create || rt.width <= 0 || rt.height <= 0) return it == targets_.end() ? nullptr : &it->second;
  GpuTarget& t = targets_[rt.InstanceId()];
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
  }
  t.width = rt.width;
  t.height = rt.height;
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return &t;
}

void GlRenderer::Delete(GpuMesh& mesh) {
  for (GpuGeometry* g : {&mesh.smooth, &mesh.faceted, &mesh.positions}) {
    if (!g->vao) continue;
    glDeleteVertexArrays(1, &g->vao);
    glDeleteBuffers(1, &g->vbo);
    glDeleteBuffers(1, &g->ibo);
    *g = {};
  }
}

void GlRenderer::SweepDeadResources() {
  // A destroyed asset's id no longer resolves; free its GPU copy.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (ObjectRegistry::ResolveInstanceId(it->first)) {
      ++it;
      continue;
    }
    Delete(it->second);
    it = meshes_.erase(it);
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (ObjectRegistry::ResolveInstanceId(it->first)) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.id);
    it = textures_.erase(it);
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (ObjectRegistry::ResolveInstanceId(it->first)) {
      ++it;
      continue;
    }
    glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteTextures(1, &it->second.color);
    glDeleteRenderbuffers(1, &it->second.depth);
    it = targets_.erase(it);
  }
}

// Draws one frame into the render targets and the window. The frame size is kept because
// CaptureFrame reads back that much.
void GlRenderer::RenderFrame(int width, int height, const SpriteBatch& ui, RenderStats& stats) {
  stats = {};
  frameWidth_ = width;
  frameHeight_ = height;
  // The registry is asked about each cached id only every 120 frames, so the copy of a destroyed
  // asset may outlive it by about that long.
  if (++frame_ % 120 == 0) SweepDeadResources();
  Camera::DrawOrder(cameras_);
  // The window starts black unless its first camera clears it anyway.
  const Camera* first = nullptr;
  for (const Camera* cam : cameras_)
    if (!cam->targetTexture) {
      first = cam;
      break;
    }
  // Depth and Nothing leave the colours alone, so without this the window would show what the back
  // buffer happened to hold.
  if (!first || first->clearFlags == CameraClearFlags::Depth || first->clearFlags == CameraClearFlags::Nothing) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Clearing obeys the depth mask; with writes off the depth buffer would keep its old values.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* cam : cameras_) RenderCamera(*cam, width, height, stats);
  // The last camera may have drawn into a render texture, so the window is bound again for the
  // interface.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  DrawUi(width, height, ui, stats);
}

void GlRenderer::RenderCamera(Camera& cam, int width, int height, RenderStats& stats) {
  const bool sky = cam.clearFlags == CameraClearFlags::Skybox && RenderSettings::skybox;
  if (sky) BakeSky(*RenderSettings::skybox);
  int w = width, h = height;
  if (RenderTexture* rt = cam.targetTexture.Get()) {
    GpuTarget* t = TargetFor(*rt, true);
    if (!t) return;
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    w = t->width;
    h = t->height;
    ++rt->renderedFrames;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  if (w <= 0 || h <= 0) return;
  ++stats.cameras;
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  CameraView view = CameraView::From(cam, float(w) / float(h));

  Color bg = cam.backgroundColor;
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
      // The sky covers every pixel the world leaves, so its colour clear
      // would only be written over.
      glClearColor(bg.r, bg.g, bg.b, 1);
      glClear(sky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }

  queue_.Build(view, MeshRenderer::allRenderers());
  stats.culled += queue_.culled;
  if (!queue_.instances.empty()) {
    // The view goes into each instance's matrix here, once, rather than
    // into every vertex, and so does the inverse squared scale of each
    // axis, in the bottom row the vertex shader does not need.
    modelView_.resize(queue_.instances.size());
    for (size_t i = 0; i < modelView_.size(); ++i) {
      Matrix4x4& mv = modelView_[i];
      mv = view.view * queue_.instances[i];
      for (int c = 0; c < 3; ++c) {
        const float* col = &mv.m[c * 4];
        mv.m[c * 4 + 3] = 1.0f / (col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
      }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    GLsizeiptr bytes = GLsizeiptr(modelView_.size() * sizeof(Matrix4x4));
    // Orphan the old store so the driver need not wait for the last draw.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, modelView_.data());
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  DrawBatches(view, false, stats);
  // The sky after the opaque world, at the far plane behind its depth: only
  // the pixels nothing covers run the sky's shader.
  if (sky) DrawSky(view, cam, stats);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawShadows(view, stats);
  DrawBatches(view, true, stats);
  DrawParticles(view, stats);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Counts triangles handed to the driver and flushes when the limit is reached. With a limit of
// 8000 and batches of 3000, the third batch brings the count to 9000 and flushes; the count then
// restarts at 0 and the extra 1000 are not carried over.
void GlRenderer::Submitted(int triangles) {
  if (flushTriangles_ <= 0) return;
  trianglesSinceFlush_ += triangles;
  if (trianglesSinceFlush_ < flushTriangles_) return;
  glFlush();
  trianglesSinceFlush_ = 0;
}

void GlRenderer::SetSceneUniforms(const GlProgram& p, const CameraView& view) {
  glUniformMatrix4fv(p.Uniform("uView"), 1, GL_FALSE, view.view.m);
  glUniformMatrix4fv(p.Uniform("uProj"), 1, GL_FALSE, view.projection.m);
  // A straight world is a bend of zero.
  float across = view.curved ? view.bend.horizontalBend : 0, down = view.curved ? view.bend.verticalBend : 0;
  glUniform4f(p.Uniform("uBend"), across, down, view.bend.horizontalBias, view.bend.verticalBias);
  Uniform3(p.Uniform("uFogColor"), RenderSettings::fogColor);
  FogLinear fog = FogLinearNow();
  glUniform2f(p.Uniform("uFogLinear"), fog.scale, fog.offset);
}

// Draws the sky into its own texture, and only when its colours have changed since the last time,
// so that DrawSky has just a picture to look up. Colours the material lacks are derived from the
// horizon colour, which itself falls back to the material's main colour.
void GlRenderer::BakeSky(const Material& sky) {
  Color horizon = sky.GetColor("_HorizonColor", sky.color);
  Color top = sky.GetColor("_TopColor", Color::Lerp(horizon, {0.2f, 0.45f, 0.9f, 1}, 0.6f));
  Color bottom = sky.GetColor("_BottomColor", horizon * 0.8f);
  Color cloud = sky.GetColor("_CloudColor", {1, 1, 1, 0.85f});
  bool clouds = RenderSettings::effectsLevel < 2;
  // What the picture is drawn from; the cloud opacity is -1 without clouds.
  float key[13];
  const Color colors[4] = {top, horizon, bottom, cloud};
  for (int i = 0; i < 4; ++i) {
    // Three floats for each of the four colours fill places 0 to 11, and the cloud opacity takes
    // the last one.
    key[i * 3] = colors[i].r;
    key[i * 3 + 1] = colors[i].g;
    key[i * 3 + 2] = colors[i].b;
  }
  key[12] = clouds ? cloud.a : -1;
  // Compared byte by byte, so key and skyBaked_ must have the same length and order. A new input
  // to the picture has to be added to the key as well, or changing it would not redraw the sky.
  if (skyValid_ && std::memcmp(key, skyBaked_, sizeof(key)) == 0) return;
  std::memcpy(skyBaked_, key, sizeof(key));
  skyValid_ = true;
  glBindFramebuffer(GL_FRAMEBUFFER, skyFbo_);
  glViewport(0, 0, kSkyWidth, kSkyHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  skyBakeProgram_.Use();
  Uniform3(skyBakeProgram_.Uniform("uHorizon"), horizon);
  Uniform3(skyBakeProgram_.Uniform("uTop"), top);
  Uniform3(skyBakeProgram_.Uniform("uBottom"), bottom);
  glUniform4f(skyBakeProgram_.Uniform("uCloud"), cloud.r, cloud.g, cloud.b, cloud.a);
  glUniform1i(skyBakeProgram_.Uniform("uClouds"), clouds ? 1 : 0);
  glBindVertexArray(emptyVao_);
  // No vertex buffer is bound: the vertex shader has to make the three corners itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Finished here, once per change of colours. Left to finish with the
  // frame, the software rasterizer ran every later frame of the benchmark
  // about a fifth slower.
  glFinish();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the baked picture behind the world. RenderCamera calls it only when a sky material is set,
// which is why the pointer is used without a test.
void GlRenderer::DrawSky(const CameraView& view, const Camera& cam, RenderStats& stats) {
  const Material* sky = RenderSettings::skybox.Get();
  skyProgram_.Use();
  // The view's 3 x 3 is a rotation with z mirrored; its transpose takes
  // view directions back to the world.
  float m[9];
  // OpenGL reads m column by column, so m[c * 3 + r] is column c, row r. Filling it with the
  // view's element at the swapped indices makes the transpose.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[c * 3 + r] = view.view.At(c, r);
  glUniformMatrix3fv(skyProgram_.Uniform("uViewToWorld"), 1, GL_FALSE, m);
  // An orthographic camera has no opening angle, so it gets a fixed narrow one: a half-angle
  // tangent of 0.05 shows just under 6 degrees of sky from bottom to top.
  float ty = cam.orthographic ? 0.05f : view.tanHalfFovY;
  glUniform2f(skyProgram_.Uniform("uTanHalf"), ty * view.aspect, ty);
  glUniform1f(skyProgram_.Uniform("uRotation"), sky->GetFloat("_Rotation", 0) * Mathf::Deg2Rad);
  glUniform1i(skyProgram_.Uniform("uSky"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, skyTexture_);
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal is needed, because at the far plane the sky's depth equals the cleared value and
  // a strict test would reject it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::DrawBatches(const CameraView& view, bool transparent, RenderStats& stats) {
  bool any = false;
  for (const DrawBatch& b : queue_.batches) any = any || b.transparent == transparent;
  if (!any) return;
  Vector3 lightDir{0.3f, -1, 0.5f};
  Color lightColor = Color::black();
  if (!Light::allLights().empty()) {
    const Light* l = Light::allLights().front();
    lightDir = l->direction();
    lightColor = l->color * l->intensity;
  }
  for (auto& variants : meshPrograms_)
    for (const GlProgram& p : variants) {
      p.Use();
      SetSceneUniforms(p, view);
      Uniform3(p.Uniform("uLightDir"), view.view.MultiplyVector(lightDir).Normalized());
      Uniform3(p.Uniform("uLightColor"), lightColor);
      Uniform3(p.Uniform("uAmbient"), RenderSettings::ambientLight);
    }
  // Each batch in up to three parts by the fog its instances can meet, so
  // that most pixels run a program without the fog's sums; every part's
  // program gives the colours the full fog sum would. Opaque batches run
  // nearest first: [0, a) meet no fog, [a, b) some, the rest only fog.
  // Transparent ones run farthest first, so the other way round. The
  // middle part takes whatever does not fit at the ends.
  FogLinear fog = FogLinearNow();
  fogParts_.clear();
  for (const DrawBatch& b : queue_.batches) {
    uint32_t a = 0, z = b.instanceCount;
    if (b.transparent == transparent) {
      const Matrix4x4* mv = &modelView_[b.firstInstance];
      FogSpan head = transparent ? FogSpan::full : FogSpan::none;
      FogSpan tail = transparent ? FogSpan::none : FogSpan::full;
      while (a < z && SpanOf(mv[a], *b.mesh, fog) == head) ++a;
      while (z > a && SpanOf(mv[z - 1], *b.mesh, fog) == tail) --z;
    }
    fogParts_.push_back({a, z});
  }
  foggedProgram_.Use();
  SetSceneUniforms(foggedProgram_, view);

  const GlProgram* program = &foggedProgram_;  // in use
  GLint uColor = -1, uEmission = -1;
  const Material* current = nullptr;
  auto draw = [&](const DrawBatch& b, uint32_t begin, uint32_t end, FogSpan span) {
    if (begin >= end) return;
    bool soft = b.material->shading == Shading::soft;
    // Opaque and past the fog's end only the shape counts, unless a vertex
    // colour would let what is behind show through.
    const GpuGeometry* shape = !transparent && span == FogSpan::full ? &Upload(*b.mesh, Shape::positions) : nullptr;
    if (shape && !shape->opaqueColors) shape = nullptr;
    const GlProgram* wanted = shape ? &foggedProgram_ : &meshPrograms_[soft ? 1 : 0][int(span)];
    if (wanted != program) {
      program = wanted;
      program->Use();
      uColor = program->Uniform("uColor");
      uEmission = program->Uniform("uEmission");
      current = nullptr;
    }
    if (b.material != current && !shape) {
      current = b.material;
      Color c = current->color;
      glUniform4f(uColor, c.r, c.g, c.b, c.a);
      Uniform3(uEmission, current->emission);
    }
    const GpuGeometry& g = shape ? *shape : Upload(*b.mesh, soft ? Shape::smooth : Shape::faceted);
    glBindVertexArray(g.vao);
    BindInstanceColumns(instanceVbo_, b.firstInstance + begin);
    int count = int(end - begin);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(count));
    Submitted(count * g.indexCount / 3);
    ++stats.drawCalls;
    ++stats.batches;
    if (shape) stats.fogged += count;
    stats.triangles += count * g.indexCount / 3;
  };
  // The opaque world draws the fog-free parts of all batches first, then
  // the rest, so the near world still goes first. Transparent batches
  // keep their order.
  for (int pass = 0; pass < (transparent ? 1 : 3); ++pass) {
    for (size_t i = 0; i < queue_.batches.size(); ++i) {
      const DrawBatch& b = queue_.batches[i];
      if (b.transparent != transparent) continue;
      auto [a, z] = fogParts_[i];
      if (pass == 0) stats.objects += int(b.instanceCount);
      if (transparent) {
        draw(b, 0, a, FogSpan::full);
        draw(b, a, z, FogSpan::some);
        draw(b, z, b.instanceCount, FogSpan::none);
      } else if (pass == 0) {
        draw(b, 0, a, FogSpan::none);
      } else if (pass == 1) {
        draw(b, a, z, FogSpan::some);
      } else {
        draw(b, z, b.instanceCount, FogSpan::full);
      }
    }
  }
}

// Collects the blob shadows this camera sees into one buffer and draws them all with a single
// instanced call.
void GlRenderer::DrawShadows(const CameraView& view, RenderStats& stats) {
  shadowData_.clear();
  for (const ShadowBlob* s : ShadowBlob::allShadows()) {
    int layer = s->gameObject()->layer();
    // The range is tested before the shift, since shifting a 32-bit mask by 32 or more, or by a
    // negative count, is undefined. Layer 5 is seen when bit 5 of the mask is set.
    if (layer < 0 || layer >= 32 || ((view.cullingMask >> layer) & 1u) == 0) continue;
    const Transform* t = s->transform();
    Vector3 p = t->position(), sc = t->lossyScale();
    // The blob lies flat, so its second side follows the z scale. A mirrored object has a negative
    // scale, which must not make a negative size.
    Vector2 size{s->size.x * std::fabs(sc.x), s->size.y * std::fabs(sc.z)};
    // The longer side serves as radius. A rectangle's corner is at most 0.71 of that from its
    // centre, so a shadow is not dropped while a corner is still in view.
    if (!view.SeesSphere(p, std::max(size.x, size.y))) continue;
    float yaw = t->eulerAngles().y * Mathf::Deg2Rad;
    // The order and the two zeros that fill up the second group match the three attributes set up
    // in Init.
    float d[12] = {p.x, p.y, p.z, yaw, size.x, size.y, 0, 0, s->color.r, s->color.g, s->color.b, s->color.a};
    shadowData_.insert(shadowData_.end(), d, d + 12);
  }
  if (shadowData_.empty()) return;
  shadowProgram_.Use();
  SetSceneUniforms(shadowProgram_, view);
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shadowData_.size() * 4), shadowData_.data(), GL_STREAM_DRAW);
  glBindVertexArray(shadowVao_);
  // Culling is off for the flat quads, so their winding does not matter.
  glDisable(GL_CULL_FACE);
  // Lifted towards the camera in depth so it never fights the ground it lies on.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -4);
  GLsizei n = GLsizei(shadowData_.size() / 12);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  ++stats.drawCalls;
  stats.shadows += n;
}

// Gathers the particles of all systems on the camera's layers into one buffer and draws them as
// billboards in one call. At effects level 2 and above there are none.
void GlRenderer::DrawParticles(const CameraView& view, RenderStats& stats) {
  if (RenderSettings::effectsLevel >= 2) return;
  // Medium effects draw every second particle.
  size_t stride = RenderSettings::effectsLevel == 1 ? 2 : 1;
  particleData_.clear();
  for (const ParticleSystem* ps : ParticleSystem::allSystems()) {
    int layer = ps->gameObject()->layer();
    if (layer < 0 || layer >= 32 || ((view.cullingMask >> layer) & 1u) == 0) continue;
    const Transform* t = ps->transform();
    const auto& list = ps->particles();
    // With a stride of 2, a list of five particles draws numbers 0, 2 and 4.
    for (size_t i = 0; i < list.size(); i += stride) {
      const Particle& p = list[i];
      // Particles simulated in the system's own space move with it, so they are brought into the
      // world here.
      Vector3 pos = ps->simulateInWorldSpace ? p.position : t->TransformPoint(p.position);
      float d[8] = {pos.x, pos.y, pos.z, p.size, p.color.r, p.color.g, p.color.b, p.color.a};
      particleData_.insert(particleData_.end(), d, d + 8);
    }
  }
  if (particleData_.empty()) return;
  particleProgram_.Use();
  SetSceneUniforms(particleProgram_, view);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleData_.size() * 4), particleData_.data(), GL_STREAM_DRAW);
  glBindVertexArray(particleVao_);
  glDisable(GL_CULL_FACE);
  GLsizei n = GLsizei(particleData_.size() / 8);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
  glEnable(GL_CULL_FACE);
  ++stats.drawCalls;
  stats.particles += n;
}

void GlRenderer::DrawUi(int width, int height, const SpriteBatch& ui, RenderStats& stats) {
  stats.uiQuads = int(ui.quadCount());
  if (ui.commands().empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui.vertices().size() * sizeof(UiVertex)), ui.vertices().data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ui.indices().size() * 4), ui.indices().data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  int uiVariant = -1;
  for (const UiDrawCommand& c : ui.commands()) {
    if (c.indexCount == 0) continue;
    if (c.clip.width >= 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The program that does only the sums this command's quads need.
    const int variant = (c.texture ? 4 : 0) | (c.shapes & (kUiRounded | kUiRadial));
    if (variant != uiVariant) {
      uiVariant = variant;
      const GlProgram& p = uiPrograms_[variant];
      p.Use();
      glUniform2f(p.Uniform("uScreen"), float(width), float(height));
      if (c.texture) glUniform1i(p.Uniform("uTexture"), 0);
    }
    glBindTexture(GL_TEXTURE_2D, c.texture ? TextureFor(c.texture) : whiteTexture_);
    glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(size_t(c.firstIndex) * 4));
    ++stats.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Copies the window's last frame into a picture, and returns false before any frame with a size
// has been drawn. Call it after RenderFrame and before the buffers are swapped, as the back
// buffer's content is undefined after a swap.
bool GlRenderer::CaptureFrame(Texture2D& into) {
  int w = frameWidth_, h = frameHeight_;
  if (w <= 0 || h <= 0) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  readBuffer_.resize(size_t(w) * size_t(h) * 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer_.data());
  into.Resize(w, h, TextureFormat::RGBA32);
  size_t stride = size_t(w) * 4;
  // OpenGL's rows run bottom up; pictures are stored top row first.
  for (int y = 0; y < h; ++y)
    std::memcpy(&into.pixels[size_t(y) * stride], &readBuffer_[size_t(h - 1 - y) * stride], stride);
  // The window has no use for alpha; a screenshot should not come out see-through.
  for (size_t i = 3; i < into.pixels.size(); i += 4) into.pixels[i] = 255;
  into.Apply();
  return true;
}

// Copies a rectangle of a render texture into a picture. The rectangle's y counts from the bottom,
// as OpenGL's does, while the picture is stored top row first. It returns false if nothing has
// been rendered yet or the rectangle is empty or reaches outside.
bool GlRenderer::ReadPixels(const RenderTexture& rt, int x, int y, int w, int h, Texture2D& into) {
  GpuTarget* t = TargetFor(rt, false);
  // Tested against the target's allocated size, which can differ from the render texture's after a
  // resize that no camera has drawn yet.
  if (!t || rt.renderedFrames == 0 || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > t->width || y + h > t->height)
    return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  readBuffer_.resize(size_t(w) * size_t(h) * 4);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer_.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  TextureFormat f = into.format();
  // The picture keeps its own format, and its storage is replaced only when the size differs.
  if (into.width() != w || into.height() != h) into.Resize(w, h, f);
  int bpp = into.bytesPerPixel();
  for (int row = 0; row < h; ++row) {
    const uint8_t* src = &readBuffer_[size_t(h - 1 - row) * size_t(w) * 4];
    uint8_t* dst = &into.pixels[size_t(row) * size_t(w) * size_t(bpp)];
    for (int i = 0; i < w; ++i) {
      // Takes the first bytes of each RGBA pixel, so a three-byte format drops the alpha. This
      // holds only for formats of at most four bytes that start in the same channel order.
      std::memcpy(dst + size_t(i) * size_t(bpp), src + size_t(i) * 4, size_t(bpp));
    }
  }
  into.Apply();
  return true;
}

}  // namespace velmora
