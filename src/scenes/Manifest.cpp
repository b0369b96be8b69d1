#include "scenes/Manifest.h"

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

std::vector<SoundEntry> CommonSounds(SceneSounds& s) {
    return {
        {"rain.ogg", &s.rain},         {"thunder01.ogg", &s.thunder[0]}, {"thunder02.ogg", &s.thunder[1]},
        {"thunder03.ogg", &s.thunder[2]}, {"wind.ogg", &s.wind},         {"exit01.ogg", &s.exit[0]},
        {"exit02.ogg", &s.exit[1]},    {"exit03.ogg", &s.exit[2]},       {"exit04.ogg", &s.exit[3]},
        {"exit05.ogg", &s.exit[4]},    {"cat.ogg", &s.animal[0]},        {"owl.ogg", &s.animal[1]},
        {"hawk.ogg", &s.animal[2]},    {"wolf.ogg", &s.animal[3]},       {"crow.ogg", &s.animal[4]},
        {"bats.ogg", &s.bats},
    };
}

const char* const kBatFramePaths[3] = {"bat_frame00.x", "bat_frame01.x", "bat_frame02.x"};
