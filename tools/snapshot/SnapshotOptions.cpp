#include "snapshot/SnapshotOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

#include "scenes/SceneTable.h"
#include "scenes/Settings.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain non-negative decimal number: digits with at most one point, no
// sign, blanks, exponent, "inf" or "nan".
bool ParseMilliseconds(const std::string& text, double* value) {
    // The length cap keeps the number near 1e32 at most, far inside a double's range.
    if (text.empty() || text.size() > 32) return false;
    int points = 0, digits = 0;
    for (char c : text) {
        if (c == '.') ++points;
        else if (IsDigit(c)) ++digits;
        else return false;
    }
    // A lone "." has no digits and fails here, while "5." and ".5" pass.
    if (points > 1 || digits == 0) return false;
    *value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(*value);
}

// Accepts digits only, up to and including limit. On failure *value is left as it was, so a
// caller's zero stays zero.
bool ParseUnsigned(const std::string& text, std::uint64_t limit, std::uint64_t* value) {
    // The largest 64-bit value has 20 digits, so longer text is refused even if it is only padded
    // with zeros.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (!IsDigit(c)) return false;
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed > limit) return false;
    *value = parsed;
    return true;
}

// Splits at each 'x': "800x600x16" gives 800, 600 and 16. The last part runs to the end of the
// text, so a fourth part, as in "800x600x16x2", leaves "16x2", which fails as a number. Options
// are touched only once all three parts have passed.
bool ParseMode(const std::string& text, SnapshotOptions* options) {
    std::uint64_t parts[3] = {};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? text.find('x', start) : text.size();
        if (end == std::string::npos) return false;
        if (!ParseUnsigned(text.substr(start, end - start), 16384, &parts[i])) return false;
        // After a trailing 'x' this equals the text's size, which substr allows; the empty part is
        // then refused.
        start = end + 1;
    }
    if (parts[0] == 0 || parts[1] == 0) return false;
    if (parts[2] != 16 && parts[2] != 32) return false;
    options->width = static_cast<std::int32_t>(parts[0]);
    options->height = static_cast<std::int32_t>(parts[1]);
    options->depth = static_cast<std::int32_t>(parts[2]);
    return true;
}

bool ParseSwitch(const std::string& text, std::int32_t* value) {
    if (text != "0" && text != "1") return false;
    *value = text == "1" ? 1 : 0;
    return true;
}

// The scenes by the number the program draws them by: "1 graveyard, 2 crypt".
std::string ScenesByNumber() {
    std::vector<const SceneRow*> rows;
    for (const SceneRow& row : SceneRows()) rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [](const SceneRow* a, const SceneRow* b) { return a->id < b->id; });
    std::string text;
    for (const SceneRow* row : rows)
        text += (text.empty() ? "" : ", ") + std::to_string(static_cast<int>(row->id)) + " " + row->readable;
    return text;
}

}  // namespace

bool SnapshotSceneKnown(std::int32_t scene) { return scene > 0 && FindScene(static_cast<Scene>(scene)) != nullptr; }

std::string SnapshotUsage() {
    return "usage: snapshot --scene N --time MS [--seed S] [--step MS] [--exit-at MS] [--mode WxHxD]\n"
           "                [--clouds 0|1] [--rain 0|1] [--bats N] [--resources FILE] -o FILE.png\n"
           "  --scene N       " + ScenesByNumber() + "\n"
           "  --time MS       simulated milliseconds from the first frame to the picture\n"
           "  --seed S        tick count at start-up, which seeds the random draws (default 1)\n"
           "  --step MS       simulated milliseconds per frame (default 20)\n"
           "  --exit-at MS    press a key at this time; the exit sequence follows\n"
           "  --mode WxHxD    display mode: the picture's and its window's size, any shape, also\n"
           "                  larger than the X screen; depth 16 or 32 (default 1024x768x32)\n"
           "  --clouds 0|1    clouds (default 1)\n"
           "  --rain 0|1      rain (default 0)\n"
           "  --bats N        bats in the flock, 0 to 100 (default 10)\n"
           "  --resources F   the asset archive (default: resource.dat beside this program)\n"
           "  -o FILE.png     where the picture goes\n"
           "Run it under xvfb-run where there is no desktop. HOLLOWMERE_LOG=stderr prints the program's log.\n";
}

bool ParseSnapshotOptions(const std::vector<std::string>& args, SnapshotOptions* options, std::string* error) {
    SnapshotOptions parsed;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        static const std::set<std::string> known = {"--scene", "--time",   "--seed", "--step",
                                                    "--exit-at", "--mode", "--clouds", "--rain",
                                                    "--bats",  "--resources", "-o"};
        if (known.count(name) == 0) {
            *error = "unknown argument '" + name + "'";
            return false;
        }
        if (!seen.insert(name).second) {
            *error = name + " given twice";
            return false;
        }
        if (i + 1 >= args.size()) {
            *error = name + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        std::uint64_t number = 0;
        bool ok = true;
        std::string expected;
        if (name == "--scene") {
            ok = ParseUnsigned(value, 1000, &number) && SnapshotSceneKnown(static_cast<std::int32_t>(number));
            parsed.scene = static_cast<std::int32_t>(number);
            expected = "one of " + ScenesByNumber();
        } else if (name == "--time") {
            ok = ParseMilliseconds(value, &parsed.time);
            expected = "milliseconds, 0 or more";
        } else if (name == "--seed") {
            ok = ParseUnsigned(value, 0xFFFFFFFFu, &number);
            parsed.seed = static_cast<std::uint32_t>(number);
            expected = "a whole number from 0 to 4294967295";
        } else if (name == "--step") {
            ok = ParseMilliseconds(value, &parsed.step) && parsed.step >= 0.1 && parsed.step <= 1000;
            expected = "milliseconds from 0.1 to 1000";
        } else if (name == "--exit-at") {
            ok = ParseMilliseconds(value, &parsed.exitAt);
            expected = "milliseconds, 0 or more";
        } else if (name == "--mode") {
            ok = ParseMode(value, &parsed);
            expected = "WIDTHxHEIGHTxDEPTH, sizes 1 to 16384, depth 16 or 32";
        } else if (name == "--clouds") {
            ok = ParseSwitch(value, &parsed.clouds);
            expected = "0 or 1";
        } else if (name == "--rain") {
            ok = ParseSwitch(value, &parsed.rain);
            expected = "0 or 1";
        } else if (name == "--bats") {
            // The program flies no more than this whatever its settings say,
            // so a picture of more would not be what a user sees.
            ok = ParseUnsigned(value, kMaxBats, &number);
            parsed.bats = static_cast<std::int32_t>(number);
            expected = "a whole number from 0 to 100";
        } else if (name == "--resources") {
            ok = !value.empty();
            parsed.resources = value;
            expected = "a file name";
        } else {
            ok = !value.empty();
            parsed.output = value;
            expected = "a file name";
        }
        if (!ok) {
            *error = name + " '" + value + "': expected " + expected;
            return false;
        }
    }
    for (const char* required : {"--scene", "--time", "-o"}) {
        if (seen.count(required) == 0) {
            *error = std::string("missing ") + required;
            return false;
        }
    }
    if (parsed.time / parsed.step > kMaxFrames) {
        *error = "--time / --step asks for more than a million frames";
        return false;
    }
    *options = parsed;
    return true;
}
