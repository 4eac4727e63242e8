#include "ui/mainwindow/FirstRunComponent.h"
#include "misc/SetupTaskManager.h"
#include "ui/ColourVariables.h"
#include "../mainwindow/MainWindowTest.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "support/fervaline_TestSupport.h"
#include "support/fervaline_TimerThreadHold.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    void restartTasksWith (const juce::String& stored)
    {
        delete SetupTaskManager::getInstance();
        GlobalFunctions::setUserSetting (SettingKeys::completedTasks, stored);
    }

    struct LabelChanges  : public juce::Label::Listener
    {
        int count = 0;
        void labelTextChanged (juce::Label*) override   { ++count; }
    };

    /** The ring's pixel on its circle at the angle, clockwise from twelve o'clock. */
    juce::Colour ringPixelAt (const juce::Image& image, juce::Rectangle<float> circle, float degrees)
    {
        const auto a = juce::degreesToRadians (degrees);
        const auto r = circle.getWidth() / 2.0f;
        const auto c = circle.getCentre();
        return image.getPixelAt (juce::roundToInt (c.x + r * std::sin (a)), juce::roundToInt (c.y - r * std::cos (a)));
    }

    bool isAccent (juce::Colour c)
    {
        return c.getAlpha() > 200 && std::abs (c.getRed() - glow.getRed()) < 30
                && std::abs (c.getGreen() - glow.getGreen()) < 30 && std::abs (c.getBlue() - glow.getBlue()) < 30;
    }

    class FirstRunComponentTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
            delete SetupTaskManager::getInstance();
        }

        void TearDown() override
        {
            delete SetupTaskManager::getInstance();
            WindowTest::TearDown();
        }
    };
}

// A fresh installation: 11 % with only the first task ticked; the rows sit under the ring in
// list order and a click on any row (a completed one too) runs its task.
TEST_F (FirstRunComponentTest, AFreshPanelShowsOneOfNineAndARowClickRunsItsTask)
{
    FirstRunComponent panel;
    panel.setBounds (0, 0, 221, 600);
    EXPECT_FLOAT_EQ (panel.getProgressRing().progress, 1.0f / 9.0f);
    EXPECT_EQ (juce::roundToInt (panel.getProgressRing().progress * 100.0f), 11);

    for (int id = 1; id <= 9; ++id)
    {
        auto* row = panel.getTaskRow (id);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->completed, id == 1) << id;
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (6, 6 + 90 + 6 + (id - 1) * 45, 209, 45)) << id;
    }

    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (221 - 18, 4, 14, 14));

    auto& tasks = *SetupTaskManager::getInstance();
    fervaline_test::MouseDriver (*panel.getTaskRow (3)).down ({ 20, 20 });
    tasks.markTaskCompleted (3);
    ASSERT_TRUE (tasks.isTaskCompleted (3)) << "the click did not make task 3 current";
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_TRUE (panel.getTaskRow (3)->completed);
    EXPECT_FLOAT_EQ (panel.getProgressRing().progress, 2.0f / 9.0f);
    EXPECT_FALSE (panel.isAboutToHide());
}

// The label follows the row under the mouse, empties off the rows, and never notifies.
TEST_F (FirstRunComponentTest, TheLabelDescribesTheRowUnderTheMouse)
{
    FirstRunComponent panel;
    panel.setBounds (0, 0, 221, 600);
    panel.setVisible (true);
    LabelChanges changes;
    panel.getDescriptionLabel().addListener (&changes);
    fervaline_test::MouseDriver mouse (panel);
    auto& tasks = *SetupTaskManager::getInstance();

    auto centreOf = [&] (int id) { return panel.getTaskRow (id)->getBounds().getCentre().toFloat(); };

    mouse.move (centreOf (2));
    EXPECT_EQ (panel.getDescriptionLabel().getText(), tasks.getTaskDescription (2));
    mouse.move (centreOf (7));
    EXPECT_EQ (panel.getDescriptionLabel().getText(), tasks.getTaskDescription (7));
    mouse.move (panel.getDescriptionLabel().getBounds().getCentre().toFloat());
    EXPECT_EQ (panel.getDescriptionLabel().getText(), juce::String());
    EXPECT_EQ (changes.count, 0);
    panel.getDescriptionLabel().removeListener (&changes);
}

