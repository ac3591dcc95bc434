// Result: what an operation returns when it can fail for reasons a user should read (a file that
// cannot be written, content that does not parse): its value, or the reasons it failed, each one
// sentence that names the file or input at fault. The type is [[nodiscard]]: a caller must look.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// The reasons an operation failed, in the order they were found; empty on success.
class ResultErrors {
public:
    const std::vector<std::string>& Errors() const { return m_errors; }
    /// The reasons joined by new lines ("" on success).
    std::string ErrorText() const {
        std::string text;
        for (const std::string& e : m_errors) {
            if (!text.empty()) {
                text += '\n';
            }
            text += e;
        }
        return text;
    }

protected:
    ResultErrors() = default;
    explicit ResultErrors(std::vector<std::string> errors) : m_errors(std::move(errors)) {
        assert(!m_errors.empty() && "A failure needs at least one reason");
        if (m_errors.empty()) {
            m_errors.emplace_back("failed, for a reason nobody gave");
        }
    }
    std::vector<std::string> m_errors;
};

/// A value of type T, or the reasons there is none.
template <class T = void> class [[nodiscard]] Result : public ResultErrors {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result Failure(std::string reason) { return Result(std::vector<std::string>{std::move(reason)}); }
    static Result Failure(std::vector<std::string> reasons) { return Result(std::move(reasons)); }

    bool Ok() const { return m_value.has_value(); }
    explicit operator bool() const { return Ok(); }
    /// The value; only when Ok().
    T& Value() & {
        assert(Ok() && "Value() of a failed result; check Ok() first");
        return *m_value;
    }
    const T& Value() const& {
        assert(Ok() && "Value() of a failed result; check Ok() first");
        return *m_value;
    }
    T&& Value() && {
        assert(Ok() && "Value() of a failed result; check Ok() first");
        return std::move(*m_value);
    }

private:
    explicit Result(std::vector<std::string> reasons) : ResultErrors(std::move(reasons)) {}
    std::optional<T> m_value;
};

/// Success, or the reasons of a failure, for operations that produce no value.
template <> class [[nodiscard]] Result<void> : public ResultErrors {
public:
    Result() = default;
    static Result Failure(std::string reason) { return Result(std::vector<std::string>{std::move(reason)}); }
    static Result Failure(std::vector<std::string> reasons) { return Result(std::move(reasons)); }

    bool Ok() const { return m_errors.empty(); }
    explicit operator bool() const { return Ok(); }

private:
    explicit Result(std::vector<std::string> reasons) : ResultErrors(std::move(reasons)) {}
};

using Status = Result<void>;

} // namespace engine
