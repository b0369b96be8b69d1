#pragma once
// What the fake platform was asked to do, in order, and the failures a test
// wants it to report. Calls are recorded as short texts: "SetDisplayMode 800 600 32".
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Result.h"

class CallLog {
public:
    void Record(const std::string& call) { calls.push_back(call); }

    // The result a test chose for an operation, S_OK unless told otherwise.
    HRESULT ResultFor(const std::string& operation) const {
        auto it = failures.find(operation);
        return it == failures.end() ? S_OK : it->second;
    }
    void Fail(const std::string& operation, HRESULT code) { failures[operation] = code; }
    // Fakes throw from these operations, to exercise the handlers that must
    // catch whatever escapes a hook.
    bool Throws(const std::string& operation) const { return throwing.count(operation) != 0; }

    // Calls that begin with the given text, in order.
    std::vector<std::string> Matching(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }
    int Count(const std::string& prefix) const { return static_cast<int>(Matching(prefix).size()); }
    void Clear() { calls.clear(); }

    std::vector<std::string> calls;
    std::map<std::string, HRESULT> failures;
    std::set<std::string> throwing;
};
