/*
 * Hands each non-null text to a single process-wide sink, built empty on first use so start-up
 * order cannot matter.
 */
#include "framework/Logger.h"

#include <utility>

namespace {
CLogger::Sink& CurrentSink() {
    static CLogger::Sink sink;
    return sink;
}
}  // namespace

void CLogger::Log(const char* text) {
    const Sink& sink = CurrentSink();
    if (sink && text != nullptr) sink(text);
}

void CLogger::EndRun(InstanceHandle) {}

void CLogger::SetSink(Sink sink) { CurrentSink() = std::move(sink); }
