#include "support/fervaline_TestSupport.h"
#include "ui/edit/AdvancedComponentAnimator.h"

#include <cmath>

namespace
{
    /** Counts the animator's change messages. */
    struct ChangeCounter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { ++count; }
        int count = 0;
    };

    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }
}

//==============================================================================
/** An animator of the test's own on a clock that only the test moves; each step is one tick. */
class AdvancedComponentAnimatorTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        animator.addChangeListener (&changes);
        component.setBounds (0, 0, 100, 10);
    }

    void TearDown() override
    {
        animator.removeChangeListener (&changes);
    }

    /** Moves the clock on and runs one tick. */
    void tick (int ms = AdvancedComponentAnimator::tickIntervalMs)
    {
        now += (juce::uint32) ms;
        animator.timerCallback();
    }

    void runToEnd()
    {
        for (int i = 0; i < 1000 && animator.isTimerRunning(); ++i)
            tick();
    }

    juce::uint32 now = 1000;
    AdvancedComponentAnimator animator { [this] { return now; } };
    ChangeCounter changes;
    juce::Component component;
};

//==============================================================================
TEST_F (AdvancedComponentAnimatorTest, SpeedsOfOneAndOneMoveAtConstantSpeed)
{
    // 333 px in 333 ms: at equal speeds 1 the component is t px along after t ms. The other
    // speeds show the check can fail: they ease in and out.
    struct Case { double startSpeed, endSpeed; bool linear; };

    for (auto c : { Case { 1.0, 1.0, true }, Case { 0.0, 0.0, false }, Case { 2.0, 0.5, false } })
    {
        SCOPED_TRACE (juce::String (c.startSpeed) + " / " + juce::String (c.endSpeed));
        component.setBounds (0, 0, 100, 10);
        animator.animateComponent (&component, { 333, 0, 100, 10 }, 1.0f, 333, false, c.startSpeed, c.endSpeed);

        bool allOnTheLine = true;

        for (int elapsed = 20; elapsed < 333; elapsed += 20)
        {
            tick();
            allOnTheLine = allOnTheLine && component.getX() == elapsed && component.getWidth() == 100;
        }

        EXPECT_EQ (allOnTheLine, c.linear);
        tick();
        EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (333, 0, 100, 10));
        EXPECT_FALSE (animator.isAnimating (&component));
        EXPECT_FALSE (animator.isTimerRunning());
    }
}

TEST_F (AdvancedComponentAnimatorTest, ARetargetRestartsFromWhereTheComponentIsAndKeepsOneTask)
{
    animator.animateComponent (&component, { 200, 0, 100, 10 }, 1.0f, 200, false, 1.0, 1.0);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (changes.count, 1);

    tick (100);
    ASSERT_EQ (component.getX(), 100);

    // Change messages are delivered later, so each step is looked at on its own.
    animator.animateComponent (&component, { 0, 0, 100, 10 }, 1.0f, 100, false, 1.0, 1.0);
    EXPECT_TRUE (animator.isAnimating (&component));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (changes.count, 1);

    // Halfway back from 100 after 50 of its 100 ms; animating all the while.
    tick (50);
    EXPECT_EQ (component.getX(), 50);
    EXPECT_TRUE (animator.isAnimating (&component));

    runToEnd();
    EXPECT_EQ (component.getX(), 0);

    // One task was added and one ended: two change messages; the retarget sent none.
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (changes.count, 2);
}

TEST_F (AdvancedComponentAnimatorTest, ACallbackTaskEndsWithOneCallAtOne)
{
    struct Case { const char* name; int stopAfterCalls; };

    for (auto c : { Case { "runs its time", 1000 }, Case { "callback says stop", 3 } })
    {
        SCOPED_TRACE (c.name);
        juce::Array<float> progress;

        animator.animateWithCallback (&component, [&] (juce::Component* comp, float p)
                                      {
                                          EXPECT_EQ (comp, &component);
                                          progress.add (p);
                                          return progress.size() < c.stopAfterCalls;
                                      }, 333, 1.0, 1.0);
        runToEnd();

        ASSERT_GE (progress.size(), 2);
        EXPECT_EQ (progress.getLast(), 1.0f);
        EXPECT_EQ (progress.indexOf (1.0f), progress.size() - 1);
        EXPECT_LT (progress[progress.size() - 2], 1.0f);

        // The bounds are the callback's business.
        EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (0, 0, 100, 10));
    }
}

