#pragma once
// The preview mode: the splash picture stretched over a child of the pane
// that the display settings hand over by number, until that pane goes away.
#include <cstdint>

#include "assets/ResourceArchive.h"
#include "platform/PreviewWindow.h"

// False when no window was made (no usable window number, or the picture
// could not be loaded); true after the window was destroyed again.
bool RunPreview(PreviewSystem& system, CResourceArchive& archive, std::int32_t windowNumber);
