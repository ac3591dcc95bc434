// SaveDataFormat: the members in field order with their declared types, and the strict check of
// a graph read back against that same layout.
#include "game/save/SaveDataFormat.h"

#include <string>
#include <variant>

namespace game {

namespace {

using helpers::NrbfGraph;
using helpers::NrbfMember;
using helpers::NrbfMemberType;
using helpers::NrbfObject;
using helpers::NrbfObjectRef;
using helpers::NrbfPrimitiveType;

// The two type helpers are used both for writing and for the expected layouts, so a declared type
// changed here changes what FromGraph accepts as well.
NrbfMemberType Int32Type() {
    return NrbfMemberType::Primitive(NrbfPrimitiveType::Int32);
}
NrbfMemberType BoolType() {
    return NrbfMemberType::Primitive(NrbfPrimitiveType::Boolean);
}

// The order of the Add calls is part of the format: SameLayout compares members by position, and
// FillGraph and FromGraph reach these values by the indices 0 to 3. A member added, removed or
// moved here needs the same change in both.
NrbfObject SettingsObject(const Settings& s) {
    NrbfObject o{std::string(SaveDataFormat::kSettingsClass), std::string(SaveDataFormat::kLibraryName), {}};
    o.Add("sfxOn", BoolType(), s.sfxOn)
        .Add("musicOn", BoolType(), s.musicOn)
        .Add("vibration", BoolType(), s.vibration)
        .Add("graphicsQuality", Int32Type(), s.graphicsQuality);
    return o;
}

// settingsIndex is the place of the settings object in graph.objects. Member 2 holds just a
// reference to it, so the settings' own values live in a second object. FillGraph and FromGraph
// depend on the order of these members, 0 to 7.
NrbfObject SaveDataObject(const SaveData& d, size_t settingsIndex) {
    NrbfObject o{std::string(SaveDataFormat::kSaveDataClass), std::string(SaveDataFormat::kLibraryName), {}};
    o.Add("m_levelIndex", Int32Type(), d.m_levelIndex)
        .Add("m_numCompletedLevels", Int32Type(), d.m_numCompletedLevels)
        .Add("m_settings",
             NrbfMemberType::Class(std::string(SaveDataFormat::kSettingsClass),
                                   std::string(SaveDataFormat::kLibraryName)),
             NrbfObjectRef{settingsIndex})
        .Add("m_hasSeenPrivacyPolicy", BoolType(), d.m_hasSeenPrivacyPolicy)
        .Add("m_hasConsentAnalytics", BoolType(), d.m_hasConsentAnalytics)
        .Add("m_hasConsentAdvertising", BoolType(), d.m_hasConsentAdvertising)
        .Add("m_levelCount", Int32Type(), d.m_levelCount)
        .Add("m_levelLoop", Int32Type(), d.m_levelLoop);
    return o;
}

/// Same class, library, member names and declared types, in the same order.
bool SameLayout(const NrbfObject& actual, const NrbfObject& expected) {
    // The sizes are compared before the loop, which indexes both lists with the same i. Values are
    // not compared, so a record with any contents matches a layout built from defaults.
    if (actual.className != expected.className || actual.libraryName != expected.libraryName ||
        actual.members.size() != expected.members.size()) {
        return false;
    }
    // Position counts: with sfxOn and musicOn swapped, the check fails at i = 0 although both
    // names are present and both types are Boolean.
    for (size_t i = 0; i < actual.members.size(); ++i) {
        if (actual.members[i].name != expected.members[i].name ||
            actual.members[i].type != expected.members[i].type) {
            return false;
        }
    }
    return true;
}

// Copies member i when its variant holds exactly a T; nothing is converted, and out keeps its old
// value on failure. The index is not checked here, so SameLayout must have accepted the object
// first.
template <class T> bool Read(const NrbfObject& o, size_t i, T& out) {
    if (const T* v = std::get_if<T>(&o.members[i].value)) {
        out = *v;
        return true;
    }
    return false;
}

} // namespace

NrbfGraph SaveDataFormat::ToGraph(const SaveData& data) {
    NrbfGraph graph;
    // The root goes in first and the settings second, which makes the index 1 passed here point at
    // the settings object.
    graph.objects.push_back(SaveDataObject(data, 1));
    graph.objects.push_back(SettingsObject(data.m_settings));
    return graph;
}

void SaveDataFormat::FillGraph(const SaveData& data, NrbfGraph& graph) {
    // Built once, on the first call, and kept for later ones. The default values inside them don't
    // matter, since SameLayout looks at names and types.
    static const NrbfObject kSaveDataLayout = SaveDataObject(SaveData{}, 1);
    static const NrbfObject kSettingsLayout = SettingsObject(Settings{});
    // The size test comes first so that objects 0 and 1 exist when they are compared.
    // SaveDataManager's graph starts empty, so its first write builds the whole graph and later
    // ones go on to replace values in place.
    if (graph.objects.size() != 2 || !SameLayout(graph.objects[0], kSaveDataLayout) ||
        !SameLayout(graph.objects[1], kSettingsLayout)) {
        graph = ToGraph(data);
        return;
    }
    // The values as SaveDataObject and SettingsObject give them, member by member.
    std::vector<NrbfMember>& root = graph.objects[0].members;
    root[0].value = data.m_levelIndex;
    root[1].value = data.m_numCompletedLevels;
    // The reference is set again too: the layout check does not look at values, so it would not
    // notice one that points elsewhere.
    root[2].value = NrbfObjectRef{1};
    root[3].value = data.m_hasSeenPrivacyPolicy;
    root[4].value = data.m_hasConsentAnalytics;
    root[5].value = data.m_hasConsentAdvertising;
    root[6].value = data.m_levelCount;
    root[7].value = data.m_levelLoop;
    std::vector<NrbfMember>& settings = graph.objects[1].members;
    settings[0].value = data.m_settings.sfxOn;
    settings[1].value = data.m_settings.musicOn;
    settings[2].value = data.m_settings.vibration;
    settings[3].value = data.m_settings.graphicsQuality;
}

std::optional<SaveData> SaveDataFormat::FromGraph(const NrbfGraph& graph) {
    static const NrbfObject kSaveDataLayout = SaveDataObject(SaveData{}, 1);
    static const NrbfObject kSettingsLayout = SettingsObject(Settings{});
    // Unlike FillGraph, this does not ask for exactly two objects: the root must be the first, and
    // the settings are found through the reference.
    if (graph.objects.empty() || !SameLayout(graph.objects[0], kSaveDataLayout)) {
        return std::nullopt;
    }
    const NrbfObject& root = graph.objects[0];
    const auto* settingsRef = std::get_if<NrbfObjectRef>(&root.members[2].value);
    // The order matters: a member that holds no reference is refused first, then an index past the
    // end, and just then is the object looked up. With two objects, an index of 2 is refused.
    if (!settingsRef || settingsRef->index >= graph.objects.size() ||
        !SameLayout(graph.objects[settingsRef->index], kSettingsLayout)) {
        return std::nullopt;
    }
    const NrbfObject& settings = graph.objects[settingsRef->index];
    SaveData d;
    Settings& st = d.m_settings;
    // Index 2 is missing because it is the reference followed above. The layout check covers
    // declared types, while Read checks the value actually held. The chain stops at the first
    // mismatch, and the partly filled d is then dropped, so a caller never gets half a record.
    const bool complete = Read(root, 0, d.m_levelIndex) && Read(root, 1, d.m_numCompletedLevels) &&
                          Read(root, 3, d.m_hasSeenPrivacyPolicy) && Read(root, 4, d.m_hasConsentAnalytics) &&
                          Read(root, 5, d.m_hasConsentAdvertising) && Read(root, 6, d.m_levelCount) &&
                          Read(root, 7, d.m_levelLoop) && Read(settings, 0, st.sfxOn) &&
                          Read(settings, 1, st.musicOn) && Read(settings, 2, st.vibration) &&
                          Read(settings, 3, st.graphicsQuality);
    if (!complete) {
        return std::nullopt;
    }
    return d;
}

} // namespace game
