/*
 * Tests the learning side of MIDI control: the listener walk, the menus that offer assignable
 * actions, and the slot that holds the action or parameter waiting for a controller. A menu result
 * or a parameter change goes to the active Edit's ParameterChangeHandler, where the newer of the
 * two replaces the other. MidiLearn and ExternalControllerManager are singletons shared by the
 * whole test run, so what a test installs in them has to be taken out again before it ends.
 */
#include "fervaline_ControllerMappingTestSupport.h"
#include "fervaline_engine/model/automation/fervaline_MidiAssignable.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_engine/utilities/fervaline_MenuModel.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    /** Names its calls into a shared log; may remove listeners (itself included) when called. */
    struct LoggingListener  : public MidiLearn::Listener
    {
        // Keeps a reference to the log, so the log has to be declared before the listeners that
        // write to it.
        LoggingListener (juce::StringArray& l, juce::String n)  : log (l), name (std::move (n)) {}

        void midiLearnStatusChanged (bool isActive) override
        {
            // Logged before onCall runs, because onCall may delete this very listener and its
            // members can't be touched after that.
            log.add (name + (isActive ? " on" : " off"));

            if (onCall)
                onCall();
        }

        void midiLearnAssignmentChanged (int type) override    { log.add (name + " " + juce::String (type)); }

        juce::StringArray& log;
        juce::String name;
        std::function<void()> onCall;
    };

    /** A custom controller as the learn menus see it. */
    struct FakeController  : public ExternalControllerManager::LearningController
    {
        bool hasSurface() const override                { return surface; }
        int getNumParameterControls() const override    { return 18; }
        int getNumFaderChannels() const override        { return 8; }
        int getChannelOffset() const override           { return offset; }

        // Plain public fields, so that a test can change the surface or the bank while the
        // controller stays installed.
        bool surface = true;
        int offset = 0;
    };

    /** A control with entries, on a track or none. */
    struct Control  : public MidiAssignable
    {
        bool isAssignable() override                { return true; }
        juce::String getAssignableName() override   { return "control"; }
        Track* getTrack() override                  { return track; }

        Track* track = nullptr;
    };

    // Makes a controller the active one for the length of a block. It resets to none at the end
    // and doesn't restore an earlier controller, so these don't nest.
    struct ScopedController
    {
        explicit ScopedController (ExternalControllerManager::LearningController* c)
        {
            ExternalControllerManager::getInstance()->setActiveCustomController (c);
        }

        ~ScopedController()     { ExternalControllerManager::getInstance()->setActiveCustomController (nullptr); }
    };
}

//==============================================================================
TEST (MidiLearn, AListenerRemovingItselfMidWalkLeavesTheOthersCalled)
{
    auto* learn = MidiLearn::getInstance();
    // The singleton may already have listeners from elsewhere, so all counts here are relative to
    // this one.
    const auto before = learn->getNumListeners();
    juce::StringArray log;

    {
        // Constructing a listener registers it and destroying it takes it off the list, which is
        // why the test never adds or removes one by hand.
        LoggingListener a (log, "a"), b (log, "b");
        auto c = std::make_unique<LoggingListener> (log, "c");
        LoggingListener d (log, "d");
        EXPECT_EQ (learn->getNumListeners(), before + 4);

        // The walk runs from the newest listener to the oldest. When c deletes itself during its
        // call, b and a are still to come and must be neither skipped nor called twice.
        c->onCall = [&c] { c.reset(); };
        learn->setActive (true);
        EXPECT_TRUE (learn->isActive());
        EXPECT_EQ (log.joinIntoString (","), "d on,c on,b on,a on");
        EXPECT_EQ (learn->getNumListeners(), before + 3);

        // One that removes two others, the one after it in the walk among them.
        log.clear();
        auto x = std::make_unique<LoggingListener> (log, "x");
        auto y = std::make_unique<LoggingListener> (log, "y");
        // y is the newest, so it is called first and x would be next. x is gone before its turn
        // and must leave no entry. It is reset before y, since y owns this lambda.
        y->onCall = [&x, &y] { x.reset(); y.reset(); };
        learn->setActive (false);
        EXPECT_EQ (log.joinIntoString (","), "y off,d off,b off,a off");

        log.clear();
        // Walks the list once more to show that the removals left no stale entries. The type is
        // logged as a number, and removed prints as 1.
        learn->notifyListeners (MidiLearn::Listener::removed);
        EXPECT_EQ (log.joinIntoString (","), "d 1,b 1,a 1");
    }

    EXPECT_EQ (learn->getNumListeners(), before);
}

