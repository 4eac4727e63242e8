/*
 * Opens plug-in editors in real desktop windows and checks their life from opening to closing:
 * placement, title bar, keys and the shared list of open windows. InstanceWindowState joins a
 * loaded plug-in to the window code: showing the state asks it for an editor, and the window then
 * lives in state.window until it is closed. Closing by the user takes effect later, from the
 * message loop, so tests wait for state.window to become null. An instance must outlive the states
 * made from it, which is why it is declared first.
 */
#include "../support/WindowTest.h"
#include "ui/plugins/VSTWindow.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

using namespace fervaline_engine;

namespace
{
    /** The window state of a real test plug-in instance, showing that instance's own editor. */
    struct InstanceWindowState  : public PluginWindowState
    {
        // The instance is only pointed at; the test owns it.
        explicit InstanceWindowState (juce::AudioPluginInstance* i)  : instance (i) {}

        std::unique_ptr<juce::Component> createEditorComponent() override
        {
            // The caller takes ownership of the editor. A plug-in has one active editor at a time
            // and createEditorIfNeeded() returns that one if it exists, so two states must not
            // show the same instance at once.
            return std::unique_ptr<juce::Component> (instance != nullptr ? instance->createEditorIfNeeded() : nullptr);
        }

        juce::String getWindowTitle() const override   { return "FvTest Gain"; }

        juce::AudioPluginInstance* instance;
    };

    std::unique_ptr<juce::AudioPluginInstance> loadGain()
    {
        juce::VST3PluginFormat format;
        juce::String error;
        // Returns null if the module can't be loaded. The error text is dropped here, so callers
        // must check the result.
        return format.createInstanceFromDescription (fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain()),
                                                     44100.0, 512, error);
    }
}

class VSTWindowTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        PluginWindowState::setWindowOpener (&opener);
    }

    void TearDown() override
    {
        // Cleared first, as the opener is a member that goes with the fixture.
        PluginWindowState::setWindowOpener (nullptr);
        WindowTest::TearDown();
    }

    VSTWindowOpener opener;

    /** A shown window of the gain plug-in's editor. */
    VSTWindow* open (InstanceWindowState& state)
    {
        // Gives null if the state opened no window. A window that is slow to show adds a failure
        // but is still returned.
        state.showWindowNow();

        if (state.window == nullptr)
            return nullptr;

        auto* window = dynamic_cast<VSTWindow*> (state.window->getWindow());
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return state.window->isShowing(); }, 5000));
        return window;
    }

    // Runs the message loop until the state has let go of its window, and returns false if that
    // takes more than five seconds.
    static bool closesSoon (PluginWindowState& state)
    {
        return fervaline_test::pumpUntil ([&] { return state.window == nullptr; }, 5000);
    }
};

TEST_F (VSTWindowTest, ARealEditorOpensInItsOwnWindowAndGoesWhenTheUserClosesIt)
{
    auto instance = loadGain();
    ASSERT_NE (instance, nullptr);
    // Native windows are counted against this figure, as others may be open already: one more
    // while the editor shows, the same again once it has closed.
    const auto peersBefore = juce::ComponentPeer::getNumPeers();

    {
        InstanceWindowState state (instance.get());
        state.rememberedBounds = { 40, 50, 300, 200 };
        state.showWindowNow();
        ASSERT_NE (state.window, nullptr);

        auto* window = dynamic_cast<VSTWindow*> (state.window->getWindow());
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return state.window->isShowing(); }, 5000));
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore + 1);
        EXPECT_NE (instance->getActiveEditor(), nullptr);
        EXPECT_EQ (window->getName(), "FvTest Gain");
        EXPECT_GT (window->getContentComponent()->getWidth(), 0);
        EXPECT_EQ (window->getScreenPosition(), juce::Point<int> (40, 50));     // where it was

        window->closeButtonPressed();
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return state.window == nullptr; }, 5000));
        EXPECT_TRUE (state.closedByUser);
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore);
        // No active editor left means the window deleted it rather than merely hiding it.
        EXPECT_EQ (instance->getActiveEditor(), nullptr);

        // Control: a state with nothing to show opens no window.
        PluginWindowState empty;
        // The plain base state supplies no editor, so showing it must leave both the window
        // pointer and the count of native windows as they were.
        empty.showWindowNow();
        EXPECT_EQ (empty.window, nullptr);
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore);
    }
}

