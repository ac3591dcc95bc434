// Makes the UI canvas classes known to content (Canvas, RectTransform, Image, Text, Button,
// Toggle, Mask, EventTrigger, EventSystem, ScrollRect) and registers the built-in UI sprites
// "builtin/ui/Circle" and "builtin/ui/Ring" (white shapes to tint).
#pragma once

namespace engine {
void RegisterUITypes();
}
