// Named assets: the archive path is looked up here, and only here is a
// missing asset reported.
#include "assets/ResourceArchive.h"
#include "scenes/SaverApp.h"

namespace {
bool FindInArchive(const char* path, const std::uint8_t** bytes, std::uint32_t* size) {
    return CResourceArchive::Instance().FindEntry(path, bytes, size);
}
}  // namespace

bool CSaverApp::LoadTexture(const char* key, const char* path, std::int32_t request, std::int32_t flags) {
    if (Stopping()) return false;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    if (!FindInArchive(path, &bytes, &size)) return ReportMissing("ERROR: Can't load texture:", path);
    textures.LoadTextureFromResource(key, bytes, size, request, flags);
    CResourceArchive::Instance().LetGo(bytes, size);  // the decoders copy what they keep
    return true;
}

bool CSaverApp::LoadMesh(const char* path, std::unique_ptr<CMeshObject>& slot) {
    if (Stopping()) return false;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    if (!FindInArchive(path, &bytes, &size)) return ReportMissing("ERROR: Can't load mesh:", path);
    // The slot's earlier mesh, if any, is released rather than leaked.
    slot = std::make_unique<CMeshObject>();
    // Kept, not let go: a run loads the first bat frame twice, and a second
    // read from a file changed meanwhile would lose it. They are small.
    slot->Load(bytes, size);
    return true;
}

bool CSaverApp::LoadSound(const char* path, CSoundBuffer& sound, std::int32_t voiceCount) {
    if (Stopping()) return false;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    if (!FindInArchive(path, &bytes, &size)) return ReportMissing("ERROR: Can't load sound:", path);
    if (directSound) sound.Load(*directSound, bytes, size, voiceCount);
    CResourceArchive::Instance().LetGo(bytes, size);
    return true;
}

bool CSaverApp::Stopping() {
    // Asked to end while loading (a daemon taking the screen back): what is
    // left would only be thrown away, and decoding it costs most of a second.
    return platform.system.StopRequested();
}

bool CSaverApp::ReportMissing(const char* message, const char* path) {
    Log(message);
    Log(path);
    Fail("the asset archive " + installFolder + "resource.dat has no " + path);
    return false;
}
