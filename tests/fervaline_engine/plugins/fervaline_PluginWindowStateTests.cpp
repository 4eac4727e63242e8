/*
 * Checks when a plug-in's window is made, hidden, kept or deleted, using invisible components in
 * place of real plug-in windows. The fixture registers a counting opener through a static setter,
 * so a state that wants a window asks the opener for one and receives a connection that owns it.
 * Tests either set the request count and flags on a state and run its timer with tick(), or call
 * its show and close methods directly. They then read the state's window pointer and the opener's
 * counts and log.
 */
#include "fervaline_PluginTestSupport.h"
#include "fervaline_engine/plugins/fervaline_PluginWindowState.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** A window component that notes its deletion. */
    struct NotingWindow  : juce::Component
    {
        NotingWindow (juce::StringArray& l)  : log (l), slave (*this) {}
        ~NotingWindow() override    { log.add ("window"); }

        // A reference, so the list must outlive the window. It belongs to the fixture's opener,
        // while the states that own windows are locals of the test bodies and go first.
        juce::StringArray& log;
        fe::PluginWindowConnection::Slave slave;
    };

    /** Makes invisible stand-in windows and counts them. */
    struct CountingOpener  : fe::PluginWindowState::WindowOpener
    {
        std::unique_ptr<fe::PluginWindowConnection::Master> createWindow (fe::PluginWindowState& state) override
        {
            // Counted before the failure branch, so a failed attempt counts too: one failure
            // followed by a success gives 2.
            ++windowsMade;

            // A window that could not be built: the connection holds none.
            if (failuresLeft > 0 && failuresLeft--)
                return std::make_unique<fe::PluginWindowConnection::Master> (state, nullptr, nullptr, nullptr);

            auto window = std::make_unique<NotingWindow> (log);
            // Taken before the move, which leaves the local pointer null. The component itself
            // stays where it is, so the slave's address remains good inside the connection.
            auto* slave = &window->slave;
            return std::make_unique<fe::PluginWindowConnection::Master> (state, nullptr, std::move (window), slave);
        }

        void resetWindowPosition (fe::PluginWindowState&) override   { ++resets; }

        // failuresLeft is how many of the next calls return a connection without a window; each
        // such call lowers it by one.
        int windowsMade = 0, resets = 0, failuresLeft = 0;
        juce::StringArray log;
    };

    // A state may hold no connection at all, hence the null test. A connection that is there must
    // have a window, so the failed-build test asks getWindow() itself.
    bool windowVisible (const fe::PluginWindowState& state)
    {
        return state.window != nullptr && state.window->getWindow()->isVisible();
    }
}

class PluginWindowStateTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        fe::FilterManager::setOpenPluginWindowsOnDoubleClick (false);
        fe::FilterManager::setShowFilterGui (false);
        fe::PluginWindowState::setWindowOpener (&opener);
    }

    void TearDown() override
    {
        // The static setter was given the address of a fixture member, so it has to be cleared
        // before the fixture is destroyed.
        fe::PluginWindowState::setWindowOpener (nullptr);
        PluginTest::TearDown();
    }

    /** One tick of the state's timer, as the user interface's request would start it. */
    static void tick (fe::PluginWindowState& state)
    {
        // The wait relies on the state stopping its own timer once it has acted. A failed ASSERT
        // leaves only this function, and the calling test carries on with its own checks.
        state.startTimer (1);
        ASSERT_TRUE (pumpUntil ([&] { return ! state.isTimerRunning(); }, 2000));
    }

    CountingOpener opener;
};

TEST_F (PluginWindowStateTest, ARequestOpensTheWindowOnASingleClickSettingOnly)
{
    struct Case { bool doubleClick; bool opened; };

    for (auto c : { Case { false, true }, Case { true, false } })
    {
        fe::FilterManager::setOpenPluginWindowsOnDoubleClick (c.doubleClick);
        fe::PluginWindowState state;
        // Set directly and not through addShower(), which would start the timer with its own
        // delay.
        state.showRequests = 1;
        tick (state);
        EXPECT_EQ (windowVisible (state), c.opened) << "double click " << c.doubleClick;

        state.showWindowNow();      // an explicit show opens it in both
        EXPECT_TRUE (windowVisible (state));
    }
}

TEST_F (PluginWindowStateTest, WhenTheLastShowerLetsGoOnlyAnUnlockedWindowCloses)
{
    for (bool locked : { true, false })
    {
        fe::PluginWindowState state;
        state.windowLocked = locked;
        state.showRequests = 1;
        tick (state);
        ASSERT_TRUE (windowVisible (state));

        state.showRequests = 0;
        tick (state);
        // Looks at the pointer, not at visibility: closing deletes the window of a plain state,
        // whereas a hidden one would still be held.
        EXPECT_EQ (state.window != nullptr, locked) << "locked " << locked;
    }
}

