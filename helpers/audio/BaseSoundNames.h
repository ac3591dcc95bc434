// BaseSoundNames: the sound ids every game's sound table provides for the helper library's own
// sounds (windows, message boxes, buttons, toggles, skins, currency). Each value equals its name.
#pragma once

namespace helpers::BaseSoundNames {

inline constexpr const char* open_messagebox_error = "open_messagebox_error";
inline constexpr const char* open_messagebox_info = "open_messagebox_info";
inline constexpr const char* open_window = "open_window";
inline constexpr const char* close_window_or_messagebox = "close_window_or_messagebox";
inline constexpr const char* button_click = "button_click";
inline constexpr const char* button_click_error = "button_click_error";
inline constexpr const char* toggle = "toggle";
inline constexpr const char* button_click_release = "button_click_release";
inline constexpr const char* skin_unlock = "skin_unlock";
inline constexpr const char* skin_equip = "skin_equip";
inline constexpr const char* skin_unlock_random_tick = "skin_unlock_random_tick";
inline constexpr const char* currency_added_tick = "currency_added_tick";

/// Every id above, in table order (for content checks and tests).
inline constexpr const char* kAll[] = {
    open_messagebox_error,
    open_messagebox_info,
    open_window,
    close_window_or_messagebox,
    button_click,
    button_click_error,
    toggle,
    button_click_release,
    skin_unlock,
    skin_equip,
    skin_unlock_random_tick,
    currency_added_tick,
};

} // namespace helpers::BaseSoundNames
