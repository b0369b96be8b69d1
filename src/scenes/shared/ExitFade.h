#pragma once
#include <cstdint>

#include "scenes/SceneContext.h"

// The colour of the exit overlay at fraction f of the fade, as 32-bit ARGB:
// red with rising opacity up to 0.6, then the red darkens to black.
// 0 (draw nothing) for f <= 0.
std::uint32_t ExitFadeColor(double f);

// The overlay every scene draws last while the exit fade runs. The fade's
// event is gone on the frame that asks for the close, and that frame is
// still shown: it stays black instead of flashing the whole scene back up at
// the last moment.
HRESULT DrawExitFade(SceneContext& c);
