// The OpenGL 3.3 back end behind RenderSystem: GPU copies of meshes,
// textures and render targets, the programs, and the passes of a frame.
// Private to the renderer: includes OpenGL.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderQueue.h"
#include "engine/render/RenderStats.h"
#include "engine/render/gl/GlProgram.h"

namespace velmora {

class Camera;
class Mesh;
class Material;
class RenderTexture;
class SpriteBatch;
class Texture2D;
struct UiTexture;

class GlRenderer {
 public:
  bool Init(std::string& error);
  void Shutdown();
  void RenderFrame(int width, int height, const SpriteBatch& ui, RenderStats& stats);
  bool CaptureFrame(Texture2D& into);
  bool ReadPixels(const RenderTexture& target, int x, int y, int w, int h, Texture2D& into);

 private:
  struct GpuGeometry {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint32_t version = 0;
    bool opaqueColors = true;  // no vertex colour lets the background through
  };
  // A mesh as uploaded: with its own normals for soft materials, faceted
  // (every vertex carrying its triangle's normal) for flat ones, and as
  // bare positions, each shared by all the triangles that meet there, for
  // what lies past the fog's end; each made on first use.
  enum class Shape { smooth, faceted, positions };
  struct GpuMesh {
    GpuGeometry smooth, faceted, positions;
  };
  struct GpuTexture {
    GLuint id = 0;
    uint32_t version = 0;
  };
  struct GpuTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };

  void RenderCamera(Camera& camera, int width, int height, RenderStats& stats);
  void BakeSky(const Material& sky);
  void DrawSky(const CameraView& view, const Camera& camera, RenderStats& stats);
  void DrawBatches(const CameraView& view, bool transparent, RenderStats& stats);
  void DrawShadows(const CameraView& view, RenderStats& stats);
  void DrawParticles(const CameraView& view, RenderStats& stats);
  void DrawUi(int width, int height, const SpriteBatch& ui, RenderStats& stats);
  void Submitted(int triangles);
  void SetSceneUniforms(const GlProgram& p, const CameraView& view);
  const GpuGeometry& Upload(const Mesh& mesh, Shape shape);
  GLuint TextureFor(const UiTexture& texture);
  GpuTarget* TargetFor(const RenderTexture& target, bool create);
  void Delete(GpuMesh& mesh);
  void SweepDeadResources();

  // By shading (flat, soft) and the fog the objects drawn meet (none,
  // some, only fog); and for the shapes of what lies past the fog's end.
  GlProgram meshPrograms_[2][3], foggedProgram_;
  GlProgram skyProgram_, skyBakeProgram_, particleProgram_, shadowProgram_;
  GlProgram uiPrograms_[8];  // GlShaderSources::UiVariant
  // The sky's colours by azimuth and elevation, drawn again when they change.
  GLuint skyTexture_ = 0, skyFbo_ = 0;
  float skyBaked_[13] = {};
  bool skyValid_ = false;
  GLuint emptyVao_ = 0;     // for the sky's vertex-less triangle
  GLuint instanceVbo_ = 0;  // view times model matrices of a camera's batches
  GLuint cornerVbo_ = 0;    // the unit quad of billboards and shadows
  GLuint particleVao_ = 0, particleVbo_ = 0;
  GLuint shadowVao_ = 0, shadowVbo_ = 0;
  GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  GLuint whiteTexture_ = 0;

  std::unordered_map<uint64_t, GpuMesh> meshes_;  // by the mesh's instance id
  std::unordered_map<uint64_t, GpuTexture> textures_;
  std::unordered_map<uint64_t, GpuTarget> targets_;

  RenderQueue queue_;
  std::vector<Matrix4x4> modelView_;
  std::vector<std::pair<uint32_t, uint32_t>> fogParts_;  // per batch, see DrawBatches
  std::vector<float> particleData_;
  std::vector<float> shadowData_;
  std::vector<uint8_t> readBuffer_;
  std::vector<Camera*> cameras_;
  int frame_ = 0;
  int flushTriangles_ = 0;  // 0: no flushes within a frame
  int trianglesSinceFlush_ = 0;
  int frameWidth_ = 0, frameHeight_ = 0;  // of the last frame drawn
};

}  // namespace velmora
