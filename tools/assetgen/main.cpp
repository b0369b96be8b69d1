// assetgen: paints, synthesises and models everything the screensaver loads,
// and packs it into resource.dat.
//
//   assetgen --out FILE [--data DIR] [--preview DIR]
//
// --preview writes a contact sheet of every picture and a list of the
// sounds. Pictures of whole scenes come from snapshot, which draws them with
// the program's own renderer rather than a second layout kept here.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "Assets.h"
#include "Painter.h"
#include "assets/ArchiveWriter.h"

namespace {

// Results of the jobs, keyed by Lower(path). Encoded pictures, sounds and meshes share the one
// files map, so paths must stay distinct across all three kinds even after lower-casing; two
// assets with the same key would have two jobs writing one slot.
struct Made {
    std::map<std::string, Image> pictures;  // by lower-case path
    std::map<std::string, Bytes> files;
    std::map<std::string, Sound> sounds;
};

// Changes only the ASCII letters A to Z, whatever the locale; bytes of multi-byte characters pass
// through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Runs the jobs on a few threads; each job writes only its own slot, so the
// result does not depend on the order they finish in.
void RunAll(std::vector<std::function<void()>>& jobs) {
    // Shared by the workers: the atomic increment hands out each index once, so no job runs twice
    // and no lock is needed.
    std::atomic<std::size_t> next{0};
    // hardware_concurrency may return 0 when the count is unknown; the outer max still gives one
    // worker.
    const unsigned count = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();) jobs[i]();
        });
    // The jobs hold references to the caller's locals, so every worker must have ended before this
    // returns.
    for (std::thread& t : threads) t.join();
}

Bytes EncodePicture(const Image& image, PictureFormat format) {
    switch (format) {
    case PictureFormat::Jpeg: return EncodeJpeg(image, 92);
    case PictureFormat::DdsArgb: return EncodeDds(image, DdsFormat::A8R8G8B8);
    case PictureFormat::DdsDxt1: return EncodeDds(image, DdsFormat::Dxt1);
    case PictureFormat::DdsDxt5: return EncodeDds(image, DdsFormat::Dxt5);
    }
    return {};
}

Image Checkerboard(int w, int h) {
    Image board(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) board.At(x, y) = ((x / 16 + y / 16) % 2) ? Rgb(0x9a9a9a) : Rgb(0x6a6a6a);
    return board;
}

