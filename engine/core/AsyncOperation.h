// AsyncOperation: the progress of a background scene load, which its caller polls.
#pragma once

namespace engine {

/// A background scene load. Progress goes from 0 to 0.9 while the scene is prepared, and to 1 when
/// it has been activated; with allowSceneActivation false it waits at 0.9.
class AsyncOperation {
public:
    float Progress() const { return m_progress; }
    bool IsDone() const { return m_done; }
    bool allowSceneActivation = true;

private:
    friend class Engine;
    float m_progress = 0.f;
    bool m_done = false;
};

} // namespace engine
