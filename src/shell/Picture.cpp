/*
 * Decodes a picture into BGRA pixels with the top row first and draws it stretched onto a pane.
 * LoadFromMemory works on a temporary DevIL image and hands over the pixels only once every step
 * has succeeded. Render therefore finds either a complete picture or none.
 */
#include "shell/Picture.h"

#include <IL/il.h>

#include <cstring>

#include "graphics/ImageCheck.h"

bool CPicture::LoadFromMemory(const void* bytes, std::uint32_t size) {
    // Only JPEG and DDS files that hold what they claim reach the decoder;
    // its readers for other formats do not all return on damaged data.
    if (bytes == nullptr || !MayDecodeImage(bytes, size)) return false;
    ilInit();  // the preview decodes before anything else has started the decoder
    ILuint image = 0;
    ilGenImages(1, &image);
    // The il calls below work on the bound image, not on a handle passed to them. Every way out
    // from here on must delete it.
    ilBindImage(image);
    if (ilLoadL(IL_TYPE_UNKNOWN, bytes, size) != IL_TRUE) {
        ilDeleteImages(1, &image);
        return false;
    }
    auto decoded = std::make_unique<PreviewImage>();
    decoded->width = ilGetInteger(IL_IMAGE_WIDTH);
    decoded->height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (decoded->width <= 0 || decoded->height <= 0) {
        ilDeleteImages(1, &image);
        return false;
    }
    const std::size_t pitch = static_cast<std::size_t>(decoded->width) * 4;
    decoded->bgra.resize(pitch * static_cast<std::size_t>(decoded->height));
    const bool copied = ilCopyPixels(0, 0, 0, decoded->width, decoded->height, 1, IL_BGRA, IL_UNSIGNED_BYTE,
                                     decoded->bgra.data()) != 0;
    // Has to be asked before the image is deleted, because it queries the bound image.
    const bool bottomUp = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT;
    ilDeleteImages(1, &image);
    if (!copied) return false;
    if (bottomUp) {
        std::vector<std::uint8_t> row(pitch);
        // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and row 2
        // stays in place.
        for (std::int32_t top = 0, bottom = decoded->height - 1; top < bottom; ++top, --bottom) {
            std::uint8_t* a = decoded->bgra.data() + pitch * static_cast<std::size_t>(top);
            std::uint8_t* b = decoded->bgra.data() + pitch * static_cast<std::size_t>(bottom);
            std::memcpy(row.data(), a, pitch);
            std::memcpy(a, b, pitch);
            std::memcpy(b, row.data(), pitch);
        }
    }
    picture = std::move(decoded);
    return true;
}

bool CPicture::Render(PreviewSystem& system, PreviewPane* pane, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) {
    if (pane == nullptr || !picture) return false;
    if (!pane->DrawImage(*picture, x, y, width, height)) {
        system.ShowMessage("Can not allocate enough memory\t", "CPicture Error");
        return false;
    }
    return true;
}
