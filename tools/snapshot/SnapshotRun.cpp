#include "snapshot/SnapshotRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "assets/ResourceArchive.h"
#include "framework/Logger.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/RealPlatform.h"
#include "scenes/SaverApp.h"
#include "snapshot/HandClock.h"
#include "snapshot/SnapshotDisplay.h"
#include "snapshot/ScriptedWindows.h"

namespace fs = std::filesystem;

namespace {

// Frame times are sums of a fractional step; a picture asked for at a time
// the steps reach only up to rounding still gets that frame.
constexpr double kTimeSlack = 1e-6;
constexpr WPARAM kSpaceKey = 0x20;

// The screensaver, with a camera on its back buffer: after each frame the
// pictures that are due are read back and the clock moves on by one step.
class CSnapshotApp : public CSaverApp {
public:
    CSnapshotApp(Platform& platform, HandClockSystem& clock, ScriptedWindowSystem& windows,
                 const SnapshotOptions& options, const std::vector<double>& times)
        : CSaverApp(platform, 1), clock(clock), scripted(windows), options(options) {
        for (double time : times) {
            SnapshotPicture picture;
            picture.requested = time;
            pictures.push_back(picture);
        }
    }

    HRESULT OneTimeSceneInit() override {
        const HRESULT hr = CSaverApp::OneTimeSceneInit();
        // Frames are simulated; waiting for the display's next tick would only slow them down.
        if (GlRenderer* renderer = directDraw ? SnapshotRendererOf(directDraw.get()) : nullptr)
            renderer->pacingEnabled = false;
        return hr;
    }

    HRESULT ProcessFrame() override {
        const HRESULT hr = CSaverApp::ProcessFrame();
        ++frames;
        const double now = clock.Elapsed();
        if (SUCCEEDED(hr)) {
            bool pending = false;
            for (SnapshotPicture& picture : pictures) {
                if (!picture.argb.empty()) continue;
                if (now + kTimeSlack >= picture.requested) Take(picture, now, false);
                pending = pending || picture.argb.empty();
            }
            // Nothing more to see: the run ends as a close would end it.
            if (!pending) closeRequested = true;
        }
        clock.Advance(options.step);
        // The key is pressed between frames, before the first frame at or
        // after its time, like a user's key that the loop fetches before
        // drawing on; never before the first frame, where the run's time starts.
        if (!keyPressed && options.exitAt >= 0 && clock.Elapsed() + kTimeSlack >= options.exitAt) {
            keyPressed = true;
            scripted.Post(Message{window, WM_KEYDOWN, kSpaceKey, 1});
        }
        return hr;
    }

    HRESULT DeleteDeviceObjects() override {
        // The program closes before every picture was taken: the back buffer
        // still holds its last frame.
        if (frames > 0) {
            for (SnapshotPicture& picture : pictures)
                if (picture.argb.empty()) Take(picture, clock.Elapsed() - options.step, true);
        }
        return CSaverApp::DeleteDeviceObjects();
    }

    std::vector<SnapshotPicture> pictures;
    std::uint64_t frames = 0;
    bool readFailed = false;

private:
    void Take(SnapshotPicture& picture, double frameTime, bool closedEarly) {
        GlRenderer* renderer = directDraw ? SnapshotRendererOf(directDraw.get()) : nullptr;
        if (renderer == nullptr || !renderer->HasBackBuffer()) {
            readFailed = true;
            return;
        }
        picture.width = renderer->Width();
        picture.height = renderer->Height();
        Rect frame;
        if (scripted.GetWindowRect(window, &frame)) {
            picture.windowWidth = frame.right - frame.left;
            picture.windowHeight = frame.bottom - frame.top;
        }
        picture.taken = frameTime;
        picture.closedEarly = closedEarly;
        if (renderer->Bits() == 16) {
            std::vector<std::uint16_t> words;
            if (!renderer->ReadBackBuffer16(&words)) {
                readFailed = true;
                return;
            }
            picture.argb.resize(words.size());
            for (std::size_t i = 0; i < words.size(); ++i) {
                const std::uint32_t w = words[i];
                // Widened by repeating the top bits, so full scale stays full scale.
                const std::uint32_t r = (w >> 11) & 0x1F, g = (w >> 5) & 0x3F, b = w & 0x1F;
                picture.argb[i] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
        } else if (!renderer->ReadBackBuffer(&picture.argb)) {
            readFailed = true;
        }
    }

    HandClockSystem& clock;
    ScriptedWindowSystem& scripted;
    SnapshotOptions options;
    bool keyPressed = false;
};

// A folder of our own for the settings file, gone when the run is over.
class PrivateFolder {
public:
    bool Create(std::string* error) {
        std::error_code code;
        const fs::path base = fs::temp_directory_path(code);
        if (code) {
            *error = "no temporary folder: " + code.message();
            return false;
        }
        std::random_device entropy;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const fs::path candidate = base / ("hm-snapshot-" + std::to_string(entropy()));
            if (fs::create_directory(candidate, code)) {
                fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, code);
                path = candidate;
                return true;
            }
        }
        *error = "cannot make a folder in " + base.string();
        return false;
    }
    ~PrivateFolder() {
        std::error_code code;
        if (!path.empty()) fs::remove_all(path, code);
    }
    fs::path path;
};

