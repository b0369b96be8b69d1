#pragma once
#include <cstdint>

// The colour of the exit overlay at fraction f of the fade, as 32-bit ARGB:
// red with rising opacity up to 0.6, then the red darkens to black.
// 0 (draw nothing) for f <= 0.
std::uint32_t ExitFadeColor(double f);
