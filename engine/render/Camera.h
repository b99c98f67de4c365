// A viewpoint: what it sees (culling mask of layers), how (perspective
// field of view or orthographic size, near and far planes), what fills the
// background and where it draws: the window, or a RenderTexture target.
//
// Cameras with a target draw first, then the window's cameras in order of
// depth, lower first, each on top of the one before.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/EnabledList.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/RenderTexture.h"

namespace velmora {

enum class CameraClearFlags : int { Skybox = 0, SolidColor = 1, Depth = 2, Nothing = 3 };
VELMORA_ENUM_NAMES(CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing");

class Camera final : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  int cullingMask = -1;  // bit n: sees layer n; -1 sees everything
  float depth = 0;
  Ref<RenderTexture> targetTexture;

  static void Reflect(TypeBuilder<Camera>& t);

  void OnEnable() override;
  void OnDisable() override;

  bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && ((uint32_t(cullingMask) >> layer) & 1u) != 0; }

  Matrix4x4 ViewMatrix() const;
  Matrix4x4 ProjectionMatrix(float aspect) const;

  // Enabled cameras on active objects, in no particular order.
  static const std::vector<Camera*>& allCameras() { return list_.items(); }
  // The order in which they draw: targets first, then by depth.
  static void DrawOrder(std::vector<Camera*>& out);

 private:
  static inline EnabledList<Camera> list_;
  int32_t listIndex_ = -1;
};

}  // namespace velmora
