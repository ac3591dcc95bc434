// Fonts by (bold, italic, pixel size), opened once per process with SDL2_ttf from the files
// fontconfig names, and rendered into coverage bitmaps.
#include "engine/platform/SdlFontRasterizer.h"

#include "engine/core/Debug.h"
#include "engine/core/StartupTimings.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace engine {

namespace {

// Finds a sans-serif font file for each style through fontconfig, opens it with SDL_ttf at a
// requested pixel size, and measures or renders text as 8-bit coverage. The rasterizer's Face is
// the entry point: it checks its cache, resolves the path with File, starts SDL_ttf through Init
// and wraps the opened font in an SdlFontFace. Paths, faces and failures are all remembered, so
// each lookup is tried once per rasterizer.
class SdlFontFace final : public IFontFace {
public:
    // Takes ownership of the font, which the destructor closes; copying is deleted because two
    // copies would close it twice.
    explicit SdlFontFace(TTF_Font* font) : m_font(font) {}
    ~SdlFontFace() override { TTF_CloseFont(m_font); }
    SdlFontFace(const SdlFontFace&) = delete;
    SdlFontFace& operator=(const SdlFontFace&) = delete;

    int Ascent() const override { return TTF_FontAscent(m_font); }
    int LineSkip() const override { return TTF_FontLineSkip(m_font); }

    int MeasureWidth(const std::string& utf8) const override {
        StartupTimings::Scope timing(StartupPhase::Fonts);
        int w = 0, h = 0;
        TTF_SizeUTF8(m_font, utf8.c_str(), &w, &h);
        return w;
    }

    // Returns false, leaving out untouched, when SDL_ttf gives no surface or one without 32-bit
    // pixels and an alpha mask.
    bool Render(const std::string& utf8, AlphaBitmap& out) const override {
        StartupTimings::Scope timing(StartupPhase::Fonts);
        SDL_Surface* surface = TTF_RenderUTF8_Blended(m_font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) {
            return false;
        }
        // Blended text is 32-bit with straight alpha: the coverage is the alpha channel.
        const SDL_PixelFormat* format = surface->format;
        const bool ok = format->BytesPerPixel == 4 && format->Amask != 0;
        if (ok) {
            SDL_LockSurface(surface);
            out.width = surface->w;
            out.height = surface->h;
            out.alpha.resize(size_t(surface->w) * size_t(surface->h));
            for (int y = 0; y < surface->h; ++y) {
                // Surface rows can be padded, so each row starts at a multiple of pitch in bytes,
                // while the output is packed at exactly width bytes per row.
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
                uint8_t* dst = &out.alpha[size_t(y) * size_t(surface->w)];
                for (int x = 0; x < surface->w; ++x) {
                    // Masking and shifting isolates alpha whatever its position: with mask
                    // 0xFF000000 and shift 24, pixel 0x80FFFFFF gives 128.
                    dst[x] = uint8_t((row[x] & format->Amask) >> format->Ashift);
                }
            }
            SDL_UnlockSurface(surface);
        }
        SDL_FreeSurface(surface);
        return ok;
    }

private:
    TTF_Font* m_font;
};

class SdlFontRasterizer final : public IFontRasterizer {
public:
    bool HasFont() override {
        StartupTimings::Scope timing(StartupPhase::Fonts);
        return !File(false, false).empty();
    }