//==============================================================================
TEST (MidiAssignable, ADuplicateActionIdIsIgnored)
{
    Control control;
    control.addParameter ("Mute", 1200);
    control.addParameter ("Solo", 1200);
    control.addParameter ("Volume", 1800);
    // The first entry with an ID wins: "Solo" comes with 1200 after "Mute" has taken it and is
    // dropped, which leaves 1200 and 1800.
    ASSERT_EQ (control.getEntries().size(), 2);
    EXPECT_EQ (control.getEntries()[0].name, "Mute");
    EXPECT_EQ (control.getEntries()[1].actionID, 1800);
}

// Adds nothing to the fixture. TEST_F takes the suite's name from the class, so this lists the
// tests below under a name of their own.
class MidiAssignableTest  : public ControllerMappingTest {};

TEST_F (MidiAssignableTest, MenusOfferTheActiveControllersParametersAndTrackChannels)
{
    open ("<EDIT><TRACK name=\"A\" mediaId=\"1234/a\"/><TRACK name=\"B\" mediaId=\"1234/b\"/>"
          "<TRACK name=\"C\" mediaId=\"1234/c\"/></EDIT>");
    // The manager is given a pointer into this Edit, so it is cleared again at the end of the
    // test, while the Edit still exists.
    ExternalControllerManager::getInstance()->setCurrentEdit (&edit->getViewState(), nullptr);
    auto tracks = collectAudioTracks (*edit);
    ASSERT_EQ (tracks.size(), 3);

    Control onTrack;
    // The third track, which is channel 2 when counted from 0.
    onTrack.track = tracks[2];
    onTrack.addParameter ("Automatable parameters", 1600);
    onTrack.addParameter ("Select clip", 1900);
    onTrack.addParameter ("Mute", 1100);

    // Without an active custom controller the sub-menus are left out and the fader index is -1.
    {
        MenuModel menu;
        onTrack.buildMenu (menu);
        // The item's ID is the action ID plus the fader index: 1100 + (-1) = 1099.
        EXPECT_EQ (menu.describe(), "Mute [1099]\n");
        EXPECT_EQ (onTrack.getFaderIndex(), -1);
    }

    FakeController controller;
    // Declared after the controller, so it is destroyed first and the manager lets go of the
    // pointer while the controller is still alive.
    ScopedController active (&controller);

    MenuModel menu;
    onTrack.buildMenu (menu);
    ASSERT_EQ (menu.getNumItems(), 3);

    auto params = menu.getSubMenu ("Automatable parameters");
    // One item for each of the controller's 18 parameter controls, with IDs counting up from the
    // action ID: 1600 to 1600 + 17 = 1617.
    ASSERT_EQ (params.getNumItems(), 18);
    EXPECT_EQ (params.getItems().front().text, "Parameter #1");
    EXPECT_EQ (params.getItems().front().itemID, 1600);
    EXPECT_EQ (params.getItems().back().text, "Parameter #18");
    EXPECT_EQ (params.getItems().back().itemID, 1617);

    auto clips = menu.getSubMenu ("Select clip");
    // The clip menu is sized by the 18 parameter controls as well, not by the 8 fader channels,
    // and ends at 1900 + 17 = 1917.
    ASSERT_EQ (clips.getNumItems(), 18);
    EXPECT_EQ (clips.getItems().front().text, "Track #1");
    EXPECT_EQ (clips.getItems().back().itemID, 1917);

    EXPECT_EQ (menu.getItems()[2].text, "Mute");
    // With the bank at channel 0, channel 2 is fader 2, so the ID is 1100 + 2 = 1102.
    EXPECT_EQ (menu.getItems()[2].itemID, 1102);

    // Channel 2 in a bank from channel 2 is fader 0; a bank past it, or no surface: -1.
    struct Case { int offset; bool surface; int expected; };
    // In the last case the channel lies within the bank and would be fader 2. The missing surface
    // alone makes it -1.
    for (auto c : { Case { 2, true, 0 }, Case { 3, true, -1 }, Case { 0, false, -1 } })
    {
        controller.offset = c.offset;
        controller.surface = c.surface;
        EXPECT_EQ (onTrack.getFaderIndex(), c.expected);
    }

    // A control of no track gets the bare action id.
    Control plain;
    plain.addParameter ("Quick control parameter", 24);
    MenuModel plainMenu;
    plain.buildMenu (plainMenu);
    EXPECT_EQ (plainMenu.describe(), "Quick control parameter [24]\n");

    ExternalControllerManager::getInstance()->setCurrentEdit (nullptr, nullptr);
}

