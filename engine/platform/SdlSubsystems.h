// SDL counts the users of each subsystem without a lock, and its audio and video subsystems share
// the events one: whoever starts or stops a subsystem while another thread may do the same holds
// this mutex (internal to engine/platform).
#pragma once

#include <mutex>

namespace engine {

std::mutex& SdlSubsystemMutex();

} // namespace engine