    // The returned pointer belongs to the cache and stays valid as long as the rasterizer, since
    // entries are never removed. It is null when no font file was found or it could not be opened.
    IFontFace* Face(bool bold, bool italic, int pixelSize) override {
        // Clamping comes before the key is built, so sizes 0 and -5 share the entry for size 1.
        pixelSize = std::clamp(pixelSize, 1, 1000);
        const auto key = std::make_tuple(bold, italic, pixelSize);
        auto it = m_fonts.find(key);
        if (it != m_fonts.end()) {
            return it->second.get();
        }
        StartupTimings::Scope timing(StartupPhase::Fonts);
        std::unique_ptr<SdlFontFace> face;
        // This reference survives the File calls below because the paths sit in a fixed array and
        // each is resolved only once.
        const std::string& file = File(bold, italic);
        if (!file.empty() && Init()) {
            if (TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize)) {
                // A face without its own bold or italic file is styled synthetically.
                int style = TTF_STYLE_NORMAL;
                // Equal paths mean the style resolved to the regular file, so SDL_ttf has to
                // embolden or slant it. Bold and italic are tested separately, and a bold italic
                // face may need either or both.
                if (bold && File(true, false) == File(false, false)) {
                    style |= TTF_STYLE_BOLD;
                }
                if (italic && File(false, true) == File(false, false)) {
                    style |= TTF_STYLE_ITALIC;
                }
                TTF_SetFontStyle(font, style);
                face = std::make_unique<SdlFontFace>(font);
            } else if (!m_openErrorLogged) {
                m_openErrorLogged = true;
                Debug::LogError("UI: cannot open font " + file + ": " + TTF_GetError());
            }
        }
        IFontFace* result = face.get();
        // A null face is stored too, so a failed font is not opened again on every request.
        m_fonts[key] = std::move(face);
        return result;
    }

private:
    bool Init() {
        if (!m_initDone) {
            m_initDone = true;
            // An SDL_ttf that is already running is used as it is. The outcome is kept, so a
            // failed start is neither retried nor logged twice.
            m_initOk = TTF_WasInit() || TTF_Init() == 0;
            if (!m_initOk) {
                Debug::LogError(std::string("UI: SDL_ttf failed to start: ") + TTF_GetError());
            }
        }
        return m_initOk;
    }

    const std::string& File(bool bold, bool italic) {
        // Bold adds 1 and italic adds 2, so regular is 0 and bold italic is 3.
        const int index = (bold ? 1 : 0) + (italic ? 2 : 0);
        if (!m_resolved[index]) {
            m_resolved[index] = true;
            m_files[index] = Match(bold, italic);
            // A style with no match borrows the regular path, which Face then sees as equal and
            // styles synthetically. Index 0 is excluded, so the recursion goes one level deep at
            // most.
            if (m_files[index].empty() && index != 0) {
                m_files[index] = File(false, false);
            }
            if (m_files[index].empty() && !m_matchErrorLogged) {
                m_matchErrorLogged = true;
                Debug::LogError("UI: fontconfig found no sans-serif font; labels are not drawn");
            }
        }
        return m_files[index];
    }

    // Returns an empty string on failure. Fontconfig picks the closest font rather than an exact
    // one, so a bold request can yield a file that is not bold.
    static std::string Match(bool bold, bool italic) {
        if (!FcInit()) {
            return {};
        }
        std::string pattern = "sans-serif";
        if (bold) {
            pattern += ":bold";
        }
        if (italic) {
            pattern += ":italic";
        }
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
        if (!pat) {
            return {};
        }
        // FcFontMatch expects both substitutions to have been applied to the pattern: the user's
        // configuration rules first, then defaults for whatever is still unset.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        std::string file;
        if (match) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                // The path string belongs to the match pattern, so it is copied before that
                // pattern is destroyed.
                file = reinterpret_cast<const char*>(path);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
        return file;
    }

    std::map<std::tuple<bool, bool, int>, std::unique_ptr<SdlFontFace>> m_fonts;
    std::string m_files[4];
    bool m_resolved[4] = {false, false, false, false};
    bool m_initDone = false;
    bool m_initOk = false;
    bool m_openErrorLogged = false;
    bool m_matchErrorLogged = false;
};

} // namespace

std::unique_ptr<IFontRasterizer> CreateSdlFontRasterizer() {
    return std::make_unique<SdlFontRasterizer>();
}

} // namespace engine
