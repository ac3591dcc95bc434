// Command-line numbers are read with from_chars after checking their characters: strtod and
// friends would also take leading spaces, signs, hexadecimal and exponents, and converting an
// out-of-range double to an integer is undefined.
#include "CommandLine.h"

#include "engine/core/Format.h"

#include <cctype>
#include <charconv>

namespace app {

namespace {

// Gates both parsers below: text that passes holds at least one character and nothing but digits,
// so a sign, space, 'x' or 'e' never reaches from_chars.
bool AllDigits(std::string_view text) {
    // Without this an empty text would pass the loop; ParseRate also relies on it to refuse "5."
    // and ".5", where one side of the point is empty.
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        // isdigit is undefined for negative values other than EOF, which a plain char holding a
        // non-ASCII byte can be, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

} // namespace

// out is written only on success, so a caller's default survives a refused value. Leading zeros
// are accepted: "007" gives 7.
bool ParseCount(std::string_view text, long low, long high, long& out) {
    if (!AllDigits(text)) {
        return false;
    }
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A digit string too long for long passes AllDigits; ec catches it here.
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool ParseRate(std::string_view text, double low, double high, double& out) {
    const size_t point = text.find('.');
    // With no point, find gives npos and substr(0, npos) is the whole text. "59.94" is checked as
    // "59" and "94"; "1.2.3" fails because its second part, "2.3", still holds a point.
    if (!AllDigits(text.substr(0, point)) ||
        (point != std::string_view::npos && !AllDigits(text.substr(point + 1)))) {
        return false;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as a negated range test so that a NaN, for which every comparison is false, would be
    // refused too.
    if (ec != std::errc{} || end != text.data() + text.size() || !(value >= low && value <= high)) {
        return false;
    }
    out = value;
    return true;
}

bool ReadCount(const std::string& option, std::string_view text, long low, long high, long& out,
               std::string& error) {
    if (ParseCount(text, low, high, out)) {
        return true;
    }
    error = option + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
            ", not '" + std::string(text) + "'";
    return false;
}

bool ReadRate(const std::string& option, std::string_view text, double low, double high, double& out,
              std::string& error) {
    if (ParseRate(text, low, high, out)) {
        return true;
    }
    error = engine::Format("{0} needs a number from {1} to {2}, not '{3}'", option, low, high, text);
    return false;
}

bool ReadSeed(const std::string& option, std::string_view text, uint32_t& out, std::string& error) {
    long whole = 0;
    if (!ReadCount(option, text, 0, kMaxSeed, whole, error)) {
        return false;
    }
    // The limit passed above is the largest uint32_t, so the cast loses nothing.
    out = static_cast<uint32_t>(whole);
    return true;
}

bool ReadFramesPerSecond(const std::string& option, std::string_view text, double& out, std::string& error) {
    return ReadRate(option, text, kMinFramesPerSecond, kMaxFramesPerSecond, out, error);
}

// Options are applied as they are read: a repeated one overwrites the earlier value, and after a
// failure o keeps what was set before it.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    size_t i = 0;
    // Only the first argument can be the command, and an empty one counts as such; testing empty()
    // first guards the [0]. A later bare word ends as an unknown option.
    if (i < args.size() && (args[i].empty() || args[i][0] != '-')) {
        o.command = args[i++];
    }
    for (; i < args.size(); ++i) {
        // Bound before value() moves i, so arg still names the option in error messages.
        const std::string& arg = args[i];
        // The option's value, or null with the error set.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return nullptr;
            }
            // Steps i onto the value so the loop's own ++i passes it. The value is taken even if
            // it starts with dashes: "--out --width" sets out to "--width".
            return &args[++i];
        };
        auto text = [&](std::string& out) {
            const std::string* v = value();
            if (v) {
                out = *v;
            }
            return v != nullptr;
        };
        auto count = [&](long low, long high, long& out) {
            const std::string* v = value();
            // A null v skips ReadCount and keeps the "needs a value" error.
            return v && ReadCount(arg, *v, low, high, out, error);
        };
        bool ok = true;
        long whole = 0;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later still fails.
            o.help = true;
        } else if (arg == "--content") {
            ok = text(o.contentDir);
        } else if (arg == "--data-dir") {
            ok = text(o.dataDir);
        } else if (arg == "--frames") {
            ok = count(1, kMaxFrames, o.frames);
        } else if (arg == "--frames-per-second") {
            const std::string* v = value();
            ok = v && ReadFramesPerSecond(arg, *v, o.framesPerSecond, error);
        } else if (arg == "--seed") {
            const std::string* v = value();
            ok = v && ReadSeed(arg, *v, o.seed, error);
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--gles") {
            o.gles = true;
        } else if (arg == "--no-vsync") {
            o.vsync = false;
        } else if (arg == "--print-startup") {
            o.printStartup = true;
        } else if (arg == "--first-frame") {
            ok = text(o.firstFrameOut);
        } else if (arg == "--scene") {
            ok = text(o.scene);
        } else if (arg == "--level") {
            ok = count(0, kMaxLevelIndex, o.level);
        } else if (arg == "--out") {
            ok = text(o.out);
        } else if (arg == "--width") {
            ok = count(kMinPictureSize, kMaxPictureSize, whole);
            // The upper limit, 8192, fits an int. When count fails, whole is still 0 and lands in
            // the width, but the check below then returns false.
            o.width = static_cast<int>(whole);
        } else if (arg == "--height") {
            ok = count(kMinPictureSize, kMaxPictureSize, whole);
            o.height = static_cast<int>(whole);
        } else if (arg == "--debug-lines") {
            o.debugLines = true;
        } else {
            error = "unknown option " + arg;
            ok = false;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace app