void WritePreview(const std::string& dir, const AssetSet& set, const Made& made) {
    std::filesystem::create_directories(dir);
    // Contact sheet: every picture scaled into a 256 x 256 cell on a checkerboard.
    const int cell = 256, columns = 6;
    // Rounds up so that a part-filled last row still gets its space: 13 pictures give (13 + 5) / 6
    // = 3 rows.
    const int rows = static_cast<int>((set.pictures.size() + columns - 1) / columns);
    Image sheet(columns * cell, rows * (cell + 4), Rgb(0x202020));
    for (std::size_t i = 0; i < set.pictures.size(); ++i) {
        const Image& picture = made.pictures.at(Lower(set.pictures[i].path));
        // The tighter side decides, and the cap of 1 keeps small pictures at their own size. A 640
        // x 480 picture gets min(248/640, 248/480) = 0.3875, so about 248 x 186.
        const float scale = std::min(1.0f, std::min(float(cell - 8) / picture.Width(), float(cell - 8) / picture.Height()));
        // A very long, thin picture could round down to zero on its short side; one pixel is the
        // least kept.
        const int w = std::max(1, int(picture.Width() * scale)), h = std::max(1, int(picture.Height() * scale));
        Image tile = Checkerboard(w, h);
        tile.DrawOver(picture.Resized(w, h), 0, 0);
        // Centres the tile in its cell. Rows are 4 pixels further apart than the cell height,
        // matching the sheet's size above.
        const int cx = int(i % columns) * cell + (cell - w) / 2, cy = int(i / columns) * (cell + 4) + (cell - h) / 2;
        sheet.DrawOver(tile, cx, cy);
    }
    WritePng(sheet, dir + "/contact-sheet.png");

    std::ofstream list(dir + "/sounds.txt");
    for (const SoundAsset& sound : set.sounds) {
        const Sound& s = made.sounds.at(Lower(sound.path));
        float peak = 0;
        for (float v : s.samples) peak = std::max(peak, std::fabs(v));
        char line[256];
        // Peak is relative to full scale 1.0, so 0.5 prints as about -6.02. Silence prints -120
        // because the logarithm of zero is not finite.
        std::snprintf(line, sizeof line, "%-28s %6.2f s  %5d Hz  %d ch  peak %6.2f dBFS%s\n", sound.path.c_str(),
                      s.Seconds(), s.sampleRate, s.channels, peak > 0 ? 20 * std::log10(peak) : -120.0,
                      sound.loops ? "  (loops)" : "");
        list << line;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, preview, data = "data";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, with no value after it, fails this test and ends in the usage
        // message.
        if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else if (arg == "--preview" && i + 1 < argc) preview = argv[++i];
        else if (arg == "--data" && i + 1 < argc) data = argv[++i];
        else {
            std::fprintf(stderr, "usage: assetgen --out FILE [--data DIR] [--preview DIR]\n");
            return 64;
        }
    }
    // Either output alone is enough; with just --preview everything is still made and encoded, but
    // no archive is written.
    if (out.empty() && preview.empty()) {
        std::fprintf(stderr, "usage: assetgen --out FILE [--data DIR] [--preview DIR]\n");
        return 64;
    }
    SetIconFile(data + "/game-icons.tsv");

    try {
        // The jobs keep references to entries of this set, so it must be filled completely before
        // the first job is queued and left unchanged until RunAll returns.
        AssetSet set;
        AddGraveyardAssets(set);
        AddCryptAssets(set);
        AddWitchHouseAssets(set);
        AddCommonPictures(set);
        AddSounds(set);
        AddMeshes(set);

        Made made;
        std::mutex guard;
        std::vector<std::function<void()>> jobs;
        for (const PictureAsset& picture : set.pictures) {
            // Creates the empty slots while there is still one thread. The jobs then use at(),
            // which never inserts, so the maps' structure stays fixed while several threads write
            // to different entries.
            made.pictures[Lower(picture.path)];
            made.files[Lower(picture.path)];
            jobs.push_back([&picture, &made] {
                Image image = picture.paint();
                made.files.at(Lower(picture.path)) = EncodePicture(image, picture.format);
                // Moved only after encoding, since the move may leave image empty.
                made.pictures.at(Lower(picture.path)) = std::move(image);
            });
        }
        for (const SoundAsset& sound : set.sounds) {
            made.sounds[Lower(sound.path)];
            made.files[Lower(sound.path)];
            jobs.push_back([&sound, &made] {
                Sound s = sound.make();
                // The serial number is fixed so two builds give the same bytes.
                made.files.at(Lower(sound.path)) = EncodeOgg(s, 0.4f, 0x484D0001);
                made.sounds.at(Lower(sound.path)) = std::move(s);
            });
        }
        for (const MeshAsset& mesh : set.meshes) {
            made.files[Lower(mesh.path)];
            jobs.push_back([&mesh, &made] { made.files.at(Lower(mesh.path)) = EncodeXText(mesh.make()); });
        }
        RunAll(jobs);

        if (!out.empty()) {
            ArchiveWriter writer;
            std::string error;
            // The map iterates in key order, so files enter the archive sorted by path, whichever
            // job finished first.
            for (const auto& entry : made.files) {
                if (!writer.AddFile(entry.first, entry.second, &error)) {
                    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
                    return 1;
                }
            }
            if (!WriteArchiveFile(out, writer.Build(), &error)) {
                std::fprintf(stderr, "assetgen: %s\n", error.c_str());
                return 1;
            }
        }
        if (!preview.empty()) WritePreview(preview, set, made);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
