// Message boxes: answer buttons by mask, the callback, the events, and closing from the callback.
#include "UIManagerTestSupport.h"

#include "engine/ui/Text.h"
#include "helpers/ui/MessageBoxEvent.h"
#include "helpers/ui/UIMessageBox.h"

using namespace engine;
using namespace helpers;
using namespace testing_support;

namespace {

// Opens message boxes through the manager, answers them by clicks on the canvas and checks the
// callback, the queued events and the lock on the HUD behind. BoxTemplate builds a box whose
// buttons call its handlers by name, and HudTemplate gives a button outside the box's area, so a
// click there tests the lock and not mere covering. The log turns each event into a short string.
// Events are queued, so entries stay empty until EventManager::Process runs.
class BoxEventLog final : public IEventListener {
public:
    BoxEventLog() {
        EventManager::AddListener(*this, MessageBoxEvent::ID);
        EventManager::AddListener(*this, UIMessageBoxClickedEvent::ID);
    }
    void OnEvent(BaseEvent& e) override {
        // The log listens to two ids only, so whatever is not a MessageBoxEvent is taken for a
        // click and cast as one. Listening to a third id needs its own branch here.
        if (e.id == MessageBoxEvent::ID) {
            auto& m = static_cast<MessageBoxEvent&>(e);
            entries.push_back(std::string(m.isOpening ? "open" : "close") +
                              (m.isError ? " error " : " info ") + std::to_string(m.responseMask));
        } else {
            entries.push_back("clicked " +
                              std::to_string(int(static_cast<UIMessageBoxClickedEvent&>(e).response)));
        }
    }
    std::vector<std::string> entries;
};

/// A box 800 × 600 with a title, a message and four buttons in a row, bound by name as content binds.
std::shared_ptr<Prefab> BoxTemplate() {
    return MakeTemplate<UIMessageBox>("MessageBox", {800, 600}, [](GameObject& root, UIMessageBox& box) {
        // The Text pointer is taken before the child is moved into the root. It stays valid
        // because only ownership changes hands; the object does not move.
        auto label = [&](const std::string& name) {
            auto child = GameObject::CreateDetached(name);
            child->AddComponent<RectTransform>();
            Text* text = child->AddComponent<Text>();
            root.AdoptChild(std::move(child));
            return text;
        };
        box.m_textTitle = label("Title");
        box.m_textMessage = label("Message");
        // The order fixes which button means what: index 0 answers OK (1), index 2 Yes (4) and
        // index 3 No (8). Reordering the names breaks the tests that pick buttons by index.
        const char* handlers[] = {"OnClickedOK", "OnClickedCancel", "OnClickedYes", "OnClickedNo"};
        for (int i = 0; i < 4; ++i) {
            auto child = GameObject::CreateDetached(std::string("Button") + std::to_string(i));
            auto* rt = child->AddComponent<RectTransform>();
            rt->m_sizeDelta = {150, 100};
            // The centres are at x = -300, -100, 100 and 300. With a width of 150 that leaves gaps
            // of 50 between them, and the outer edges at ±375 stay within the box's ±400, so a
            // click on a centre hits one button.
            rt->m_anchoredPosition = {-300.f + 200.f * float(i), -200.f, 0.f};
            child->AddComponent<Image>();
            auto* button = child->AddComponent<Button>();
            // The target is the template's own box. Clicks on a copy reach the copy's callback, so
            // making the copy has to point this call to the copied box.
            button->m_onClick.PersistentCalls().push_back({&box, handlers[i], {}});
            auto labelObject = GameObject::CreateDetached("Label");
            labelObject->AddComponent<RectTransform>();
            labelObject->AddComponent<Text>()->SetText("default");
            child->AdoptChild(std::move(labelObject));
            box.m_buttons.emplace_back(button);
            root.AdoptChild(std::move(child));
        }
    });
}

// Takes the place from the laid-out rectangle, so the box has to be a live copy on the canvas and
// not the template.
Vector2 ButtonCenter(UIMessageBox& box, int index) {
    return box.m_buttons[size_t(index)]->GetComponent<RectTransform>()->ScreenRect().Center();
}

/// A full-screen HUD with a restart button in its top-left corner, clear of any box.
std::shared_ptr<Prefab> HudTemplate() {
    return MakeTemplate<UIEmptyElement>("HUD", {1080, 1920}, [](GameObject& root, UIEmptyElement&) {
        auto child = GameObject::CreateDetached("Restart");
        auto* rt = child->AddComponent<RectTransform>();
        rt->m_sizeDelta = {100, 100};
        // Measured from the centre, the button covers x from -500 to -400 and y from 800 to 900,
        // while the box reaches only to y = 300.
        rt->m_anchoredPosition = {-450.f, 850.f, 0.f};
        child->AddComponent<Image>();
        child->AddComponent<Button>();
        root.AdoptChild(std::move(child));
    });
}

} // namespace

