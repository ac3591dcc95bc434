// Makes the audio classes known to content: the AudioSource component and the loaders of ".wav"
// and ".ogg" files as AudioClip assets.
#pragma once

namespace engine {
void RegisterAudioTypes();
}
