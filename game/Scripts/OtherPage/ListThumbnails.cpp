/*
 * Turns catalogue models into list pictures, one model at a time. Request answers from
 * PictureSprites when it can and otherwise queues a job. Step, run every frame, clones the front
 * job's model in front of a private camera, waits for it to be drawn, lets Finish read the picture
 * back, and moves on to the next job. While shown_ is set, the front of queue_ is the job it
 * belongs to, so both must change together.
 */
#include "game/Scripts/OtherPage/ListThumbnails.h"

#include <cstdint>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/picture/PictureSprites.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/HeroController.h"

namespace velmora {

namespace {

// Far beyond every camera's far plane, so only the thumbnail camera sees it.
const Vector3 kPlace{5000, -500, 0};
// The camera clears to this colour, which no lit model shows; its pixels
// become transparent (the render target keeps no alpha of its own).
constexpr uint8_t kKey[3] = {255, 0, 255};

RenderTexture* Target() { return Assets::Find<RenderTexture>("ListThumbnail"); }

}  // namespace

void ListThumbnails::Request(Image* image, GameObject* model, bool hero, const std::string& code) {
  if (!image || !model) return;
  // The prefix keeps a hero and a board with the same code apart: code "3" gives ListThumbHero3 or
  // ListThumbSkis3.
  std::string key = std::string(hero ? "ListThumbHero" : "ListThumbSkis") + code;
  if (Ref<Sprite> s = PictureSprites::Find(key)) {
    image->sprite = s;
    return;
  }
  if (!RenderSystem::active() || !Target()) return;
  queue_.push_back({image, model, hero, key});
}

// The queue and the clone go together: Step reads queue_.front() whenever shown_ is set, which is
// undefined on an empty queue. The camera is only switched off, ready for reuse.
void ListThumbnails::Cancel() {
  queue_.clear();
  if (GameObject* g = shown_.Get()) Destroy(g);
  shown_ = nullptr;
  if (GameObject* c = camera_.Get()) c->SetActive(false);
}

void ListThumbnails::Step() {
  RenderTexture* target = Target();
  if (!target) return;
  if (GameObject* shown = shown_.Get()) {
    // Read back once the camera has drawn it twice (the first picture may
    // be of the pose before its animation was applied).
    if (target->renderedFrames < framesAtPlacing_ + 2) return;
    // Finish works on a reference into the queue, so the job is popped only afterwards. The same
    // call then goes on to place the next model.
    Finish(queue_.front());
    Destroy(shown);
    shown_ = nullptr;
    queue_.pop_front();
  }
  while (!queue_.empty() && (!queue_.front().image || !queue_.front().model)) queue_.pop_front();
  if (queue_.empty()) {
    if (GameObject* c = camera_.Get()) c->SetActive(false);
    return;
  }
  if (!camera_) {
    GameObject* c = GameObject::Create("ListThumbnailCamera");
    auto* cam = c->AddComponent<Camera>();
    cam->fieldOfView = 30;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 20;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {kKey[0] / 255.0f, kKey[1] / 255.0f, kKey[2] / 255.0f, 1};
    // The clone is moved to this layer below; on another layer the camera would skip it.
    cam->cullingMask = int(LayerMask::GetMask({"VAV-Hero"}));
    cam->targetTexture = target;
    camera_ = c;
  }
  const Job& job = queue_.front();
  GameObject* camera = camera_.Get();
  camera->SetActive(true);
  GameObject* g = Instantiate(job.model.Get(), kPlace, Quaternion::identity(), nullptr);
  Modules::SetLayer(g, "VAV-Hero", true);
  if (job.hero) {
    g->transform()->SetRotation(Quaternion::Euler({0, 160, 0}));
    if (auto* h = g->GetComponent<HeroController>()) {
      h->SetupShowMenu(2);
      h->CallAniMenu(h->aniIdleMenu.Get(), 1, true);
      for (auto& hide : h->listObjectHide)
        if (GameObject* o = hide.Get()) o->SetActive(false);
    }
    // The whole figure, a little from above.
    camera->transform()->SetPosition(kPlace + Vector3{0, 1.1f, -3.6f});
    camera->transform()->SetRotation(Quaternion::Euler({6, 0, 0}));
  } else {
    g->transform()->SetRotation(Quaternion::Euler({50, -215, -10}));
    camera->transform()->SetPosition(kPlace + Vector3{0, 0.2f, -3.0f});
    camera->transform()->SetRotation(Quaternion::Euler({3, 0, 0}));
  }
  shown_ = g;
  // The count to wait from: placed at 40, the model is read back once renderedFrames reaches 42.
  framesAtPlacing_ = target->renderedFrames;
}

void ListThumbnails::Finish(const Job& job) {
  RenderTexture* target = Target();
  Image* image = job.image.Get();
  // If the list entry has gone meanwhile, nothing is stored, and a later request draws the model
  // again.
  if (!target || !image) return;
  Texture2D pixels(target->width, target->height, TextureFormat::RGBA32);
  if (!RenderSystem::ReadPixels(*target, 0, 0, target->width, target->height, pixels)) return;
  Picture picture;
  picture.width = pixels.width();
  picture.height = pixels.height();
  picture.rgba = std::move(pixels.pixels);
  // Four bytes a pixel: one equal to the key, 255, 0, 255, becomes 0, 0, 0, 0, and other pixels
  // keep their values.
  for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    uint8_t* p = &picture.rgba[i];
    if (p[0] == kKey[0] && p[1] == kKey[1] && p[2] == kKey[2]) p[0] = p[1] = p[2] = p[3] = 0;
  }
  if (Ref<Sprite> s = PictureSprites::Put(job.key, std::move(picture))) image->sprite = s;
}

}  // namespace velmora
