// What ends the screensaver: input starts the exit sequence, losing the
// screen ends it at once, and a close asked for by the user passes the
// password check where the platform wants one.
#include <cstdlib>

#include "scenes/Random.h"
#include "scenes/SaverApp.h"

namespace {
constexpr int kMouseThreshold = 5;  // pixels on either axis
}

LRESULT CSaverApp::MsgProc(WindowHandle hwnd, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    // In another program's window that program decides when we end (it
    // destroys the window or sends a signal): input and focus end nothing.
    // Messages dispatched by the password dialog's own loop change nothing.
    if (hostWindow != 0 && message == WM_CLOSE) Log("EXIT: The window's owner ended the run");
    if (hostWindow == 0 && !shell.verifying) {
        // After a failure the window goes without ever having had the focus,
        // and the run is ending anyway: that is no loss of focus.
        if (deviceReady && !fatalError &&
            (platform.windows.GetActiveWindow() != window || platform.windows.IsIconic(window))) {
            RequestClose();
            Log("EXIT: Focus is lost");
        } else {
            switch (message) {
            case WM_KEYDOWN:
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
                StartExitSequence();
                break;
            case WM_MOUSEMOVE: {
                const int x = LowWord(lParam), y = HighWord(lParam);
                if (std::abs(mouseX - x) > kMouseThreshold || std::abs(mouseY - y) > kMouseThreshold) {
                    StartExitSequence();
                    Log("EXIT: Mouse move");
                }
                break;
            }
            case WM_CLOSE:
                if (shell.VerificationApplies()) {
                    RequestClose();
                    return 0;
                }
                break;
            default:
                break;
            }
        }
    }
    return CApplication6::MsgProc(hwnd, message, wParam, lParam);
}

void CSaverApp::StartExitSequence() {
    Schedule(ExitInput, 500);
    Schedule(ExitDelay, 300);
    sounds.exit[exitSound].Play(1.0f);
}

void CSaverApp::RequestClose() {
    if (!shell.VerificationApplies() || shell.VerifyPassword(window) != 0) closeRequested = true;
}
