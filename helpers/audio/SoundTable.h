// SoundTable: the designer's list of named sounds ({"kind": "asset", "type": "SoundTable"}), read by
// the audio manager once on creation.
#pragma once

#include "engine/core/Asset.h"
#include "helpers/audio/SoundData.h"

#include <string_view>
#include <vector>

namespace helpers {

class SoundTable final : public engine::ScriptableObject {
    ENGINE_ASSET(SoundTable, engine::ScriptableObject)
public:
    static void Reflect(engine::TypeBuilder<SoundTable>& t);

    /// Ids must be unique; with duplicates the audio manager keeps the first.
    std::vector<SoundData> m_dataArray;

    /// The first entry whose id equals id, or null.
    const SoundData* GetById(std::string_view id) const;
};

} // namespace helpers