TEST_F (PluginWindowStateTest, AWindowTheUserClosedStaysClosedUntilShownExplicitly)
{
    fe::PluginWindowState state;
    state.showRequests = 1;
    tick (state);
    ASSERT_TRUE (windowVisible (state));

    state.closedByUser = true;
    state.closeWindow();
    // One shower is still asking, so closedByUser alone keeps this tick from making a second
    // window.
    tick (state);
    EXPECT_EQ (state.window, nullptr);
    EXPECT_EQ (opener.windowsMade, 1);

    state.showWindowNow();
    EXPECT_TRUE (windowVisible (state));
    EXPECT_FALSE (state.closedByUser);
    EXPECT_EQ (opener.windowsMade, 2);
}

TEST_F (PluginWindowStateTest, AStateThatKeepsItsWindowHidesItAndShowsTheSameOneAgain)
{
    struct KeepingState  : fe::PluginWindowState
    {
        bool shouldDeleteWindowOnClose() const override     { return false; }
    } state;

    state.showWindowNow();
    auto* first = state.window.get();
    state.closeWindow();
    // Closing only hid the window here: the connection is the same object, and the later count of
    // 1 shows that no second one was made.
    ASSERT_EQ (state.window.get(), first);
    EXPECT_FALSE (windowVisible (state));

    state.showRequests = 1;
    tick (state);
    EXPECT_TRUE (windowVisible (state));
    EXPECT_EQ (state.window.get(), first);
    EXPECT_EQ (opener.windowsMade, 1);
}

TEST_F (PluginWindowStateTest, WithoutAnOpenerShowingDoesNothingAndAGoneStateIsSeenAsGone)
{
    fe::PluginWindowState::setWindowOpener (nullptr);
    // Declared outside the inner block so that it can be asked after the state has been destroyed.
    juce::WeakReference<fe::PluginWindowState> weak;

    {
        fe::PluginWindowState state;
        weak = &state;
        state.showWindowNow();
        state.resetWindowPosition();
        EXPECT_EQ (state.window, nullptr);
        EXPECT_NE (weak.get(), nullptr);
    }

    EXPECT_EQ (weak.get(), nullptr);
}

//==============================================================================
TEST_F (PluginWindowStateTest, TheConnectionAnswersWithoutItsOtherHalfAndDeletesTheWindowFirst)
{
    fe::PluginWindowState state;

    fe::PluginWindowConnection::Master lonely (state, nullptr, nullptr, nullptr);
    // Without a window the two questions get different answers, and hide() and toFront() must cope
    // with the null pointer.
    EXPECT_TRUE (lonely.isVisible());
    EXPECT_FALSE (lonely.isShowing());
    lonely.hide();
    lonely.toFront();

    juce::Component someWindow;
    fe::PluginWindowConnection::Slave unlinked (someWindow);
    // Cleared first, so that a write through the unlinked slave would show up in the flag.
    state.windowLocked = false;
    unlinked.setWindowLocked (true);
    EXPECT_FALSE (state.windowLocked);
    EXPECT_FALSE (unlinked.isWindowLocked());

    // Linked, the slave reaches the lock of its state.
    state.showWindowNow();
    auto* linkedSlave = &dynamic_cast<NotingWindow*> (state.window->getWindow())->slave;
    linkedSlave->setWindowLocked (true);
    EXPECT_TRUE (state.windowLocked);
    EXPECT_TRUE (linkedSlave->isWindowLocked());

    state.window.reset();
    // Exactly one entry: the connection deleted its window once, and the plain component above
    // does not write to the log.
    EXPECT_EQ (opener.log, juce::StringArray ({ "window" }));
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (PluginWindowStateTest, AWindowThatFailedToBuildIsTriedAgainOnTheNextShow)
{
    opener.failuresLeft = 1;
    fe::PluginWindowState state;

    state.showWindowNow();
    // The connection exists although its window does not, so the next show has to look at the
    // window inside it to know that another try is needed.
    ASSERT_NE (state.window, nullptr);
    EXPECT_EQ (state.window->getWindow(), nullptr);
    EXPECT_FALSE (state.isWindowShowing());

    state.showWindowNow();
    EXPECT_TRUE (windowVisible (state));
    EXPECT_EQ (opener.windowsMade, 2);
}

TEST_F (PluginWindowStateTest, ShowersCountThemselvesInAndOutAndTheWindowFollowsAfterTheirDelay)
{
    fe::PluginWindowState state;

    state.addShower();
    state.addShower();
    EXPECT_EQ (state.showRequests, 2);
    EXPECT_TRUE (state.isTimerRunning());
    EXPECT_EQ (state.window, nullptr);      // not at once: after the delay
    ASSERT_TRUE (pumpUntil ([&] { return windowVisible (state); }, 2000));

    state.removeShower();
    // Waiting for the timer to stop lets the delayed check run first; looking straight away would
    // miss a window that closes a moment later.
    ASSERT_TRUE (pumpUntil ([&] { return ! state.isTimerRunning(); }, 2000));
    EXPECT_TRUE (windowVisible (state));    // one still asks

    state.removeShower();
    ASSERT_TRUE (pumpUntil ([&] { return state.window == nullptr; }, 2000));
    EXPECT_EQ (state.showRequests, 0);
}

} // namespace fervaline_test
