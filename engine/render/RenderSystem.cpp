// The OpenGL renderer as a service: one frame is the collect step (DrawLists) and the GL passes
// (gl/) for every camera, then the debug lines and the overlay, then the frame is presented. World
// space is the engine's (left-handed, y up, z forward); Camera::ProjectionMatrix() takes it to clip
// space, and clockwise triangles (the engine's front faces) stay clockwise on screen, hence
// glFrontFace(GL_CW).
#include "engine/render/RenderSystem.h"

#include "gl/DebugLinePass.h"
#include "gl/DrawContext.h"
#include "gl/OpaquePass.h"
#include "gl/OverlayPass.h"
#include "gl/RenderTarget.h"
#include "gl/SceneUniforms.h"
#include "gl/ShadowPass.h"
#include "gl/SkyPass.h"
#include "gl/TransparentPass.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawLists.h"
#include "engine/render/GraphicsSurface.h"

#include <epoxy/gl.h>

#include <cmath>

namespace engine {

class RenderSystem::Impl {
public:
    Impl(IGraphicsSurface& surface, const RenderOptions& options);

    bool ready = false;
    IGraphicsSurface& surface;
    RenderOptions options;
    std::function<void(DebugLineList&)> debugSource;
    bool debugVisible = false;
    IOverlayRenderer* overlay = nullptr;
    int64_t presentedFrames = 0;
    std::string lastScreenshot;
    bool screenshotRequested = false;
    bool keepPresented = false;
    FrameImage presented; ///< the kept copy of the window's last frame; width 0 when none

    gl::DrawContext context;
    gl::RenderTarget target;
    /// The scene's samples when the window asks for multisampling, resolved into it every frame.
    gl::RenderTarget multisampled;
    bool multisampledFailed = false;
    unsigned int drawFramebuffer = 0; ///< what this frame draws into
    gl::ShadowPass shadows;
    gl::DebugLinePass debugLines;
    gl::OverlayPass overlayPass;
    DrawLists lists;
    std::vector<Camera*> cameras;
    int64_t frameCounter = 0;

    void DrawFrame();
    /// True when this frame is drawn multisampled: the image is there, at the window's size.
    bool PrepareMultisampled(Vector2Int size);
    void RenderCamera(Camera& camera);
    void Present() {
        if (!options.offscreenWidth) {
            surface.Present();
        }
    }
    /// Reads the current target (the offscreen image, or the window's back buffer) into image.
    Status ReadPixels(FrameImage& image) const { return target.Read(TargetSize(), image); }
    /// Writes the frame just read back into the screenshot folder.
    void SaveRequestedScreenshot(const FrameImage& image);
    Vector2Int TargetSize() const {
        return options.offscreenWidth > 0 ? Vector2Int(options.offscreenWidth, options.offscreenHeight)
                                          : surface.DrawableSize();
    }
};

RenderSystem::Impl::Impl(IGraphicsSurface& s, const RenderOptions& o)
    : surface(s), options(o), shadows(!s.IsGles()) {
    cameras.reserve(8);
    if (Status created = context.Create(surface.IsGles()); !created) {
        Debug::LogError("Renderer: " + created.ErrorText());
        return;
    }
    if (options.offscreenWidth > 0) {
        if (Status made = target.CreateOffscreen(options.offscreenWidth, options.offscreenHeight); !made) {
            Debug::LogError("Renderer: " + made.ErrorText());
            return;
        }
    }
    ready = true;
}

void RenderSystem::Impl::DrawFrame() {
    context.stats = RenderStats{};
    const Vector2Int size = TargetSize();
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    if (Screen::Width() != size.x || Screen::Height() != size.y) {
        Screen::SetSize(size.x, size.y);
    }
    if (++frameCounter % 300 == 0) {
        context.cache->Sweep();
    }
    const bool resolve = PrepareMultisampled(size);
    drawFramebuffer = resolve ? multisampled.Framebuffer() : target.Framebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    glFrontFace(GL_CW);
    glDepthFunc(GL_LEQUAL);

    DrawLists::CamerasInDrawingOrder(cameras);
    if (cameras.empty()) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : cameras) {
        RenderCamera(*camera);
    }
    glDisable(GL_SCISSOR_TEST);
    if (debugVisible && debugSource) {
        debugLines.Draw(context, debugSource, cameras);
    }
    if (overlay) {
        overlayPass.Draw(context, *overlay, size);
    }
    glBindVertexArray(0);
    // The overlay is drawn multisampled too, as it was when the window's own buffer had the samples.
    if (resolve) {
        multisampled.ResolveInto(target.Framebuffer());
    }
}

