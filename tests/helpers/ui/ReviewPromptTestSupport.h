// A review-prompt template made in code (five stars in a row, confirm, close, the rating content and
// a thank-you object) and a recorder of the prompt's announcements on the event bus.
#pragma once

#include "UIManagerTestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "helpers/ui/Event_ReviewPrompt.h"
#include "helpers/ui/UIReviewPrompt.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr const char* kTestRatingURL = "https://holdrun.example.org/rate";
// A neutral colour that a test can tell apart from a star the prompt has recoloured.
inline const engine::Color kStarGrey{0.5f, 0.5f, 0.5f, 1.f};

/// A prompt 900 × 900 with the store address given; its stars start grey.
inline std::shared_ptr<engine::Prefab> ReviewPromptTemplate(const std::string& ratingURL = kTestRatingURL,
                                                            float autoCloseSeconds = 0.f) {
    using namespace engine;
    return MakeTemplate<helpers::UIReviewPrompt>(
        "ReviewPrompt", {900, 900}, [&](GameObject& root, helpers::UIReviewPrompt& prompt) {
            // The child is built detached and then moved into its parent, which owns it from then
            // on. The rectangle is set up before the move, and the pointer returned stays valid as
            // long as the parent keeps the child.
            auto rect = [](GameObject& parent, const std::string& name, Vector2 position, Vector2 size) {
                auto child = GameObject::CreateDetached(name);
                auto* rt = child->AddComponent<RectTransform>();
                rt->m_sizeDelta = size;
                rt->m_anchoredPosition = {position.x, position.y, 0.f};
                return parent.AdoptChild(std::move(child));
            };
            // The image is added before the button, so the object already has something to draw
            // and colour when the button arrives.
            auto button = [&](GameObject& parent, const std::string& name, Vector2 position) {
                GameObject* go = rect(parent, name, position, {140, 140});
                go->AddComponent<Image>()->SetColor(kStarGrey);
                return go->AddComponent<Button>();
            };
            GameObject* main = rect(root, "Main", {0, 0}, {900, 900});
            for (int i = 0; i < 5; ++i) {
                // The stars sit at x = -320, -160, 0, 160 and 320. A step of 160 with a width of
                // 140 leaves 20 between neighbours, so a press on one cannot hit the next.
                prompt.m_starButtons.emplace_back(
                    button(*main, "Star" + std::to_string(i), {-320.f + 160.f * float(i), 0.f}));
            }
            prompt.m_confirmRateButton = button(*main, "Confirm", {0, -300});
            // The close button and the thank-you object hang from the root, beside "Main" and not
            // inside it, so switching "Main" off leaves them in place.
            prompt.m_closeButton = button(root, "Close", {380, 380});
            prompt.m_mainParentObject = main;
            GameObject* thanks = rect(root, "Thanks", {0, 0}, {600, 200});
            thanks->AddComponent<Image>();
            prompt.m_thankYouObject = thanks;
            prompt.m_ratingURL_android = ratingURL;
            prompt.m_autoCloseTimeAfterRating = autoCloseSeconds;
        });
}

/// The ratings announced by Event_ReviewPrompt, in order.
class ReviewPromptEventLog final : public helpers::IEventListener {
public:
    // The listener is registered for this one event ID, which is what makes the unchecked cast in
    // OnEvent valid.
    ReviewPromptEventLog() { helpers::EventManager::AddListener(*this, helpers::Event_ReviewPrompt::ID); }
    void OnEvent(helpers::BaseEvent& e) override {
        ratings.push_back(static_cast<helpers::Event_ReviewPrompt&>(e).rating);
    }
    std::vector<int> ratings;
};

} // namespace testing_support
