/*
 * Walks the active canvases depth-first and lets each enabled graphic append itself to the cleared
 * list. A canvas is laid out before its walk, because drawing reads the rects that layout sets.
 * The context is passed by value, so a mask narrows the clip for its own subtree and leaves
 * siblings alone.
 */
#include "engine/ui/UIDrawListBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace velmora {

void UIDrawListBuilder::Build(UIDrawList& out) {
  out.Clear();
  for (Canvas* c : Canvas::ActiveCanvases()) {
    if (!c->gameObject()->activeInHierarchy()) continue;
    c->UpdateLayout();
    UIDrawContext ctx;
    ctx.list = &out;
    Visit(c->gameObject(), ctx);
  }
}

void UIDrawListBuilder::Visit(const GameObject* g, UIDrawContext ctx) {
  if (!g->activeSelf()) return;
  const Mask* mask = g->GetComponent<Mask>();
  const RectMask2D* rectMask = g->GetComponent<RectMask2D>();
  bool masking = (mask && mask->enabled()) || (rectMask && rectMask->enabled());
  const Graphic* graphic = g->GetComponent<Graphic>();
  // Runs before the clip is narrowed, so a mask's own graphic is cut only by the masks above it.
  if (graphic && graphic->enabled() && !(mask && mask->enabled() && !mask->showMaskGraphic)) graphic->Populate(ctx);
  if (masking) {
    if (const RectTransform* rt = g->GetComponent<RectTransform>()) {
      UIRect r = rt->ScreenRect();
      // Nested masks keep their overlap: x 0..100 and 50..200 leave 50..100.
      ctx.clip = ctx.clipped ? ctx.clip.Intersect(r) : r;
      ctx.clipped = true;
    }
  }
  for (int i = 0, n = g->childCount(); i < n; ++i) Visit(g->childObject(i), ctx);
  // The caret goes over the field's text, which is one of its children.
  if (const InputField* field = g->GetComponent<InputField>(); field && field->isFocused()) field->PopulateCaret(ctx);
}

}  // namespace velmora
