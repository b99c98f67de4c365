// Clips what is drawn under the object to its rect, without needing a
// graphic of its own: the viewport of a scroll view. Pointers outside it
// do not reach the objects under it.
#pragma once

#include "engine/core/Component.h"

namespace velmora {

class RectMask2D final : public Component {};

}  // namespace velmora
