// Content: field values of every kind, templates and their copies, nesting with overrides, data
// assets, and the errors bad content produces.
#include "testing/AssetOrNull.h"
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/ContentSceneSource.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/content/ValueIO.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Gradient.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace engine;
using testing_support::EngineFixture;

namespace {

// The values are negative, out of order and have gaps, so a name has to be matched through its
// value. Treating the value as an index into the names would fail here.
enum class Mood : int32_t { Calm = 0, Angry = -2, Happy = 5 };
ENGINE_ENUM_NAMES(Mood, {{0, "Calm"}, {-2, "Angry"}, {5, "Happy"}})

struct Rule {
    ENGINE_STRUCT(Rule)
    static void Reflect(TypeBuilder<Rule>& t) {
        // The names given here are the keys used in JSON, and they also appear in error messages
        // such as "Rule.delayMax must be".
        t.Field("enabled", &Rule::enabled).Field("delayMax", &Rule::delayMax);
    }
    // These defaults are what an empty object {} in a list of rules leaves in place.
    bool enabled = false;
    float delayMax = 0.f;
};

class Tuning final : public ScriptableObject {
    ENGINE_ASSET(Tuning, ScriptableObject)
public:
    static void Reflect(TypeBuilder<Tuning>& t) { t.Field("m_respawnDelay", &Tuning::m_respawnDelay); }
    // Differs from the 3.5 in the test's data file, so a value that was not loaded shows up.
    float m_respawnDelay = 2.f;
};

// Has a registered field for each kind of value the tests load, including a reference to its own
// class, a shared asset, a list of structs and an event. Tests read the fields directly to see
// what loading, copying or a refused value left in them.
class AllKinds : public Behaviour {
    ENGINE_COMPONENT(AllKinds, Behaviour)
public:
    static void Reflect(TypeBuilder<AllKinds>& t) {
        // A field is loaded, written and copied through this registration. A new member must be
        // added here, or it keeps its default as m_bumps does.
        t.Field("m_bool", &AllKinds::m_bool)
            .Field("m_int", &AllKinds::m_int)
            .Field("m_uint", &AllKinds::m_uint)
            .Field("m_long", &AllKinds::m_long)
            .Field("m_float", &AllKinds::m_float)
            .Field("m_double", &AllKinds::m_double)
            .Field("m_string", &AllKinds::m_string)
            .Field("m_v2", &AllKinds::m_v2)
            .Field("m_v3", &AllKinds::m_v3)
            .Field("m_v4", &AllKinds::m_v4)
            .Field("m_v2i", &AllKinds::m_v2i)
            .Field("m_rotation", &AllKinds::m_rotation)
            .Field("m_color", &AllKinds::m_color)
            .Field("m_mask", &AllKinds::m_mask)
            .Field("m_mood", &AllKinds::m_mood)
            .Field("m_target", &AllKinds::m_target)
            .Field("m_other", &AllKinds::m_other)
            .Field("m_tuning", &AllKinds::m_tuning)
            .Field("m_list", &AllKinds::m_list)
            .Field("m_rules", &AllKinds::m_rules)
            .Field("m_rule", &AllKinds::m_rule)
            .Field("m_curve", &AllKinds::m_curve)
            .Field("m_gradient", &AllKinds::m_gradient)
            .Field("m_onClick", &AllKinds::m_onClick)
            .Method("Bump", &AllKinds::Bump)
            .Method("Add", &AllKinds::Add);
    }
    void Bump() { ++m_bumps; }
    // Takes the "arg" of an event entry. Together with Bump, which adds 1, an argument of 10
    // brings m_bumps from 0 to 11.
    void Add(int n) { m_bumps += n; }

    // The zero defaults matter to the tests of refused values, which check that a field still
    // holds its default afterwards. Changing one means changing those checks.
    bool m_bool = false;
    int32_t m_int = 0;
    uint32_t m_uint = 0;
    int64_t m_long = 0;
    float m_float = 0;
    double m_double = 0;
    std::string m_string;
    Vector2 m_v2{0};
    Vector3 m_v3{0};
    Vector4 m_v4{0};
    Vector2Int m_v2i{0};
    Quaternion m_rotation = Quat::Identity();
    Color m_color;
    LayerMask m_mask;
    Mood m_mood = Mood::Calm;
    Ref<Transform> m_target;
    Ref<AllKinds> m_other;
    AssetRef<Tuning> m_tuning;
    std::vector<int32_t> m_list;
    std::vector<Rule> m_rules;
    Rule m_rule;
    AnimationCurve m_curve;
    Gradient m_gradient;
    Event m_onClick;
    int m_bumps = 0; // not registered: never loaded or copied
};

// Gives each test a content folder of its own with the test types registered. Tests write files
// with Write, load them through Assets and take the reported errors, which pile up in one shared
// list until taken.
class ContentTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TypeRegistry::Register<AllKinds>();
        TypeRegistry::Register<Tuning>();
        Assets::SetRoot(m_root.string());
        // Errors left by an earlier test are dropped here, since tests compare exact error counts.
        Assets::TakeErrors();
    }
    void TearDown() override {
        // Cached templates hold game objects and components, so they are released before the base
        // fixture takes the engine down.
        Assets::ClearCache();
        EngineFixture::TearDown();
    }
    void Write(const std::string& path, const std::string& text) {
        const auto full = m_root / path;
        // Paths such as "chain/T0.prefab.json" name folders that do not exist yet, so these are
        // made first.
        std::filesystem::create_directories(full.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test loads the file. A test that rewrites a template must also clear the asset cache, or
        // it may get the earlier one.
        std::ofstream(full) << text;
    }
    /// The one error reported, as "file:line:column: message".
    std::string OnlyError() {
        auto errors = Assets::TakeErrors();
        // This check does not stop the test, so an empty list still reaches the next line, which
        // returns an empty string instead of reading errors[0].
        EXPECT_EQ(errors.size(), 1u);
        return errors.empty() ? "" : errors[0].ToString();
    }

    // As a member, the folder exists before SetUp uses it and lasts until after TearDown.
    testing_support::ScratchDir m_root{"holdrun-content"};
};

