// Opening addresses: which ones reach the platform, why the others are refused, and what the
// refusal writes to the log.
#include "RecordingPlatform.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

using testing_support::RecordingPlatform;

// One row of the address table: an address and the outcome expected for it. The table test feeds
// each row to URLRefusalReason, OpenURL and IsOpenableURL and expects the three to agree, so a new
// rule needs only a new row.
struct AddressCase {
    std::string url;
    // Null and empty differ here: an empty string would take the refusal branch and then match any
    // reason, because find("") succeeds at position 0.
    const char* reason; ///< a fragment of the refusal reason; null when the address opens
};

// These fragments are searched for inside the full reason, so the wording around them may change
// freely, but a change within a fragment must be made here too.
const char* const kNoHost = "names no host";
const char* const kBadHost = "host has characters";
const char* const kBadPort = "port is not a port number";
const char* const kMailField = "mail header other than subject, body, cc and bcc";
const char* const kBadEscape = "broken percent-escape";
const char* const kBidi = "bidirectional formatting character";
const char* const kControl = "control character";
const char* const kUtf8 = "not valid UTF-8";
// The number is spelled out here, while the length cases are built from
// Application::kMaxURLLength. If the limit changes, those cases follow it but this text stays at
// 2048.
const char* const kTooLong = "longer than 2048 bytes";
const char* const kScheme = "not a web, mail or store address";

// Builds a plain web address of exactly the given size by padding the path with 'a'. The head
// takes 20 bytes, so OfLength(1 << 20) adds 1048556 letters. The argument must be at least 20,
// since a smaller one would wrap the unsigned subtraction round to a huge count.
std::string OfLength(size_t bytes) {
    const std::string head = "https://example.org/";
    return head + std::string(bytes - head.size(), 'a');
}

// Returns the rows in the order in which the accepted addresses must later appear at the platform.
// The strings own their bytes, which lets one row hold a zero byte: its length of 22 is given
// explicitly (20 for the head, then the zero and the 'x'), as the literal would otherwise end at
// the zero.
std::vector<AddressCase> Addresses() {
    return {
        // Web addresses with a host.
        {"https://example.org/privacy", nullptr},
        {"http://example.org", nullptr},
        {"HTTPS://EXAMPLE.ORG", nullptr},
        {"https://example.org:8443/path?q=1&r=2#top", nullptr},
        {"http://[2001:db8::1]:8080/", nullptr},
        {"https://example.org/caf\xC3\xA9", nullptr}, // UTF-8 text in the path
        {OfLength(Application::kMaxURLLength), nullptr},
        {"https:", kNoHost},
        {"https://", kNoHost},
        {"https:///etc/passwd", kNoHost},
        {"http:/etc/passwd", kNoHost},
        {"https://:443/", kNoHost},
        {"https://example.org@evil.example/", kBadHost},
        {"https://exa mple.org/", kBadHost},
        {"https://example.org\\@evil.example/", kBadHost},
        {"https://%65xample.org/", kBadHost},
        {"http://[::1/", kBadHost},
        {"http://[::1]x/", kBadHost},
        {"https://example.org:99999/", kBadPort},
        {"https://example.org:80a/", kBadPort},
        // Store addresses.
        {"market://details?id=com.holdrun", nullptr},
        {"itms-apps://itunes.apple.com/app/id1", nullptr},
        {"market:details?id=com.holdrun", kNoHost},
        {"itms-apps:", kNoHost},
        // Mail addresses and their header fields.
        {"mailto:support@example.org", nullptr},
        {"mailto:support@example.org?subject=Hi&body=Line%0Atwo&cc=a@example.org&BCC=b@example.org", nullptr},
        {"mailto:support@example.org?Sub%6Aect=Hi", nullptr},
        {"mailto:?subject=Feedback", nullptr},
        {"mailto:support@example.org?", nullptr},
        {"mailto:support@example.org?attach=/etc/passwd", kMailField},
        {"mailto:support@example.org?subject=Hi&ATTACH=/etc/passwd", kMailField},
        {"mailto:support@example.org?%61ttach=/etc/passwd", kMailField},
        {"mailto:support@example.org?to=other@example.org", kMailField},
        {"mailto:support@example.org?attach", kMailField},
        {"mailto:support@example.org?subject%=Hi", kBadEscape},
        {"mailto:support@example.org?subject%6=Hi", kBadEscape},
        // Characters: bidirectional formatting, controls, broken UTF-8.
        {"https://example.org/\xE2\x80\xAEgpj.exe", kBidi}, // U+202E
        {"https://example.org/\xE2\x80\xAA", kBidi},        // U+202A
        {"https://example.org/\xE2\x80\x8E", kBidi},        // U+200E
        {"https://example.org/\xE2\x80\x8F", kBidi},        // U+200F
        {"https://example.org/\xE2\x81\xA6", kBidi},        // U+2066
        {"https://example.org/\xE2\x81\xA9", kBidi},        // U+2069
        {"https://example.org/\xD8\x9C", kBidi},            // U+061C
        {"https://example.org/\n--evil", kControl},
        {std::string("https://example.org/\0x", 22), kControl},
        {"https://example.org/\x7F", kControl},
        {"https://example.org/\xC2\x85", kControl}, // U+0085, a C1 control
        {"https://example.org/\xC2\x9F", kControl},
        {"https://example.org/\xFF", kUtf8},
        {"https://example.org/\xC0\xAF", kUtf8},         // overlong '/'
        {"https://example.org/\xE0\x80\xAF", kUtf8},     // overlong '/'
        {"https://example.org/\xED\xA0\x80", kUtf8},     // a surrogate
        {"https://example.org/\xF4\x90\x80\x80", kUtf8}, // above U+10FFFF
        {"https://example.org/\xE2\x80", kUtf8},         // cut short
        {"https://example.org/\xE2(", kUtf8},
        // Length.
        {OfLength(Application::kMaxURLLength + 1), kTooLong},
        {OfLength(1 << 20), kTooLong},
        // Other schemes.
        {"file:///etc/passwd", kScheme},
        {"javascript:alert(1)", kScheme},
        {"ftp://example.org", kScheme},
        {"httpsx://example.org", kScheme},
        {"/usr/bin/xterm", kScheme},
        {"", kScheme},
        {":", kScheme},
    };
}

