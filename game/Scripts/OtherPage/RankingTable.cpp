#include "game/Scripts/OtherPage/RankingTable.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/Modules.h"

namespace velmora::RankingTable {

namespace {

template <class T>
T* ChildComponent(GameObject* parent, const char* name) {
  GameObject* c = parent ? Modules::GetChildObject(parent, name) : nullptr;
  return c ? c->GetComponent<T>() : nullptr;
}

}  // namespace

bool Build(const Slots& s, const std::vector<ScoreProtocol::Row>& rows,
           const std::function<void(const std::string&, int, Image*)>& loadAvatar) {
  if (!s.listTemp) return false;
  s.listAvatar->clear();
  if (GameObject* old = s.panelTop->Get()) {
    // Out of the container at once, so the new list is alone in it even
    // before the old one is gone at the end of the frame.
    old->transform()->SetParent(nullptr, false);
    Destroy(old);
  }
  Transform* container = s.parentList ? s.parentList->transform() : nullptr;
  GameObject* list = Instantiate(s.listTemp, container, false);
  list->SetActive(true);
  *s.panelTop = list;
  GameObject* content = Modules::GetChildObject(list, "Content");
  GameObject* item = content ? Modules::GetChildObject(content, "Item") : nullptr;
  // With no rows there is no first row to fill the template's.
  if (item && rows.empty()) item->SetActive(false);
  // The downloads start once every row is made: a download under way
  // changes its row's picture, and the later rows are copies of the first.
  std::vector<std::pair<size_t, Ref<Image>>> avatars;
  for (size_t i = 0; item && i < rows.size(); ++i) {
    const ScoreProtocol::Row& r = rows[i];
    GameObject* row = item;
    if (i > 0) {
      row = Instantiate(item, content->transform(), false);
      if (i % 2 == 1)
        if (auto* background = row->GetComponent<Image>()) background->color = Modules::colorListLine;
    }
    if (auto* t = ChildComponent<Text>(row, "Name")) t->text = r.name;
    s.listAvatar->emplace_back();
    if (auto* avatar = ChildComponent<Image>(row, "Avatar")) avatars.emplace_back(i, avatar);
    if (auto* t = ChildComponent<Text>(row, "Score")) t->text = r.score;
    if (auto* t = ChildComponent<Text>(row, "Index")) t->text = std::to_string(i + 1);
  }
  if (loadAvatar)
    for (auto& [i, avatar] : avatars)
      if (Image* image = avatar.Get()) loadAvatar(rows[i].avatar, int(i), image);
  if (auto* rect = list->GetComponent<RectTransform>())
    rect->SetLocalPosition(s.point);
  else
    list->transform()->SetLocalPosition(s.point);
  return true;
}

namespace {

// While a row's picture is on its way the row's image is empty, so that
// the loading indicator over it (which goes once the image shows a
// picture) stays; a download that fails, or stops with its page, gives
// the row its template picture back.
struct AvatarLoading {
  Ref<Image> avatar;
  Ref<Sprite> templatePicture;
  bool arrived = false;

  explicit AvatarLoading(Ref<Image> image) : avatar(image) {
    if (Image* i = avatar.Get()) {
      templatePicture = i->sprite;
      i->sprite = {};
    }
  }
  ~AvatarLoading() {
    if (arrived) return;
    if (Image* i = avatar.Get(); i && !i->sprite) i->sprite = templatePicture;
  }
  AvatarLoading(const AvatarLoading&) = delete;
  AvatarLoading& operator=(const AvatarLoading&) = delete;
};

}  // namespace

Routine LoadAvatar(std::string url, int index, Ref<Image> avatar, std::vector<Ref<Sprite>>* listAvatar) {
  if (!ScoreProtocol::IsAvatarLink(url)) co_return;
  AvatarLoading loading(avatar);
  co_await ScoreProtocol::LoadAvatar(std::move(url), [&loading, avatar, index, listAvatar](Ref<Sprite> sprite) {
    // The row may have gone with a newer table while the picture came.
    Image* image = avatar.Get();
    if (!image || image->gameObject()->IsDestroyRequested()) return;
    image->sprite = sprite;
    loading.arrived = true;
    if (index >= 0 && size_t(index) < listAvatar->size()) (*listAvatar)[size_t(index)] = sprite;
  });
}

bool AnsweredEmpty(const std::string& error, const std::string& text) {
  // A failed transfer reads as an empty text; only the service says "null".
  return error.empty() && text == "null";
}

}  // namespace velmora::RankingTable
