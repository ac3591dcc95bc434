// Parameters of an analytics event: keys in the order they were added, with int, string or bool values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

using SdkValue = std::variant<int64_t, std::string, bool>;

class SdkParameters {
public:
    using Entry = std::pair<std::string, SdkValue>;

    SdkParameters() = default;
    SdkParameters(const SdkParameters& other) { *this = other; }
    SdkParameters(SdkParameters&& other) noexcept
        : m_entries(std::move(other.m_entries)), m_count(std::exchange(other.m_count, 0)) {}
    /// Copies the entries into the slots this object already holds: a logger that copies events
    /// of the same shape over and over allocates nothing once its slots have grown.
    SdkParameters& operator=(const SdkParameters& other) {
        if (this != &other) {
            Clear();
            for (const auto& [key, value] : other.Entries()) {
                std::visit([&](const auto& v) { Put(key, v); }, value);
            }
        }
        return *this;
    }
    SdkParameters& operator=(SdkParameters&& other) noexcept {
        m_entries = std::move(other.m_entries);
        m_count = std::exchange(other.m_count, 0);
        other.m_entries.clear();
        return *this;
    }

    SdkParameters& Add(std::string key, int value) { return Put(key, static_cast<int64_t>(value)); }
    SdkParameters& Add(std::string key, int64_t value) { return Put(key, value); }
    SdkParameters& Add(std::string key, bool value) { return Put(key, value); }
    SdkParameters& Add(std::string key, std::string value) { return Put(key, std::string_view(value)); }
    SdkParameters& Add(std::string key, const char* value) { return Put(key, std::string_view(value)); }
    /// Adds a text value copied into the slot's own string (no string is made for it).
    SdkParameters& AddText(std::string_view key, std::string_view value) { return Put(key, value); }

    /// Forgets every entry; the slots (and their strings' storage) are kept for the next ones.
    void Clear() { m_count = 0; }

    std::span<const Entry> Entries() const { return {m_entries.data(), m_count}; }
    const SdkValue* Find(const std::string& key) const {
        for (const auto& [k, v] : Entries()) {
            if (k == key) {
                return &v;
            }
        }
        return nullptr;
    }
    bool operator==(const SdkParameters& other) const {
        const auto mine = Entries();
        const auto theirs = other.Entries();
        return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
    }

private:
    /// A key added again replaces its value and keeps its place.
    template <typename V> SdkParameters& Put(std::string_view key, const V& value) {
        for (size_t i = 0; i < m_count; ++i) {
            if (m_entries[i].first == key) {
                Assign(m_entries[i].second, value);
                return *this;
            }
        }
        if (m_count == m_entries.size()) {
            m_entries.emplace_back();
        }
        Entry& slot = m_entries[m_count++];
        slot.first.assign(key);
        Assign(slot.second, value);
        return *this;
    }
    static void Assign(SdkValue& slot, std::string_view text) {
        if (std::string* held = std::get_if<std::string>(&slot)) {
            held->assign(text);
        } else {
            slot.emplace<std::string>(text);
        }
    }
    static void Assign(SdkValue& slot, const std::string& text) { Assign(slot, std::string_view(text)); }
    static void Assign(SdkValue& slot, int64_t number) { slot = number; }
    static void Assign(SdkValue& slot, bool flag) { slot = flag; }

    std::vector<Entry> m_entries; ///< slots; the first m_count are the entries
    size_t m_count = 0;
};

/// One line of an SDK log: {"time": ..., "sdk": ..., "name": ..., "parameters": {...}} (JSON, keys in order).
std::string SdkLogLine(const std::string& sdk, const std::string& name, const SdkParameters& parameters,
                       const float* valueToSum = nullptr);
/// Appends the same line to out (no newline): once out has grown, nothing is allocated unless a
/// text needs escaping or a valueToSum is given.
void AppendSdkLogLine(std::string& out, std::string_view sdk, std::string_view name,
                      const SdkParameters& parameters, const float* valueToSum = nullptr);

} // namespace engine
