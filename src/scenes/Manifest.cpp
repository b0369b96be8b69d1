// The asset manifest: everything the scenes draw or play is loaded here,
// once, while the splash picture is on the screen.
#include "scenes/Manifest.h"

#include "assets/ResourceArchive.h"
#include "scenes/SaverApp.h"

// The tables are function-local statics, built on the first call and kept until the program ends,
// so the returned reference stays valid. Keys carry the scene's number, but the folders do not
// follow it: the crypt's 02_ keys read mainly from Scene03 and the witch's house's 03_ keys mainly
// from Scene02.
const std::vector<TextureEntry>& SceneTextures(Scene scene) {
    // Only the background row asks for the primary surface's type and carries flag 2, because the
    // frame's opening blits it straight onto the back buffer. The other rows are requested as type
    // 200 with flags 0.
    static const std::vector<TextureEntry> graveyard = {
        {"01_bg", "Scene01/bg.jpg", true, 2},
        {"01_bg_new", "Scene01/bg_new.dds", false, 0},
        {"01_clouds", "Scene01/clouds.dds", false, 0},
        {"01_clouds_bg", "Scene01/clouds_bg.dds", false, 0},
        {"01_grave", "Scene01/grave.dds", false, 0},
        {"01_oldtree", "Scene01/oldtree.dds", false, 0},
        {"01_monster01", "Scene01/monster01.dds", false, 0},
        {"01_monster02_1", "Scene01/monster02_1.dds", false, 0},
        {"01_monster02_2", "Scene01/monster02_2.dds", false, 0},
        {"01_bulb", "Scene01/bulb.dds", false, 0},
        {"01_spark", "Scene01/spark.dds", false, 0},
    };
    // Rows may name another scene's files: the clouds, the second monster and the spark come from
    // Scene01 under 02_ keys. One scene's table is loaded per set-up, so the graveyard's rows for
    // the same files are not loaded beside these.
    static const std::vector<TextureEntry> crypt = {
        {"02_bg", "Scene03/bg.jpg", true, 2},
        {"02_clouds", "Scene01/clouds.dds", false, 0},
        {"02_clouds_bg", "Scene03/clouds_bg.dds", false, 0},
        {"02_grave01", "Scene03/grave01.dds", false, 0},
        {"02_grave02", "Scene03/grave02.dds", false, 0},
        {"02_grave03", "Scene03/grave03.dds", false, 0},
        {"02_crypt", "Scene03/crypt.dds", false, 0},
        {"02_monster02_1", "Scene01/monster02_1.dds", false, 0},
        {"02_monster02_2", "Scene01/monster02_2.dds", false, 0},
        {"02_phantom01", "Scene03/phantom01.dds", false, 0},
        {"02_phantom02", "Scene03/phantom02.dds", false, 0},
        {"02_window01", "Scene03/window01.dds", false, 0},
        {"02_window02", "Scene03/window02.dds", false, 0},
        {"02_pumpkin", "Scene03/pumpkin.dds", false, 0},
        {"02_spark", "Scene01/spark.dds", false, 0},
    };
    // The two light pictures are JPEGs, a format without alpha, so they take the primary type like
    // the background. Their flags stay 0, which keeps them from being plain blit surfaces.
    static const std::vector<TextureEntry> witchHouse = {
        {"03_bg", "Scene02/bg.jpg", true, 2},
        {"03_clouds", "Scene01/clouds.dds", false, 0},
        {"03_clouds_bg", "Scene02/clouds_bg.dds", false, 0},
        {"03_witch_head", "Scene02/witch_head.dds", false, 0},
        {"03_eye", "Scene02/eye.dds", false, 0},
        {"03_cell", "Scene02/cell.dds", false, 0},
        {"03_pumpkin_light", "Scene02/pumpkin_light.jpg", true, 0},
        {"03_pumpkin_a", "Scene02/pumpkin_a.dds", false, 0},
        {"03_pumpkin_flash", "Scene02/pumpkin_flash.dds", false, 0},
        {"03_fireplace", "Scene02/fireplace.dds", false, 0},
        {"03_steam", "Scene02/steam.dds", false, 0},
        {"03_fire", "Scene02/fire.dds", false, 0},
        {"03_bg_light", "Scene02/bg_light.jpg", true, 0},
    };
    // Static like the others, so that the unchosen case can return a reference that outlives the
    // call.
    static const std::vector<TextureEntry> none;
    switch (scene) {
    case Scene::Graveyard: return graveyard;
    case Scene::Crypt: return crypt;
    case Scene::WitchHouse: return witchHouse;
    case Scene::Unchosen: break;
    }
    return none;
}

