/*
 * Tests the MIDI-learn panel over an empty Edit: its status line, the actions its controls are
 * bound to, its content layout and its Hide button. The fixture joins the Edit, the selection and
 * the surface manager, then builds the panel on the Edit's parameter change handler. A test
 * triggers something on that handler, delivers the pending change message by hand and reads the
 * panel's text. Assignments come from controller messages handed straight to a surface or to the
 * mapping table, so no MIDI hardware takes part.
 */
#include "MidiLearnSurfaceTestSupport.h"
#include "../support/ComponentTestHelpers.h"

#include "ui/MidiLearnButton.h"
#include "ui/midilearn/MidiLearnTransport.h"

#include <fervaline_engine/model/automation/fervaline_ParameterChangeHandler.h>
#include <fervaline_engine/model/automation/fervaline_ParameterControlMappings.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;
using Action = fe::CustomControlSurface::ActionID;

namespace
{
    // The panel lives in a pointer so that a test can destroy it and build another on the same
    // handler while the Edit stays open.
    class MidiLearnTransportTest  : public MidiLearnSurfaceTest
    {
    protected:
        // The base class has to run first, since it creates the manager used below. The Edit comes
        // next because the selection, the manager and the panel are all given parts of it.
        void SetUp() override
        {
            MidiLearnSurfaceTest::SetUp();
            auto& e = openEditFromXml ("<EDIT/>");
            services.setActiveEdit (&e);
            selection.setEditViewState (&e.getViewState(), &e);
            manager->setCurrentEdit (&e.getViewState(), &selection);
            transport = std::make_unique<MidiLearnTransport> (e.getParameterChangeHandler());
            fe::MidiLearn::getInstance()->setActive (true);
        }

        // Undoes the setup from the panel outwards. The panel goes while the handler it was built
        // on still exists, and the manager lets go of the Edit before the base class deletes the
        // manager.
        void TearDown() override
        {
            transport = nullptr;
            manager->setCurrentEdit (nullptr, nullptr);
            services.setActiveEdit (nullptr);
            MidiLearnSurfaceTest::TearDown();
        }

        fe::ParameterChangeHandler& handler()       { return edit->getParameterChangeHandler(); }

        /** What the status line reads once the handler's change message has gone out. */
        juce::String statusAfterChange()
        {
            // The handler announces changes by a deferred message. Delivering it here keeps the
            // test independent of the message loop, and without it the text would still be the old
            // one.
            handler().dispatchPendingMessages();
            return transport->getStatus().getText();
        }

        fe::SelectionManager selection;
        std::unique_ptr<MidiLearnTransport> transport;
    };
}

// Listening, then what waits (a surface action by its name, "Unknown" for an id without one,
// a plug-in's parameter), then the assignment that a surface or the mapping table makes from a
// controller fed to it, with a flash that fades over a second. A repaint request changes
// nothing.
TEST_F (MidiLearnTransportTest, TheStatusLineFollowsWhatWaitsAndWhatWasAssigned)
{
    auto& status = transport->getStatus();
    EXPECT_EQ (status.getText(), "Listening...");
    // A progress of 1 means that no flash is running, so a new panel starts at rest.
    EXPECT_EQ (status.getFlashProgress(), 1.0f);

    handler().actionFunctionTriggered (4242);
    EXPECT_EQ (statusAfterChange(), "Control waiting to be assigned: Unknown");

    // The surface's name differs from its input's name, so a mix-up of the two would show.
    auto& surface = addSurface ("Pads", "Keys");
    const auto name = fe::CustomControlSurface::getNameForActionID (Action::nextMarker);
    ASSERT_TRUE (name.isNotEmpty());
    handler().actionFunctionTriggered (Action::nextMarker);
    EXPECT_EQ (statusAfterChange(), "Control waiting to be assigned: " + name);

    // The message goes directly into the surface, which takes the waiting action as its first
    // mapping. The status is then read without dispatching anything, so the assignment has to
    // reach the panel synchronously.
    surface.acceptMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 64));
    EXPECT_EQ (status.getText(), "Assignment made: " + name);
    ASSERT_EQ (surface.getNumMappings(), 1);
    EXPECT_EQ (surface.getMapping (0)->function, (int) Action::nextMarker);

    // Progress runs from 0 at the assignment to 1 a second later. This check therefore needs the
    // lines since the assignment to take under half a second.
    EXPECT_LT (status.getFlashProgress(), 0.5f);
    // The time passed in is a quarter second from now, and the flash began slightly before now, so
    // the progress is 0.25 or a little more. Hence the lower bound instead of an exact value.
    status.updateFlash (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (0.25));
    EXPECT_GE (status.getFlashProgress(), 0.25f);
    EXPECT_LT (status.getFlashProgress(), 1.0f);
    // Two seconds on, the fade is long over, and the progress stops at exactly 1 instead of
    // growing to 2.
    status.updateFlash (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (2.0));
    EXPECT_EQ (status.getFlashProgress(), 1.0f);

    // A plug-in's parameter waits; the mapping table learns it from the next controller.
    auto* volume = edit->getMasterVolumeFilter()->getVolumeParameter();
    handler().parameterChanged (*volume, false);
    const auto paramName = edit->getMasterVolumeFilter()->getName() + " - " + volume->getParameterName();
    EXPECT_EQ (statusAfterChange(), "Parameter waiting to be assigned: " + paramName);

    edit->getParameterControlMappings().handleMidiControllerMessage (0.5f, 0x10009, 2);
    // The table finishes learning in a deferred update. Running it now makes the assignment
    // visible to the next line.
    edit->getParameterControlMappings().handleUpdateNowIfNeeded();
    EXPECT_EQ (status.getText(), "Assignment made: " + paramName);

    fe::MidiLearn::getInstance()->notifyListeners (fe::MidiLearn::Listener::unchanged);
    EXPECT_EQ (status.getText(), "Assignment made: " + paramName);

    fe::MidiLearn::getInstance()->notifyListeners (fe::MidiLearn::Listener::removed);
    EXPECT_EQ (status.getText(), "Assignment removed");
    // An id of -1 leaves nothing waiting, which also replaces the "Assignment removed" text.
    handler().actionFunctionTriggered (-1);
    EXPECT_EQ (statusAfterChange(), "Listening...");
}

