// Routines that continue over several frames (popups, fades, flip-books, a ragdoll reset). A
// Behaviour starts one with StartCoroutine; the body runs at once up to its first co_await, then
// the engine resumes it when its wait is over:
//   co_await NextFrame{};                  after the next frame's Update
//   co_await WaitForFixedUpdate{};         after the next physics step
//   co_await WaitForSeconds{0.25f};        scaled time, checked after Update
//   co_await WaitForSecondsRealtime{0.5f}; real time, checked after Update
//   co_await WaitUntil{[&] { return done; }};
// Disabling the behaviour, deactivating its object or destroying it stops its routines.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, FixedUpdate, Seconds, SecondsRealtime, Until };

class Coroutine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double waitUntil = 0;
        std::function<bool()> until;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // Routines run inside the frame, where nothing may throw.
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine(Coroutine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            if (m_handle) {
                m_handle.destroy();
            }
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    ~Coroutine() {
        if (m_handle) {
            m_handle.destroy();
        }
    }

    bool Done() const { return !m_handle || m_handle.done(); }
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    explicit Coroutine(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

/// Identifies a started routine, for StopCoroutine. Zero means none.
using CoroutineId = uint64_t;

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept { h.promise().wait = WaitKind::FixedUpdate; }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Coroutine::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().until = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

} // namespace engine
