// SoundData: one named sound of a sound table: its id, its clip and the volume it plays at.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"

#include <string>

namespace helpers {

struct SoundData {
    ENGINE_STRUCT(SoundData)
    static void Reflect(engine::TypeBuilder<SoundData>& t);

    /// The name the sound is played by; unique within its table.
    std::string m_ID;
    engine::AssetRef<engine::AudioClip> m_clip;
    /// 0 to 1.
    float m_volume = 1.f;
};

} // namespace helpers
