// LocalAdsSdk: loads that complete after a short real time, the full-screen test ad built from the
// engine's UI components, its real-time countdown, and one JSON line per event.
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sdk/AdsSdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace engine {

namespace {

constexpr const char* kSdkName = "ads";

// The anchors are fractions of the parent, and the size is added to the span between them. Anchors
// (0,0) to (1,1) with size (0,0) therefore fill the parent, while equal anchors such as (0.5,0.5)
// make the size the rectangle's own width and height.
struct RectLayout {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 position{0.f, 0.f};
    Vector2 size{0.f, 0.f};
};

GameObject& MakeRect(const std::string& name, GameObject& parent, const RectLayout& layout) {
    GameObject* go = GameObject::Create(name, &parent.GetTransform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchorMin(layout.anchorMin);
    rt->SetAnchorMax(layout.anchorMax);
    rt->SetSizeDelta(layout.size);
    rt->SetAnchoredPosition(layout.position);
    return *go;
}

Image& MakeImage(const std::string& name, GameObject& parent, const RectLayout& layout, const Color& color) {
    Image* image = MakeRect(name, parent, layout).AddComponent<Image>();
    image->SetColor(color);
    return *image;
}

Text& MakeLabel(const std::string& name, GameObject& parent, const RectLayout& layout, std::string text,
                int fontSize, FontStyle style, const Color& color) {
    Text* label = MakeRect(name, parent, layout).AddComponent<Text>();
    label->SetText(std::move(text));
    label->m_fontSize = fontSize;
    label->m_fontStyle = style;
    label->m_alignment = TextAnchor::MiddleCenter;
    label->m_wrapping = true;
    label->SetColor(color);
    // Labels let the pointer through, so a press on the close button's text reaches the button's
    // image beneath it.
    label->SetRaycastTarget(false);
    return *label;
}

} // namespace

const char* AdFormatName(AdFormat format) {
    return format == AdFormat::Rewarded ? "rewarded" : "interstitial";
}

LocalAdsSdk::LocalAdsSdk(std::string fileName) : m_log(std::move(fileName)) {}

LocalAdsSdk::~LocalAdsSdk() {
    // Scene objects go before the engine's systems; an ad still on screen belongs to a scene that is
    // still alive only when the SDK is dropped by hand.
    if (GameObject* screen = m_screen.Get(); screen && Engine::Current()) {
        Destroy(screen);
    }
    // The slot is cleared only if it still holds this object, so destroying an SDK that has
    // already been replaced leaves its replacement installed.
    if (IAdsSdk::Get() == this) {
        IAdsSdk::Install(nullptr);
    }
}

// One parameter set is shared by all events, so it is cleared first; otherwise the entries of the
// previous event would show up in this one. An empty placement or reason is left out of the line
// instead of being written as an empty string.
void LocalAdsSdk::LogEvent(std::string_view name, AdFormat format, std::string_view placement,
                           std::string_view reason) {
    m_parameters.Clear();
    m_parameters.AddText("format", AdFormatName(format));
    if (!placement.empty()) {
        m_parameters.AddText("placement", placement);
    }
    if (!reason.empty()) {
        m_parameters.AddText("reason", reason);
    }
    m_log.AppendEvent(kSdkName, name, m_parameters);
}

// Only an empty slot starts a load. A repeated call while the slot is Loading neither restarts its
// clock nor logs a second "load", and a Ready ad is kept. PollEvents finishes the load.
void LocalAdsSdk::Load(AdFormat format) {
    Slot& slot = SlotOf(format);
    if (slot.state != LoadState::None) {
        return;
    }
    slot.state = LoadState::Loading;
    slot.loadStarted = Time::RealtimeSinceStartup();
    LogEvent("load", format);
}

bool LocalAdsSdk::IsReady(AdFormat format) const {
    return SlotOf(format).state == LoadState::Ready;
}

// The first call is logged even when it passes false, which is already the default; after that
// only changes are. The calls false, false, true write two lines. An ad already on screen is not
// closed when consent is withdrawn, as only Show reads the flag.
void LocalAdsSdk::SetHasUserConsent(bool consent) {
    if (m_consentLogged && consent == m_hasConsent) {
        return;
    }
    m_hasConsent = consent;
    m_consentLogged = true;
    m_parameters.Clear();
    m_parameters.Add("advertising", consent);
    m_log.AppendEvent(kSdkName, "consent", m_parameters);
}

// Returns false in every case, so that Show can log, notify and return in one statement.
bool LocalAdsSdk::FailToShow(AdFormat format, const std::string& placement, const std::string& reason) {
    Debug::LogWarning(std::string("Ads: cannot show the ") + AdFormatName(format) + " ad for '" + placement +
                      "': " + reason);
    LogEvent("failed_to_show", format, placement, reason);
    OnAdFailedToShow.Invoke(format, placement, reason);
    return false;
}

// The checks run in a fixed order and the first that fails gives the reason: without consent and
// without a loaded ad, the listener hears "no advertising consent". A refused call changes no
// slot, so a Ready ad can still be shown later.
bool LocalAdsSdk::Show(AdFormat format, const std::string& placement) {
    if (!m_hasConsent) {
        return FailToShow(format, placement, "no advertising consent");
    }
    if (m_showing) {
        return FailToShow(format, placement, "another ad is on screen");
    }
    if (!IsReady(format)) {
        return FailToShow(format, placement, "no ad loaded");
    }
    if (!Engine::Current()) {
        return FailToShow(format, placement, "no running engine to draw it");
    }
    // The slot is emptied before any listener runs, so a listener of OnAdShown can already call
    // Load for the next ad.
    SlotOf(format).state = LoadState::None;
    m_showing = true;
    m_countdownDone = false;
    m_showingFormat = format;
    m_placement = placement;
    m_shownAt = Time::RealtimeSinceStartup();
    // No countdown label shows -1, so the first AdvanceCountdown is sure to write the text that
    // BuildScreen left empty. That call needs m_shownAt, m_showingFormat and m_showing set
    // beforehand, since SecondsLeft reads all three.
    m_secondsShown = -1;
    BuildScreen(format);
    AdvanceCountdown();
    LogEvent("shown", format, placement);
    OnAdShown.Invoke(format, m_placement);
    return true;
}

void LocalAdsSdk::BuildScreen(AdFormat format) {
    GameObject* root = GameObject::Create("LocalTestAd");
    DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->m_sortingOrder = kCanvasSortingOrder;
    canvas->m_screenMatchMode = ScreenMatchMode::Expand;
    // The ad answers the pointer even in a scene without one of its own.
    if (!EventSystem::Current()) {
        // It sits on the ad's root, so it goes away together with the ad.
        root->AddComponent<EventSystem>();
    }
    const Color white = Color::White();
    // Covers the whole screen and catches every press, so nothing beneath reacts.
    MakeImage("Blocker", *root, {{0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}},
              Color(0.05f, 0.06f, 0.09f, 0.94f));
    GameObject& panel = MakeImage("Panel", *root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 40.f}, {900.f, 1240.f}},
                                  Color(0.16f, 0.2f, 0.3f, 1.f))
                            .GetGameObject();
    MakeImage("Stripe", panel, {{0.f, 1.f}, {1.f, 1.f}, {0.f, -24.f}, {0.f, 48.f}},
              Color(1.f, 0.75f, 0.1f, 1.f));
    MakeLabel("Title", panel, {{0.5f, 1.f}, {0.5f, 1.f}, {0.f, -190.f}, {820.f, 180.f}}, "Test ad", 120,
              FontStyle::Bold, white);
    MakeLabel("Format", panel, {{0.5f, 1.f}, {0.5f, 1.f}, {0.f, -330.f}, {820.f, 100.f}},
              format == AdFormat::Rewarded ? "Rewarded video" : "Interstitial", 60, FontStyle::Normal,
              Color(0.8f, 0.85f, 0.95f, 1.f));
    m_countdownText =
        &MakeLabel("Countdown", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 20.f}, {820.f, 300.f}}, "", 84,
                   FontStyle::Bold, Color(1.f, 0.85f, 0.3f, 1.f));
    MakeLabel("Note", panel, {{0.5f, 0.f}, {0.5f, 0.f}, {0.f, 400.f}, {820.f, 120.f}},
              "A local stand-in: nothing was loaded from the network.", 40, FontStyle::Italic,
              Color(0.7f, 0.75f, 0.85f, 1.f));
    Image& closeImage =
        MakeImage("CloseButton", panel, {{0.5f, 0.f}, {0.5f, 0.f}, {0.f, 180.f}, {640.f, 170.f}},
                  Color(0.92f, 0.3f, 0.3f, 1.f));
    auto* close = closeImage.GetGameObject().AddComponent<Button>();
    // The listener holds a bare pointer to this object, so the button must not be pressed after
    // the SDK is gone; the destructor destroys a screen that is still up.
    close->OnClick().AddListener([this] { PressClose(); });
    m_closeButton = close;
    m_closeLabel =
        &MakeLabel("Label", closeImage.GetGameObject(), {{0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}},
                   format == AdFormat::Rewarded ? "Close: no reward" : "Close", 64, FontStyle::Bold, white);
    // An interstitial can be closed only once its countdown has ended.
    closeImage.GetGameObject().SetActive(format == AdFormat::Rewarded);
    // From here on an empty m_screen while m_showing is true means that something else destroyed
    // the ad, and PollEvents then closes it.
    m_screen = root;
}