// The accent arc runs clockwise from twelve o'clock over progress x 360 degrees: 40 at 1/9.
TEST_F (FirstRunComponentTest, TheRingsArcCoversFortyDegreesAtOneOfNine)
{
    FirstRunComponent::ProgressComponent ring;
    ring.setBounds (0, 0, 209, 90);
    const auto circle = FirstRunComponent::ProgressComponent::getCircleArea (209, 90);
    EXPECT_FLOAT_EQ (circle.getX(), 209.0f / 2.0f - 27.0f);
    EXPECT_FLOAT_EQ (circle.getY(), 6.0f);
    EXPECT_FLOAT_EQ (circle.getWidth(), 54.0f);

    struct Case { float progress; float degrees; bool accent; };
    const Case cases[] = { { 1.0f / 9.0f, 5.0f, true }, { 1.0f / 9.0f, 33.0f, true }, { 1.0f / 9.0f, 50.0f, false },
                           { 1.0f / 9.0f, 300.0f, false }, { 0.0f, 20.0f, false }, { 1.0f, 300.0f, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.progress) + " at " + juce::String (c.degrees));
        ring.progress = c.progress;
        auto image = fervaline_test::paintToImage (ring);
        EXPECT_EQ (isAccent (ringPixelAt (image, circle, c.degrees)), c.accent);
    }
}

// A panel built complete stays; a completion that brings it to 100 % hides it 2.5 s later.
TEST_F (FirstRunComponentTest, ThePanelHidesAfterTheLastTaskButNotWhenBuiltComplete)
{
    restartTasksWith ("1,2,3,4,5,6,7,8,9");
    {
        FirstRunComponent complete;
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        EXPECT_FLOAT_EQ (complete.getProgressRing().progress, 1.0f);
        EXPECT_FALSE (complete.isAboutToHide());
    }

    restartTasksWith ("1,2,4,5,6,7,8,9");
    FirstRunComponent panel;
    auto& tasks = *SetupTaskManager::getInstance();
    tasks.runTask (3);                  // without a window it only becomes current
    tasks.markTaskCompleted (3);
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_FLOAT_EQ (panel.getProgressRing().progress, 1.0f);
    EXPECT_TRUE (panel.isAboutToHide());
}

//==============================================================================
using FirstRunPanelInWindowTest = fervaline_test::MainWindowTest;

// The hiding goes through the active window's content and clears "firstRunVisible".
TEST_F (FirstRunPanelInWindowTest, TheLastCompletionHidesThePanelOfTheActiveWindow)
{
    content->setFirstRunPanelShown (true);
    restartTasksWith ("1,2,4,5,6,7,8,9");
    FirstRunComponent panel;
    auto& tasks = *SetupTaskManager::getInstance();
    // The completion reaches the panel as a message, held up first at the toolkit timer thread's
    // worst moment (as after a slow callback on a busy machine): it still waits its full time.
    auto heldUntil = std::make_shared<double> (0.0);
    fervaline_test::postTimerThreadHold (heldUntil);
    tasks.runTask (3);                  // shows the MIDI page and completes at once
    ASSERT_TRUE (tasks.isTaskCompleted (3));

    EXPECT_TRUE (fervaline_test::pumpUntil ([] { return ! (bool) GlobalFunctions::getUserSetting (SettingKeys::firstRunVisible); }, 10000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - *heldUntil, (double) FirstRunComponent::hideDelayMs);
    delete SetupTaskManager::getInstance();
}
