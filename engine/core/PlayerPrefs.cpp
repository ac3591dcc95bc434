/*
 * Serves preferences from an in-memory map backed by one text file. Operations on values first go
 * through Loaded, which reads the file on first use and again if the path changes. Setters and
 * deletions then rewrite the whole file from the map through Write, while lookups need only the
 * map. Keys and text are escaped on the way out and unescaped on the way in, because loading
 * splits each line at whitespace.
 */
#include "engine/core/PlayerPrefs.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"

#include <map>
#include <sstream>
#include <variant>

namespace engine {

namespace {

using Value = std::variant<int, std::string>;

// loadedFrom is the path the values belong to and also where Write puts them back. The std::less<>
// comparator lets find take a string_view without building a string.
struct Store {
    std::string loadedFrom;
    std::map<std::string, Value, std::less<>> values;
};

Store& TheStore() {
    static Store store;
    return store;
}

// One line per entry: "i <key> <int>" or "s <key> <text>", with '\', space, tab and newline escaped.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ' ':
            out += "\\s";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses Escape into out. Returns false on a lone trailing backslash or an unknown escape,
// leaving out partly filled, so its content counts only on success.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) {
            return false;
        }
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 's':
            out += ' ';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

Store& Loaded() {
    Store& store = TheStore();
    const std::string path = PlayerPrefs::FilePath();
    if (store.loadedFrom == path) {
        return store;
    }
    // Set before reading, so a missing file is not read again on every call.
    store.loadedFrom = path;
    store.values.clear();
    // No file yet (or an unreadable one) is an empty store.
    const Result<std::string> text = FileSystem::ReadText(path);
    if (!text) {
        return store;
    }
    std::istringstream lines(text.Value());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, rawKey, rawValue, key, value;
        if (!(fields >> kind >> rawKey) || !Unescape(rawKey, key)) {
            continue; // a damaged line loses only itself
        }
        // May extract nothing: an empty text value is written as nothing after the last space, and
        // it loads back as an empty string.
        fields >> rawValue;
        if (kind == "i") {
            try {
                // std::stoi throws when the text has no leading number or exceeds int's range. The
                // right side is evaluated first, so a failed conversion creates no entry for the
                // key.
                store.values[key] = std::stoi(rawValue);
            } catch (...) {
            }
        } else if (kind == "s" && Unescape(rawValue, value)) {
            store.values[key] = value;
        }
    }
    return store;
}

void Write(const Store& store) {
    std::string text;
    for (const auto& [key, value] : store.values) {
        if (const int* i = std::get_if<int>(&value)) {
            text += "i " + Escape(key) + " " + std::to_string(*i) + "\n";
        } else {
            text += "s " + Escape(key) + " " + Escape(std::get<std::string>(value)) + "\n";
        }
    }
    // On failure the map keeps the new values, so a later write tries them again.
    if (const Status written = FileSystem::WriteAtomically(store.loadedFrom, text); !written) {
        Debug::LogWarning("PlayerPrefs: " + written.ErrorText());
    }
}

} // namespace

std::string PlayerPrefs::FilePath() {
    return FileSystem::Join(Application::PersistentDataPath(), "prefs.txt");
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    Store& store = Loaded();
    auto it = store.values.find(key);
    if (it == store.values.end()) {
        return defaultValue;
    }
    // A string stored under the key yields the default; no conversion is tried.
    const int* i = std::get_if<int>(&it->second);
    return i ? *i : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Store& store = Loaded();
    // Replaces any earlier value, even one of the other type.
    store.values[std::string(key)] = value;
    Write(store);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    Store& store = Loaded();
    auto it = store.values.find(key);
    if (it == store.values.end()) {
        return std::string(defaultValue);
    }
    const std::string* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store& store = Loaded();
    store.values[std::string(key)] = std::string(value);
    Write(store);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    Store& store = Loaded();
    return store.values.find(key) != store.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& store = Loaded();
    auto it = store.values.find(key);
    // Deleting an absent key leaves the file untouched.
    if (it != store.values.end()) {
        store.values.erase(it);
        Write(store);
    }
}

void PlayerPrefs::DeleteAll() {
    Store& store = Loaded();
    store.values.clear();
    Write(store);
}

void PlayerPrefs::Save() {
    Write(Loaded());
}

} // namespace engine