// Values are chosen to show a wrong width or sign: 4000000000 does not fit a signed 32-bit integer
// and 9000000000 does not fit 32 bits at all. "@child" is the id of an object and "@main" that of
// the component itself, and the second rule is empty to show the defaults.
const char* kAllKinds = R"({
  "kind": "prefab",
  "root": {
    "name": "Thing", "id": "thing", "tag": "Player", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0],
    "components": [{
      "type": "AllKinds", "id": "main",
      "m_bool": true, "m_int": -7, "m_uint": 4000000000, "m_long": 9000000000, "m_float": 1.5, "m_double": 0.1,
      "m_string": "héllo", "m_v2": [1, 2], "m_v3": [1, 2, 3], "m_v4": [1, 2, 3, 4], "m_v2i": [3, -4],
      "m_rotation": [0, 0, 90], "m_color": "#ff800080", "m_mask": ["Default", "UI"], "m_mood": "Angry",
      "m_target": "@child", "m_other": "@main", "m_tuning": "data/Tuning.asset.json",
      "m_list": [3, 1, 2], "m_rules": [{"enabled": true, "delayMax": 2}, {}], "m_rule": {"delayMax": 0.5},
      "m_curve": {"keys": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}]},
      "m_gradient": {"colorKeys": [{"color": "#000000", "time": 0}, {"color": "#ffffff", "time": 1}]},
      "m_onClick": [{"target": "@main", "method": "Bump"}, {"target": "@main", "method": "Add", "arg": 10}]
    }],
    "children": [{"name": "Child", "id": "child", "position": [0, 1, 0]}]
  }
})";

TEST_F(ContentTest, EveryFieldKindLoadsAndSurvivesAWriteAndReadBack) {
    // m_tuning names this file by its path from the content root, so it must exist before the
    // template loads.
    Write("data/Tuning.asset.json", R"({"kind": "asset", "type": "Tuning", "m_respawnDelay": 3.5})");
    Write("things/Thing.prefab.json", kAllKinds);
    auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>("things/Thing.prefab.json"));
    ASSERT_TRUE(prefab && prefab->Root());
    EXPECT_TRUE(Assets::TakeErrors().empty());
    auto* c = prefab->Root()->GetComponent<AllKinds>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(prefab->Root()->Tag(), "Player");
    EXPECT_EQ(prefab->Root()->Layer(), 5);
    EXPECT_TRUE(c->m_bool);
    EXPECT_EQ(c->m_int, -7);
    EXPECT_EQ(c->m_uint, 4000000000u);
    EXPECT_EQ(c->m_long, 9000000000ll);
    EXPECT_FLOAT_EQ(c->m_float, 1.5f);
    EXPECT_DOUBLE_EQ(c->m_double, 0.1);
    EXPECT_EQ(c->m_string, "héllo");
    EXPECT_EQ(c->m_v2i, Vector2Int(3, -4));
    EXPECT_EQ(c->m_v4, Vector4(1, 2, 3, 4));
    EXPECT_NEAR(Quat::EulerAngles(c->m_rotation).z, 90.f, 1e-3);
    // The colour text is "#ff800080" in the order red, green, blue, alpha. Hex 80 is 128, so green
    // and alpha are 128 / 255, about 0.502.
    EXPECT_NEAR(c->m_color.g, 128 / 255.f, 1e-6);
    EXPECT_NEAR(c->m_color.a, 128 / 255.f, 1e-6);
    // "Default" is layer 0 and "UI" is layer 5, so the mask is 1 + 32 = 33.
    EXPECT_EQ(c->m_mask.value, (1u << 0) | (1u << 5));
    EXPECT_EQ(c->m_mood, Mood::Angry);
    // The id names an object, but the field refers to a Transform, so the reference resolves to
    // that object's transform.
    EXPECT_EQ(c->m_target.Get(), &prefab->Root()->ChildAt(0)->GetTransform());
    EXPECT_EQ(c->m_other.Get(), c);
    ASSERT_TRUE(c->m_tuning);
    EXPECT_FLOAT_EQ(c->m_tuning->m_respawnDelay, 3.5f);
    EXPECT_EQ(c->m_list, (std::vector<int32_t>{3, 1, 2}));
    ASSERT_EQ(c->m_rules.size(), 2u);
    EXPECT_TRUE(c->m_rules[0].enabled);
    EXPECT_FALSE(c->m_rules[1].enabled);
    EXPECT_FLOAT_EQ(c->m_rule.delayMax, 0.5f);
    // Both tangents are 1 between (0, 0) and (1, 1), which makes the curve a straight line with
    // 0.5 at its middle.
    EXPECT_NEAR(c->m_curve.Evaluate(0.5f), 0.5f, 1e-5);
    EXPECT_NEAR(c->m_gradient.Evaluate(0.5f).r, 0.5f, 1e-5);
    c->m_onClick.Invoke();
    // Bump adds 1 and Add adds its argument of 10, so 11 shows that both entries ran once.
    EXPECT_EQ(c->m_bumps, 11);

    // A live copy carries the same values; its references point into the copy.
    GameObject* copy = Instantiate(*prefab);
    auto* cc = copy->GetComponent<AllKinds>();
    EXPECT_EQ(cc->m_target.Get(), &copy->ChildAt(0)->GetTransform());
    EXPECT_EQ(cc->m_other.Get(), cc);
    EXPECT_EQ(cc->m_tuning, c->m_tuning); // assets are shared
    // The template's counter already stands at 11, but m_bumps is not registered, so the copy
    // starts from its own default.
    EXPECT_EQ(cc->m_bumps, 0);
    cc->m_onClick.Invoke();
    EXPECT_EQ(cc->m_bumps, 11);
    // The template still has 11 after the copy's event ran. Had the copied event kept its old
    // target, this would be 22.
    EXPECT_EQ(c->m_bumps, 11);
    EXPECT_EQ(copy->GetTransform().Position(), Vector3(1, 2, 3));

    // Written back to JSON and read again, every value comes back.
    auto idOf = [&](Object* o) -> std::string {
        return o == c ? "main" : (o == &prefab->Root()->ChildAt(0)->GetTransform() ? "child" : "?");
    };
    // The first callback hands over the instance whose fields are read, and the second names the
    // objects that references point to.
    content::Json fields = content::WriteFields(
        c->GetType(), [c](const TypeInfo& t) { return t.fromComponent(c); }, idOf);
    // The component's type and id are not among its reflected fields, so they are added by hand.
    // The references to "@main" need the id.
    fields["type"] = "AllKinds";
    fields["id"] = "main";
    // The file holds just what the fields need: the component, and a child with the id that
    // m_target refers to. Name, tag and position are not part of this comparison.
    content::Json file = {{"kind", "prefab"},
                          {"root",
                           {{"components", content::Json::array({fields})},
                            {"children", content::Json::array({{{"id", "child"}}})}}}};
    Write("things/Again.prefab.json", file.dump(2));
    auto again = testing_support::AssetOrNull(Assets::Load<Prefab>("things/Again.prefab.json"));
    ASSERT_TRUE(again && again->Root());
    EXPECT_TRUE(Assets::TakeErrors().empty());
    auto* a = again->Root()->GetComponent<AllKinds>();
    // Comparing the two JSON forms covers the registered fields at once, including the ones not
    // checked one by one above. Both id callbacks must give the same names, or equal references
    // would differ.
    EXPECT_EQ(content::WriteFields(
                  a->GetType(), [a](const TypeInfo& t) { return t.fromComponent(a); },
                  [&](Object* o) -> std::string {
                      return o == a ? "main"
                                    : (o == &again->Root()->ChildAt(0)->GetTransform() ? "child" : "?");
                  }),
              content::WriteFields(
                  c->GetType(), [c](const TypeInfo& t) { return t.fromComponent(c); }, idOf));
}

