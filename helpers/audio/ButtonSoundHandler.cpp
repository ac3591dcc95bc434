/*
 * Plays one sound id when the pointer goes down and another when it comes up, both through the
 * static BaseAudioManager2D::Play; the component keeps no state and reflects no fields.
 */
#include "helpers/audio/ButtonSoundHandler.h"

#include "engine/core/TypeBuilder.h"
#include "helpers/audio/BaseAudioManager2D.h"
#include "helpers/audio/BaseSoundNames.h"

namespace helpers {

void ButtonSoundHandler::Reflect(engine::TypeBuilder<ButtonSoundHandler>& t) {
    (void)t;
}

void ButtonSoundHandler::OnPointerDown(engine::PointerEventData& eventData) {
    (void)eventData;
    BaseAudioManager2D::Play(BaseSoundNames::button_click);
}

void ButtonSoundHandler::OnPointerUp(engine::PointerEventData& eventData) {
    (void)eventData;
    BaseAudioManager2D::Play(BaseSoundNames::button_click_release);
}

} // namespace helpers
