/*
 * Counts a number down by one per call and shows it in the Text on the same object; at zero it
 * sets the time scale to 1, hides the box and destroys its own object.
 */
#include "game/Scripts/MainGame/UpdateCountTime.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace velmora {

void UpdateCountTime::Reflect(TypeBuilder<UpdateCountTime>& t) {
  t.Field<&UpdateCountTime::parentMe>("parentMe");
  t.Field<&UpdateCountTime::timeBegin>("timeBegin");
  t.Method<&UpdateCountTime::UpdateValueCount>("UpdateValueCount");
}

void UpdateCountTime::Start() {
  myText = GetComponent<Text>();
  if (Text* t = myText.Get()) t->text = std::to_string(timeBegin);
}

// With timeBegin at 3, Start shows 3 and the calls show 2, 1 and 0; the third call ends the count.
void UpdateCountTime::UpdateValueCount() {
  timeBegin -= 1;
  if (Text* t = myText.Get()) t->text = std::to_string(timeBegin);
  if (timeBegin > 0) return;
  Time::SetTimeScale(1);
  if (GameObject* box = parentMe.Get()) box->SetActive(false);
  Destroy(gameObject());
}

}  // namespace velmora