// The handler's change message still on its way when the panel goes reaches nothing.
TEST_F (MidiLearnTransportTest, AChangeSentWhileThePanelGoesReachesNothing)
{
    handler().actionFunctionTriggered (Action::jog);
    // The panel is destroyed between the trigger and the delivery, so the dispatch below would
    // call into a dead object if the panel were still registered.
    transport = nullptr;
    handler().dispatchPendingMessages();

    // A new panel reads what is already waiting when it is built: the action triggered before it
    // existed shows without another change message.
    transport = std::make_unique<MidiLearnTransport> (handler());
    EXPECT_EQ (transport->getStatus().getText(), "Control waiting to be assigned: "
                                                   + fe::CustomControlSurface::getNameForActionID (Action::jog));
}

// Every control learns its own surface action, named as the panel shows it.
TEST_F (MidiLearnTransportTest, EveryControlIsBoundToItsAction)
{
    juce::StringArray bound;

    for (auto* c : transport->getControls())
    {
        // The asserts stop the test before a control without an overlay or without entries is
        // used. Only the first entry of a control is compared.
        auto* learnable = MidiLearnOverlay::findOverlayOf (c);
        ASSERT_NE (learnable, nullptr) << c->getName();
        ASSERT_FALSE (learnable->getEntries().isEmpty()) << c->getName();
        bound.add (c->getName() + "=" + juce::String (learnable->getEntries()[0].actionID));
    }

    // Names such as "Left" and "Zoom Out" occur more than once, so the order of the controls is
    // part of what is checked.
    EXPECT_EQ (bound.joinIntoString (" "),
               "Mark-In=10 Mark-Out=11 Previous Marker=14 Add Marker=17 Next Marker=13 Selected Plugin=24 "
               "Left 8=202 Left 4=201 Left 1=200 Left=208 Right=209 Right 1=203 Right 4=204 Right 8=205 "
               "Up=102 Down=103 Left=104 Right=105 Zoom In=106 Zoom Out=107 Zoom Out=101 Zoom In=100 "
               "Select Mode=108 Up=111 Down=112 Left=109 Right=110 Select Clip=1900 Select Plugin=2000 "
               "Jog=20 Nudge Left=15 Nudge Right=16 Abort=18 Abort & Restart=19");
}

// The content is 4:3 and centred, as wide as the smaller side of the space but at least 600, then
// shrunk if it does not fit. In 500 x 300 the smaller side gives 300, raised to 600 x 450; the
// height allows only two thirds of that, so 400 x 300, with 50 pixels left free on either side.
TEST_F (MidiLearnTransportTest, TheContentIsAtLeastSixHundredPixelsScaledDownToFit)
{
    struct Case { juce::Rectangle<int> remaining, content; };
    const Case cases[] = {
        { { 0, 40, 500, 300 },   { 50, 40, 400, 300 } },
        { { 0, 40, 600, 450 },   { 0, 40, 600, 450 } },
        { { 0, 0, 1200, 1000 },  { 100, 125, 1000, 750 } },     // the smaller side, never enlarged past it
        { { 0, 0, 2000, 800 },   { 600, 100, 800, 600 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.remaining.toString());
        EXPECT_EQ (MidiLearnTransport::getContentArea (c.remaining), c.content);
    }

    // The panel keeps its top 40 pixels for itself, so a height of 340 leaves the space of the
    // first case.
    transport->setSize (500, 340);
    EXPECT_EQ (transport->getContent().getBounds(), juce::Rectangle<int> (50, 40, 400, 300));
}

// Hidden, the panel neither dims nor takes clicks: they reach the view below, but for the Hide
// button itself.
TEST_F (MidiLearnTransportTest, HideLetsClicksThroughToTheViewBelow)
{
    juce::Component window, view;
    window.setSize (800, 600);
    window.setVisible (true);
    view.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (view);
    window.addAndMakeVisible (*transport);
    transport->setBounds (window.getLocalBounds());

    // This point lies left of the centred content, where the panel has nothing but its dimming.
    const juce::Point<int> empty (5, 300);
    const auto onHide = transport->getHideButton().getBounds().getCentre();
    EXPECT_EQ (window.getComponentAt (empty), transport.get());
    const auto dimmed = paintToImage (*transport).getPixelAt (empty.x, empty.y);
    EXPECT_GT (dimmed.getAlpha(), 150);

    // The synchronous notification makes the button's handler run before the next line looks at
    // the result.
    transport->getHideButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (window.getComponentAt (empty), &view);
    EXPECT_EQ (window.getComponentAt (onHide), &transport->getHideButton());
    EXPECT_FALSE (transport->getContent().isVisible());
    EXPECT_EQ (paintToImage (*transport).getPixelAt (empty.x, empty.y).getAlpha(), 0);

    transport->getHideButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (window.getComponentAt (empty), transport.get());
    // The window is local and the panel belongs to the fixture, so the panel is taken out before
    // the window goes.
    window.removeChildComponent (transport.get());
}

} // namespace fervaline_test
