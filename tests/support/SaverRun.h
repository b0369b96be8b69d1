#pragma once
// The screensaver on the fake platform from start-up until it closes at its
// first idle moment, reading a settings file of the test's own.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/fake/FakePlatform.h"
#include "scenes/SaverApp.h"

class SaverRun {
public:
    // The settings' file scene number (1 crypt, 2 graveyard, 3 witch's house) and sound switch.
    SaverRun(const std::string& folderName, int fileScene, int sound = 0)
        : folder(std::filesystem::temp_directory_path() / folderName) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "settings.xml") << "<duskmoore><scene><index value=\"" << fileScene
                                               << "\"/><sound value=\"" << sound << "\"/></scene></duskmoore>";
        fake.system.commandLine = "hollowmere /s";
        app = std::make_unique<CSaverApp>(fake.platform, 1);
        app->installFolder = folder.string() + "/";
        fake.windows.onIdle = [this] { fake.windows.Post(WM_CLOSE); };
    }
    ~SaverRun() { std::filesystem::remove_all(folder); }
    SaverRun(const SaverRun&) = delete;
    SaverRun& operator=(const SaverRun&) = delete;

    void Run() { app->Run(1); }

    std::filesystem::path folder;
    FakePlatform fake;
    std::unique_ptr<CSaverApp> app;
};
