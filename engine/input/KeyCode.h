// Keyboard keys and mouse buttons by name. The numbering follows the familiar game-engine key codes
// (ASCII for printable keys), so content can name keys ("Space", "F3") and code can compare them.
#pragma once

#include "engine/core/Reflection.h"

#include <cstdint>
#include <string_view>

namespace engine {

enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    Mouse0 = 323,
    Mouse1 = 324,
    Mouse2 = 325,
};

ENGINE_ENUM_NAMES(KeyCode,
                  {{0, "None"},         {8, "Backspace"},    {9, "Tab"},          {13, "Return"},
                   {27, "Escape"},      {32, "Space"},       {48, "Alpha0"},      {49, "Alpha1"},
                   {50, "Alpha2"},      {51, "Alpha3"},      {52, "Alpha4"},      {53, "Alpha5"},
                   {54, "Alpha6"},      {55, "Alpha7"},      {56, "Alpha8"},      {57, "Alpha9"},
                   {97, "A"},           {98, "B"},           {99, "C"},           {100, "D"},
                   {101, "E"},          {102, "F"},          {103, "G"},          {104, "H"},
                   {105, "I"},          {106, "J"},          {107, "K"},          {108, "L"},
                   {109, "M"},          {110, "N"},          {111, "O"},          {112, "P"},
                   {113, "Q"},          {114, "R"},          {115, "S"},          {116, "T"},
                   {117, "U"},          {118, "V"},          {119, "W"},          {120, "X"},
                   {121, "Y"},          {122, "Z"},          {127, "Delete"},     {273, "UpArrow"},
                   {274, "DownArrow"},  {275, "RightArrow"}, {276, "LeftArrow"},  {282, "F1"},
                   {283, "F2"},         {284, "F3"},         {285, "F4"},         {286, "F5"},
                   {287, "F6"},         {288, "F7"},         {289, "F8"},         {290, "F9"},
                   {291, "F10"},        {292, "F11"},        {293, "F12"},        {303, "RightShift"},
                   {304, "LeftShift"},  {305, "RightControl"}, {306, "LeftControl"}, {307, "RightAlt"},
                   {308, "LeftAlt"},    {323, "Mouse0"},     {324, "Mouse1"},     {325, "Mouse2"}})

/// Every key code is below this value (the size of per-key state tables).
inline constexpr int kKeyCodeLimit = 512;

/// The key of a name ("Space", "F3"; case-sensitive), or KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
/// The name of a key, or "None" for a value without a name.
std::string_view KeyCodeName(KeyCode key);

} // namespace engine
