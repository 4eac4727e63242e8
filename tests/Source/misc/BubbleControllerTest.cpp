#include "support/fervaline_TestSupport.h"

#include "misc/BubbleController.h"
#include "misc/FervalineServices.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/WindowManager.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <atomic>
#include <memory>

namespace
{
    using fervaline_test::pumpUntil;
    using fervaline_test::pumpFor;

    // Not "Fervaline": a test that starts the application looks for its window by that title.
    const char* const testWindowTitle = "Bubble test window";

    /** A main window with one target component, and the controller made afresh for each test. */
    class BubbleControllerTest  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // scripts/test starts Xvfb: a missing display is a broken run, not a reason to skip.
            ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
                << "needs an X display (scripts/test starts Xvfb)";

            BubbleController::deleteInstance();
            openWindow();
            ASSERT_NE (content, nullptr);

            target.setBounds (100, 100, 80, 30);
            content->addAndMakeVisible (target);
            ASSERT_TRUE (pumpUntil ([this] { return target.isShowing(); }));

            // Far from the target, so that a bubble at the mouse is told apart from one at the target.
            mouseInContent = { 800, 500 };
            juce::Desktop::setMousePosition (content->localPointToGlobal (mouseInContent));
            ASSERT_TRUE (pumpUntil ([this] { return content->getLocalPoint (nullptr, juce::Desktop::getMousePosition()) == mouseInContent; }));
        }

        void TearDown() override
        {
            BubbleController::deleteInstance();
            closeWindow();
        }

        static BubbleController& controller()                   { return *BubbleController::getInstance(); }
        static juce::BubbleMessageComponent* bubble()           { return controller().getBubbleComponent(); }

        /** Runs the message loop until everything posted so far has been delivered. */
        static void deliverPosted()
        {
            auto delivered = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([delivered] { *delivered = true; });
            ASSERT_TRUE (pumpUntil ([delivered] { return delivered->load(); }));
        }

        static void post (const juce::String& text, juce::Component* c, juce::Rectangle<int> area = {}, int flags = 0)
        {
            BubbleController::postBubbleMessage (text, c, c != nullptr && area.isEmpty() ? c->getLocalBounds() : area, flags);
            deliverPosted();
        }

        bool pointsAtTarget() const
        {
            return bubble() != nullptr && bubble()->getBounds().expanded (1).intersects (target.getBounds());
        }

        /** Touches the mouse or the 21 x 21 square around it that near-mouse notices aim at. */
        bool pointsAtMouse() const
        {
            return bubble() != nullptr
                    && bubble()->getBounds().expanded (1).intersects (juce::Rectangle<int> (21, 21).withCentre (mouseInContent));
        }

        /** The controller finds main windows through the window manager. */
        void openWindow()
        {
            windows = std::make_unique<WindowManager> ([] {});
            window = windows->createNewWindow (nullptr, false);
            window->setName (testWindowTitle);
            content = window->getContentComponent();
        }

        void closeWindow()
        {
            window = nullptr;
            windows = nullptr;
        }

        std::unique_ptr<WindowManager> windows;
        MainWindow* window = nullptr;
        juce::Component* content = nullptr;
        juce::Component target;
        juce::Point<int> mouseInContent;
    };

    juce::String repeated (juce::juce_wchar c, int count)
    {
        return juce::String::repeatedString (juce::String::charToString (c), count);
    }
}