TEST_F (MidiAssignableTest, AChosenItemBecomesThePendingActionOnlyWhileLearning)
{
    open ("<EDIT/>");
    auto& handler = edit->getParameterChangeHandler();
    Control control;
    services.setActiveEdit (edit.get());

    control.handleMenuResult (1102);     // MIDI learn off
    EXPECT_FALSE (handler.isActionPending());

    // Stays on until the fixture's TearDown switches it off, so the next test starts with learning
    // off.
    MidiLearn::getInstance()->setActive (true);
    // JUCE menus return 0 when they are closed without a choice, so 0 must not become an action.
    control.handleMenuResult (0);
    EXPECT_FALSE (handler.isActionPending());

    // A touched parameter gives way to the action, and the action to a touched parameter.
    edit->getMasterVolumeFilter()->getVolumeParameter()->applyNewValue (0.2f, false);
    // Makes sure a parameter really is waiting, as otherwise the check that the action pushes it
    // out would prove nothing.
    ASSERT_TRUE (handler.isEventPending());
    control.handleMenuResult (1102);
    EXPECT_EQ (handler.getPendingActionID(), 1102);
    EXPECT_FALSE (handler.isEventPending());

    edit->getMasterVolumeFilter()->getVolumeParameter()->applyNewValue (0.3f, false);
    EXPECT_FALSE (handler.isActionPending());
    EXPECT_TRUE (handler.isEventPending());

    // No active Edit: nothing.
    services.setActiveEdit (nullptr);
    // The Edit and its handler are still there. The result must not reach them, because it is
    // routed through the active Edit.
    control.handleMenuResult (1200);
    EXPECT_FALSE (handler.isActionPending());
}

//==============================================================================
TEST_F (ControllerMappingTest, ParameterChangesReachTheChangeSurfaceAndThePendingSlot)
{
    struct Surface  : public ExternalControllerManager::ParameterChangeSurface
    {
        void paramChanged (AutomatableParameter* p) override   { changed.add (p); }
        juce::Array<AutomatableParameter*> changed;
    } surface;

    // The manager holds a pointer to a local object, so it is reset once the loop is done with it.
    ExternalControllerManager::getInstance()->setParameterChangeSurface (&surface);

    // An Edit without playback tells the surface nothing; a playing one does.
    for (int flags : { (int) Edit::noPlayback, 0 })
    {
        SCOPED_TRACE (flags);
        surface.changed.clear();
        open ("<EDIT/>", flags);
        auto* volume = edit->getMasterVolumeFilter()->getVolumeParameter();
        volume->applyNewValue (0.5f, false);
        // Looks for this one parameter and doesn't count calls, so notices from other parameters
        // don't matter.
        EXPECT_EQ (surface.changed.contains (volume), flags == 0);
    }

    ExternalControllerManager::getInstance()->setParameterChangeSurface (nullptr);

    // Pending only while MIDI learn is on or a learn component listens, and not while disabled.
    auto& handler = edit->getParameterChangeHandler();
    auto* pan = edit->getMasterVolumeFilter()->getPanParameter();
    pan->applyNewValue (0.1f, false);
    EXPECT_FALSE (handler.isEventPending());

    handler.setListening (true);
    // Being disabled outweighs listening: the change below is dropped, not kept for later.
    handler.setEnabled (false);
    pan->applyNewValue (0.2f, false);
    EXPECT_FALSE (handler.isEventPending());

    handler.setEnabled (true);
    // With true as its second argument the call leaves the slot empty, although the handler is
    // listening and enabled.
    handler.parameterChanged (*pan, true);
    EXPECT_FALSE (handler.isEventPending());
    pan->applyNewValue (0.3f, false);
    // Passing false only looks at the waiting parameter, so the next call still finds it. Passing
    // true takes it out, and nothing is pending afterwards.
    EXPECT_EQ (handler.getPendingParam (false).get(), pan);
    EXPECT_EQ (handler.getPendingParam (true).get(), pan);
    EXPECT_FALSE (handler.isEventPending());
    handler.setListening (false);
}

} // namespace fervaline_test