// An LV2 plug-in's own X11 editor (x42's balance) opens in the window and goes with it.
TEST_F (VSTWindowTest, AnLV2PluginsOwnEditorOpensInItsWindowAndGoesWhenTheUserClosesIt)
{
    const auto balance = fervaline_test::LV2Peers::describe (fervaline_test::LV2Peers::balance);

    // An empty name means the plug-in was not found on this machine.
    if (balance.name.isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the LV2 plug-ins that scripts/install-deps installs");

    juce::String error;
    auto instance = fervaline_test::LV2Peers::format().createInstanceFromDescription (balance, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());
    const auto peersBefore = juce::ComponentPeer::getNumPeers();

    {
        InstanceWindowState state (instance.get());
        auto* window = open (state);
        ASSERT_NE (window, nullptr);
        auto* editor = instance->getActiveEditor();
        ASSERT_NE (editor, nullptr);

        // The plug-in's own interface, not the toolkit's list of its parameters.
        EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor), nullptr);
        // The least sizes show that the editor has an area of its own and did not open collapsed.
        EXPECT_GT (window->getContentComponent()->getWidth(), 50);
        EXPECT_GT (window->getContentComponent()->getHeight(), 20);

        window->closeButtonPressed();
        ASSERT_TRUE (closesSoon (state));
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore);
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
    }
}

TEST_F (VSTWindowTest, ARememberedPlaceIsKeptOnlyWhileTheWindowsMiddleIsOnADisplay)
{
    // The edges are taken from the displays in use, so the cases hold at any screen size.
    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    ASSERT_FALSE (area.isEmpty());

    struct Case { const char* what; juce::Rectangle<int> bounds; bool kept; };
    // What counts is the middle of the rectangle. At 200 from the right edge a window 300 wide has
    // its middle 50 inside and is kept; at 120 the middle is 30 outside and it is not. With its
    // top 30 above the bottom edge and a height of 200, the middle is 70 below. An empty rectangle
    // is refused although its corner is on a display, while a 1 x 1 one still holds a position.
    const Case cases[] =
    {
        { "inside",                    { 40, 50, 300, 200 },                                       true },
        { "a third off the right",     { area.getRight() - 200, 50, 300, 200 },                    true },
        { "the middle off the right",  { area.getRight() - 120, 50, 300, 200 },                    false },
        { "only the title bar inside", { 40, area.getBottom() - 30, 300, 200 },                    false },
        { "far off to the top left",   { -50000, -50000, 300, 200 },                               false },
        { "nothing remembered",        { 0, 0, 0, 0 },                                             false },
        { "a position alone",          { 120, 80, 1, 1 },                                          true },
    };

    for (auto& c : cases)
        EXPECT_EQ (VSTWindow::isOnScreen (c.bounds), c.kept) << c.what;

    // A place that is not kept gives way to the default one, with the default size remembered.
    auto instance = loadGain();
    ASSERT_NE (instance, nullptr);

    // One place that is kept, one far off the displays and one that is empty.
    for (auto& c : { cases[0], cases[4], cases[5] })
    {
        InstanceWindowState state (instance.get());
        state.rememberedBounds = c.bounds;
        VSTWindow::pickDefaultWindowBounds (state);
        // Picking the default overwrites whatever was remembered, even a place that would have
        // been kept. Deciding whether to pick it is up to the code that opens the window.
        EXPECT_EQ (state.rememberedBounds, juce::Rectangle<int> (100, 100, 600, 500)) << c.what;

        // Put back because the call above replaced it.
        state.rememberedBounds = c.bounds;
        auto* window = open (state);
        ASSERT_NE (window, nullptr) << c.what;
        EXPECT_EQ (window->getScreenPosition(), c.kept ? c.bounds.getPosition() : juce::Point<int> (100, 100)) << c.what;
        // Closed before the next round, which shows the same instance again in a new state.
        state.closeWindow();
    }

    // Beside the window that has the keyboard focus.
    juce::TextEditor typing;
    typing.setBounds (300, 200, 200, 100);
    // Gives the text box a native window of its own, so that it can hold the keyboard focus.
    typing.addToDesktop (0);
    typing.setVisible (true);
    typing.grabKeyboardFocus();

    // Focus is granted by the window manager, so it is waited for; without it the placement can't
    // be tested, and that is reported as a failure.
    if (fervaline_test::pumpUntil ([&] { return typing.hasKeyboardFocus (true); }, 3000))
    {
        InstanceWindowState state (instance.get());
        state.rememberedBounds = cases[4].bounds;
        auto* window = open (state);
        ASSERT_NE (window, nullptr);
        // 80 pixels right of and below the focused window. The position is read back from the
        // screen, as the window manager may have moved the box from where it was asked to be.
        EXPECT_EQ (window->getScreenPosition(), typing.getScreenPosition() + juce::Point<int> (80, 80));
        EXPECT_TRUE (typing.hasKeyboardFocus (true)) << "opening the window took the focus away";
        state.closeWindow();
    }
    else
    {
        ADD_FAILURE() << "the window manager gave no focus";
    }
}

