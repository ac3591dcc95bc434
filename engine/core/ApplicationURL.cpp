// Opening addresses: which web, mail and store addresses Application::OpenURL hands to the platform,
// and why it refuses the others.
#include "engine/core/Application.h"

#include "engine/core/Debug.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

namespace {

IPlatformServices* s_platform = nullptr;

/// Scalar values that change how text around them is shown (left-to-right and right-to-left marks,
/// embeddings, overrides and isolates, the Arabic letter mark): an address could show one thing
/// and open another.
bool IsBidiFormatting(uint32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

/// C0, DEL and C1 controls.
bool IsControl(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

/// Decodes the text as UTF-8 (shortest forms only, no surrogates, nothing above U+10FFFF) and
/// checks every scalar value; null when the text is clean.
const char* CharacterRefusal(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        uint32_t c = lead;
        if (lead >= 0x80) {
            if (lead >= 0xC2 && lead <= 0xDF) {
                length = 2;
                c = lead & 0x1Fu;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                length = 3;
                c = lead & 0x0Fu;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                length = 4;
                c = lead & 0x07u;
            } else {
                return "it is not valid UTF-8";
            }
            if (text.size() - i < length) {
                return "it is not valid UTF-8";
            }
            for (size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0u) != 0x80u) {
                    return "it is not valid UTF-8";
                }
                c = (c << 6) | (next & 0x3Fu);
            }
            const uint32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            if (c < shortest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                return "it is not valid UTF-8";
            }
        }
        if (IsControl(c)) {
            return "it contains a control character";
        }
        if (IsBidiFormatting(c)) {
            return "it contains a bidirectional formatting character";
        }
        i += length;
    }
    return nullptr;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '.';
}

bool IsAddressLiteralCharacter(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

/// What follows "scheme:" in a web or store address: "//host[:port]" and then a path, a query or a
/// fragment. The host is a name (ASCII letters, digits, '-' and '.') or a bracketed IPv6 literal;
/// a user name before the host ("user@host") is refused with the other characters.
const char* HostRefusal(std::string_view rest) {
    if (rest.substr(0, 2) != "//") {
        return "it names no host";
    }
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    std::string_view host = authority;
    std::string_view port;
    bool literal = false;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return "its host has characters a host name cannot have";
        }
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return "its host has characters a host name cannot have";
        }
        port = after.empty() ? after : after.substr(1);
        literal = true;
    } else if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) {
        return "it names no host";
    }
    if (!std::all_of(host.begin(), host.end(), literal ? IsAddressLiteralCharacter : IsHostNameCharacter)) {
        return "its host has characters a host name cannot have";
    }
    // An empty port after the colon is allowed and means the scheme's own.
    uint32_t portNumber = 0;
    for (const char c : port) {
        if (!IsDigit(c) || (portNumber = portNumber * 10 + uint32_t(c - '0')) > 65535) {
            return "its port is not a port number";
        }
    }
    return nullptr;
}

int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

/// What follows "mailto:": recipients, then "?name=value&..." header fields. Only the subject, the
/// body and the copy recipients may be set; a field such as "attach" would let the address pick
/// files for the mail program to send. Names are compared case-insensitively after their
/// percent-escapes are decoded, as mail programs read them.
const char* MailRefusal(std::string_view rest) {
    const size_t question = rest.find('?');
    if (question == std::string_view::npos) {
        return nullptr;
    }
    std::string_view fields = rest.substr(question + 1);
    std::string name;
    while (!fields.empty()) {
        const size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        fields = amp == std::string_view::npos ? std::string_view{} : fields.substr(amp + 1);
        if (field.empty()) {
            continue;
        }
        const std::string_view encoded = field.substr(0, field.find('='));
        name.clear();
        for (size_t i = 0; i < encoded.size(); ++i) {
            char c = encoded[i];
            if (c == '%') {
                const int high = i + 2 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
                const int low = high < 0 ? -1 : HexValue(encoded[i + 2]);
                if (high < 0 || low < 0) {
                    return "a mail header name has a broken percent-escape";
                }
                c = static_cast<char>(high * 16 + low);
                i += 2;
            }
            name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
        if (name != "subject" && name != "body" && name != "cc" && name != "bcc") {
            return "it sets a mail header other than subject, body, cc and bcc";
        }
    }
    return nullptr;
}

/// The scheme equals the allowed one (given in lower case), whatever the scheme's case.
bool SchemeIs(std::string_view scheme, std::string_view allowed) {
    return scheme.size() == allowed.size() &&
           std::equal(scheme.begin(), scheme.end(), allowed.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

/// The address as a log line may show it: at most 80 bytes, anything outside printable ASCII as
/// \xNN, so a refused address can neither flood the log nor forge or reorder its lines.
std::string LoggedExcerpt(std::string_view url) {
    constexpr size_t kShown = 80;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : url.substr(0, kShown)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(ch);
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    if (url.size() > kShown) {
        out += "... (" + std::to_string(url.size()) + " bytes)";
    }
    return out;
}

} // namespace

const char* Application::URLRefusalReason(std::string_view url) {
    if (url.size() > kMaxURLLength) {
        return "it is longer than 2048 bytes";
    }
    if (const char* refusal = CharacterRefusal(url)) {
        return refusal;
    }
    const size_t colon = url.find(':');
    const std::string_view scheme = url.substr(0, colon);
    const std::string_view rest =
        colon == std::string_view::npos ? std::string_view{} : url.substr(colon + 1);
    if (colon != std::string_view::npos) {
        if (SchemeIs(scheme, "mailto")) {
            return MailRefusal(rest);
        }
        for (const char* allowed : {"http", "https", "market", "itms-apps"}) {
            if (SchemeIs(scheme, allowed)) {
                return HostRefusal(rest);
            }
        }
    }
    return "it is not a web, mail or store address";
}

bool Application::IsOpenableURL(const std::string& url) {
    return URLRefusalReason(url) == nullptr;
}

void Application::SetPlatformServices(IPlatformServices* services) {
    s_platform = services;
}

NetworkReachability Application::InternetReachability() {
    return s_platform ? s_platform->InternetReachability()
                      : NetworkReachability::ReachableViaLocalAreaNetwork;
}

bool Application::OpenURL(const std::string& url) {
    if (const char* refusal = URLRefusalReason(url)) {
        Debug::LogWarning(std::string("OpenURL refused an address: ") + refusal + ": " + LoggedExcerpt(url));
        return false;
    }
    if (!s_platform) {
        Debug::Log("OpenURL (no platform to open it): " + url);
        return false;
    }
    return s_platform->OpenURL(url);
}

} // namespace engine