bool RenderSystem::Impl::PrepareMultisampled(Vector2Int size) {
    if (options.offscreenWidth > 0 || surface.Samples() <= 1 || multisampledFailed) {
        return false;
    }
    if (multisampled.Size() == size) {
        return true;
    }
    // The first frame, or the window was resized: the image follows the window's size, with the
    // window's colour format so that the samples can be blitted into it.
    GLint alphaBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, surface.IsGles() ? GL_BACK : GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    if (Status made = multisampled.CreateMultisampled(size.x, size.y, surface.Samples(), alphaBits > 0);
        !made) {
        // Multisampling is a wish: the game goes on drawing straight into the window.
        Debug::LogError("Renderer: " + made.ErrorText() + "; drawing without multisampling");
        multisampledFailed = true;
        return false;
    }
    return true;
}

void RenderSystem::Impl::RenderCamera(Camera& camera) {
    const Rect pr = camera.PixelRect();
    const GLint x = GLint(std::lround(pr.x)), y = GLint(std::lround(pr.y));
    const GLsizei w = GLsizei(std::lround(pr.width)), h = GLsizei(std::lround(pr.height));
    if (w <= 0 || h <= 0) {
        return;
    }
    lists.Collect(camera, *context.cache, context.stats);
    shadows.Render(context, camera, lists, options.shadowCasterReach);

    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    GLbitfield clear = 0;
    switch (camera.m_clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
        clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        break;
    case CameraClearFlags::Depth:
        clear = GL_DEPTH_BUFFER_BIT;
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    if (clear) {
        const Color& bg = camera.m_backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.f);
        glDepthMask(GL_TRUE);
        glClear(clear);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, context.shadowsThisCamera ? shadows.Texture() : context.dummyShadowTexture);
    glActiveTexture(GL_TEXTURE0);
    gl::SetSceneUniforms(context, lists, shadows);
    gl::DrawOpaque(context, lists);
    gl::DrawSky(context, camera, lists);
    gl::DrawTransparent(context, lists);
}

void RenderSystem::Impl::SaveRequestedScreenshot(const FrameImage& image) {
    const std::string folder = options.screenshotFolder.empty()
                                   ? FileSystem::Join(Application::PersistentDataPath(), "Screenshots")
                                   : options.screenshotFolder;
    Result<std::string> saved = SaveScreenshotInto(folder, image, presentedFrames);
    if (!saved) {
        Debug::LogError("Renderer: " + saved.ErrorText());
        return;
    }
    lastScreenshot = std::move(saved).Value();
    Debug::Log("Screenshot saved: " + lastScreenshot);
}

// ---------------------------------------------------------------------------------------------

RenderSystem::RenderSystem(IGraphicsSurface& surface, const RenderOptions& options)
    : m_impl(std::make_unique<Impl>(surface, options)) {
    if (options.offscreenWidth > 0) {
        Screen::SetSize(options.offscreenWidth, options.offscreenHeight);
    }
}

RenderSystem::~RenderSystem() = default;

bool RenderSystem::IsReady() const {
    return m_impl->ready;
}

