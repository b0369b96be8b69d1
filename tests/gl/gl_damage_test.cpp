// Frames drawn again only where they differ from the last: the damage kept
// on its grid, and on the real backend the same pictures as frames drawn
// whole, frame after frame, with fewer fragments.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "GlRig.h"
#include "platform/sdl/GlDamage.h"

namespace {

using glrig::Rig;

bool Holds(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}

TEST(GlDamage, RectanglesHoldEveryPixelAddedAndNoMoreThanAsked) {
    struct Case {
        const char* name;
        std::vector<PixelRect> added;
        std::size_t most;
    };
    std::vector<PixelRect> scattered;
    std::uint32_t seed = 7;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = static_cast<int>(seed >> 8) % 300, y = static_cast<int>(seed >> 16) % 200;
        scattered.push_back(PixelRect{x, y, x + 3 + i % 7, y + 2 + i % 5});
    }
    const Case cases[] = {
        {"one, off the tile grid", {{17, 5, 40, 9}}, 4},
        {"half outside the picture", {{-30, 190, 20, 260}}, 4},
        {"two far apart stay two", {{0, 0, 8, 8}, {300, 180, 320, 200}}, 4},
        {"forty scattered into three", scattered, 3},
        {"forty scattered into one", scattered, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageRegion damage(320, 200);
        for (const PixelRect& r : c.added) damage.Add(r);
        const std::vector<PixelRect> rects = damage.Rects(c.most);
        ASSERT_FALSE(rects.empty());
        EXPECT_LE(rects.size(), c.most);
        for (const PixelRect& r : rects) {
            EXPECT_GE(r.x0, 0);
            EXPECT_GE(r.y0, 0);
            EXPECT_LE(r.x1, 320);
            EXPECT_LE(r.y1, 200);
        }
        long held = 0, missed = 0;
        for (const PixelRect& a : c.added)
            for (int y = std::max(a.y0, 0); y < std::min(a.y1, 200); ++y)
                for (int x = std::max(a.x0, 0); x < std::min(a.x1, 320); ++x) (Holds(rects, x, y) ? held : missed)++;
        EXPECT_EQ(missed, 0) << held << " held";
    }
    const std::vector<PixelRect> apart = [] {
        DamageRegion d(320, 200);
        d.Add({0, 0, 8, 8});
        d.Add({300, 180, 320, 200});
        return d.Rects(4);
    }();
    EXPECT_EQ(apart.size(), 2u) << "nothing between two changes is drawn again";

    DamageRegion none(320, 200);
    EXPECT_TRUE(none.Rects(4).empty());
    none.Add({400, 0, 500, 10});
    EXPECT_TRUE(none.Rects(4).empty()) << "outside the picture is nothing";
    DamageRegion all(320, 200);
    all.Add({1, 1, 2, 2});
    all.AddAll();
    ASSERT_EQ(all.Rects(4).size(), 1u);
    EXPECT_EQ(all.Rects(4)[0].x1, 320);
    EXPECT_EQ(all.Rects(4)[0].y1, 200);
}

TEST(GlDamage, TriangleReachFollowsTheViewAndTheEye) {
    auto at = [](float x, float y, float z, float w) { return GlVertex{{x, y, z, w}, 0, {0, 0}, {0, 0}}; };
    struct Case {
        const char* name;
        GlVertex v[3];
        PixelRect want;
    };
    const Case cases[] = {
        // x from -0.5 to 0 of 100 pixels is 25..50, y from 0 to 0.5 of 80 is 40..60; a pixel to spare.
        {"on screen", {at(-0.5f, 0, 0, 1), at(0, 0.5f, 0, 1), at(0, 0, 0, 1)}, {24, 39, 51, 61}},
        {"the same, w 2", {at(-1, 0, 0, 2), at(0, 1, 0, 2), at(0, 0, 0, 2)}, {24, 39, 51, 61}},
        {"wholly left of the view", {at(-3, 0, 0, 1), at(-2, 0.5f, 0, 1), at(-1.5f, 0, 0, 1)}, {}},
        {"wholly behind the eye", {at(0, 0, -2, -1), at(0.5f, 0, -2, -1), at(0, 0.5f, -2, -1)}, {}},
        {"one corner behind the eye", {at(0, 0, 0, 1), at(0.5f, 0, 0, 1), at(0, 0.5f, -2, -1)}, {0, 0, 100, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelRect r = TriangleReach(c.v, 100, 80);
        if (c.want.Empty()) {
            EXPECT_TRUE(r.Empty());
            continue;
        }
        EXPECT_EQ(r.x0, c.want.x0);
        EXPECT_EQ(r.y0, c.want.y0);
        EXPECT_EQ(r.x1, c.want.x1);
        EXPECT_EQ(r.y1, c.want.y1);
    }
}

constexpr int kW = 96, kH = 64;
const PixelFormat kArgb = RgbPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);

std::vector<std::uint32_t> Blob(std::uint32_t colour) {
    std::vector<std::uint32_t> words(64, 0);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x) words[static_cast<std::size_t>(y * 8 + x)] = colour;
    return words;
}

struct Drawn {
    std::vector<std::vector<std::uint32_t>> frames;
    std::vector<GLuint> fragments;  // shaded a frame
};

// Ten frames over a noise background, each presented and read back: a
// layer that stays, a sprite that moves, a layer that comes and goes, a
// picture changed under a layer that stays, a clear of a part, the
// background moved so that it no longer covers all (the rest is left as it
// was, and blended over again), a frame drawn in depth and one without the
// background under it.
Drawn Frames(bool damageOnly) {
    Drawn run;
    Rig rig;
    if (!rig.Open(kW, kH, 32)) {
        ADD_FAILURE() << rig.failure;
        return run;
    }
    rig.renderer->redrawDamageOnly = damageOnly;
    Surface* plain = rig.NoisePicture(kW, kH, 99);
    Surface* still = rig.MakeSurface(DDSCAPS_TEXTURE, 8, 8, kArgb, Blob(0xC0F08020u));
    Surface* moving = rig.MakeSurface(DDSCAPS_TEXTURE, 8, 8, kArgb, Blob(0x9020C0F0u));
    if (plain == nullptr || still == nullptr || moving == nullptr) {
        ADD_FAILURE() << "pictures";
        return run;
    }
    rig.Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    rig.device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    rig.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    rig.device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    GLuint query = 0;
    glGenQueries(1, &query);
    for (int frame = 0; frame < 10; ++frame) {
        glBeginQuery(GL_SAMPLES_PASSED, query);
        if (frame != 9) {
            const Rect source{frame == 6 || frame == 7 ? 2 : 0, 0, kW, kH};
            const Rect dest{0, 0, kW - source.left, kH};
            rig.backBuffer->Blt(&dest, plain, &source, DDBLT_WAIT);
        }
        if (frame == 5) {
            // Same vertices, another picture.
            SurfaceDesc locked;
            if (still->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY) == S_OK) {
                const std::vector<std::uint32_t> words = Blob(0xFF30FF30u);
                for (int y = 0; y < 8; ++y)
                    std::memcpy(static_cast<std::uint8_t*>(locked.surface) + y * locked.pitch, &words[static_cast<std::size_t>(y * 8)], 32);
                still->Unlock(nullptr);
            }
        }
        rig.device->BeginScene();
        rig.States({{D3DRENDERSTATE_ZENABLE, 0},
                    {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
                    {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
                    {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}});
        rig.device->SetTexture(0, still);
        rig.Quad(10, 10, 40, 34, 0xFFFFFFFF);
        rig.device->SetTexture(0, moving);
        rig.Quad(84, 0, 100, kH, 0xFFFFFFFF);  // over the columns the moved background leaves as they were
        if (frame == 3 || frame == 4) {
            // Comes, stays a frame, goes: a draw of its own among the others.
            rig.States({{D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE}});
            rig.Quad(60, 30, 90, 60, 0x80FFFFFF);
            rig.States({{D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA}});
        }
        // Opaque, so drawn everywhere it covers: one draw of two sprites, one
        // of them moving (a jump, then back), told apart triangle by triangle.
        rig.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 0}});
        const float x = frame == 2 ? 60.0f : 4.0f + 7.5f * static_cast<float>(frame);
        rig.Quad(x, 40, x + 12, 52, 0xFFFFFFFF);
        rig.Quad(70, 4, 78, 12, 0xFFFFFFFF);
        rig.States({{D3DRENDERSTATE_ALPHABLENDENABLE, 1}});
        if (frame == 8) {
            // Tested depth: drawn whole.
            rig.States({{D3DRENDERSTATE_ZENABLE, 1}, {D3DRENDERSTATE_ZWRITEENABLE, 1}});
            rig.ClearDepth();
            rig.Quad(30, 5, 70, 25, 0xFFFFFFFF, 0.5f);
        }
        rig.device->EndScene();
        if (frame == 6) {
            Rect part{70, 2, 80, 12};
            rig.viewport->Clear2(1, &part, D3DCLEAR_TARGET, 0xFF2040A0u, 1.0f, 0);
        }
        rig.primary->Flip(DDFLIP_WAIT);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint fragments = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &fragments);
        run.fragments.push_back(fragments);
        run.frames.push_back(rig.Pixels());
    }
    glDeleteQueries(1, &query);
    return run;
}

