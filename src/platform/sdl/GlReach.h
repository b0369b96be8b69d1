#pragma once
// Where a draw can change the picture, so that the renderer can scissor away
// fragments that would blend to exactly the pixel already there:
// - each texture's texels that are not zero (alpha, and all bits) are found
//   once, when it is uploaded; formats without alpha read alpha 1 everywhere;
// - the stage set-up carries them to the fragment's colour and alpha
//   (MODULATE: both must be non-zero, ADD and the BLEND ops: either; diffuse,
//   factor and complemented arguments may be non-zero anywhere);
// - SRCALPHA over INVSRCALPHA or ONE changes nothing where alpha is zero,
//   ONE/ONE nothing where all of the fragment is zero, ZERO/ONE nothing at
//   all; any other blend, or none, may change every pixel it covers;
// - texture coordinates are followed on the screen only where they are affine
//   (one w per triangle), inside 0..1 when they wrap or mirror (and then only
//   for texels away from the edges, or, wrapping, at one edge: then also a
//   texel's width at the other edge, a second rectangle), and clamped onto
//   zero edge texels; a texel all round covers linear filtering, a pixel all
//   round the rounding.
#include <cstddef>
#include <cstdint>

struct GlDrawState;
struct GlVertex;

// Half-open texel rectangles {x0, y0, x1, y1}, rows as uploaded; empty when
// x0 >= x1.
struct TexelBounds {
    int width = 0, height = 0;
    int alpha[4] = {0, 0, 0, 0};  // texels whose alpha is not zero
    int any[4] = {0, 0, 0, 0};    // texels with any bit of colour or alpha set
};

// bytes: 2 or 4 per texel; alphaMask: the alpha bits of a texel word, 0 when
// the format has none (it then reads alpha 1 everywhere).
TexelBounds FindTexelBounds(int width, int height, int bytes, std::uint32_t alphaMask, const void* pixels);

// The whole texture, for pictures whose texels are not known.
TexelBounds WholeTexture(int width, int height);

// Half-open rectangle of the back buffer in GL window coordinates (y up).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Up to two rectangles of a width x height back buffer, apart from each other,
// outside which the triangles (clip-space, three vertices each) drawn with
// state leave every pixel as it was (the second, or both, empty when fewer
// do); bounds[stage] describes the texture bound there (null: unknown). False
// when nothing smaller than the whole back buffer is known.
bool DrawReach(const GlDrawState& state, const TexelBounds* const bounds[2], const GlVertex* triangles,
               std::size_t vertexCount, int width, int height, PixelRect reach[2]);
