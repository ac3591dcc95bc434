/*
 * Registers the sound list for reflection and finds entries by a linear scan.
 */
#include "helpers/audio/SoundTable.h"

#include "engine/core/TypeBuilder.h"

namespace helpers {

void SoundTable::Reflect(engine::TypeBuilder<SoundTable>& t) {
    t.Field("m_dataArray", &SoundTable::m_dataArray);
}

const SoundData* SoundTable::GetById(std::string_view id) const {
    for (const SoundData& data : m_dataArray) {
        if (data.m_ID == id) {
            // Points into m_dataArray, so changing that vector can invalidate it.
            return &data;
        }
    }
    return nullptr;
}

} // namespace helpers
