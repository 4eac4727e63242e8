#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/WindowTest.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_TestSupport.h"

#include "misc/SetupTaskManager.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/settings/DevicesSettingsPanel.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

namespace
{
    struct ChangeCounter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override    { ++count; }
        int count = 0;
    };
}

//==============================================================================
/** The Audio Devices page in a window on the display, on the test run's JACK server, clicked
    through the window's peer: the toolkit's own mouse path, which a button needs to count a
    press and release as a click (it asks the mouse source whether the pointer is over it). */
class DevicesTestButtonJackTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        SettingsPanel::registerSelectableClasses (registrations);

        // A fresh task manager reads this test's (empty) settings: only task 1 done.
        delete SetupTaskManager::getInstance();
    }

    void TearDown() override
    {
        page = nullptr;
        window = nullptr;
        delete SetupTaskManager::getInstance();
        closeDeviceManager();
        WindowTest::TearDown();
    }

    /** The page filling a window of its own, with the device open on the server. */
    bool openPage()
    {
        fervaline_engine::DeviceManager::resetForTests();

        if (! openDeviceManagerOnTestServer())
            return false;

        window = std::make_unique<juce::Component>();
        window->setBounds (100, 100, 1200, 800);
        window->addToDesktop (0);
        window->setVisible (true);
        page = std::make_unique<DevicesSettingsPanel>();
        window->addAndMakeVisible (*page);
        page->setBounds (window->getLocalBounds());
        return window->getPeer() != nullptr;
    }

    void sendMouse (juce::Point<int> positionInWindow, juce::ModifierKeys buttons)
    {
        sendMouseThroughPeer (*window, positionInWindow, buttons);
    }

    /** The pointer moves to the point, presses, moves to the release point (a drag when it
        differs) and lets go there. */
    void pressAndRelease (juce::Point<int> press, juce::Point<int> release)
    {
        sendMouse (press, {});
        sendMouse (press, juce::ModifierKeys::leftButtonModifier);

        if (release != press)
            sendMouse (release, juce::ModifierKeys::leftButtonModifier);

        sendMouse (release, {});
    }

    juce::Point<int> centreOf (juce::Component& c) const
    {
        return window->getLocalArea (&c, c.getLocalBounds()).getCentre();
    }

    fervaline_engine::SelectableClass::Registrations registrations;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<DevicesSettingsPanel> page;
};

TEST_F (DevicesTestButtonJackTest, AClickOnTheSelectorsTestButtonCompletesTheAudioSetupTaskJack)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server (JACK_DEFAULT_SERVER)");

    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    ASSERT_TRUE (openPage());

    // The page's own timer finds the button the selector made for the open output device.
    ASSERT_TRUE (pumpUntil ([&] { return page->getTestButton() != nullptr; }, 5000));
    auto& button = *page->getTestButton();
    ASSERT_TRUE (button.isShowing());
    ASSERT_TRUE (button.isEnabled());

    auto& tasks = *SetupTaskManager::getInstance();
    EXPECT_TRUE (tasks.getTaskComponents (SetupTaskManager::audioSetupTask).contains (&button));
    ChangeCounter changes;
    tasks.addChangeListener (&changes);

    const auto centre = centreOf (button);
    const auto beside = centre.translated (0, 3 * button.getHeight());
    ASSERT_FALSE (button.getBounds().contains (button.getParentComponent()->getLocalPoint (window.get(), beside)));

    // Controls: a click while another task is the current one completes nothing; pressed on the
    // button but let go beside it is no click.
    pressAndRelease (centre, centre);
    tasks.runTask (SetupTaskManager::audioSetupTask);
    pressAndRelease (centre, beside);
    EXPECT_FALSE (tasks.isTaskCompleted (SetupTaskManager::audioSetupTask));

    // The click: the task is done, the listeners hear it once, and it is stored.
    pressAndRelease (centre, centre);
    EXPECT_TRUE (tasks.isTaskCompleted (SetupTaskManager::audioSetupTask));
    ASSERT_TRUE (pumpUntil ([&] { return changes.count > 0; }, 5000));
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::completedTasks).toString(), "1,2");

    tasks.removeChangeListener (&changes);
}

// The "Test" button's name on its face passes the 4.5:1 contrast text needs, in the program's
// own look.
TEST_F (DevicesTestButtonJackTest, TheTestButtonIsReadableJack)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server (JACK_DEFAULT_SERVER)");

    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    ASSERT_TRUE (openPage());
    DarkLookAndFeel lookAndFeel;
    window->setLookAndFeel (&lookAndFeel);
    ASSERT_TRUE (pumpUntil ([&] { return page->getTestButton() != nullptr; }, 5000));
    auto& button = *page->getTestButton();

    auto probe = PixelProbe::ofComponent (*window, background.withAlpha (1.0f));
    const auto area = window->getLocalArea (&button, button.getLocalBounds()).reduced (2);
    const auto contrast = probe.getTextContrast (area);

    window->setLookAndFeel (nullptr);
    EXPECT_GE (contrast, 4.5) << "in " << area.toString();
}

} // namespace fervaline_test
