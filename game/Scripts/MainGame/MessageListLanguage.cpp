#include "game/Scripts/MainGame/MessageListLanguage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/Generals/AllLanguages.h"
#include "game/Scripts/Generals/Modules.h"
#include "game/Scripts/MainGame/MenuBoxText.h"
#include "game/Scripts/MainGame/PageMainGame.h"
#include "game/Scripts/OtherPage/ButtonLanguage.h"

namespace velmora {

void MessageListLanguage::Reflect(TypeBuilder<MessageListLanguage>& t) {
  t.Field<&MessageListLanguage::settingBox>("settingBox");
  t.Field<&MessageListLanguage::pauseBox>("pauseBox");
  t.Field<&MessageListLanguage::contentList>("contentList");
  t.Field<&MessageListLanguage::textTitle>("textTitle");
  t.Field<&MessageListLanguage::colorRowNormal>("colorRowNormal");
  t.Field<&MessageListLanguage::colorRowChosen>("colorRowChosen");
  t.Method<&MessageListLanguage::StartShowMessage>("StartShowMessage");
  t.Method<&MessageListLanguage::ChangeLanguage>("ChangeLanguage");
  t.Method<&MessageListLanguage::CloseListLanguage>("CloseListLanguage");
}

void MessageListLanguage::OnEnable() { TraceBox(gameObject(), true); }
void MessageListLanguage::OnDisable() {
  TraceBox(gameObject(), false);
}

void MessageListLanguage::Update() {
  if (TakeBackKey()) CloseListLanguage();
}

void MessageListLanguage::StartShowMessage() {
  SetPhrase(textTitle.Get(), AllLanguages::menuLanguage);
  GameObject* content = contentList.Get();
  if (!content) return;
  GameObject* item = nullptr;
  // Keeps the first child named "Item" and destroys the others, so rows from an earlier opening do
  // not pile up.
  for (int c = 0; c < content->childCount(); ++c) {
    GameObject* child = content->childObject(c);
    if (child->name() == "Item" && !item)
      item = child;
    else
      Destroy(child);
  }
  if (!item) return;  // no row template: nothing to list
  bool first = true;
  for (size_t i = 0; i < AllLanguages::listSupport.size(); ++i) {
    // Unsupported languages get no row, but the index still counts them: with support on, off, on,
    // the two rows carry 0 and 2.
    if (!AllLanguages::listSupport[i]) continue;
    // The template itself is the first row, so a list always has its
    // template in place for the next opening.
    GameObject* row = first ? item : Instantiate(item, content->transform());
    first = false;
    int index = int(i);
    if (GameObject* avatar = Modules::GetChildObject(row, "Avatar"))
      if (Image* img = avatar->GetComponent<Image>()) {
        if (i < AllLanguages::listIconLang.size()) img->sprite = AllLanguages::listIconLang[i];
        img->SetEnabled(bool(img->sprite));  // no flag rather than a blank plate
      }
    if (GameObject* name = Modules::GetChildObject(row, "Name"))
      if (Text* t = name->GetComponent<Text>()) {
        // Name and font are looked up by the row's own index, not by the language in use.
        t->text = AllLanguages::Get(AllLanguages::listLanguage, index);
        t->font = AllLanguages::Get(AllLanguages::listFontLangA, index);
      }
    // Later rows are cloned from the template after it has been filled, so the colour is set on
    // each row either way; otherwise a chosen first row would pass its colour on.
    if (Image* plate = row->GetComponent<Image>())
      plate->color = index == Modules::indexLanguage ? colorRowChosen : colorRowNormal;
    if (auto* button = row->GetComponent<ButtonLanguage>()) {
      button->indexLang = index;
      button->listLanguageBox = gameObject();
    }
  }
}

void MessageListLanguage::ChangeLanguage(int indexLang) {
  // A row only ever names a listed language; anything else changes nothing.
  if (indexLang < 0 || size_t(indexLang) >= AllLanguages::listLangShort.size()) return;
  if (size_t(indexLang) < AllLanguages::listSupport.size() && !AllLanguages::listSupport[size_t(indexLang)]) return;
  Modules::indexLanguage = indexLang;
  // The player's own choice: the system language no longer replaces it at
  // the next start.
  Modules::autoCheckLang = 0;
  Modules::SaveCheckLanguage();
  Modules::SaveSettingValue();
  if (GameObject* box = settingBox.Get()) box->SendMessage("StartShowMessage");
  if (PageMainGame* page = PageMainGame::Instance()) page->ChangeAllLanguage();
  // The pause box may lie under the settings box during a run.
  if (GameObject* box = pauseBox.Get(); box && box->activeSelf()) box->SendMessage("ChangeAllLanguage");
  CloseListLanguage();
}

// ChangeLanguage ends here too, so choosing a row also plays the button sound.
void MessageListLanguage::CloseListLanguage() {
  CloseMenuBox(gameObject());
  PlayMenuButtonSound();
}

}  // namespace velmora
