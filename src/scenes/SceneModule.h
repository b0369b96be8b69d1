#pragma once
// A scene's whole life: what it loads, what it starts, what it does when its
// events come due, its looping sounds and its part of each frame. The driver
// calls these from its own hooks, always at the same point of them, so the
// order of every call and random draw does not depend on which scene runs:
//
//   start-up       Start (its events), then MakeFlock
//   device objects its Sounds after the shared ones, its Textures, then
//                  TexturesLoaded, then the shared textures
//   an event       OnEvent, for every event the driver does not handle itself
//   a new shape    Reshaped
//   a frame        PlayLoops after the shared loops; BackgroundKey blitted;
//                  Frame between the shared opening and closing
//
// Walkers, apparitions and bolts alternate between a choosing phase (new
// random values on every frame they do not show) and a running phase that
// keeps the last choice. A frame steps and draws its layers in one fixed
// order, back to front; the random draws happen in that order, so the same
// seed gives the same pictures.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/MeshObject.h"
#include "scenes/EventTimer.h"
#include "scenes/SceneContext.h"
#include "scenes/shared/BatBlock.h"
#include "scenes/shared/Lightning.h"

struct TextureEntry {
    const char* key;
    const char* path;
    bool primaryType;    // request the primary surface's type instead of 200 (largest with alpha)
    std::int32_t flags;  // 2: a plain surface that is blitted
    // The same picture painted for the widest shape (CanvasMap::kWideWidth
    // across, the layout in its middle), loaded instead where the picture
    // may be wider than 4:3; null where the picture has no sides.
    const char* widePath = nullptr;
};

struct SoundEntry {
    const char* path;
    CSoundBuffer* slot;
};

// What a scene may load beyond its lists, and what it builds its layers for.
class SceneLoader {
public:
    // False, with the missing asset reported, when the archive lacks the path.
    virtual bool LoadMesh(const char* path, std::unique_ptr<CMeshObject>& slot) = 0;

protected:
    ~SceneLoader() = default;
};

struct SceneLoading {
    SceneLoader& loader;
    Device3D& device;
    const CTexManager6& textures;
    const CanvasMap& canvas;
};

class SceneModule {
public:
    virtual ~SceneModule() = default;

    // Its pictures, in loading order.
    virtual const std::vector<TextureEntry>& Textures() const = 0;
    // Its sounds, in loading order, into its own slots or into the shared
    // ones of the blocks it uses (the walker's steps).
    virtual std::vector<SoundEntry> Sounds(SceneSounds& shared) = 0;
    // The events it keeps going from the start of the run.
    virtual void Start(CEventTimer& events) { (void)events; }
    // The flock over it: a whole flock of the settings' size at the centre.
    virtual std::unique_ptr<CBatFlock> MakeFlock(std::int32_t bats) const;
    // After its pictures are loaded: what it builds from them.
    virtual void TexturesLoaded(SceneLoading& loading) { (void)loading; }
    // The archive paths of the meshes TexturesLoaded loads.
    virtual std::vector<const char*> Meshes() const { return {}; }
    // The picture took a new shape (another program's window was resized):
    // what it keeps in the picture's pixels is made anew.
    virtual void Reshaped(const CanvasMap& canvas) { (void)canvas; }
    // One of its own events came due.
    virtual void OnEvent(CEventTimer& events, std::int32_t id) {
        (void)events;
        (void)id;
    }
    // Its looping sounds, asked for again every frame; a playing voice goes on.
    virtual void PlayLoops() {}

    // The painted picture blitted over the whole back buffer first.
    virtual const char* BackgroundKey() const = 0;
    // The scene's own layers, the bats among them, between the background
    // and the closing blocks.
    virtual void Frame(SceneContext& c, BatBlock& bats) = 0;

    BoltState bolt;
};
