// Parameters of an analytics event: keys in the order they were added, with int, string or bool values.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using SdkValue = std::variant<int64_t, std::string, bool>;

class SdkParameters {
public:
    SdkParameters& Add(std::string key, int value) {
        return Set(std::move(key), SdkValue(static_cast<int64_t>(value)));
    }
    SdkParameters& Add(std::string key, int64_t value) { return Set(std::move(key), SdkValue(value)); }
    SdkParameters& Add(std::string key, bool value) { return Set(std::move(key), SdkValue(value)); }
    SdkParameters& Add(std::string key, std::string value) {
        return Set(std::move(key), SdkValue(std::move(value)));
    }
    SdkParameters& Add(std::string key, const char* value) {
        return Set(std::move(key), SdkValue(std::string(value)));
    }

    const std::vector<std::pair<std::string, SdkValue>>& Entries() const { return m_entries; }
    const SdkValue* Find(const std::string& key) const {
        for (const auto& [k, v] : m_entries) {
            if (k == key) {
                return &v;
            }
        }
        return nullptr;
    }
    bool operator==(const SdkParameters&) const = default;

private:
    /// A key added again replaces its value and keeps its place.
    SdkParameters& Set(std::string key, SdkValue value) {
        for (auto& [k, v] : m_entries) {
            if (k == key) {
                v = std::move(value);
                return *this;
            }
        }
        m_entries.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    std::vector<std::pair<std::string, SdkValue>> m_entries;
};

/// One line of an SDK log: {"time": ..., "sdk": ..., "name": ..., "parameters": {...}} (JSON, keys in order).
std::string SdkLogLine(const std::string& sdk, const std::string& name, const SdkParameters& parameters,
                       const float* valueToSum = nullptr);

} // namespace engine
