#pragma once
// Which image bytes may reach the decoder at all. The archive holds JPEG and
// DDS files only; the decoder would also take a dozen other formats on its
// own detection, and some of its readers for those loop forever or overrun on
// a damaged file (an icon-set chunk of length 0 never ends). So only a JPEG
// of a sane size, or a DDS whose header its bytes back up, is decoded. Pure:
// no decoder, no platform.
#include <cstddef>
#include <cstdint>

// The frame size a JPEG declares in its first start-of-frame segment. False
// when the bytes are no JPEG or end before that segment.
bool JpegFrameSize(const void* bytes, std::size_t size, std::uint32_t* width, std::uint32_t* height);

// True for a JPEG whose markers lead to a frame of 1 to 16384 pixels on each
// side, and for a sound DDS. A JPEG that claims a vast frame would have the
// decoder allocate and fill gigabytes from a few bytes of data.
bool MayDecodeImage(const void* bytes, std::size_t size);
