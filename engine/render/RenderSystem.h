// RenderSystem: the OpenGL renderer as an engine service. In step 7 of every frame it draws every
// enabled camera (by depth) with the scene's renderers, lights, shadows, sky and fog, then the
// debug lines (when shown) and the overlay, and presents the frame. It draws into the surface's
// window, or into an offscreen image of a fixed size (screenshots, tests). Opaque meshes are drawn
// instanced, grouped by mesh and material settings. Create it with the surface's GL context current;
// find it through Engine::GetSystem<RenderSystem>().
#pragma once

#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/Result.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Screenshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class IGraphicsSurface;
class IOverlayRenderer;

struct RenderOptions {
    /// Greater than zero: draw into an offscreen image of this size instead of the window.
    int offscreenWidth = 0;
    int offscreenHeight = 0;
    /// Where RequestScreenshot() saves; empty: the "Screenshots" folder in the persistent data folder.
    std::string screenshotFolder;
    /// Casters this far (world units) behind the shadowed view, towards the light, still cast shadows.
    float shadowCasterReach = 100.f;
};

class RenderSystem final : public EngineSystem {
public:
    /// surface must outlive the renderer; its context must be current.
    RenderSystem(IGraphicsSurface& surface, const RenderOptions& options = {});
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// False when the shaders or the offscreen target could not be made (the reason was logged).
    bool IsReady() const;
    SystemRank Rank() const override { return SystemRank::Render; }
    /// Draws and presents one frame.
    void Render() override;

    /// Draws the current scene again and writes it to a PNG file; the reason (also logged) on failure.
    Status SaveScreenshot(const std::string& path);
    /// Draws the current scene again and reads it back; the reason (also logged) on failure.
    Result<FrameImage> CaptureFrame();
    /// Saves the next frame Render() presents, as it is shown, into the screenshot folder under a
    /// name with the local time and the frame number (see LastScreenshotPath), and logs
    /// "Screenshot saved: <path>". Dropped when the window is not shown at that frame.
    void RequestScreenshot();

    /// Keeps a copy of every frame a window presents, read back just before it is shown (a cost
    /// per frame: for tests and tools). The offscreen image always holds its last frame.
    void SetKeepPresentedFrames(bool keep);
    /// The frame presented last (the kept copy for a window, the offscreen image otherwise).
    /// Nothing is drawn. The reason (also logged) when there is none: no frame yet, or a window
    /// without SetKeepPresentedFrames(true).
    Result<FrameImage> ReadPresentedFrame();
    /// Writes the frame presented last to a PNG file; the reason (also logged) on failure.
    Status SavePresentedFrame(const std::string& path);
    /// Frames drawn and presented by Render() since the renderer started.
    int64_t PresentedFrameCount() const;
    /// The file RequestScreenshot() wrote last; empty before the first.
    const std::string& LastScreenshotPath() const;

    /// Blocks until the GPU has finished every command given so far (benchmarks, tools).
    void WaitForGpu();

    /// Counts of the last frame drawn.
    const RenderStats& LastFrameStats() const;
    /// Size of what is drawn into, in pixels.
    int Width() const;
    int Height() const;

    /// The source of the debug lines (collider outlines, trigger volumes): called once per drawn
    /// frame while the lines are shown, with an empty list to fill. Null removes it.
    void SetDebugLineSource(std::function<void(DebugLineList&)> source);
    void SetDebugLinesVisible(bool visible);
    bool DebugLinesVisible() const;

    /// Drawn after the 3D scene every frame; not owned; null removes it.
    void SetOverlayRenderer(IOverlayRenderer* overlay);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
