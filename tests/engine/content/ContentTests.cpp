// Content: field values of every kind, templates and their copies, nesting with overrides, data
// assets, and the errors bad content produces.
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/ValueIO.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Gradient.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using testing_support::EngineFixture;

namespace {

enum class Mood : int32_t { Calm = 0, Angry = -2, Happy = 5 };
ENGINE_ENUM_NAMES(Mood, {{0, "Calm"}, {-2, "Angry"}, {5, "Happy"}})

struct Rule {
    ENGINE_STRUCT(Rule)
    static void Reflect(TypeBuilder<Rule>& t) {
        t.Field("enabled", &Rule::enabled).Field("delayMax", &Rule::delayMax);
    }
    bool enabled = false;
    float delayMax = 0.f;
};

class Tuning final : public ScriptableObject {
    ENGINE_ASSET(Tuning, ScriptableObject)
public:
    static void Reflect(TypeBuilder<Tuning>& t) { t.Field("m_respawnDelay", &Tuning::m_respawnDelay); }
    float m_respawnDelay = 2.f;
};

class AllKinds : public Behaviour {
    ENGINE_COMPONENT(AllKinds, Behaviour)
public:
    static void Reflect(TypeBuilder<AllKinds>& t) {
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
    void Add(int n) { m_bumps += n; }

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

class ContentTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TypeRegistry::Register<AllKinds>();
        TypeRegistry::Register<Tuning>();
        Assets::SetRoot(m_root.string());
        Assets::TakeErrors();
    }
    void TearDown() override {
        Assets::ClearCache();
        EngineFixture::TearDown();
    }
    void Write(const std::string& path, const std::string& text) {
        const auto full = m_root / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }
    /// The one error reported, as "file:line:column: message".
    std::string OnlyError() {
        auto errors = Assets::TakeErrors();
        EXPECT_EQ(errors.size(), 1u);
        return errors.empty() ? "" : errors[0].ToString();
    }

    testing_support::ScratchDir m_root{"holdrun-content"};
};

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
    Write("data/Tuning.asset.json", R"({"kind": "asset", "type": "Tuning", "m_respawnDelay": 3.5})");
    Write("things/Thing.prefab.json", kAllKinds);
    auto prefab = Assets::Load<Prefab>("things/Thing.prefab.json");
    ASSERT_TRUE(prefab && prefab->root());
    EXPECT_TRUE(Assets::TakeErrors().empty());
    auto* c = prefab->root()->GetComponent<AllKinds>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(prefab->root()->tag(), "Player");
    EXPECT_EQ(prefab->root()->layer(), 5);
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
    EXPECT_NEAR(c->m_color.g, 128 / 255.f, 1e-6);
    EXPECT_NEAR(c->m_color.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(c->m_mask.value, (1u << 0) | (1u << 5));
    EXPECT_EQ(c->m_mood, Mood::Angry);
    EXPECT_EQ(c->m_target.Get(), &prefab->root()->ChildAt(0)->transform());
    EXPECT_EQ(c->m_other.Get(), c);
    ASSERT_TRUE(c->m_tuning);
    EXPECT_FLOAT_EQ(c->m_tuning->m_respawnDelay, 3.5f);
    EXPECT_EQ(c->m_list, (std::vector<int32_t>{3, 1, 2}));
    ASSERT_EQ(c->m_rules.size(), 2u);
    EXPECT_TRUE(c->m_rules[0].enabled);
    EXPECT_FALSE(c->m_rules[1].enabled);
    EXPECT_FLOAT_EQ(c->m_rule.delayMax, 0.5f);
    EXPECT_NEAR(c->m_curve.Evaluate(0.5f), 0.5f, 1e-5);
    EXPECT_NEAR(c->m_gradient.Evaluate(0.5f).r, 0.5f, 1e-5);
    c->m_onClick.Invoke();
    EXPECT_EQ(c->m_bumps, 11);

    // A live copy carries the same values; its references point into the copy.
    GameObject* copy = Instantiate(*prefab);
    auto* cc = copy->GetComponent<AllKinds>();
    EXPECT_EQ(cc->m_target.Get(), &copy->ChildAt(0)->transform());
    EXPECT_EQ(cc->m_other.Get(), cc);
    EXPECT_EQ(cc->m_tuning, c->m_tuning); // assets are shared
    EXPECT_EQ(cc->m_bumps, 0);
    cc->m_onClick.Invoke();
    EXPECT_EQ(cc->m_bumps, 11);
    EXPECT_EQ(c->m_bumps, 11);
    EXPECT_EQ(copy->transform().GetPosition(), Vector3(1, 2, 3));

    // Written back to JSON and read again, every value comes back.
    auto idOf = [&](Object* o) -> std::string {
        return o == c ? "main" : (o == &prefab->root()->ChildAt(0)->transform() ? "child" : "?");
    };
    content::Json fields = content::WriteFields(
        c->GetType(), [c](const TypeInfo& t) { return t.fromComponent(c); }, idOf);
    fields["type"] = "AllKinds";
    fields["id"] = "main";
    content::Json file = {{"kind", "prefab"},
                          {"root",
                           {{"components", content::Json::array({fields})},
                            {"children", content::Json::array({{{"id", "child"}}})}}}};
    Write("things/Again.prefab.json", file.dump(2));
    auto again = Assets::Load<Prefab>("things/Again.prefab.json");
    ASSERT_TRUE(again && again->root());
    EXPECT_TRUE(Assets::TakeErrors().empty());
    auto* a = again->root()->GetComponent<AllKinds>();
    EXPECT_EQ(content::WriteFields(
                  a->GetType(), [a](const TypeInfo& t) { return t.fromComponent(a); },
                  [&](Object* o) -> std::string {
                      return o == a ? "main" : (o == &again->root()->ChildAt(0)->transform() ? "child" : "?");
                  }),
              content::WriteFields(
                  c->GetType(), [c](const TypeInfo& t) { return t.fromComponent(c); }, idOf));
}

TEST_F(ContentTest, NestedTemplateOverridesWinAndInnerObjectsAreReachable) {
    Write("Inner.prefab.json", R"({"kind": "prefab", "root": {"name": "Inner", "id": "inner",
        "components": [{"type": "AllKinds", "m_int": 1, "m_string": "inner"}],
        "children": [{"name": "Hand", "id": "hand", "components": [{"type": "AllKinds", "m_int": 2}]}]}})");
    Write("Outer.prefab.json", R"({"kind": "prefab", "root": {"name": "Outer", "components": [
          {"type": "AllKinds", "m_target": "@placed/hand", "m_other": "@placed"}],
        "children": [{"prefab": "Inner.prefab.json", "id": "placed", "name": "Renamed", "position": [5, 0, 0],
                      "overrides": {"hand": {"components": {"AllKinds": {"m_int": 20}}}, "inner": {"active": false}}}]}})");
    auto outer = Assets::Load<Prefab>("Outer.prefab.json");
    ASSERT_TRUE(outer && outer->root());
    EXPECT_TRUE(Assets::TakeErrors().empty());
    GameObject* placed = outer->root()->ChildAt(0);
    EXPECT_EQ(placed->name(), "Renamed");
    EXPECT_FALSE(placed->activeSelf());
    EXPECT_EQ(placed->GetComponent<AllKinds>()->m_string, "inner"); // not overridden: from the inner template
    GameObject* hand = placed->ChildAt(0);
    EXPECT_EQ(hand->GetComponent<AllKinds>()->m_int, 20);
    auto* outerKinds = outer->root()->GetComponent<AllKinds>();
    EXPECT_EQ(outerKinds->m_target.Get(), &hand->transform());
    EXPECT_EQ(outerKinds->m_other.Get(), placed->GetComponent<AllKinds>());
    // The inner template itself is unchanged.
    auto inner = Assets::Load<Prefab>("Inner.prefab.json");
    EXPECT_EQ(inner->root()->ChildAt(0)->GetComponent<AllKinds>()->m_int, 2);
}