// The log of the run, kept to explain a failure.
class LogCollector {
public:
    LogCollector() {
        const char* echo = std::getenv("HOLLOWMERE_LOG");
        const bool toStderr = echo != nullptr && std::strcmp(echo, "stderr") == 0;
        CLogger::SetSink([this, toStderr](const char* text) {
            if (toStderr) std::fprintf(stderr, "%s\n", text);
            lines.emplace_back(text);
        });
    }
    ~LogCollector() { CLogger::SetSink({}); }
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;

    // The failure lines of the log, or its last lines when it has none. A
    // failure line that ends in ':' is followed by what it is about (a missing
    // asset's path, on a line of its own), which goes with it.
    std::string Failures() const {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.rfind("ERROR", 0) != 0 && line.rfind("EXCEPTION", 0) != 0 && line.rfind("EXIT", 0) != 0)
                continue;
            text += "\n  " + line;
            if (!line.empty() && line.back() == ':' && i + 1 < lines.size()) text += " " + lines[++i];
        }
        if (text.empty()) {
            const std::size_t first = lines.size() > 5 ? lines.size() - 5 : 0;
            for (std::size_t i = first; i < lines.size(); ++i) text += "\n  " + lines[i];
        }
        return text;
    }

    std::vector<std::string> lines;
};

}  // namespace

std::string SnapshotSettingsXml(const SnapshotOptions& options) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" ?>\n"
        << "<duskmoore>\n"
        << "  <videomode value=\"0\"><mode width=\"" << options.width << "\" height=\"" << options.height
        << "\" colordepth=\"" << options.depth << "\"/></videomode>\n"
        << "  <scene><index value=\"" << FileNumberOf(static_cast<Scene>(options.scene)) << "\" last=\"0\"/>"
        << "<clouds value=\"" << options.clouds << "\"/><sound value=\"0\"/>"
        << "<rain value=\"" << options.rain << "\"/><bats value=\"" << options.bats << "\"/></scene>\n"
        << "</duskmoore>\n";
    return xml.str();
}

std::string ProgramResourcePath(System& system) {
    return (fs::path(system.GetModuleFileName()).parent_path() / "resource.dat").string();
}

bool RenderSnapshots(const SnapshotOptions& options, const std::vector<double>& times,
                     std::vector<SnapshotPicture>* pictures, std::string* error) {
    if (!SnapshotSceneKnown(options.scene) || options.step <= 0 || times.empty()) {
        *error = "nothing to render: a scene of the program's, a positive step and a time are needed";
        return false;
    }

    char programName[] = "snapshot";
    char runSwitch[] = "/s";
    char* argv[] = {programName, runSwitch, nullptr};
    RealPlatform real(2, argv);

    const std::string resources = options.resources.empty() ? ProgramResourcePath(real.system) : options.resources;
    std::error_code code;
    // Mapping a missing file would create it empty.
    if (!fs::is_regular_file(resources, code)) {
        *error = "no asset archive at " + resources;
        return false;
    }
    PrivateFolder folder;
    if (!folder.Create(error)) return false;
    {
        std::ofstream settings(folder.path / "settings.xml");
        settings << SnapshotSettingsXml(options);
        if (!settings.good()) {
            *error = "cannot write " + (folder.path / "settings.xml").string();
            return false;
        }
    }

    HandClockSystem clock(real.system, options.seed);
    ScriptedWindowSystem windows(real.windows);
    WindowedDisplaySystem display(*real.display);
    Platform platform{clock, windows, display, real.sound, real.preview};
    if (!CResourceArchive::Instance().Open(clock, resources.c_str())) {
        *error = "cannot open the asset archive " + resources;
        return false;
    }

    LogCollector log;
    auto app = std::make_unique<CSnapshotApp>(platform, clock, windows, options, times);
    app->installFolder = folder.path.string() + "/";
    app->Run(1);

    if (app->fatalError || app->frames == 0 || app->readFailed) {
        *error = app->frames == 0 ? "the program ended before its first frame:" : "the program failed:";
        if (app->readFailed) *error += "\n  the back buffer could not be read";
        *error += log.Failures();
        return false;
    }
    for (const SnapshotPicture& picture : app->pictures) {
        if (picture.argb.empty()) {
            *error = "no frame was drawn for a picture:" + log.Failures();
            return false;
        }
        // The program draws for its window: one another program resized
        // (a window manager fitting it to the screen) shows another picture.
        if (picture.windowWidth != options.width || picture.windowHeight != options.height) {
            *error = "the window is " + std::to_string(picture.windowWidth) + "x" +
                     std::to_string(picture.windowHeight) + ", not the mode's " + std::to_string(options.width) +
                     "x" + std::to_string(options.height) + ": something on the X server resized it";
            return false;
        }
    }
    *pictures = std::move(app->pictures);
    return true;
}

bool RenderSnapshot(const SnapshotOptions& options, SnapshotPicture* picture, std::string* error) {
    std::vector<SnapshotPicture> pictures;
    if (!RenderSnapshots(options, {options.time}, &pictures, error)) return false;
    *picture = std::move(pictures.front());
    return true;
}