TEST_F (AdvancedComponentAnimatorTest, AComponentDeletedWhileItMovesDropsItsTask)
{
    auto moving = std::make_unique<juce::Component>();
    auto called = std::make_unique<juce::Component>();
    int calls = 0;

    animator.animateComponent (moving.get(), { 100, 0, 10, 10 }, 0.5f, 200, false, 1.0, 1.0);
    animator.animateWithCallback (called.get(), [&] (juce::Component*, float) { ++calls; return true; }, 200, 1.0, 1.0);
    tick();
    ASSERT_EQ (calls, 1);

    moving = nullptr;
    called = nullptr;
    tick();

    // No call for the gone component, not even the final one, and nothing left to run.
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (animator.isTimerRunning());
}

TEST_F (AdvancedComponentAnimatorTest, FadesOfHiddenOrOpaqueComponentsStartNoTask)
{
    // Not showing (no window): hidden at once, nothing animates.
    component.setVisible (true);
    animator.fadeOut (&component, 250);
    EXPECT_FALSE (component.isVisible());
    EXPECT_FALSE (animator.isAnimating (&component));

    // Hidden: made visible at alpha 0 and faded in.
    animator.fadeIn (&component, 250);
    EXPECT_TRUE (component.isVisible());
    EXPECT_EQ (component.getAlpha(), 0.0f);
    EXPECT_TRUE (animator.isAnimating (&component));
    runToEnd();
    EXPECT_EQ (component.getAlpha(), 1.0f);

    // Visible and opaque: nothing changes.
    animator.fadeIn (&component, 250);
    EXPECT_FALSE (animator.isAnimating (&component));

    animator.fadeIn (nullptr, 250);
    animator.fadeOut (nullptr, 250);
}

TEST_F (AdvancedComponentAnimatorTest, AFadeLeavesTheComponentWhereItsOwnerLaysItOutMeanwhile)
{
    // A row's first layout fades its input block in; the row's next layout moves the block.
    component.setVisible (false);
    animator.fadeIn (&component, 250);
    tick();
    component.setBounds (30, 40, 50, 20);
    runToEnd();
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (30, 40, 50, 20));
    EXPECT_EQ (component.getAlpha(), 1.0f);

    // The control: a move still ends where it was sent, whatever came meanwhile.
    animator.animateComponent (&component, { 0, 0, 100, 10 }, 1.0f, 250, false, 1.0, 1.0);
    tick();
    component.setBounds (60, 0, 10, 10);
    runToEnd();
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (0, 0, 100, 10));
}

TEST_F (AdvancedComponentAnimatorTest, FadingOutAShowingComponentFadesItsImage)
{
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("no X display for a window");

    juce::Component window;
    window.setBounds (0, 0, 200, 100);
    window.addAndMakeVisible (component);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (component.isShowing());

    animator.fadeOut (&component, 100);

    // The component goes at once; an image of it stands in its place and fades.
    EXPECT_FALSE (component.isVisible());
    EXPECT_TRUE (animator.isAnimating (&component));
    ASSERT_EQ (window.getNumChildComponents(), 2);
    auto* proxy = window.getChildComponent (0);
    EXPECT_NE (proxy, &component);

    tick (50);
    EXPECT_NEAR (proxy->getAlpha(), 0.5f, 0.01f);

    runToEnd();
    EXPECT_EQ (window.getNumChildComponents(), 1);
    EXPECT_FALSE (component.isVisible());
    EXPECT_EQ (component.getAlpha(), 0.0f);
}

TEST_F (AdvancedComponentAnimatorTest, TheProcessHasOneAnimatorThatTicksByItself)
{
    auto* shared = AdvancedComponentAnimator::getInstance();
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (AdvancedComponentAnimator::getInstance(), shared);

    juce::Component c;
    shared->animateComponent (&c, { 10, 0, 1, 1 }, 1.0f, 40, false, 1.0, 1.0);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! shared->isAnimating (&c); }, 5000));
    EXPECT_EQ (c.getX(), 10);
}
