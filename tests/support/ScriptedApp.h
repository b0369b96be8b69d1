#pragma once
// An application whose hooks record themselves in the fake platform's call
// log and whose frames follow a script, so a test can read the whole run as
// one ordered list of what happened.
#include <functional>
#include <stdexcept>
#include <string>

#include "framework/Application6.h"
#include "platform/fake/FakePlatform.h"

class ScriptedApp : public CApplication6 {
public:
    explicit ScriptedApp(FakePlatform& fake) : CApplication6(fake.platform), fake(fake) {}

    HRESULT OneTimeSceneInit() override { return Hook("OneTimeSceneInit"); }
    HRESULT InitDeviceObjects() override { return Hook("InitDeviceObjects"); }
    HRESULT RestoreDeviceObjects() override { return Hook("RestoreDeviceObjects"); }
    HRESULT DeleteDeviceObjects() override { return Hook("DeleteDeviceObjects"); }
    HRESULT FinalCleanup() override { return Hook("FinalCleanup"); }
    HRESULT ProcessFrame() override {
        ++frames;
        fake.log.Record("ProcessFrame " + std::to_string(frames) + " elapsed " +
                        std::to_string(static_cast<long long>(frameTime)));
        HRESULT hr = onFrame ? onFrame(frames) : S_OK;
        fake.system.Advance(frameStep);
        return hr;
    }

    FakePlatform& fake;
    int frames = 0;
    double frameStep = 16.0;
    // Called with the frame number (from 1); its result is the frame's status.
    std::function<HRESULT(int frame)> onFrame;
    std::map<std::string, HRESULT> hookResults;
    std::set<std::string> throwingHooks;

private:
    HRESULT Hook(const std::string& name) {
        fake.log.Record("hook " + name);
        if (throwingHooks.count(name) != 0) throw std::runtime_error(name);
        auto it = hookResults.find(name);
        return it == hookResults.end() ? S_OK : it->second;
    }
};