// Runs the whole table against one platform and one log. The final comparison shows that accepted
// addresses arrive unaltered, once each and in order, and that no refused one gets through.
TEST(ApplicationURLTest, AddressesOpenOrAreRefusedForTheirReason) {
    LogCapture log;
    RecordingPlatform platform;
    Application::SetPlatformServices(&platform);
    std::vector<std::string> accepted;
    for (const AddressCase& c : Addresses()) {
        // Names the failing row in the test output. The cut at 100 bytes keeps the megabyte-long
        // row from flooding it.
        SCOPED_TRACE(c.url.substr(0, 100));
        const char* reason = Application::URLRefusalReason(c.url);
        // Taken after URLRefusalReason and before OpenURL, so the count covers what OpenURL adds.
        // IsOpenableURL also runs before the count is checked, which means it must not log a
        // refusal of its own.
        const size_t warningsBefore = log.Entries().size();
        const bool opened = Application::OpenURL(c.url);
        if (!c.reason) {
            EXPECT_EQ(reason, nullptr) << reason;
            EXPECT_TRUE(opened);
            EXPECT_TRUE(Application::IsOpenableURL(c.url));
            // IsOpenableURL has just been called on the same address, so it must not reach the
            // platform either, or platform.opened would hold one entry more than this list.
            accepted.push_back(c.url);
            continue;
        }
        // This must stop the test rather than merely record a failure, because the next line
        // builds a std::string from the pointer.
        ASSERT_NE(reason, nullptr);
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
        EXPECT_FALSE(opened);
        EXPECT_FALSE(Application::IsOpenableURL(c.url));
        // One warning line, with the reason, short, in printable ASCII whatever the address held.
        ASSERT_EQ(log.Entries().size(), warningsBefore + 1);
        const LogCapture::Entry& entry = log.Entries().back();
        EXPECT_EQ(entry.level, LogLevel::Warning);
        // rfind with position 0 can match only at the very start, so this is a prefix test that
        // does not scan the rest of the message.
        EXPECT_EQ(entry.message.rfind("OpenURL refused", 0), 0u) << entry.message;
        EXPECT_NE(entry.message.find(reason), std::string::npos) << entry.message;
        // The bound holds for the 1048576-byte address as well, so the message cannot contain the
        // whole address.
        EXPECT_LT(entry.message.size(), 250u) << entry.message;
        EXPECT_TRUE(std::all_of(entry.message.begin(), entry.message.end(), [](char ch) {
            // Bytes from 0x80 up fail whether char is signed or not: as signed values they are
            // negative and fail the first comparison, as unsigned ones they fail the second.
            return ch >= 0x20 && ch < 0x7F;
        })) << entry.message;
    }
    Application::SetPlatformServices(nullptr);
    EXPECT_EQ(platform.opened, accepted);
}