TEST_F(ContentTest, NestedTemplateOverridesWinAndInnerObjectsAreReachable) {
    Write("Inner.prefab.json", R"({"kind": "prefab", "root": {"name": "Inner", "id": "inner",
        "components": [{"type": "AllKinds", "m_int": 1, "m_string": "inner"}],
        "children": [{"name": "Hand", "id": "hand", "components": [{"type": "AllKinds", "m_int": 2}]}]}})");
    // "@placed/hand" goes through the placement's id to an id inside the placed template. The keys
    // of "overrides" are ids of the inner template too, and "inner" there is the root of the
    // placed object.
    Write("Outer.prefab.json", R"({"kind": "prefab", "root": {"name": "Outer", "components": [
          {"type": "AllKinds", "m_target": "@placed/hand", "m_other": "@placed"}],
        "children": [{"prefab": "Inner.prefab.json", "id": "placed", "name": "Renamed", "position": [5, 0, 0],
                      "overrides": {"hand": {"components": {"AllKinds": {"m_int": 20}}}, "inner": {"active": false}}}]}})");
    auto outer = testing_support::AssetOrNull(Assets::Load<Prefab>("Outer.prefab.json"));
    ASSERT_TRUE(outer && outer->Root());
    EXPECT_TRUE(Assets::TakeErrors().empty());
    GameObject* placed = outer->Root()->ChildAt(0);
    EXPECT_EQ(placed->Name(), "Renamed");
    EXPECT_FALSE(placed->ActiveSelf());
    // The placement overrides other things, so this string shows that an override replaces single
    // values and not the whole component.
    EXPECT_EQ(placed->GetComponent<AllKinds>()->m_string, "inner"); // not overridden: from the inner template
    GameObject* hand = placed->ChildAt(0);
    EXPECT_EQ(hand->GetComponent<AllKinds>()->m_int, 20);
    auto* outerKinds = outer->Root()->GetComponent<AllKinds>();
    EXPECT_EQ(outerKinds->m_target.Get(), &hand->GetTransform());
    // "@placed" names an object, and because the field's type is AllKinds the reference resolves
    // to that component on it.
    EXPECT_EQ(outerKinds->m_other.Get(), placed->GetComponent<AllKinds>());
    // The inner template itself is unchanged.
    auto inner = testing_support::AssetOrNull(Assets::Load<Prefab>("Inner.prefab.json"));
    // The outer template changed its own copy of the hand to 20. The value of 2 here shows that
    // the change did not write through to the shared inner template.
    EXPECT_EQ(inner->Root()->ChildAt(0)->GetComponent<AllKinds>()->m_int, 2);
}

TEST_F(ContentTest, BadContentNamesTheFileAndPosition) {
    struct Case {
        const char* text;
        const char* expected; // "line:column: message fragment"
    };
    // For a wrong value the position is that of the value and not of its key. In the m_spedd case
    // three spaces, the quoted key of nine characters, a colon and a space put the value at column
    // 15. In the first case column 23 is the brace after the trailing comma.
    const Case cases[] = {
        {"{\"kind\": \"prefab\",\n \"root\": {\"name\": \"x\",}}", "2:23: invalid JSON"},
        {"{\"kind\": \"prefab\",\n \"root\": {\"components\": [{\"type\": \"AllKinds\",\n   \"m_spedd\": "
         "1}]}}",
         "3:15: AllKinds has no field 'm_spedd'"},
        {"{\"kind\": \"prefab\",\n \"root\": {\"components\": [{\"type\": \"AllKinds\",\n   \"m_int\": "
         "\"seven\"}]}}",
         "3:13: AllKinds.m_int must be a whole number (32-bit), not a string"},
        {"{\"kind\": \"prefab\",\n \"root\": {\"components\": [{\"type\": \"AllKinds\",\n   \"m_tuning\": "
         "\"nope.asset.json\"}]}}",
         "3:16: AllKinds.m_tuning: the asset 'nope.asset.json' could not be loaded"},
        {"{\"kind\": \"prefab\",\n \"root\": {\"components\": [{\"type\": \"Nothing\"}]}}",
         "2:35: unknown component type 'Nothing'"},
        {"{\"kind\": \"prefab\",\n \"root\": {\"components\": [{\"type\": \"AllKinds\", \"m_target\": "
         "\"@ghost\"}]}}",
         "2:59: AllKinds.m_target: no object or component has the id 'ghost'"},
        {"{\"kind\": \"prefab\", \"root\": {\"prefab\": \"Bad.prefab.json\"}}",
         "1:39: the template 'Bad.prefab.json' places itself"},
    };
    for (const Case& c : cases) {
        // The same path is rewritten for each case, so a cached template from the case before must
        // not be returned.
        Assets::ClearCache();
        Assets::TakeErrors();
        Write("Bad.prefab.json", c.text);
        auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>("Bad.prefab.json"));
        std::vector<ContentError> errors = Assets::TakeErrors();
        bool found = false;
        for (const ContentError& e : errors) {
            // Looks for the expected error among those reported, since one fault can report more
            // than one. A missing asset, for example, gives an error for its own file and another
            // for the field that names it.
            found =
                found || e.ToString().find(std::string("Bad.prefab.json:") + c.expected) != std::string::npos;
        }
        EXPECT_TRUE(found) << "expected " << c.expected
                           << "\n got: " << (errors.empty() ? std::string("no error") : errors[0].ToString());
    }
}