// Computed from the start time on each call, not summed per frame, so slow frames add no drift. An
// interstitial shown at 10.0 has 3 - 1.2 = 1.8 seconds left at 11.2; at 13.5 the result would be
// -0.5 and is returned as 0.
float LocalAdsSdk::SecondsLeft() const {
    if (!m_showing) {
        return 0.f;
    }
    const float duration = m_showingFormat == AdFormat::Rewarded ? kRewardedSeconds : kInterstitialSeconds;
    const float left = duration - (Time::RealtimeSinceStartup() - m_shownAt);
    return left > 0.f ? left : 0.f;
}

// Called once by Show and then by PollEvents on each poll while the ad is up. The part after the
// countdown runs once per ad, guarded by m_countdownDone.
void LocalAdsSdk::AdvanceCountdown() {
    if (m_countdownDone) {
        return;
    }
    const float left = SecondsLeft();
    if (left > 0.f) {
        // The label changes once a second, so the countdown builds no text in between.
        const int seconds = static_cast<int>(std::ceil(left));
        // Rounding up keeps 0 off the label while time remains: 1.8 seconds left shows 2, and 0.3
        // shows 1.
        if (seconds != m_secondsShown) {
            m_secondsShown = seconds;
            if (Text* text = m_countdownText.Get()) {
                text->SetText((m_showingFormat == AdFormat::Rewarded ? "Reward in " : "Ad ends in ") +
                              std::to_string(seconds));
            }
        }
        return;
    }
    // Set before the reward listeners run, so a nested call from one of them cannot grant the
    // reward twice.
    m_countdownDone = true;
    if (m_showingFormat == AdFormat::Rewarded) {
        LogEvent("reward_granted", AdFormat::Rewarded, m_placement);
        if (Text* text = m_countdownText.Get()) {
            text->SetText("Reward granted!");
        }
        if (Text* label = m_closeLabel.Get()) {
            label->SetText("Close");
        }
        OnRewardGranted.Invoke(m_placement);
    } else if (Text* text = m_countdownText.Get()) {
        text->SetText("Thanks for watching");
    }
    // This matters for an interstitial, whose button BuildScreen hid; a rewarded ad's button is
    // active from the start.
    if (Button* close = m_closeButton.Get()) {
        close->GetGameObject().SetActive(true);
    }
}

