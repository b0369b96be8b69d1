#pragma once
// Attaches to the process-wide logger for the life of a test.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/Logger.h"

class LogCapture {
public:
    LogCapture() {
        CLogger::SetSink([this](const char* text) { lines.emplace_back(text); });
    }
    ~LogCapture() { CLogger::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Index of the first occurrence, or -1.
    int IndexOf(const std::string& line) const {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }

    std::vector<std::string> lines;
};
