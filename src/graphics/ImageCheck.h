#pragma once
// Which image bytes may reach the decoder at all. The archive holds JPEG and
// DDS files only; the decoder would also take a dozen other formats on its
// own detection, and some of its readers for those loop forever or overrun on
// a damaged file (an icon-set chunk of length 0 never ends). So only a JPEG,
// or a DDS whose header its bytes back up, is decoded, and only within the
// pixel budget below. Pure: no decoder, no platform.
#include <cstddef>
#include <cstdint>

// The frame size a JPEG declares in its first start-of-frame segment. False
// when the bytes are no JPEG or end before that segment.
bool JpegFrameSize(const void* bytes, std::size_t size, std::uint32_t* width, std::uint32_t* height);

// The most a picture may decode to: no side longer than 4096 pixels and no
// more than 4096 x 4096 pixels in all (a DDS's volume slices and cube faces
// counted). The largest picture shipped is 1024 x 768. A JPEG of 46 KB that
// claims 16384 x 16384 has the decoder allocate and fill 3 GB for 11 seconds.
constexpr std::uint32_t kMaxPictureSide = 4096;
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{kMaxPictureSide} * kMaxPictureSide;

// True for a JPEG whose markers lead to a frame of at least a pixel and whose
// segments are all there (to the end of the image, or up to bytes that end
// inside a scan's data), and for a sound DDS, when either claims no more than
// the budget above.
bool MayDecodeImage(const void* bytes, std::size_t size);
