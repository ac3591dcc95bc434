// UIWinCoins: the coins a win earned, on the win screen: a coin icon and "+N" (N = the latest
// win's coins, counting whatever is added while the screen is open, such as a rewarded video's
// extra coins). The HUD's coin counter sends its flyers from the icon once the screen has opened.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>

namespace engine {
class Text;
class Transform;
} // namespace engine

namespace game {

class UIWinCoins final : public engine::Behaviour {
    ENGINE_COMPONENT(UIWinCoins, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIWinCoins>& t);

    /// Where the coins fly from.
    engine::Ref<engine::Transform> m_icon;
    engine::Ref<engine::Text> m_textCoins;
    /// Composite format of the label; {0} is the number of coins.
    std::string m_coinsFormat = "+{0}";

    engine::Transform* Icon() const { return m_icon.Get(); }
    /// The screen is shown, done opening and not closing: flyers may leave the icon.
    bool IsOpen() const;
    /// The screen is shown and still opening.
    bool IsOpening() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCoinsChanged(int64_t newAmount, int64_t change);
    void Show(int64_t coins);

    int64_t m_shownCoins = -1;
    bool m_subscribed = false;
};

} // namespace game