std::string Repeat(const std::string& text, size_t times) {
    std::string out;
    // Reserves the final size at once. Zero times gives an empty string.
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

/// "line:column" (1-based) of the offset in text.
std::string PositionOf(const std::string& text, size_t offset) {
    // The search for the line's start begins one character before the offset, so a newline at the
    // offset itself counts as the end of its own line. Offset 0 has nothing before it and is
    // handled apart.
    const size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    const long line = std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n') + 1;
    // For the text "ab\ncd" and offset 4 the last newline is at 2, so the line starts at 3 and the
    // result is 2:2. Columns count bytes, not characters.
    const size_t column = offset - (lineStart == std::string::npos || offset == 0 ? 0 : lineStart + 1) + 1;
    return std::to_string(line) + ":" + std::to_string(column);
}

/// A template whose one component has the field set to value (written as JSON text).
std::string ComponentWith(const std::string& field, const std::string& value) {
    return R"({"kind": "prefab", "root": {"components": [{"type": "AllKinds", ")" + field + "\": " + value +
           "}]}}";
}

TEST_F(ContentTest, HostileContentIsAPositionedErrorAndLeavesFieldsAlone) {
    struct Case {
        std::string name;
        std::string text;   // of Bad.prefab.json
        // A case gives its position in one of two ways: by text to search for, or by atIndex when
        // this is empty. The nested cases need the second, as their brackets look alike.
        std::string at;     // the error is at the first occurrence of this text (after `after`)
        std::string after;  // where the search for `at` starts
        size_t atIndex = 0; // or at this offset, when `at` is empty
        std::string message;
    };
    const std::string deepArrays = Repeat("[", 3000) + Repeat("]", 3000);
    // One opening unit is 6 characters long, which is where the factor 6 in the expected offset
    // comes from.
    const std::string deepObjects = Repeat("{\"a\": ", 3000) + "1" + Repeat("}", 3000);
    const std::string arraysPrefix =
        R"({"kind": "prefab", "root": {"components": [{"type": "AllKinds", "m_list": )";
    const std::string objectsPrefix =
        R"({"kind": "prefab", "root": {"components": [{"type": "AllKinds", "m_rule": )";
    // This prefix opens one level, not four. 127 pairs of brace and bracket bring that to 255, the
    // next brace is level 256, and its bracket, 13 characters further on, is level 257. One pair
    // is 14 characters long.
    const std::string childrenPrefix = R"({"kind": "prefab", "root": )";
    std::vector<Case> cases = {
        // The prefixes nest 4 deep: the 253rd array (or object) is the 257th level; a node of "children"
        // takes two levels.
        {"arrays nested 3000 deep", arraysPrefix + deepArrays + "}]}}", "", "", arraysPrefix.size() + 252,
         "arrays and objects nest deeper than 256 levels here"},
        {"objects nested 3000 deep", objectsPrefix + deepObjects + "}]}}", "", "",
         objectsPrefix.size() + 6 * 252, "arrays and objects nest deeper than 256 levels here"},
        {"children nested 3000 deep",
         childrenPrefix + Repeat(R"({"children": [)", 3000) + "{}" + Repeat("]}", 3000) + "}", "", "",
         childrenPrefix.size() + 14 * 127 + 13, "arrays and objects nest deeper than 256 levels here"},
    };
    struct Number {
        const char* field;
        const char* value;
        // Null means that the whole value is at fault. For a list or vector this is the element,
        // because the error points at the element and not at the opening bracket.
        const char* bad; // the number reported, when it is an element
        const char* message;
    };
    // Most of the whole numbers lie one step past their range: 9223372036854775808 is 2^63 and
    // 4294967296 is 2^32. 1e39 fits a double but not a float, whose largest value is about 3.4e38,
    // so it has to be caught before it is narrowed.
    const Number numbers[] = {
        {"m_long", "9223372036854775808.0", nullptr,
         "AllKinds.m_long must be a whole number from -9223372036854775808 to 9223372036854775807, not "
         "9.223372036854776e+18"},
        {"m_long", "9223372036854775808", nullptr, "AllKinds.m_long must be a whole number from"},
        {"m_long", "-1e19", nullptr, "AllKinds.m_long must be a whole number from"},
        {"m_long", "1e300", nullptr, "AllKinds.m_long must be a whole number from"},
        {"m_int", "2147483648", nullptr,
         "AllKinds.m_int must be a whole number from -2147483648 to 2147483647, not 2147483648"},
        {"m_int", "-2147483649.0", nullptr, "AllKinds.m_int must be a whole number from -2147483648 to"},
        {"m_int", "2.5", nullptr, "AllKinds.m_int must be a whole number (32-bit), not 2.5"},
        {"m_uint", "-1", nullptr, "AllKinds.m_uint must be a whole number from 0 to 4294967295, not -1"},
        {"m_uint", "4294967296", nullptr, "AllKinds.m_uint must be a whole number from 0 to 4294967295"},
        {"m_list", "[1, 5000000000]", "5000000000",
         "AllKinds.m_list[1] must be a whole number from -2147483648"},
        {"m_v2i", "[0, -2147483649]", "-2147483649",
         "AllKinds.m_v2i[1] must be a whole number from -2147483648"},
        {"m_float", "1e39", nullptr,
         "AllKinds.m_float must be a number from -3.40282e+38 to 3.40282e+38, not 1e+39"},
        {"m_float", "-1e39", nullptr, "AllKinds.m_float must be a number from -3.40282e+38 to 3.40282e+38"},
        {"m_v3", "[0, 1e39, 0]", "1e39",
         "AllKinds.m_v3[1] must be a number from -3.40282e+38 to 3.40282e+38"},
        {"m_v2", "[-1e39, 0]", "-1e39", "AllKinds.m_v2[0] must be a number from"},
        {"m_rotation", "[0, 0, 0, 1e39]", "1e39", "AllKinds.m_rotation[3] must be a number from"},
        {"m_rotation", "[1e39, 0, 0]", "1e39", "AllKinds.m_rotation[0] must be a number from"},
        {"m_color", "[1, 1, 1e39]", "1e39", "AllKinds.m_color[2] must be a number from"},
        {"m_mask", "-1", nullptr, "AllKinds.m_mask must be a layer bit mask"},
        {"m_mask", "4294967296", nullptr, "AllKinds.m_mask must be a layer bit mask"},
        {"m_mood", "1e30", nullptr, "AllKinds.m_mood must be one of Calm, Angry, Happy"},
        {"m_rule", R"({"delayMax": 1e39})", "1e39", "Rule.delayMax must be a number from"},
    };
    for (const Number& n : numbers) {
        const std::string text = ComponentWith(n.field, n.value);
        // The search for the bad number starts at the quoted field name, so text before the field
        // can not be taken for it.
        cases.push_back({std::string(n.field) + " = " + n.value, text, n.bad ? n.bad : n.value,
                         std::string("\"") + n.field + "\"", 0, n.message});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assets::ClearCache();
        Assets::TakeErrors();
        Write("Bad.prefab.json", c.text);
        // May be null, as when the text nests too deep to be read, or a template in which just the
        // bad value was refused. Both are accepted here.
        auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>("Bad.prefab.json"));
        const size_t at = c.at.empty() ? c.atIndex : c.text.find(c.at, c.text.find(c.after));
        ASSERT_NE(at, std::string::npos);
        const std::string expected = "Bad.prefab.json:" + PositionOf(c.text, at) + ": " + c.message;
        const std::vector<ContentError> errors = Assets::TakeErrors();
        // Exactly one error is expected. If the count is wrong and the list is not empty there are
        // at least two, so errors[1] exists for the message.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error" : errors[1].ToString());
        // Compares as many characters as the expected text has, because several of the messages
        // above are given by their beginning.
        EXPECT_EQ(errors[0].ToString().substr(0, expected.size()), expected);
        // A refused value is not stored: the field keeps its default.
        if (prefab && prefab->Root()) {
            if (const AllKinds* kinds = prefab->Root()->GetComponent<AllKinds>()) {
                // These fields are checked for whichever case ran. The one that was refused must
                // hold its default, and the others were not in the file.
                EXPECT_EQ(kinds->m_long, 0);
                EXPECT_EQ(kinds->m_int, 0);
                EXPECT_EQ(kinds->m_uint, 0u);
                EXPECT_EQ(kinds->m_float, 0.f);
                EXPECT_EQ(kinds->m_v3, Vector3(0));
                EXPECT_EQ(kinds->m_rotation, Quat::Identity());
                EXPECT_EQ(kinds->m_mask.value, LayerMask().value);
                EXPECT_EQ(kinds->m_rule.delayMax, 0.f);
            }
        }
    }
}

