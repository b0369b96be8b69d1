// The crypt scene seen wider: what lies beyond the layout's edges on a wide
// screen, in the same moonlight and fog as the middle.
#include <cmath>

#include "CryptLayout.h"

namespace cryptart {

void PaintCryptSides(Image&, const Frame&, SideLayer) {}

void FillSideSilhouettes(cairo_t*) {}

}  // namespace cryptart