void RenderSystem::Render() {
    Impl& r = *m_impl;
    // A request is for this frame's picture: a frame that is not drawn drops it.
    const bool screenshot = r.screenshotRequested;
    r.screenshotRequested = false;
    if (!r.ready) {
        return;
    }
    if (!r.options.offscreenWidth && !r.surface.IsVisible()) {
        return;
    }
    r.DrawFrame();
    if (screenshot || (r.keepPresented && !r.options.offscreenWidth)) {
        if (Status read = r.ReadPixels(r.presented); read) {
            if (screenshot) {
                r.SaveRequestedScreenshot(r.presented);
            }
        } else {
            if (r.presented.width > 0 && r.presented.height > 0) {
                Debug::LogError("Renderer: " + read.ErrorText());
            }
            r.presented.width = r.presented.height = 0;
        }
    }
    r.Present();
    ++r.presentedFrames;
}

void RenderSystem::RequestScreenshot() {
    m_impl->screenshotRequested = true;
}

void RenderSystem::WaitForGpu() {
    if (m_impl->ready) {
        glFinish();
    }
}

void RenderSystem::SetKeepPresentedFrames(bool keep) {
    m_impl->keepPresented = keep;
}

Result<FrameImage> RenderSystem::ReadPresentedFrame() {
    Impl& r = *m_impl;
    auto fail = [](const std::string& reason) {
        Debug::LogError("Renderer: " + reason);
        return Result<FrameImage>::Failure(reason);
    };
    if (!r.ready || r.presentedFrames == 0) {
        return fail("no frame has been presented yet");
    }
    if (r.options.offscreenWidth) {
        FrameImage image;
        if (Status read = r.ReadPixels(image); !read) {
            return fail(read.ErrorText());
        }
        return image;
    }
    if (!r.keepPresented || r.presented.width == 0) {
        return fail("the window's frames are not kept (SetKeepPresentedFrames)");
    }
    return r.presented;
}

int64_t RenderSystem::PresentedFrameCount() const {
    return m_impl->presentedFrames;
}
const std::string& RenderSystem::LastScreenshotPath() const {
    return m_impl->lastScreenshot;
}

Result<FrameImage> RenderSystem::CaptureFrame() {
    if (!m_impl->ready) {
        Debug::LogError("Renderer: not ready, nothing to capture");
        return Result<FrameImage>::Failure("the renderer is not ready, nothing to capture");
    }
    m_impl->DrawFrame();
    FrameImage image;
    if (Status read = m_impl->ReadPixels(image); !read) {
        Debug::LogError("Renderer: " + read.ErrorText());
        return Result<FrameImage>::Failure(read.Errors());
    }
    return image;
}

namespace {

/// Writes a frame that could be had to a PNG file, logging a failure to write.
Status WriteFrame(const Result<FrameImage>& frame, const std::string& path) {
    if (!frame) {
        return Status::Failure(frame.Errors());
    }
    Status written = WritePng(path, frame.Value());
    if (!written) {
        Debug::LogError("Renderer: " + written.ErrorText());
    }
    return written;
}

} // namespace

Status RenderSystem::SaveScreenshot(const std::string& path) {
    return WriteFrame(CaptureFrame(), path);
}

Status RenderSystem::SavePresentedFrame(const std::string& path) {
    return WriteFrame(ReadPresentedFrame(), path);
}

const RenderStats& RenderSystem::LastFrameStats() const {
    return m_impl->context.stats;
}
int RenderSystem::Width() const {
    return m_impl->TargetSize().x;
}
int RenderSystem::Height() const {
    return m_impl->TargetSize().y;
}
void RenderSystem::SetDebugLineSource(std::function<void(DebugLineList&)> source) {
    m_impl->debugSource = std::move(source);
}
void RenderSystem::SetDebugLinesVisible(bool visible) {
    m_impl->debugVisible = visible;
}
bool RenderSystem::DebugLinesVisible() const {
    return m_impl->debugVisible;
}
void RenderSystem::SetOverlayRenderer(IOverlayRenderer* overlay) {
    m_impl->overlay = overlay;
}

} // namespace engine
