// Key names for content and logs.
#include "engine/input/KeyCode.h"

#include "engine/core/TypeBuilder.h"

namespace engine {

namespace {
const EnumType& KeyCodeType() {
    return static_cast<const EnumType&>(TypeOf<KeyCode>());
}
} // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    // The names come from the ENGINE_ENUM_NAMES table in the header, not from the enum itself, so
    // a key added only to the enum is not found here and yields None.
    const EnumEntry* e = KeyCodeType().FindByName(name);
    return e ? static_cast<KeyCode>(e->value) : KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    const EnumEntry* e = KeyCodeType().FindByValue(static_cast<int64_t>(key));
    return e ? e->name : "None";
}

} // namespace engine
