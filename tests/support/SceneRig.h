#pragma once
// A screensaver on the fake display with a back buffer to blit onto and a
// tiny texture registered under every key a scene asks for, so a test can
// tell its layers apart by the texture they were drawn with.
#include <IL/il.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/PixelConvert.h"
#include "platform/fake/FakePlatform.h"
#include "scenes/SaverApp.h"
#include "support/ImageFixtures.h"
#include "support/Lcg.h"
#include "support/OggSine.h"

class SceneRig {
public:
    SceneRig(int width, int height) {
        static const bool decoderReady = [] {
            ilInit();
            return true;
        }();
        (void)decoderReady;
        fake.system.commandLine = "hollowmere /s";
        app = std::make_unique<CSaverApp>(fake.platform, 1);
        app->installFolder = "/nonexistent-hollowmere-scene/";
        app->width = width;
        app->height = height;
        // The device chain the program builds, on the fake display.
        fake.display.CreateDisplay(&app->directDraw);
        app->directDraw->QueryDisplay4(&app->directDraw4);
        EXPECT_EQ(app->CreateDeviceChain(), S_OK);
        app->textures.Init(app->directDraw4.get(), app->device.get());
    }

    // Each key gets its own 2 x 2 white texture; a background key a plain
    // surface, as the manifest loads it.
    void Register(std::initializer_list<const char*> keys) {
        const std::vector<std::uint8_t> file = fixtures::ArgbDds(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
        for (const char* key : keys) {
            const bool background = std::string(key).size() == 5 && std::string(key).substr(2) == "_bg";
            app->textures.LoadTextureFromResource(key, file.data(), static_cast<std::uint32_t>(file.size()),
                                                  kTexA8R8G8B8, background ? 2 : 0);
        }
    }

    // Makes an event pending at a point of its countdown.
    void SetEvent(std::int32_t id, double total, double elapsed) {
        ClearEvent(id);
        app->events.push_back(EventRecord{id, total - elapsed, total, 0});
    }
    void ClearEvent(std::int32_t id) {
        auto& events = app->events;
        events.erase(std::remove_if(events.begin(), events.end(), [id](const EventRecord& e) { return e.id == id; }),
                     events.end());
    }

    const std::vector<FakeDraw>& Draws() const { return fake.display.state.draws; }
    // The draws made with the key's texture on the given stage.
    std::vector<const FakeDraw*> DrawsWith(const char* key, std::uint32_t stage = 0) const {
        std::vector<const FakeDraw*> found;
        Surface* texture = app->textures.GetTexture(key);
        for (const FakeDraw& d : Draws())
            if (texture != nullptr && d.textures[stage] == texture) found.push_back(&d);
        return found;
    }
    int IndexOf(const FakeDraw* draw) const { return static_cast<int>(draw - Draws().data()); }
    // The draw made with the key's texture, or null (and a failure) when
    // there is not exactly one.
    const FakeDraw* Only(const char* key, std::uint32_t stage = 0) const {
        const std::vector<const FakeDraw*> found = DrawsWith(key, stage);
        EXPECT_EQ(found.size(), 1u) << key;
        return found.size() == 1 ? found[0] : nullptr;
    }

    // One frame of a scene: the clocks move on by the elapsed time, then the
    // scene draws onto a fresh record.
    HRESULT Frame(SceneModule& scene, double elapsed) {
        app->frameTime = elapsed;
        app->timeNow += elapsed;
        app->sceneTime += elapsed;
        fake.display.state.draws.clear();
        fake.log.Clear();
        return app->DrawSceneFrame(scene);
    }

    // Loads a short sound into the slot; voices are numbered in load order.
    void LoadSound(CSoundBuffer& slot) {
        if (!sound) ASSERT_EQ(fake.sound.CreateDevice(&sound), S_OK);
        static const std::vector<std::uint8_t> ogg = oggsine::Encode(1, 22050, 22050);
        ASSERT_EQ(slot.Load(*sound, ogg.data(), static_cast<std::uint32_t>(ogg.size()), 1), S_OK);
    }

    FakePlatform fake;
    std::unique_ptr<CSaverApp> app;
    std::unique_ptr<SoundDevice> sound;
};
