// The platform backends an engine runs with, installed as engine services in frame order:
//   windowed:  SDL window + GL context, SDL events and input, the SDL2_mixer device (silent, after
//              one warning, when no device opens), and the OpenGL renderer presenting to the window
//              (F3 shows the physics world's collider outlines, F12 saves a screenshot);
//   headless:  scripted input and the recording (silent) audio backend, no window, no renderer;
//   offscreen: an OpenGL renderer drawing into an image of a fixed size (screenshots, tests); it
//              adds to a headless engine and needs no visible window (X11 or SDL's offscreen driver).
#pragma once

#include "engine/platform/Window.h"

namespace engine {

class Engine;
class RenderSystem;
class ScriptedInput;
class AudioSystem;
class PlatformSystem;

/// False (with the reason logged and nothing installed) when no window, GL context or renderer can be made.
bool InstallWindowedBackends(Engine& engine, const WindowOptions& options = {});
void InstallHeadlessBackends(Engine& engine);
/// False (logged, nothing installed) when no GL context can be made or the renderer cannot start.
bool InstallOffscreenRenderer(Engine& engine, int width, int height, bool gles = false);

/// The installed renderer, or null.
RenderSystem* GetRenderer(Engine& engine);
/// The scripted input of a headless engine (created on first use when input is installed), or null.
ScriptedInput* GetScriptedInput(Engine& engine);
AudioSystem* GetAudio(Engine& engine);
PlatformSystem* GetPlatform(Engine& engine);

} // namespace engine