TEST_F (VSTWindowTest, TheTitleBarClosesAtTheLeftAndLocksAtTheRightFollowingTheState)
{
    auto instance = loadGain();
    ASSERT_NE (instance, nullptr);
    InstanceWindowState state (instance.get());
    state.windowLocked = false;
    auto* window = open (state);
    ASSERT_NE (window, nullptr);

    const auto titleBar = window->getTitleBarArea();
    auto& lock = window->getLockButton();
    EXPECT_EQ (lock.getRight(), titleBar.getRight() - 5);
    EXPECT_LT (window->getCloseButton()->getX(), titleBar.getCentreX());

    // A locked window's icon is drawn in the scheme's red.
    auto redPixels = [&]
    {
        auto image = lock.createComponentSnapshot (lock.getLocalBounds(), true, 1.0f);
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (auto c = image.getPixelAt (x, y); c.getAlpha() > 128 && c.getRed() > 200 && c.getGreen() < 120)
                    ++count;

        return count;
    };

    EXPECT_EQ (redPixels(), 0);
    // Calls the handler directly, so the state and the icon must both have changed by the time it
    // returns.
    window->buttonClicked (&lock);
    EXPECT_TRUE (state.windowLocked);
    EXPECT_GT (redPixels(), 0);

    window->buttonClicked (&lock);
    EXPECT_FALSE (state.windowLocked);
    EXPECT_EQ (redPixels(), 0);

    // The lock set elsewhere shows at the next tick.
    state.windowLocked = true;
    // Setting the field tells the window nothing; it has to notice the change by itself, so the
    // icon is waited for.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return redPixels() > 0; }, 3000));

    // Hosted editors are not resizable, apart from one vendor's VST3 ones, and have no frame.
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getBorderThickness(), juce::BorderSize<int>());

    struct Case { const char* format; const char* vendor; bool resizable; };
    // Both parts must match: the vendor in any letter case and with or without more words after
    // it, and the format VST3. The right vendor with the older format is refused, and so is
    // another vendor's VST3.
    for (auto c : { Case { "VST3", "Celemony Software GmbH", true }, Case { "VST3", "CELEMONY", true },
                    Case { "VST", "Celemony", false }, Case { "VST3", "Brackwell Sonics", false } })
        EXPECT_EQ (VSTWindow::shouldBeResizable (c.format, c.vendor), c.resizable) << c.format << " " << c.vendor;
}

TEST_F (VSTWindowTest, EscapeClosesTheWindowAndOtherKeysLeaveIt)
{
    auto instance = loadGain();
    ASSERT_NE (instance, nullptr);
    InstanceWindowState state (instance.get());
    auto* window = open (state);
    ASSERT_NE (window, nullptr);

    EXPECT_FALSE (window->keyPressed (juce::KeyPress ('x')));      // no command takes it here
    // Closing happens later, so the message loop runs for a moment; a close wrongly started by the
    // key would show up here.
    fervaline_test::pumpUntil ([] { return false; }, 100);
    ASSERT_NE (state.window, nullptr);

    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (closesSoon (state));
    EXPECT_TRUE (state.closedByUser);
}

TEST_F (VSTWindowTest, TheOpenWindowListEndsWithTheWindowLastBroughtToTheFront)
{
    // Two instances are needed to have two windows open together, since each has a single editor.
    auto instance = loadGain(), other = loadGain();     // one editor each
    ASSERT_TRUE (instance != nullptr && other != nullptr);
    auto& list = PluginWindowBase::getActiveWindows();
    // The list is shared by all plug-in windows in the process, so entries from elsewhere are
    // cleared before anything is counted.
    list.clear();

    InstanceWindowState first (instance.get()), second (other.get());
    first.rememberedBounds = { 40, 50, 300, 200 };
    second.rememberedBounds = { 400, 50, 300, 200 };
    auto* a = open (first);
    auto* b = open (second);
    ASSERT_TRUE (a != nullptr && b != nullptr);

    // The entries don't own their windows and read as null once a window is gone, so entriesOf
    // (nullptr) counts the dead ones.
    auto entriesOf = [&] (juce::Component* w) { return (int) std::count_if (list.begin(), list.end(), [w] (auto& r) { return r.get() == w; }); };
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return list.getLast().get() == b; }, 3000));

    // Brought forward twice on purpose: the window must move to the end of the list, not be added
    // to it again.
    a->toFront (false);
    a->toFront (false);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return list.getLast().get() == a; }, 3000));
    EXPECT_EQ (entriesOf (a), 1);
    EXPECT_EQ (entriesOf (b), 1);

    PluginWindowBase::hideAll();
    EXPECT_FALSE (a->isVisible() || b->isVisible());
    PluginWindowBase::bringAllToFront();

    // A window that goes leaves nothing behind.
    first.closeWindow();
    EXPECT_EQ (entriesOf (nullptr), 0);
    // Only the second window is left, so closing the first removed its entry without waiting for
    // the message loop.
    EXPECT_EQ (list.size(), 1);
    second.closeWindow();
    EXPECT_TRUE (list.isEmpty());
}