TEST_F(ContentTest, NumbersAtTheEndsOfTheirRangesLoad) {
    // Whole numbers written with a fraction of zero, such as -2147483648.0, are accepted for
    // integer fields. 1e-50 is too small for a float, but that is no error, unlike a number that
    // is too large.
    Write("Edges.prefab.json",
          R"({"kind": "prefab", "root": {"components": [{"type": "AllKinds",
              "m_long": -9223372036854775808, "m_int": -2147483648.0, "m_uint": 4294967295,
              "m_float": -3.4028234e38, "m_v3": [3.4028234e38, 1e-50, -0.0], "m_list": [2147483647, 2147483647.0],
              "m_rotation": [3e38, 0, 0, 3e38]}]}})");
    auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>("Edges.prefab.json"));
    ASSERT_TRUE(prefab && prefab->Root());
    EXPECT_TRUE(Assets::TakeErrors().empty());
    const auto* kinds = prefab->Root()->GetComponent<AllKinds>();
    EXPECT_EQ(kinds->m_long, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(kinds->m_int, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(kinds->m_uint, std::numeric_limits<uint32_t>::max());
    EXPECT_FLOAT_EQ(kinds->m_float, -3.4028234e38f);
    EXPECT_FLOAT_EQ(kinds->m_v3.x, 3.4028234e38f);
    EXPECT_EQ(kinds->m_list, (std::vector<int32_t>{2147483647, 2147483647}));
    // Components near the limit still make a unit rotation (their squares would overflow a float).
    EXPECT_NEAR(kinds->m_rotation.x, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(kinds->m_rotation.w, std::sqrt(0.5f), 1e-6);
}

TEST_F(ContentTest, TemplatesPlacedInTemplatesNestOnlySoDeep) {
    // A chain of templates 100 objects deep, each placing the next at its deepest object: loading
    // stops 32 files deep (and stays within the stack, however deep each file is), and no placement
    // fits within 128 levels of objects.
    auto chain = [](int i) {
        // 99 nested objects with the placement inside the innermost make 100 levels. The files
        // differ just in the number at the end of the placed path.
        return R"({"kind": "prefab", "root": )" + Repeat(R"({"children": [)", 99) + R"({"prefab": "chain/T)" +
               std::to_string(i + 1) + R"(.prefab.json"})" + Repeat("]}", 99) + "}";
    };
    for (int i = 0; i < 40; ++i) {
        Write("chain/T" + std::to_string(i) + ".prefab.json", chain(i));
    }
    Write("chain/T40.prefab.json", R"({"kind": "prefab", "root": {"name": "End"}})");
    auto first = testing_support::AssetOrNull(Assets::Load<Prefab>("chain/T0.prefab.json"));
    // Problems deeper in the chain do not fail the outermost load. The template is still built,
    // without what could not be placed.
    ASSERT_TRUE(first && first->Root());
    const std::vector<ContentError> errors = Assets::TakeErrors();
    // One error for T32, which is not loaded, one for T31, which can not place it, and 31 for T30
    // down to T0, whose placements are too deep: 1 + 1 + 31 = 33.
    ASSERT_EQ(errors.size(), 33u);
    // The placed path starts at the same offset in each chain file, so one position serves for all
    // the expected errors.
    const std::string at = PositionOf(chain(0), chain(0).find("\"chain/T"));
    EXPECT_EQ(errors[0].ToString(), "chain/T32.prefab.json: not loaded: content files nest at most 32 deep "
                                    "(templates placed in templates, assets that name assets), and this one "
                                    "is deeper");
    EXPECT_EQ(errors[1].ToString(),
              "chain/T31.prefab.json:" + at + ": the template 'chain/T32.prefab.json' could not be loaded");
    // Errors come from the inside out, since a template is read while the one that places it is
    // still loading. T30 is at index 2 and T0 at index 32. 99 objects above at least 99 placed
    // ones exceed the limit of 128.
    for (int i = 30; i >= 0; --i) {
        EXPECT_EQ(errors[32 - static_cast<size_t>(i)].ToString(),
                  "chain/T" + std::to_string(i) + ".prefab.json:" + at + ": placing the template 'chain/T" +
                      std::to_string(i + 1) + ".prefab.json' here nests objects deeper than 128 levels");
    }

    // At the limit a placement fits; one level deeper it does not.
    Write("Tall.prefab.json",
          R"({"kind": "prefab", "root": )" + Repeat(R"({"children": [)", 99) + "{}" + Repeat("]}", 99) + "}");
    // Tall is 100 objects deep. Under 28 objects that makes exactly 128 and fits, while under 29
    // it makes 129 and gives one error.
    for (int above : {28, 29}) {
        SCOPED_TRACE(above);
        Assets::ClearCache();
        Write("Taller.prefab.json", R"({"kind": "prefab", "root": )" + Repeat(R"({"children": [)", above) +
                                        R"({"prefab": "Tall.prefab.json"})" + Repeat("]}", above) + "}");
        auto taller = testing_support::AssetOrNull(Assets::Load<Prefab>("Taller.prefab.json"));
        ASSERT_TRUE(taller && taller->Root());
        EXPECT_EQ(Assets::TakeErrors().size(), above == 28 ? 0u : 1u);
    }
}

