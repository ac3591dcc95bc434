// The platform backends an engine runs with, installed as engine services in frame order:
//   windowed:  SDL window + GL context, SDL events and input, the SDL2_mixer device (silent, after
//              one warning, when no device opens), the OpenGL renderer presenting to the window,
//              and the developer keys (F3 shows the debug lines, F12 saves a screenshot);
//   headless:  scripted input and the recording (silent) audio backend, no window, no renderer;
//   offscreen: an OpenGL renderer drawing into an image of a fixed size (screenshots, tests); it
//              adds to a headless engine and needs no visible window (X11 or SDL's offscreen driver).
// The renderer's debug-line source is set by whoever puts the game together (it knows the physics
// world). Services are found with Engine::GetSystem<T>().
#pragma once

#include "engine/platform/Window.h"

namespace engine {

class Engine;
class ScriptedInput;

/// False (with the reason logged and nothing installed) when no window, GL context or renderer can be made.
bool InstallWindowedBackends(Engine& engine, const WindowOptions& options = {});
void InstallHeadlessBackends(Engine& engine);
/// False (logged, nothing installed) when no GL context can be made or the renderer cannot start.
bool InstallOffscreenRenderer(Engine& engine, int width, int height, bool gles = false);

/// The scripted input of a headless engine (created on first use when input is installed), or null.
ScriptedInput* GetScriptedInput(Engine& engine);

} // namespace engine
