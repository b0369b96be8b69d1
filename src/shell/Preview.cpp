#include "shell/Preview.h"

#include <memory>

#include "shell/Picture.h"

namespace {

// What the pane's window procedure did on creation: the picture is decoded
// here, once, and a picture that cannot be had refuses the window.
std::unique_ptr<CPicture> CreatePicture(CResourceArchive& archive) {
    auto picture = std::make_unique<CPicture>();
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    if (archive.FindEntry("splash_small.jpg", &bytes, &size) && picture->LoadFromMemory(bytes, size)) return picture;
    return nullptr;
}

void Paint(PreviewSystem& system, PreviewPane& pane, CPicture* picture) {
    std::int32_t width = 0, height = 0;
    if (pane.GetClientSize(&width, &height) && picture != nullptr)
        picture->Render(system, &pane, 0, 0, width, height);
}

}  // namespace

bool RunPreview(PreviewSystem& system, CResourceArchive& archive, std::int32_t windowNumber) {
    // Window number 0 names no pane: there is nothing to be a child of.
    if (windowNumber <= 0) return false;
    const auto parent = static_cast<WindowHandle>(windowNumber);
    Rect rect;
    if (!system.GetWindowRect(parent, &rect)) return false;

    std::unique_ptr<CPicture> picture = CreatePicture(archive);
    // The picture keeps its own pixels; the archive's copy of the file would
    // only sit in memory for as long as the pane lives.
    archive.Close();
    if (!picture) return false;
    std::unique_ptr<PreviewPane> pane =
        system.CreateChild(parent, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
    if (!pane) return false;
    pane->Show();

    while (pane->WaitEvent() != PreviewEvent::Gone) Paint(system, *pane, picture.get());
    picture.reset();
    return true;
}