TEST(GlDamage, FramesDrawnWhereTheyChangedMatchFramesDrawnWhole) {
    const Drawn whole = Frames(false);
    const Drawn parts = Frames(true);
    ASSERT_EQ(whole.frames.size(), 10u);
    ASSERT_EQ(parts.frames.size(), 10u);
    for (std::size_t f = 0; f < whole.frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        ASSERT_EQ(whole.frames[f].size(), parts.frames[f].size());
        int differ = 0, first = -1;
        for (std::size_t i = 0; i < whole.frames[f].size(); ++i)
            if (whole.frames[f][i] != parts.frames[f][i] && differ++ == 0) first = static_cast<int>(i);
        EXPECT_EQ(differ, 0) << "the first at (" << first % kW << ", " << first / kW << ")";
    }
    // The frames really differ from each other.
    EXPECT_NE(whole.frames[1], whole.frames[2]);
    EXPECT_NE(whole.frames[4], whole.frames[5]);
    // Where only the sprite moved, less is drawn; the first frame, those
    // not wholly under their background and the one drawn in depth are
    // drawn whole.
    ASSERT_EQ(parts.fragments.size(), 10u);
    for (int f : {1, 2}) EXPECT_LT(parts.fragments[f], whole.fragments[f] * 3 / 4) << "frame " << f;
    for (int f : {0, 6, 7, 8, 9}) EXPECT_EQ(parts.fragments[f], whole.fragments[f]) << "frame " << f;
}

}  // namespace
