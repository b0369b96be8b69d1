// Arbitrary bytes as a settings file: reading must end without a crash, keep
// every value in its range, and any document it would write back must read
// back the same. The nesting count taken before the parser runs must never
// be less than what the parser really builds.
#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../tests/support/ParsedXmlShape.h"
#include "scenes/Settings.h"
#include "scenes/XmlDepth.h"

namespace {

bool SameValues(const SaverSettings& a, const SaverSettings& b) {
    return a.width == b.width && a.height == b.height && a.colorDepth == b.colorDepth && a.optClouds == b.optClouds &&
           a.optSound == b.optSound && a.optRain == b.optRain && a.optBats == b.optBats;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    SaverSettings settings;
    const SettingsText first = ReadSettingsText(text, SettingsOverrides(), settings);
    if (settings.sceneIndex == Scene::Unchosen) std::abort();
    if (settings.optBats < 0 || settings.optBats > kMaxBats) std::abort();
    if (first.rewrite.size() > kMaxSettingsBytes) std::abort();
    if (!first.read && !first.rewrite.empty()) std::abort();

    if (!first.rewrite.empty()) {
        SaverSettings again;
        const SettingsText second = ReadSettingsText(first.rewrite, SettingsOverrides(), again);
        if (!second.read || !SameValues(settings, again)) std::abort();
        // The rotation walks on from what was written: crypt, graveyard, witch's house.
        const Scene next = settings.sceneIndex == Scene::Crypt       ? Scene::Graveyard
                           : settings.sceneIndex == Scene::Graveyard ? Scene::WitchHouse
                                                                     : Scene::Crypt;
        if (again.sceneIndex != next) std::abort();
    }

    // Up to the first zero byte, as the parser reads it, with spare zeros
    // behind for a UTF-8 character cut short.
    std::string padded = text.substr(0, text.find('\0'));
    padded.append(4, '\0');
    const XmlShape shape = MeasureXml(padded.c_str(), 1 << 20, 1 << 20);
    const auto [depth, attributes] = ParsedShape(padded);
    if (depth > shape.depth || attributes > shape.attributes) std::abort();
    return 0;
}