// These keys have no scene number, because the shared drawing code asks for them by one name in
// whichever scene runs; the lightning bolt, for one, uses "flash".
const std::vector<TextureEntry>& CommonTextures() {
    static const std::vector<TextureEntry> common = {
        {"bat", "bat.dds", false, 0},         {"bat_full", "bat_full.dds", false, 0},
        {"flash", "flash.dds", false, 0},     {"witch", "witch.dds", false, 0},
        {"skull", "skull.dds", false, 0},     {"mask", "mask.dds", false, 0},
        {"vampire", "vampire.dds", false, 0},
    };
    return common;
}

// The extern declarations in the header give these constants external linkage; a namespace-scope
// const would otherwise be visible in this source file only. The order counts: index i becomes the
// bat's key frame i, and path 0 is loaded once more for the bat mesh itself.
const char* const kBatFramePaths[3] = {"bat_frame00.x", "bat_frame01.x", "bat_frame02.x"};
const char* const kBoilerMeshPath = "Scene02/boiler.x";

// Each slot is a captureless lambda held as a plain function pointer, so the static table names a
// member of SceneSounds without being tied to one object; the loader passes its own. The last
// column is the scene rule that SoundWanted reads: 1 is the graveyard only, 2 the crypt only, 3
// the witch's house only, and -3 both the graveyard and the crypt.
const std::vector<SoundEntry>& Sounds() {
    static const std::vector<SoundEntry> sounds = {
        {"rain.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.rain; }, 0},
        {"thunder01.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.thunder[0]; }, 0},
        {"thunder02.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.thunder[1]; }, 0},
        {"thunder03.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.thunder[2]; }, 0},
        {"wind.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.wind; }, 0},
        {"exit01.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.exit[0]; }, 0},
        {"exit02.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.exit[1]; }, 0},
        {"exit03.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.exit[2]; }, 0},
        {"exit04.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.exit[3]; }, 0},
        {"exit05.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.exit[4]; }, 0},
        {"cat.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.animal[0]; }, 0},
        {"owl.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.animal[1]; }, 0},
        {"hawk.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.animal[2]; }, 0},
        {"wolf.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.animal[3]; }, 0},
        {"crow.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.animal[4]; }, 0},
        {"bats.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.bats; }, 0},
        {"scene01/monster01.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.monster[0]; }, 1},
        {"scene01/monster02.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.monster[1]; }, -3},
        {"scene03/monster01.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.monster[2]; }, 2},
        {"scene03/monster02.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.monster[3]; }, 2},
        {"scene03/bloodwindow01.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.bloodWindow[0]; }, 2},
        {"scene03/bloodwindow02.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.bloodWindow[1]; }, 2},
        {"scene02/boiler.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.boiler; }, 3},
        {"scene02/witchbla.ogg", [](SceneSounds& s) -> CSoundBuffer& { return s.witch; }, 3},
    };
    return sounds;
}

bool SoundWanted(const SoundEntry& entry, Scene scene) {
    const std::int32_t number = static_cast<std::int32_t>(scene);
    // This has to be settled first: a 0 row reaching the last comparison would match only
    // Scene::Unchosen.
    if (entry.scene == 0) return true;
    // With -3, the crypt compares 2 with 3 and wants the sound, while the witch's house compares 3
    // with 3 and does not.
    if (entry.scene < 0) return number != -entry.scene;
    return number == entry.scene;
}

// Works in a fixed order: recognise the display format, show the splash, load sounds, then
// textures and the parts built from them, then hold the splash. A failed step before the loading
// returns its error at once, while a missing asset is reported by the Load functions and does not
// stop the loops here.
HRESULT CSaverApp::InitDeviceObjects() {
    Log(">> Init Device Objects...");
    directDraw->SetFrameRateCap(static_cast<std::uint32_t>(optFps));
    textures.Init(directDraw4.get(), device.get());

    SurfaceDesc primaryDesc{};
    primarySurface->GetSurfaceDesc(&primaryDesc);
    // The type found here is reused below for each picture marked primaryType, so an unrecognised
    // format, answered as 0, ends the set-up before anything is loaded.
    const std::int32_t primaryType = CTexManager6::ClassifyPixelFormat(&primaryDesc.pixelFormat);
    if (primaryType == 0) {
        Log("ERROR: while Primary surface format recognizing");
        return E_FAIL;
    }
    Log("Surface type selected:");
    std::string typeName;
    CTexManager6::GetTypeName(primaryType, &typeName);
    Log(typeName.c_str());

    LoadTexture("splash", "splash.jpg", primaryType, 2);
    // Asked to end already: the frame loop ends before its first frame.
    if (Stopping()) return 0;
    const Rect source{0, 0, textures.GetWidth("splash"), textures.GetHeight("splash")};
    // The splash is scaled to 640 by 480 around the middle of the screen whatever its own size. At
    // 1024 by 768 the rectangle runs from (192, 144) to (832, 624).
    const Rect centre{width / 2 - 320, height / 2 - 240, width / 2 + 320, height / 2 + 240};
    HRESULT hr = primarySurface->Blt(&centre, textures.GetSurface("splash"), &source, DDBLT_WAIT);
    if (FAILED(hr)) return LogFailure("ERROR: can't blit splash", hr);
    const std::uint32_t splashShown = platform.system.GetTickCount();

    // A sound device that cannot be created is no error: the pointer is cleared and the run goes
    // on silent, which is why the later steps test it. A device that exists but refuses its
    // cooperative level does end the set-up.
    if (optSound != 0 && FAILED(platform.sound.CreateDevice(&directSound))) directSound.reset();
    if (directSound) {
        hr = directSound->SetCooperativeLevel(window, DSSCL_NORMAL);
        if (FAILED(hr)) return LogFailure("ERROR: can't set cooperative level (DirectSound)", hr);
    }

    Log("");
    Log("-- Loading Sounds");
    if (directSound) {
        for (const SoundEntry& entry : Sounds())
            if (SoundWanted(entry, sceneIndex)) LoadSound(entry.path, entry.slot(sounds), 1);
    }

    Log("");
    Log("-- Loading Textures----------------");
    // For Scene::Unchosen the table is empty and the loop does nothing.
    for (const TextureEntry& entry : SceneTextures(sceneIndex))
        LoadTexture(entry.key, entry.path, entry.primaryType ? primaryType : 200, entry.flags);
    if (sceneIndex == Scene::Graveyard) graveyard.sparks = GraveyardScene::MakeSparks(width);
    if (sceneIndex == Scene::Crypt) crypt.sparks = CryptScene::MakeSparks(width);
    if (sceneIndex == Scene::WitchHouse) LoadMesh(kBoilerMeshPath, witchHouse.boilerMesh);
    // This must come after the texture loop, which loads "03_fire", and after the mesh load, since
    // the fire is set up only when the boiler mesh is there.
    if (sceneIndex == Scene::WitchHouse && witchHouse.boilerMesh)
        witchHouse.SetUpFire(device.get(), textures.GetTexture("03_fire"));
    for (const TextureEntry& entry : CommonTextures())
        LoadTexture(entry.key, entry.path, entry.primaryType ? primaryType : 200, entry.flags);
    // Everything is decoded and nothing reads the archive again (surfaces
    // are restored from their own pixels): its copy of the file can go.
    CResourceArchive::Instance().Close();

    SetupCamera();
    Log("");
    Log(">> Init Device Objects...done");
    // ProcessFrame adds each frame's time to this, so the time spent loading is not counted as
    // scene time.
    sceneTime = 0;
    // The splash stays three seconds in all: the loading behind it counts.
    const std::uint32_t loading = platform.system.GetTickCount() - splashShown;
    // Loading that took 1200 ms leaves 1800 ms to sleep. The test also guards the unsigned
    // subtraction, which for 4000 ms would wrap round to a sleep of weeks.
    if (loading < 3000) platform.system.Sleep(3000 - loading);
    return 0;
}
