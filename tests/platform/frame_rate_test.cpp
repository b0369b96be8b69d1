// The frame-rate cap reaches the display before anything is drawn: from the
// settings file, from --fps over it, and 60 when neither says.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "assets/ResourceArchive.h"
#include "platform/sdl/PosixFile.h"
#include "support/SaverRun.h"

namespace {

TEST(FrameRateCap, TheSettingsAndTheOptionReachTheDisplay) {
    struct Case {
        const char* name;
        const char* fileElement;  // inside <scene>
        std::vector<std::string> options;
        const char* call;
    };
    const Case cases[] = {
        {"neither: 60", "", {}, "SetFrameRateCap 60"},
        {"the file's cap", "<fps value=\"24\"/>", {}, "SetFrameRateCap 24"},
        {"the file lifts it", "<fps value=\"0\"/>", {}, "SetFrameRateCap 0"},
        {"--fps over the file", "<fps value=\"24\"/>", {"--fps", "90"}, "SetFrameRateCap 90"},
        {"--fps 0 over the file", "<fps value=\"24\"/>", {"--fps", "0"}, "SetFrameRateCap 0"},
        {"a negative cap in the file keeps 60", "<fps value=\"-1\"/>", {}, "SetFrameRateCap 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CResourceArchive::Instance().OpenView(MapFileReadOnly(HM_RESOURCE_DAT)));
        SaverRun run("hm-frame-rate-test", 2);
        std::ofstream(run.folder / "settings.xml")
            << "<duskmoore><scene><index value=\"2\"/><sound value=\"0\"/>" << c.fileElement
            << "</scene></duskmoore>";
        run.fake.system.arguments = {"/opt/hm/hollowmere", "/s"};
        run.fake.system.arguments.insert(run.fake.system.arguments.end(), c.options.begin(), c.options.end());
        // The program reads its arguments once, as it starts: again, now that there are some.
        run.app->shell.Init(run.fake.system, 1);
        run.Run();
        EXPECT_EQ(run.fake.log.Matching("SetFrameRateCap"), std::vector<std::string>{c.call});
        // Set before the splash, the first picture that is flipped.
        const std::vector<std::string>& calls = run.fake.log.calls;
        const auto cap = std::find(calls.begin(), calls.end(), std::string(c.call));
        const auto splash = std::find_if(calls.begin(), calls.end(),
                                         [](const std::string& call) { return call.rfind("Blt primary", 0) == 0; });
        ASSERT_NE(splash, calls.end());
        EXPECT_LT(cap - calls.begin(), splash - calls.begin());
    }
}

}  // namespace