TEST_F(ContentTest, PositionsStayRightInLongLinesRepeatedKeysAndWideObjects) {
    // A long first line, a repeated key whose first value held the values of a list, and an object
    // with many keys (found through an index): each error is where its value is.
    std::string wide;
    // The 300 keys run from k0 to k299, so the extra "k7" added below repeats a key from far back
    // in the same object.
    for (int i = 0; i < 300; ++i) {
        wide += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    }
    const std::string text =
        "{\"kind\": \"prefab\"," + std::string(3000, ' ') +
        "\n \"root\": {\"components\": [{\"type\": \"AllKinds\", \"m_list\": [1, 2, 3],\n" +
        "  \"m_list\": [4, \"x\"], \"m_rule\": {\"enabled\": true}, \"m_string\": {" + wide +
        "\"k7\": 0}}]}}";
    Write("Wide.prefab.json", text);
    // The result is dropped because the test is about the error list and not about the template.
    static_cast<void>(Assets::Load<Prefab>("Wide.prefab.json")); // its problems are read below
    const std::vector<ContentError> errors = Assets::TakeErrors();
    std::vector<std::string> got;
    for (const ContentError& e : errors) {
        got.push_back(e.ToString());
    }
    // Finds the second "m_list", as a repeated key is reported where it appears again.
    const size_t second = text.find("\"m_list\"", text.find("\"m_list\"") + 1);
    // The repeated keys come first because they are found while the text is parsed. The wrong
    // values follow when the fields are read, and m_list[1] there is the "x" of the later list.
    // Errors about a key point at the key, and errors about a value at the value.
    const std::vector<std::string> expected = {
        "Wide.prefab.json:" + PositionOf(text, second) +
            ": the key \"m_list\" appears twice in this object (the later value is used)",
        "Wide.prefab.json:" + PositionOf(text, text.rfind("\"k7\"")) +
            ": the key \"k7\" appears twice in this object (the later value is used)",
        "Wide.prefab.json:" + PositionOf(text, text.find("\"x\"")) +
            ": AllKinds.m_list[1] must be a whole number (32-bit), not a string",
        "Wide.prefab.json:" + PositionOf(text, text.find("{\"k0\"")) +
            ": AllKinds.m_string must be a string, not an object",
    };
    // Compares whole lists, so a missing, extra or reordered error fails as well as a wrong
    // position.
    EXPECT_EQ(got, expected);
}

TEST(JsonDocumentTest, EveryValueKnowsWhereItStarts) {
    // Members enough to grow every container several times, objects past the size that is searched
    // through an index, repeated keys whose first values held values, escaped quotes, several lines.
    std::string text = "{\n";
    // 60 entries share 40 keys, so k0 to k19 appear twice and keep the values of entries 40 to 59.
    // Positions recorded for the replaced values must not stay behind for the new ones.
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        text += "  \"k" + std::to_string(i % 40) + "\": [" + n + ", -" + n + ".5, {\"s\": \"a\\\"" + n +
                "\", \"t\": [true, null, 1e3]}],\n";
    }
    text += "  \"end\": {\"a\": [[1], [2]], \"a\": {\"b\": [3, [4]], \"b\": false}}\n}";
    content::JsonDocument doc;
    ContentError error;
    ASSERT_TRUE(doc.Parse("Values.json", text, error)) << error.ToString();
    size_t checked = 0;
    // A stack of values still to visit. It holds pointers into the document, because Position is
    // asked about the document's own values, and the document must not change during the walk.
    std::vector<const content::Json*> pending{&doc.Root()};
    while (!pending.empty()) {
        const content::Json& value = *pending.back();
        pending.pop_back();
        int line = 0, column = 0;
        doc.Position(value, line, column);
        // Both numbers start at 0 and real positions are 1-based, so a line of 0 means that no
        // position was found.
        ASSERT_GT(line, 0) << value.dump();
        size_t offset = 0;
        // Turns line and column back into an offset by stepping past one newline for each earlier
        // line, then adding the column less one.
        for (int l = 1; l < line; ++l) {
            offset = text.find('\n', offset) + 1;
        }
        offset += static_cast<size_t>(column) - 1;
        if (value.is_structured()) {
            EXPECT_EQ(text[offset], value.is_object() ? '{' : '[') << line << ":" << column;
            for (const content::Json& element : value) {
                pending.push_back(&element);
            }
        } else {
            // The scalar's own text, up to the next separator, reads back as the value.
            const size_t end =
                text.find_first_of(",]}\n", value.is_string() ? text.find("\", ", offset) + 1 : offset);
            EXPECT_EQ(content::Json::parse(text.substr(offset, end - offset)), value)
                << line << ":" << column;
        }
        ++checked;
    }
    // Nine values per list: the list, two numbers, the object, its string, its inner list and that
    // list's three elements. The last object counts itself, the later "a" and the later "b", which
    // makes 364 in total with the root.
    EXPECT_EQ(checked, 1 + 40 * 9 + 3); // the root, 40 lists of 9 values, the last object of 3
}