TEST_F(ContentTest, BadContentNamesTheFileAndPosition) {
    struct Case {
        const char* text;
        const char* expected; // "line:column: message fragment"
    };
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
        Assets::ClearCache();
        Assets::TakeErrors();
        Write("Bad.prefab.json", c.text);
        auto prefab = Assets::Load<Prefab>("Bad.prefab.json");
        std::vector<ContentError> errors = Assets::TakeErrors();
        bool found = false;
        for (const ContentError& e : errors) {
            found =
                found || e.ToString().find(std::string("Bad.prefab.json:") + c.expected) != std::string::npos;
        }
        EXPECT_TRUE(found) << "expected " << c.expected
                           << "\n got: " << (errors.empty() ? std::string("no error") : errors[0].ToString());
    }
}

TEST_F(ContentTest, PathsNeverLeaveTheContentFolder) {
    for (const char* path : {"../secret.json", "/etc/passwd.json", "a/../../b.json", "a\\b.json"}) {
        EXPECT_EQ(Assets::LoadAny(path), nullptr) << path;
        EXPECT_NE(OnlyError().find("never leaves it"), std::string::npos) << path;
    }
}

TEST_F(ContentTest, CheckReportsEveryBrokenFile) {
    Write("ProjectSettings.json",
          R"({"kind": "projectSettings", "layers": {"8": "Obstacle"}, "tags": ["Untagged", "Player"]})");
    Write("Good.prefab.json", R"({"kind": "prefab", "root": {"layer": "Obstacle", "tag": "Player"}})");
    Write("BadTag.prefab.json", R"({"kind": "prefab", "root": {"tag": "Nope"}})");
    Write("BadJson.asset.json", R"({"kind": "asset", "type": )");
    Write("notes.txt", "not content");
    std::vector<ContentError> problems = ContentCheck::Run();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].ToString().find("BadJson.asset.json:1:"), std::string::npos);
    EXPECT_NE(problems[1].ToString().find("BadTag.prefab.json:1:36: the tag 'Nope' is not defined"),
              std::string::npos)
        << problems[1].ToString();
}

TEST_F(ContentTest, CheckReportsARepeatedKeyOnce) {
    Write("ProjectSettings.json", R"({"kind": "projectSettings"})");
    Write("Twice.prefab.json", R"({"kind": "prefab", "root": {"name": "a", "name": "b"}})");
    Write("Twice.scene.json", R"({"kind": "scene", "roots": [{"name": "a", "name": "b"}]})");
    std::vector<ContentError> problems = ContentCheck::Run();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].file, "Twice.prefab.json");
    EXPECT_EQ(problems[1].file, "Twice.scene.json");
}

} // namespace