TEST_F(UIManagerFixture, AMessageBoxAnswersItsCallbackAndClosesFromIt) {
    auto boxTemplate = BoxTemplate();
    m_manager->m_messageBoxPrefab = boxTemplate;
    Init();
    BoxEventLog events;
    int behindClicks = 0;
    auto hudT = HudTemplate();
    UIElement* hud = m_manager->ActivateUniqueUIElement(hudT.get(), UILifeTime::Permanent, false, 0);
    Button* restart = hud->GetGameObject().GetComponentInChildren<Button>();
    restart->OnClick().AddListener([&] { ++behindClicks; });
    // Worked out before the box opens, so the same point can be clicked while the HUD is locked
    // and again after it is free.
    const Vector2 restartAt = restart->GetComponent<RectTransform>()->ScreenRect().Center();

    std::vector<std::string> answers;
    UIMessageBox* box = m_manager->OpenMessageBox(
        "Quit?", "Really quit?", int(MessageBoxResponse::Yes) | int(MessageBoxResponse::No),
        [&](MessageBoxResponse r, UIMessageBox* b, const std::any& userData) {
            // The cast throws unless the stored type is exactly std::string. That is why the
            // context is passed as std::string("ctx"): a bare literal would be stored as a const
            // char*.
            answers.push_back(std::to_string(int(r)) + ":" + std::any_cast<std::string>(userData));
            if (r == MessageBoxResponse::No) {
                // The box is closed while its own click handler is still running. It is only
                // marked as removed here, so b can still be used on the next lines; the object
                // goes when the frame ends.
                UIManager::InstanceBase()->CloseMessageBox(b);
                EXPECT_TRUE(b->Removed()) << "closing starts inside the callback";
                // Button 2 is Yes. Locking the buttons at once keeps a closing box from giving a
                // second answer.
                EXPECT_FALSE(b->m_buttons[2]->Interactable());
            }
        },
        std::string("ctx"), true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title(), "Quit?");
    EXPECT_EQ(box->Message(), "Really quit?");
    EXPECT_EQ(m_manager->NumOpenMessageBoxes(), 1);
    EXPECT_FALSE(box->SoundsEnabled());
    // Mask 12: Yes and No only.
    EXPECT_FALSE(box->m_buttons[0]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(box->m_buttons[1]->GetGameObject().ActiveSelf());
    EXPECT_TRUE(box->m_buttons[2]->GetGameObject().ActiveSelf());
    EXPECT_TRUE(box->m_buttons[3]->GetGameObject().ActiveSelf());
    box->SetButtonText(MessageBoxResponse::No, "Stay");
    EXPECT_EQ(box->m_buttons[3]->GetGameObject().GetComponentInChildren<Text>()->GetText(), "Stay");

    // The box is modal: the HUD's button does not react while it is open.
    Click(restartAt);
    EXPECT_EQ(behindClicks, 0);

    Click(ButtonCenter(*box, 2)); // Yes: answered, stays open
    EXPECT_EQ(answers, (std::vector<std::string>{"4:ctx"}));
    EXPECT_TRUE(box->Interactable());
    // Taken before the click on No, since box points to a destroyed object after that.
    Ref<UIMessageBox> boxRef = box;
    Click(ButtonCenter(*box, 3)); // No: the callback closes it
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(m_manager->NumOpenMessageBoxes(), 0);
    // No Frames call stands between the click and this check, so Click itself has to run a frame
    // to its end.
    EXPECT_FALSE(boxRef) << "no closing animation: destroyed at the end of the frame";
    // Delivers everything queued since the box was opened. "close error 12" comes before "clicked
    // 8" because the callback, which closes the box, runs before the click's own event is queued.
    EventManager::Process(1.f);
    EXPECT_EQ(events.entries,
              (std::vector<std::string>{"open error 12", "clicked 4", "close error 12", "clicked 8"}));

    Frames(1);
    Click(restartAt);
    EXPECT_EQ(behindClicks, 1) << "interactivity is back";
}

TEST_F(UIManagerFixture, AClickWithoutCallbackStillQueuesItsEvent) {
    auto boxTemplate = BoxTemplate();
    m_manager->m_messageBoxPrefab = boxTemplate;
    Init();
    BoxEventLog events;
    UIMessageBox* box = m_manager->OpenMessageBox("t", "m", int(MessageBoxResponse::OK), nullptr, {}, false);
    // Calls the handler directly, without a click on the canvas: the point is that a null callback
    // is skipped and the event is queued all the same.
    box->OnClickedOK();
    // No frame runs between the two closings, so the box is still allocated for the second call.
    m_manager->CloseMessageBox(box);
    m_manager->CloseMessageBox(box); // twice: counted twice, removed once
    EXPECT_EQ(m_manager->NumOpenMessageBoxes(), -1);
    EventManager::Process(1.f);
    EXPECT_EQ(events.entries,
              (std::vector<std::string>{"open info 1", "clicked 1", "close info 1", "close info 1"}));

    // A mask without answer bits shows no button.
    UIMessageBox* silent = m_manager->OpenMessageBox("t", "m", 0, nullptr, {}, false);
    for (const auto& b : silent->m_buttons) {
        EXPECT_FALSE(b->GetGameObject().ActiveSelf());
    }
}

TEST_F(UIManagerFixture, TwoBoxesClosedOldestFirstKeepTheHudLockedUntilBothAreClosed) {
    auto boxTemplate = BoxTemplate();
    m_manager->m_messageBoxPrefab = boxTemplate;
    Init();
    auto hudT = HudTemplate();
    UIElement* hud = m_manager->ActivateUniqueUIElement(hudT.get(), UILifeTime::Permanent, false, 0);
    Button* restart = hud->GetGameObject().GetComponentInChildren<Button>();
    int behindClicks = 0;
    restart->OnClick().AddListener([&] { ++behindClicks; });
    const Vector2 restartAt = restart->GetComponent<RectTransform>()->ScreenRect().Center();

    const int ok = int(MessageBoxResponse::OK);
    UIMessageBox* older = m_manager->OpenMessageBox("1", "first", ok, nullptr, {}, false);
    // The second opening uses the same template, yet gives a separate box beside the first. A
    // reused one would make older and newer the same object.
    UIMessageBox* newer = m_manager->OpenMessageBox("2", "second", ok, nullptr, {}, false);
    m_manager->CloseMessageBox(older);
    // Lets the older box be destroyed, so the click that follows is stopped by the newer box
    // alone.
    Frames(1);
    Click(restartAt);
    EXPECT_EQ(behindClicks, 0) << "the newer box is still open";
    int answers = 0;
    // The box was opened with a null callback; one set later has to be used for the next click.
    newer->SetOnClickedCallback([&](MessageBoxResponse, UIMessageBox*, const std::any&) { ++answers; });
    // Index 0 is the OK button, the only one shown for mask 1. The click also proves that closing
    // the older box did not leave the newer one locked.
    Click(ButtonCenter(*newer, 0));
    EXPECT_EQ(answers, 1) << "the open box answers";

    m_manager->CloseMessageBox(newer);
    Frames(1);
    Click(restartAt);
    EXPECT_EQ(behindClicks, 1);
}