TEST_F(ContentTest, PathsNeverLeaveTheContentFolder) {
    // Covers a direct step upwards, an absolute path, a path that climbs out after first going
    // down, and a backslash, which is refused even though this path would not leave the folder.
    for (const char* path : {"../secret.json", "/etc/passwd.json", "a/../../b.json", "a\\b.json"}) {
        EXPECT_FALSE(Assets::LoadAny(path)) << path;
        EXPECT_NE(OnlyError().find("never leaves it"), std::string::npos) << path;
    }
}

TEST_F(ContentTest, CheckReportsEveryBrokenFile) {
    Write("ProjectSettings.json",
          R"({"kind": "projectSettings", "layers": {"8": "Obstacle"}, "tags": ["Untagged", "Player"]})");
    // Uses the layer and tag that the project settings above define, so it passes only if the
    // check applies those settings.
    Write("Good.prefab.json", R"({"kind": "prefab", "root": {"layer": "Obstacle", "tag": "Player"}})");
    Write("BadTag.prefab.json", R"({"kind": "prefab", "root": {"tag": "Nope"}})");
    Write("BadJson.asset.json", R"({"kind": "asset", "type": )");
    Write("Kind.asset.json", R"({"kind": 5})");
    Write("notes.txt", "not content");
    std::vector<ContentError> problems = ContentCheck::Run();
    // Three of the files are broken. The valid template, the settings and the text file add
    // nothing, and the problems come in the order of the file names.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].ToString().find("BadJson.asset.json:1:"), std::string::npos);
    EXPECT_NE(problems[1].ToString().find("BadTag.prefab.json:1:36: the tag 'Nope' is not defined"),
              std::string::npos)
        << problems[1].ToString();
    // A kind that is a number and not a string is reported as an empty kind, at the start of the
    // file.
    EXPECT_EQ(problems[2].ToString(), "Kind.asset.json:1:1: unknown kind of content file ''");
}

TEST_F(ContentTest, CheckReportsARepeatedKeyOnce) {
    Write("ProjectSettings.json", R"({"kind": "projectSettings"})");
    Write("Twice.prefab.json", R"({"kind": "prefab", "root": {"name": "a", "name": "b"}})");
    Write("Twice.scene.json", R"({"kind": "scene", "roots": [{"name": "a", "name": "b"}]})");
    std::vector<ContentError> problems = ContentCheck::Run();
    // One problem for the template and one for the scene, although each file breaks the rule in a
    // different place of its structure.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].file, "Twice.prefab.json");
    EXPECT_EQ(problems[1].file, "Twice.scene.json");
}

/// The texts of the problems reported since the last take.
std::vector<std::string> TakeErrorTexts() {
    std::vector<std::string> texts;
    // Taking also empties the shared list, so a second call returns just what was reported in
    // between.
    for (const ContentError& e : Assets::TakeErrors()) {
        texts.push_back(e.ToString());
    }
    return texts;
}

TEST_F(ContentTest, AFailedLoadGivesTheProblemsItReportedAsItsReasons) {
    Write("Broken.prefab.json", "{\"kind\": \"prefab\",\n \"root\": }");
    Write("Typeless.asset.json", R"({"kind": "asset"})");
    Write("Unknown.asset.json", R"({"kind": "asset", "type": "Nope"})");
    Write("Level.scene.json", R"({"kind": "scene", "roots": []})");
    Write("Thing.prefab.json", R"({"kind": "prefab", "root": {"name": "Thing"}})");
    Write("notes.txt", "not content");
    struct Case {
        const char* path;
        const char* reason; // the start of the one reason, "file:line:column: message"
    };
    // The cases stop at different stages: the path itself, the file's existence, its syntax, its
    // kind, its class and the choice of a loader. Where the text was read the reason carries a
    // position, and otherwise just the path.
    const Case cases[] = {
        {"Missing.prefab.json", "Missing.prefab.json: the file does not exist or cannot be read"},
        {"Broken.prefab.json", "Broken.prefab.json:2:10: invalid JSON"},
        {"Typeless.asset.json", "Typeless.asset.json:1:1: a data asset names its class in \"type\""},
        {"Unknown.asset.json", "Unknown.asset.json:1:27: unknown data asset class 'Nope'"},
        {"Level.scene.json",
         "Level.scene.json:1:10: a file of kind 'scene' is not an asset that fields can refer to"},
        {"../Thing.prefab.json",
         "../Thing.prefab.json: an asset path is relative to the content folder and never leaves it"},
        {"notes.txt", "notes.txt: no loader knows files of this kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<std::shared_ptr<Asset>> loaded = Assets::LoadAny(c.path);
        ASSERT_FALSE(loaded);
        // The result holds one reason for each of these failures, without leftovers from the case
        // before.
        ASSERT_EQ(loaded.Errors().size(), 1u) << loaded.ErrorText();
        EXPECT_EQ(loaded.ErrorText().substr(0, std::string(c.reason).size()), c.reason);
        // The result and the shared list must hold the same texts. Taking them here also clears
        // the list for the next case.
        EXPECT_EQ(TakeErrorTexts(), loaded.Errors()); // reported (and logged) as well
    }

    // Of another class than asked for: a failure, though the file loaded (and stays cached).
    const Result<AssetRef<Tuning>> tuning = Assets::Load<Tuning>("Thing.prefab.json");
    // The mismatch is found after the file has loaded, so the template stays usable and the load
    // as a Prefab below succeeds.
    ASSERT_FALSE(tuning);
    EXPECT_EQ(tuning.Errors(), std::vector<std::string>{"Thing.prefab.json: this asset is not a Tuning"});
    EXPECT_EQ(TakeErrorTexts(), tuning.Errors());
    const Result<AssetRef<Prefab>> prefab = Assets::Load<Prefab>("Thing.prefab.json");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab.Value()->Root()->Name(), "Thing");
}