TEST_F (BubbleControllerTest, ShowsOrHidesByTextAndTargetAndShowsAtTheMouseWithoutATarget)
{
    enum class TargetIs { live, hidden, zeroWidth, zeroHeight, deleted, none };

    struct Case
    {
        const char* name;
        juce::String text;
        TargetIs targetIs;
        bool shown, atMouse;
    };

    const Case cases[] = {
        { "live target",                "Saved",             TargetIs::live,       true,  false },
        { "spaces only",                "   ",               TargetIs::live,       false, false },
        { "empty text",                 "",                  TargetIs::none,       false, false },
        { "line breaks and tabs only",  "\r\n\t",            TargetIs::live,       false, false },
        { "hidden target",              "Saved",             TargetIs::hidden,     false, false },
        { "zero-wide target",           "Saved",             TargetIs::zeroWidth,  false, false },
        { "zero-high target",           "Saved",             TargetIs::zeroHeight, false, false },
        { "target deleted in transit",  "Saved",             TargetIs::deleted,    true,  true },
        { "no target",                  "Saved",             TargetIs::none,       true,  true },
        { "10,000 characters",          repeated ('x', 10000), TargetIs::live,     true,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Each case starts from a bubble that is up.
        target.setBounds (100, 100, 80, 30);
        target.setVisible (true);
        post ("Ready", &target);
        ASSERT_TRUE (pointsAtTarget());

        auto transient = std::make_unique<juce::Component>();
        content->addAndMakeVisible (*transient);
        transient->setBounds (300, 300, 50, 20);

        juce::Component* aimedAt = &target;

        switch (c.targetIs)
        {
            case TargetIs::live:        break;
            case TargetIs::hidden:      target.setVisible (false); break;
            case TargetIs::zeroWidth:   target.setSize (0, 30); break;
            case TargetIs::zeroHeight:  target.setSize (80, 0); break;
            case TargetIs::deleted:     aimedAt = transient.get(); break;
            case TargetIs::none:        aimedAt = nullptr; break;
        }

        BubbleController::postBubbleMessage (c.text, aimedAt, { 0, 0, 50, 20 }, 0);

        if (c.targetIs == TargetIs::deleted)
            transient = nullptr;

        deliverPosted();

        EXPECT_EQ (bubble() != nullptr, c.shown);

        if (! c.shown || bubble() == nullptr)
            continue;

        EXPECT_TRUE (bubble()->isVisible());
        EXPECT_EQ (controller().getShownText(), c.text);
        EXPECT_EQ (pointsAtMouse(), c.atMouse) << bubble()->getBounds().toString();
        EXPECT_TRUE (content->getLocalBounds().contains (bubble()->getBounds())) << bubble()->getBounds().toString();
        EXPECT_FALSE (bubble()->hasKeyboardFocus (true));
    }
}

TEST_F (BubbleControllerTest, ANewMessageReusesTheBubbleAndReplacesItsTextPlaceAndFrontPosition)
{
    post ("First", &target);
    auto* first = bubble();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (pointsAtTarget());

    // A component added later lies over the bubble until the next message brings it forward.
    juce::Component other;
    content->addAndMakeVisible (other);
    other.setBounds (700, 200, 100, 40);
    ASSERT_EQ (content->getChildren().getLast(), &other);

    post ("Second", &other);
    EXPECT_EQ (bubble(), first);
    EXPECT_EQ (controller().getShownText(), "Second");
    EXPECT_TRUE (bubble()->getBounds().expanded (1).intersects (other.getBounds()));
    EXPECT_FALSE (pointsAtTarget());
    EXPECT_EQ (content->getChildren().getLast(), bubble());
    EXPECT_FALSE (bubble()->hasKeyboardFocus (true));
}

TEST_F (BubbleControllerTest, SixCharactersStay2372MillisecondsAndANewMessageRestartsTheTimer)
{
    auto measureUntilHidden = [] (juce::uint32 start)
    {
        EXPECT_TRUE (pumpUntil ([] { return bubble() != nullptr && ! bubble()->isVisible(); }, 15000));
        return (int) (juce::Time::getMillisecondCounter() - start);
    };

    // 2000 + 62 x 6. The toolkit's bubble keeps the time itself and a busy machine delivers its
    // timer late, so the clock can only say that it never goes early; the asked time says the rest.
    auto start = juce::Time::getMillisecondCounter();
    post ("Abcdef", &target);
    EXPECT_EQ (controller().getShownDurationMs(), 2372);
    EXPECT_GE (measureUntilHidden (start), 2372);

    post ("Abcdefghij", &target);
    EXPECT_EQ (controller().getShownDurationMs(), 2620);

    // Posted while the first one still fades out: the ending fade must not take the new one away.
    pumpUntil ([] { return bubble() != nullptr && ! bubble()->isVisible(); }, 15000);
    start = juce::Time::getMillisecondCounter();
    post ("Abcdef", &target);
    pumpFor (1000);     // the interval under test: a fixed wait
    ASSERT_TRUE (bubble()->isVisible());
    post ("Ghijkl", &target);
    EXPECT_EQ (controller().getShownDurationMs(), 2372);
    EXPECT_GE (measureUntilHidden (start), 1000 + 2372);
}

TEST_F (BubbleControllerTest, ABubbleAimedPastTheRightEdgeIsMovedInsideTheWindow)
{
    auto width = content->getWidth();
    target.setBounds (width - 4, 300, 4, 20);

    // Allowed only on the right, the toolkit alone would place it beyond the window's edge.
    post ("Right at the edge", &target, {}, juce::BubbleComponent::right);
    ASSERT_NE (bubble(), nullptr);
    EXPECT_TRUE (content->getLocalBounds().contains (bubble()->getBounds())) << bubble()->getBounds().toString();
    EXPECT_LE (bubble()->getRight(), width);
}

TEST_F (BubbleControllerTest, APostFromAPoolThreadThroughTheServicesShowsNearTheMouse)
{
    FervalineServices services;
    auto* previous = fervaline_engine::ApplicationServices::setInstance (&services);

    juce::ThreadPool pool (2);
    pool.addJob ([] { fervaline_engine::GlobalFunctions::showBubbleMessage ("Nothing to paste"); });
    pool.addJob ([this] { fervaline_engine::ApplicationServices::get().showBubbleMessageAt ("", &target, {}, 0); });
    EXPECT_TRUE (pumpUntil ([&pool] { return pool.getNumJobs() == 0; }));

    // The near-mouse choice runs here and posts only then, so the blank post (a hide) came first.
    EXPECT_TRUE (pumpUntil ([] { return controller().getShownText() == "Nothing to paste"; }));
    EXPECT_TRUE (pointsAtMouse()) << (bubble() != nullptr ? bubble()->getBounds().toString() : "none");

    fervaline_engine::ApplicationServices::setInstance (previous);
}

TEST_F (BubbleControllerTest, TheNearMouseChoicePointsAtTheNearestEnclosingButtonThenPropertyElseAtTheMouse)
{
    auto hasName = [] (const char* name) { return [name] (const juce::Component& c) { return c.getName() == name; }; };
    BubbleController::setEnclosingTargetKinds ({ hasName ("button"), hasName ("property") });

    juce::Component button ("button"), property ("property"), outerButton ("button"), label ("label"), buttonLabel ("label");
    content->addAndMakeVisible (property);
    property.setBounds (200, 200, 300, 100);
    property.addAndMakeVisible (label);
    label.setBounds (10, 10, 50, 20);
    content->addAndMakeVisible (outerButton);
    outerButton.setBounds (600, 100, 200, 100);
    outerButton.addAndMakeVisible (button);     // a button inside a button: the nearer one wins
    button.setBounds (10, 10, 150, 60);
    button.addAndMakeVisible (buttonLabel);
    buttonLabel.setBounds (5, 5, 40, 20);

    juce::Component propertyInButton ("property"), deepLabel ("label");
    outerButton.addAndMakeVisible (propertyInButton);
    propertyInButton.setBounds (10, 75, 150, 20);
    propertyInButton.addAndMakeVisible (deepLabel);
    deepLabel.setBounds (0, 0, 20, 10);

    auto mouseOnScreen = content->localPointToGlobal (juce::Point<int> (400, 350));
    auto mouseInWindow = window->getLocalPoint (nullptr, mouseOnScreen);
    auto aroundMouse = juce::Rectangle<int> (mouseInWindow.x - 10, mouseInWindow.y - 10, 21, 21);

    struct Case { const char* name; juce::Component* underMouse; juce::Component* expected; juce::Rectangle<int> area; };

    const Case cases[] = {
        { "label in a button",                      &buttonLabel, &button,       button.getLocalBounds() },
        { "label in a property",                    &label,       &property,     property.getLocalBounds() },
        { "a property in a button: buttons first",  &deepLabel,   &outerButton,  outerButton.getLocalBounds() },
        { "the button itself is no parent",         &outerButton, window,  aroundMouse },
        { "nothing under the mouse",                nullptr,      window,  aroundMouse },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto chosen = BubbleController::chooseTargetNearMouse (c.underMouse, mouseOnScreen);
        EXPECT_EQ (chosen.component, c.expected);
        EXPECT_EQ (chosen.area, c.area);
        EXPECT_EQ (chosen.placementFlags, 0);
    }

    BubbleController::setEnclosingTargetKinds ({});
    EXPECT_EQ (BubbleController::chooseTargetNearMouse (&buttonLabel, mouseOnScreen).component, window);

    closeWindow();
    EXPECT_EQ (BubbleController::chooseTargetNearMouse (nullptr, mouseOnScreen).component, nullptr);
}

TEST_F (BubbleControllerTest, TargetsAndWindowsThatGoWhileABubbleFadesOrAfterItAreHarmless)
{
    auto fading = std::make_unique<juce::Component>();
    content->addAndMakeVisible (*fading);
    fading->setBounds (400, 400, 60, 20);

    post ("Go", fading.get());
    ASSERT_TRUE (pumpUntil ([] { return bubble() != nullptr && ! bubble()->isVisible(); }, 5000));

    // The fade (150 ms) is still running while its target and then its window go.
    fading = nullptr;
    closeWindow();
    pumpFor (300);      // fixed: past the fade's end, with nothing left to show it on

    // With no main window the request is dropped; a later window gets the same bubble back.
    post ("Too late", nullptr);
    EXPECT_NE (controller().getShownText(), "Too late");

    openWindow();
    post ("Back again", nullptr);
    ASSERT_NE (bubble(), nullptr);
    EXPECT_EQ (bubble()->getParentComponent(), content);
    EXPECT_EQ (controller().getShownText(), "Back again");
}

TEST_F (BubbleControllerTest, AShownBubbleIsDrawnInTheWindowPicture)
{
    pumpFor (100);      // fixed: the window settles; nothing shows when it has
    auto before = content->createComponentSnapshot (content->getLocalBounds());

    post ("Copied to clipboard", &target);
    ASSERT_NE (bubble(), nullptr);
    pumpFor (100);      // fixed: as before the first picture
    auto after = content->createComponentSnapshot (content->getLocalBounds());

    if (auto folder = juce::SystemStats::getEnvironmentVariable ("FERVALINE_KEEP_PICTURES", {}); folder.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("bubble.png"));
        juce::PNGImageFormat().writeImageToStream (after, out);
    }

    auto countChanged = [&] (juce::Rectangle<int> area)
    {
        int changed = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                    ++changed;

        return changed;
    };

    // The bubble's body (inside its 15-pixel margin) is painted; far from it nothing changes.
    auto body = bubble()->getBounds().reduced (15);
    ASSERT_FALSE (body.isEmpty());
    EXPECT_GT (countChanged (body), body.getWidth() * body.getHeight() / 2);
    EXPECT_EQ (countChanged ({ 900, 600, 100, 100 }), 0);

    // Its text stands out from its fill: the body holds more than one colour.
    auto fill = after.getPixelAt (body.getX() + 3, body.getCentreY());
    int textPixels = 0;

    for (int x = body.getX(); x < body.getRight(); ++x)
        if (after.getPixelAt (x, body.getCentreY()) != fill)
            ++textPixels;

    EXPECT_GT (textPixels, 10);
}