// Loads are completed first and go on while an ad is on screen. A load started at 10.0 becomes
// Ready in the first poll at or after 10.5. The slot index is cast straight to AdFormat, so the
// enum's values must stay 0 and 1, matching the array.
void LocalAdsSdk::PollEvents() {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        if (slot.state == LoadState::Loading &&
            Time::RealtimeSinceStartup() - slot.loadStarted >= kLoadSeconds) {
            // Ready is set before the listener is called, so the listener can show the ad at once.
            slot.state = LoadState::Ready;
            const auto format = static_cast<AdFormat>(i);
            LogEvent("loaded", format);
            OnAdLoaded.Invoke(format);
        }
    }
    if (!m_showing) {
        return;
    }
    if (!m_screen) {
        // Something else removed the ad's objects (the engine tearing its scenes down): the ad is
        // over, and the game waiting for its close must hear of it.
        Close();
        return;
    }
    AdvanceCountdown();
}

// A hidden button counts as not offered, so a call during an interstitial's countdown does
// nothing. Closing a rewarded ad early goes straight to Close, which grants no reward.
void LocalAdsSdk::PressClose() {
    Button* close = m_closeButton.Get();
    if (!m_showing || !close || !close->GetGameObject().ActiveInHierarchy()) {
        return;
    }
    Close();
}

// Everything about the ad is reset before OnAdClosed is raised. If m_showing were still true then,
// a listener that shows the next ad would be refused with "another ad is on screen". The screen
// may already be gone when PollEvents calls this, so it is destroyed only if it still exists.
void LocalAdsSdk::Close() {
    if (GameObject* screen = m_screen.Get()) {
        Destroy(screen);
    }
    m_screen = nullptr;
    m_countdownText = nullptr;
    m_closeButton = nullptr;
    m_closeLabel = nullptr;
    m_showing = false;
    const AdFormat format = m_showingFormat;
    LogEvent("closed", format, m_placement);
    // A copy: a listener may show the next ad, which replaces the placement.
    const std::string placement = m_placement;
    OnAdClosed.Invoke(format, placement);
}

// Leaves screenPosition untouched when it returns false.
bool LocalAdsSdk::TryGetCloseButtonPosition(Vector2& screenPosition) const {
    Button* close = m_closeButton.Get();
    if (!m_showing || !close || !close->IsInteractable()) {
        return false;
    }
    auto* rect = close->GetComponent<RectTransform>();
    if (!rect) {
        return false;
    }
    screenPosition = rect->ScreenRect().Center();
    return true;
}

} // namespace engine