TEST_F(ContentTest, ALoadWithProblemsInItsValuesSucceedsAndReportsThem) {
    // Two components with one bad value each. The second one names an asset that does not exist,
    // which adds a problem of its own and brings the total to three.
    Write("Parts.prefab.json",
          R"({"kind": "prefab", "root": {"components": [{"type": "AllKinds", "m_int": "x"},
        {"type": "AllKinds", "m_tuning": "data/Missing.asset.json"}]}})");
    const Result<AssetRef<Prefab>> prefab = Assets::Load<Prefab>("Parts.prefab.json");
    // A refused value costs just that field, so the load still succeeds. Callers who need
    // faultless content have to look at the reported errors too.
    ASSERT_TRUE(prefab) << prefab.ErrorText();
    ASSERT_NE(prefab.Value(), nullptr);
    EXPECT_NE(prefab.Value()->Root(), nullptr);
    const std::vector<std::string> problems = TakeErrorTexts();
    ASSERT_EQ(problems.size(), 3u);
    // The asset named by a field is loaded (and fails) while the template is read.
    EXPECT_EQ(problems[0], "data/Missing.asset.json: the file does not exist or cannot be read");
    EXPECT_NE(problems[1].find("AllKinds.m_int must be a whole number"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("AllKinds.m_tuning: the asset 'data/Missing.asset.json' could not be loaded"),
              std::string::npos)
        << problems[2];
}

TEST_F(ContentTest, RefusedProjectSettingsFailWithEveryProblemOfTheFileAndKeepTheRest) {
    ProjectSettings missing;
    const Status none = LoadProjectSettings("ProjectSettings.json", missing);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.ErrorText(), "ProjectSettings.json: the file does not exist or cannot be read");
    EXPECT_EQ(TakeErrorTexts(), none.Errors());

    // Holds one valid setting, one unknown key and one value out of range, to tell apart what is
    // kept, what is reported and what makes the load fail.
    const std::string text =
        R"({"kind": "projectSettings", "productName": "Runner", "colour": 1, "fixedTimestep": 5})";
    Write("ProjectSettings.json", text);
    ProjectSettings settings;
    const Status refused = LoadProjectSettings("ProjectSettings.json", settings);
    ASSERT_FALSE(refused);
    // The unknown key is listed too, although on its own it would not fail the load, as the last
    // part of this test shows. The searches for "1," and "5}" find the two values in the text.
    EXPECT_EQ(refused.Errors(),
              (std::vector<std::string>{"ProjectSettings.json:" + PositionOf(text, text.find("1,")) +
                                            ": unknown project setting 'colour'",
                                        "ProjectSettings.json:" + PositionOf(text, text.find("5}")) +
                                            ": fixedTimestep must be from 0.001 to 0.1 seconds, not 5"}));
    EXPECT_EQ(TakeErrorTexts(), refused.Errors());
    // The value of 5 was refused, so the default stays. The product name was still taken over,
    // which means a failed load can leave the settings partly changed.
    EXPECT_EQ(settings.fixedTimestep, ProjectSettings().fixedTimestep);
    EXPECT_EQ(settings.productName, "Runner");

    // A problem that refuses nothing is reported, and the settings load.
    Write("ProjectSettings.json", R"({"kind": "projectSettings", "colour": 1})");
    // Loads into the same settings object again. The unknown key is still reported, but nothing
    // was refused, so the status is good.
    const Status loaded = LoadProjectSettings("ProjectSettings.json", settings);
    EXPECT_TRUE(loaded) << loaded.ErrorText();
    EXPECT_EQ(TakeErrorTexts().size(), 1u);
}

TEST_F(ContentTest, SceneFilesBuildOrFailWithTheReportedReason) {
    Write("Good.scene.json", R"({"kind": "scene", "roots": [{"name": "A"}, {"name": "B", "tag": "Nope"}]})");
    Write("Prefab.scene.json", R"({"kind": "prefab", "root": {}})");
    // Receives the roots and owns them, since building a scene file hands the objects to the
    // caller.
    std::vector<std::unique_ptr<GameObject>> roots;
    const Status built = ContentSceneSource::BuildSceneFile("Good.scene.json", roots);
    ASSERT_TRUE(built) << built.ErrorText();
    EXPECT_EQ(roots.size(), 2u);
    EXPECT_EQ(TakeErrorTexts().size(), 1u); // the unknown tag: the scene is built without it

    for (const char* path : {"Missing.scene.json", "Prefab.scene.json"}) {
        SCOPED_TRACE(path);
        std::vector<std::unique_ptr<GameObject>> none;
        // One file does not exist and the other is valid JSON of the wrong kind. Both must fail,
        // leave the list of roots empty and give the same reasons in the status and the shared
        // list.
        const Status failed = ContentSceneSource::BuildSceneFile(path, none);
        ASSERT_FALSE(failed);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(TakeErrorTexts(), failed.Errors());
    }
    ContentSceneSource source({"Prefab.scene.json"});
    std::vector<std::unique_ptr<GameObject>> none;
    // A source builds scenes by their index in its list. This is the wrong-kind file again, now
    // reached by index 0, and its problem must be reported in the same way.
    EXPECT_FALSE(source.BuildScene(0, none));
    EXPECT_EQ(TakeErrorTexts(),
              std::vector<std::string>{
                  "Prefab.scene.json:1:1: a scene file is {\"kind\": \"scene\", \"roots\": [...]}"});
}

} // namespace
