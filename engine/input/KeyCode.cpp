// Key names for content and logs.
#include "engine/input/KeyCode.h"

namespace engine {

KeyCode KeyCodeFromName(std::string_view name) {
    for (const EnumEntry& e : EnumEntriesOf(KeyCode{})) {
        if (name == e.name) {
            return static_cast<KeyCode>(e.value);
        }
    }
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    for (const EnumEntry& e : EnumEntriesOf(KeyCode{})) {
        if (e.value == static_cast<int64_t>(key)) {
            return e.name;
        }
    }
    return "None";
}

} // namespace engine
