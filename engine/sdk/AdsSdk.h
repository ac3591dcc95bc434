// The ads SDK as the game sees it: interstitial and rewarded video ads, each loaded ahead, then shown
// for a placement, with notifications for loaded, shown, closed, failed to show and reward granted;
// no ad is shown without the player's advertising consent. The local implementation needs no
// network: it draws a full-screen test ad with the engine's own UI and writes every event as a JSON
// line to "ads_events.jsonl" in the persistent data folder.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/sdk/SdkLogFile.h"
#include "engine/sdk/SdkParameters.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Button;
class GameObject;
class Text;

enum class AdFormat : int32_t { Interstitial = 0, Rewarded = 1 };

/// "interstitial" or "rewarded": the format's name in logs and events.
const char* AdFormatName(AdFormat format);

class IAdsSdk {
public:
    virtual ~IAdsSdk() = default;

    /// Starts loading an ad of the format (nothing when one is loading or ready); OnAdLoaded follows
    /// on a later frame.
    virtual void Load(AdFormat format) = 0;
    virtual bool IsReady(AdFormat format) const = 0;
    /// Shows the loaded ad of the format for a placement: true when it is showing now (OnAdShown has
    /// been raised; OnAdClosed follows when the player closes it). False when it cannot be shown (no
    /// consent, not loaded, another ad on screen): OnAdFailedToShow has been raised with the reason.
    /// A shown ad is used up: load the next one.
    virtual bool Show(AdFormat format, const std::string& placement) = 0;
    /// An ad is on screen.
    virtual bool IsShowing() const = 0;
    /// Whether the player consented to advertising; the game passes its stored flag and updates it
    /// when it changes. Without consent nothing is shown.
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual bool HasUserConsent() const = 0;

    /// Raised on the main thread, in the frame the thing happened. The placement is the one the
    /// show named; the reason of a failure is a short English text.
    Callback<AdFormat> OnAdLoaded;
    Callback<AdFormat, const std::string&> OnAdShown;
    Callback<AdFormat, const std::string&> OnAdClosed;
    Callback<AdFormat, const std::string&, const std::string&> OnAdFailedToShow;
    /// A rewarded ad was watched to its end (raised before its OnAdClosed).
    Callback<const std::string&> OnRewardGranted;

    /// The installed SDK, or null.
    static IAdsSdk* Get() { return s_instance; }
    static void Install(IAdsSdk* sdk) { s_instance = sdk; }

private:
    static inline IAdsSdk* s_instance = nullptr;
};

/// Loads in kLoadSeconds of real time and shows a test ad on a canvas of its own above every other
/// one, blocking the pointer to everything beneath. The ad counts down on real time, so it runs
/// while the game's time scale is 0: an interstitial offers its close button once the countdown
/// has ended; a rewarded ad has a close button from the start ("Close: no reward"), grants its
/// reward only when watched to the end and then offers "Close". Headless, the same objects exist
/// and nothing is drawn, so tests and the sim close ads by tapping. An engine system: its frame hook
/// completes loads and runs the countdown.
class LocalAdsSdk final : public IAdsSdk, public EngineSystem {
public:
    static constexpr float kLoadSeconds = 0.5f;           ///< real seconds a load takes
    static constexpr float kInterstitialSeconds = 3.f;    ///< before an interstitial can be closed
    static constexpr float kRewardedSeconds = 5.f;        ///< a rewarded ad watched to its end
    static constexpr int32_t kCanvasSortingOrder = 32000; ///< above every canvas of the game

    /// fileName: a plain file name inside the persistent data folder.
    explicit LocalAdsSdk(std::string fileName = "ads_events.jsonl");
    ~LocalAdsSdk() override;

    void Load(AdFormat format) override;
    bool IsReady(AdFormat format) const override;
    bool Show(AdFormat format, const std::string& placement) override;
    bool IsShowing() const override { return m_showing; }
    void SetHasUserConsent(bool consent) override;
    bool HasUserConsent() const override { return m_hasConsent; }

    /// Closes the ad on screen, as its close button does; nothing when the button is not offered.
    void PressClose();
    /// When an ad is on screen and its close button is offered, the button's centre in screen
    /// pixels (origin bottom-left), where a press and release closes it.
    bool TryGetCloseButtonPosition(Vector2& screenPosition) const;
    /// The root of the ad on screen, or null.
    GameObject* Screen() const { return m_screen.Get(); }
    /// Real seconds left of the countdown of the ad on screen (0 when none is on screen).
    float SecondsLeft() const;

    SystemRank Rank() const override { return SystemRank::Services; }
    void PollEvents() override;
    std::string FilePath() const { return m_log.Path(); }

private:
    enum class LoadState : uint8_t { None, Loading, Ready };
    struct Slot {
        LoadState state = LoadState::None;
        float loadStarted = 0.f; ///< real time since start-up
    };

    Slot& SlotOf(AdFormat format) { return m_slots[static_cast<size_t>(format)]; }
    const Slot& SlotOf(AdFormat format) const { return m_slots[static_cast<size_t>(format)]; }
    void LogEvent(std::string_view name, AdFormat format, std::string_view placement = {},
                  std::string_view reason = {});
    bool FailToShow(AdFormat format, const std::string& placement, const std::string& reason);
    /// Builds the ad's canvas in the active scene, kept across scene loads.
    void BuildScreen(AdFormat format);
    /// The countdown's label and, at its end, the reward and the close button.
    void AdvanceCountdown();
    void Close();

    SdkLogFile m_log;
    SdkParameters m_parameters; ///< the parameters of the event being logged, reused
    std::array<Slot, 2> m_slots{};
    bool m_hasConsent = false;
    bool m_consentLogged = false;

    bool m_showing = false;
    bool m_countdownDone = false;
    AdFormat m_showingFormat = AdFormat::Interstitial;
    std::string m_placement;
    float m_shownAt = 0.f;   ///< real time since start-up
    int m_secondsShown = -1; ///< the whole seconds the countdown label shows
    Ref<GameObject> m_screen;
    Ref<Text> m_countdownText;
    Ref<Button> m_closeButton;
    Ref<Text> m_closeLabel;
};

} // namespace engine
