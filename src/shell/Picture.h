#pragma once
// The splash picture of the preview pane: decoded once from bytes in memory,
// drawn stretched into a rectangle of the pane as often as it is asked.
#include <cstdint>
#include <memory>

#include "platform/PreviewWindow.h"

class CPicture {
public:
    CPicture() = default;
    virtual ~CPicture() = default;
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // True when a picture was decoded. Called once on a new object.
    bool LoadFromMemory(const void* bytes, std::uint32_t size);
    // True when the picture was drawn into (x, y, width, height) of the pane;
    // on failure the error message is shown.
    bool Render(PreviewSystem& system, PreviewPane* pane, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height);

    // Absent until a successful load.
    std::unique_ptr<PreviewImage> picture;
};