// Checks the form in which a refused address is logged, using one that is both too long and holds
// U+202E. No platform is set in this test, so the refusal has to work without one.
TEST(ApplicationURLTest, RefusalLogShowsTheStartOfTheAddressAndItsSize) {
    LogCapture log;
    Application::OpenURL("https://example.org/\xE2\x80\xAE" + std::string(5000, 'x'));
    ASSERT_EQ(log.Entries().size(), 1u);
    const std::string& message = log.Entries().front().message;
    // The doubled backslashes stand for literal ones: the three bytes of U+202E must appear as
    // readable hex escapes, followed by the unchanged letters.
    EXPECT_NE(message.find("https://example.org/\\xE2\\x80\\xAExxx"), std::string::npos) << message;
    // The size is that of the address itself, not of its escaped form: 20 bytes of head, 3 for
    // U+202E and 5000 letters make 5023.
    EXPECT_NE(message.find("... (5023 bytes)"), std::string::npos) << message;
}

TEST(OpenURLTest, OnlyWebMailAndStoreAddressesReachThePlatform) {
    LogCapture log;
    RecordingPlatform platform;
    Application::SetPlatformServices(&platform);
    const std::vector<std::string> allowed = {
        "https://example.org/privacy",          "http://example.org",
        "mailto:support@example.org",           "market://details?id=com.holdrun",
        "itms-apps://itunes.apple.com/app/id1", "HTTPS://EXAMPLE.ORG"};
    for (const std::string& url : allowed) {
        EXPECT_TRUE(Application::OpenURL(url)) << url;
    }
    const std::vector<std::string> refused = {"file:///etc/passwd",
                                              "javascript:alert(1)",
                                              "ftp://example.org",
                                              "/usr/bin/xterm",
                                              "https://example.org/\n--evil",
                                              "",
                                              ":"};
    for (const std::string& url : refused) {
        EXPECT_FALSE(Application::OpenURL(url)) << url;
    }
    Application::SetPlatformServices(nullptr);
    // Equality of the whole lists also shows that the upper-case address is passed on with its
    // case kept.
    EXPECT_EQ(platform.opened, allowed);
    // One warning per refused address, and none for the allowed ones, since the same log was
    // capturing while they were opened.
    EXPECT_EQ(log.Count(LogLevel::Warning, "OpenURL refused"), int(refused.size()));
}

} // namespace

namespace {

// A platform with a fixed answer that no real machine state can influence, so the test can tell a
// forwarded answer from the default one.
class OfflinePlatform final : public engine::IPlatformServices {
public:
    bool OpenURL(const std::string&) override { return false; }
    engine::NetworkReachability InternetReachability() override {
        return engine::NetworkReachability::NotReachable;
    }
};

// Goes through the three sources of the answer in turn: no platform, a platform that gives its own
// answer, and one that leaves it to the device. The platform pointer is static state shared with
// the other tests, so it is set explicitly at the start and cleared at the end.
TEST(ApplicationReachabilityTest, ThePlatformAnswersAndASimulatedDeviceIsOnline) {
    using engine::Application;
    using engine::NetworkReachability;
    Application::SetPlatformServices(nullptr);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork)
        << "a headless run plays the same whatever machine it runs on";
    OfflinePlatform offline;
    Application::SetPlatformServices(&offline);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);
    testing_support::RecordingPlatform device; // keeps the machine's own answer
    Application::SetPlatformServices(&device);
    // Compared with DeviceReachability() instead of a fixed value, because the result depends on
    // the machine that runs the test.
    EXPECT_EQ(Application::InternetReachability(), Application::DeviceReachability());
    // Both platforms are locals of this test, so the pointer has to be cleared before they go out
    // of scope.
    Application::SetPlatformServices(nullptr);
}

} // namespace
