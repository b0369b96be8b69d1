#pragma once
// The process-wide logger. It discards every text unless a sink is attached:
// tests attach one to read the messages back, and the program attaches one
// when the user asks for diagnostics.
#include <functional>

#include "platform/Messages.h"

class CLogger {
public:
    using Sink = std::function<void(const char* text)>;

    static void Log(const char* text);
    static void EndRun(InstanceHandle instance);
    // An empty sink restores the default of discarding.
    static void SetSink(Sink sink);
};
