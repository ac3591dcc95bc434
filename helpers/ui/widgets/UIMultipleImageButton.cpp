/*
 * Collects the images and labels once in Start, with their colours, and fades them in Update
 * towards the colour chosen by the latest DoStateTransition. The colour and mask lists run
 * parallel to the object lists, so an index must mean the same object in each of them. Images or
 * labels added after Start are not tinted.
 */
#include "helpers/ui/widgets/UIMultipleImageButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace helpers {

void UIMultipleImageButton::Start() {
    engine::GameObject& go = GetGameObject();
    m_settings = go.GetComponent<UIMultipleImageButtonSettings>();
    const UIMultipleImageButtonSettings* settings = m_settings.Get();
    m_ignoreButtonSelfImage = settings ? settings->m_ignoreButtonSelfImage : true;
    m_fadeTexts = settings ? settings->m_fadeTexts : true;
    const bool findChildren = settings ? settings->m_findChildren : true;
    // A button without a parent falls back to its own object.
    const engine::GameObject* root = findChildren || !go.Parent() ? &go : go.Parent();
    std::vector<engine::Image*> images;
    root->GetComponentsInChildren(images, true);
    m_images.clear();
    m_imagesHasMask.clear();
    m_imagesOriginalColors.clear();
    for (engine::Image* image : images) {
        m_images.emplace_back(image);
        m_imagesHasMask.push_back(image->GetGameObject().GetComponent<engine::Mask>() != nullptr);
        m_imagesOriginalColors.push_back(image->GetColor());
    }
    std::vector<engine::Text*> texts;
    root->GetComponentsInChildren(texts, true);
    m_texts.clear();
    m_textsOriginalColors.clear();
    for (engine::Text* text : texts) {
        m_texts.emplace_back(text);
        engine::Color c = text->GetColor();
        // Labels count as fully opaque even if they start transparent, unlike images, which keep
        // their own alpha.
        c.a = 1.f;
        m_textsOriginalColors.push_back(c);
    }
    m_selfImage = go.GetComponent<engine::Image>();
}

void UIMultipleImageButton::DoStateTransition(engine::SelectionState state, bool instant) {
    m_timer.Start(instant ? 0.f : Colors().fadeDuration);
    m_endColor = Colors().ForState(state);
}

void UIMultipleImageButton::Update() {
    m_timer.UpdateUnscaled();
    if (m_timer.State() == TimerState::Disabled) {
        return;
    }
    const float progress = m_timer.Progress();
    const engine::Image* self = m_selfImage.Get();
    for (size_t i = 0; i < m_images.size(); ++i) {
        engine::Image* image = m_images[i].Get();
        // Destroyed images are skipped rather than removed, which keeps the parallel lists
        // aligned.
        if (!image || m_imagesHasMask[i] || (m_ignoreButtonSelfImage && image == self)) {
            continue;
        }
        // Blends from the colour now shown, not from one stored at the start, so an interrupted
        // fade goes on without a jump. The steps compound: progress 0.25 and then 0.5 leave 0.75 *
        // 0.5 = 0.375 of the difference, and progress 1 lands on the end colour.
        image->SetColor(
            engine::Color::Lerp(image->GetColor(), m_imagesOriginalColors[i] * m_endColor, progress));
    }
    if (!m_fadeTexts) {
        return;
    }
    for (size_t i = 0; i < m_texts.size(); ++i) {
        if (engine::Text* text = m_texts[i].Get()) {
            text->SetColor(
                engine::Color::Lerp(text->GetColor(), m_textsOriginalColors[i] * m_endColor, progress));
        }
    }
}

} // namespace helpers
