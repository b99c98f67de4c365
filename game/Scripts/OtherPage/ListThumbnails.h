// The pictures of the hero and hoverboard lists: each catalogue model drawn
// once into a small picture by a camera of its own (render to texture), read
// back and shown by the list entry's image, so every entry shows its own
// hero or board and the scroll view clips it like any picture. One model a
// frame, far from everything else the game draws; the pictures are kept in
// PictureSprites, so a later visit shows them at once. Without a renderer
// (headless) nothing is drawn and the entries keep their icons.
#pragma once

#include <deque>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace velmora {

class GameObject;
class Image;

class ListThumbnails {
 public:
  // The picture of `model` (a catalogue template) for `image`: at once when
  // it was drawn before, else as soon as its turn comes.
  void Request(Image* image, GameObject* model, bool hero, const std::string& code);
  // Called every frame by the page that shows the lists.
  void Step();
  // Drops what is queued and the model being drawn (the page closes).
  void Cancel();

 private:
  struct Job {
    Ref<Image> image;
    Ref<GameObject> model;
    bool hero = true;
    std::string key;
  };
  void Finish(const Job& job);
  std::deque<Job> queue_;
  Ref<GameObject> camera_, shown_;
  uint32_t framesAtPlacing_ = 0;
};

}  // namespace velmora
