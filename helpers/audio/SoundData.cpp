/*
 * Registers the three fields of a sound entry with the engine's type builder by name.
 */
#include "helpers/audio/SoundData.h"

#include "engine/core/TypeBuilder.h"

namespace helpers {

void SoundData::Reflect(engine::TypeBuilder<SoundData>& t) {
    t.Field("m_ID", &SoundData::m_ID)
        .Field("m_clip", &SoundData::m_clip)
        .Field("m_volume", &SoundData::m_volume);
}

} // namespace helpers
