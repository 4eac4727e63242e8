#include "MidiLearnSurfaceTestSupport.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"

#include "ui/ColourVariables.h"
#include "ui/MidiLearnButton.h"
#include "ui/MidiLearnControl.h"
#include "ui/midilearn/ControlSurfaceMidiLearnManager.h"

#include <fervaline_engine/model/automation/fervaline_ParameterChangeHandler.h>
#include <fervaline_engine/model/automation/fervaline_ParameterControlMappings.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;
using Action = fe::CustomControlSurface::ActionID;
using Manager = ControlSurfaceMidiLearnManager;

namespace
{
    int countRows (const fe::CustomControlSurface& s, int action)
    {
        int n = 0;

        for (int i = 0; i < s.getNumMappings(); ++i)
            n += s.getMapping (i)->function == action ? 1 : 0;

        return n;
    }
}

//==============================================================================
// Rows on channel 0 and rows that listen to nothing are left out; two surfaces of one name
// each list their own row, in their colour, and a click removes the row of the surface whose
// box it hit.
TEST_F (MidiLearnSurfaceTest, ASurfacesBoxIsDrawnInItsColourAndAClickRemovesThatSurfacesRowOnly)
{
    auto& first = addSurface ("Pads", "Keys");
    auto& second = addSurface ("Pads", "Pads");
    manager->getControllers()[0]->setSelectionColour (juce::Colours::red);
    manager->getControllers()[1]->setSelectionColour (juce::Colours::blue);

    first.addMapping ({ 0x10007, -1, 1, Action::nextMarker });
    first.addMapping ({ 0x10008, -1, 0, Action::nextMarker });    // channel 0: left out
    first.addMapping ({ 0, -1, 1, Action::nextMarker });          // listens to nothing: left out
    second.addMapping ({ 0x10009, -1, 2, Action::nextMarker });

    MidiLearnControl control;
    control.setAction (Action::nextMarker);
    const auto mappings = control.getAllMappings();
    ASSERT_EQ (mappings.size(), 2);
    EXPECT_EQ (MidiLearnControl::getMappingLabel (mappings[0]), "1/7");
    EXPECT_EQ (MidiLearnControl::getMappingLabel (mappings[1]), "2/9");

    // Paint: the boxes in their surface's colour, the rest in the overlay's tint.
    const juce::Rectangle<int> area (0, 0, 100, 20);
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (image);
        control.drawAssignments (g, area);
    }

    const auto boxes = MidiLearnControl::getBoxes (area, 2);
    EXPECT_EQ (image.getPixelAt (boxes[0].getX() + 4, 5), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (boxes[1].getX() + 4, 5), juce::Colours::blue);
    EXPECT_NE (image.getPixelAt (10, 5), juce::Colours::red) << "no box left of the two";
    EXPECT_NE (image.getPixelAt (10, 5), juce::Colours::blue);

    AssignmentLog log;
    EXPECT_TRUE (control.removeAssignmentAtPoint (area, boxes[1].getCentreX(), boxes[1].getCentreY()));
    EXPECT_EQ (countRows (second, Action::nextMarker), 0);
    EXPECT_EQ (countRows (first, Action::nextMarker), 3) << "the namesake keeps its rows";
    EXPECT_EQ (log.heard, juce::Array<int> ({ (int) fe::MidiLearn::Listener::removed }));
}

// Only a real removal is reported as one: a click between boxes removes nothing and asks the
// listeners to repaint; a parameter without a mapping has its box, but nothing goes.
TEST_F (MidiLearnSurfaceTest, OnlyARealRemovalIsReportedAndAMissedClickAsksForARepaint)
{
    auto& e = openEditFromXml ("<EDIT/>");
    auto* volume = e.getMasterVolumeFilter()->getVolumeParameter();
    ASSERT_NE (volume, nullptr);
    auto& mappings = e.getParameterControlMappings();
    const juce::Rectangle<int> area (0, 0, 100, 40);
    const juce::Point<int> onBox (80, 10), between (10, 10);
    using L = fe::MidiLearn::Listener;

    struct Case
    {
        const char* name;
        bool mapped;
        juce::Point<int> click;
        bool removed;
        juce::Array<int> heard;
    };

    const Case cases[] = {
        { "between the boxes",        true,  between, false, { (int) L::unchanged } },
        { "an unmapped parameter",    false, onBox,   false, {} },
        { "a mapped parameter",       true,  onBox,   true,  { (int) L::removed } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        while (mappings.getNumMappings() > 0)
            mappings.removeMapping (0);

        if (c.mapped)
            mappings.addMapping (0x10007, 1, *volume);

        MidiLearnControl control;
        control.setParameter (volume);
        AssignmentLog log;

        EXPECT_EQ (control.removeAssignmentAtPoint (area, c.click.x, c.click.y), c.removed);
        EXPECT_EQ (mappings.getNumMappings(), c.mapped && ! c.removed ? 1 : 0);
        EXPECT_EQ (log.heard, c.heard);
    }
}

//==============================================================================
namespace
{
    /** The content of a main window, as the manager sees it. */
    struct Host  : public juce::Component
    {
        Host()
        {
            setSize (400, 300);
            addAndMakeVisible (button);
            button.setBounds (100, 100, 60, 30);
        }

        MidiLearnButton button { "Next" };
    };

    class ControlSurfaceOverlayTest  : public MidiLearnSurfaceTest
    {
    protected:
        void SetUp() override
        {
            MidiLearnSurfaceTest::SetUp();
            Manager::deleteInstance();
            learnManager = Manager::getInstance();
            learnManager->setHostFinder ([this] (juce::Component* c) -> juce::Component*
            {
                return c == nullptr || c == &host || host.isParentOf (c) ? &host : nullptr;
            });
        }

        void TearDown() override
        {
            Manager::deleteInstance();
            MidiLearnSurfaceTest::TearDown();
        }

        Manager::OverlayComponent& overlay()        { return *learnManager->getOverlay(); }

        /** Where a part of the overlay lies in the host. */
        juce::Rectangle<int> inHost (juce::Component& c)   { return host.getLocalArea (&c, c.getLocalBounds()); }

        Host host;
        Manager* learnManager = nullptr;
    };
}

// One learnable item: a title above the frame, no item label and its row right under the
// frame. Two: each item's label above its row. Near the window's right edge everything stays
// inside; with MIDI learn off the overlay goes.
TEST_F (ControlSurfaceOverlayTest, TheOverlayFramesItsTargetWithTitleAndRowsKeptInsideTheWindow)
{
    host.button.setSingleAssignment (Action::nextMarker);
    fe::MidiLearn::getInstance()->setActive (true);
    ASSERT_EQ (overlay().getParentComponent(), &host);

    overlay().setTarget (&host.button);
    ASSERT_TRUE (overlay().isVisible());

    const auto frame = inHost (overlay().getTargetComp());
    EXPECT_EQ (frame, host.button.getBounds().expanded (4));
    EXPECT_TRUE (overlay().getTitle().isVisible());
    EXPECT_EQ (overlay().getTitle().getText(), fe::CustomControlSurface::getNameForActionID (Action::nextMarker));
    EXPECT_EQ (inHost (overlay().getTitle()).getBottom(), frame.getY());

    auto& list = overlay().getAssignments();
    ASSERT_EQ (list.getNumRows(), 1);
    EXPECT_FALSE (list.getLabel (0)->isVisible()) << "one item has no label";
    EXPECT_EQ (inHost (*list.getRow (0)), juce::Rectangle<int> (frame.getX(), frame.getBottom(), frame.getWidth(), 16));
    EXPECT_EQ (list.getRow (0)->getAction(), (int) Action::nextMarker);

    // Two items, at the right edge, with a title wider than the control.
    MidiLearnButton mixed ("MS");
    mixed.addParameter ("Mute", 1100);
    mixed.addParameter ("Solo", 1200);
    host.addAndMakeVisible (mixed);
    mixed.setBounds (380, 10, 20, 20);
    overlay().setTarget (&mixed);

    ASSERT_EQ (list.getNumLabels(), 2);
    EXPECT_TRUE (list.getLabel (1)->isVisible());
    EXPECT_EQ (list.getLabel (1)->getText(), "Solo:");
    EXPECT_EQ (list.getLabel (1)->getBounds().getY(), 32);
    EXPECT_EQ (list.getRow (1)->getBounds().getY(), 48);
    EXPECT_EQ (list.getRow (1)->getAction(), 1200);

    for (auto* part : { static_cast<juce::Component*> (&overlay().getTitle()),
                        static_cast<juce::Component*> (&overlay().getTargetComp()),
                        static_cast<juce::Component*> (&list) })
        EXPECT_TRUE (host.getLocalBounds().contains (inHost (*part))) << inHost (*part).toString();

    fe::MidiLearn::getInstance()->setActive (false);
    EXPECT_FALSE (overlay().isVisible());
}

// The search looks through the overlay at the control below it; with Shift held the overlay
// stays on its control wherever the mouse goes; off any learnable control it hides.
TEST_F (ControlSurfaceOverlayTest, ThePollFindsTheControlUnderTheOverlayAndShiftHoldsIt)
{
    ASSERT_TRUE (hasDisplay());
    host.button.setSingleAssignment (Action::nextMarker);
    juce::Label plain ("plain", "not learnable");
    host.addAndMakeVisible (plain);
    plain.setBounds (250, 200, 100, 30);
    host.setTopLeftPosition (50, 50);
    host.addToDesktop (0);
    host.setVisible (true);
    fe::MidiLearn::getInstance()->setActive (true);

    const auto onButton = host.button.getScreenBounds().getCentre();
    learnManager->poll ({}, onButton);
    ASSERT_EQ (learnManager->getTarget(), &host.button);
    ASSERT_TRUE (overlay().getScreenBounds().contains (onButton)) << "the overlay lies over the button";

    learnManager->poll ({}, onButton);
    EXPECT_EQ (learnManager->getTarget(), &host.button);

    learnManager->poll (juce::ModifierKeys::shiftModifier, plain.getScreenBounds().getCentre());
    EXPECT_EQ (learnManager->getTarget(), &host.button);
    EXPECT_TRUE (overlay().isVisible());

    learnManager->poll ({}, plain.getScreenBounds().getCentre());
    EXPECT_EQ (learnManager->getTarget(), nullptr);
    EXPECT_FALSE (overlay().isVisible());

    host.removeFromDesktop();
}

// A Shift-click on a box removes that mapping and lists the rest anew; the frame's mouse-down
// starts an assignment of the target.
TEST_F (ControlSurfaceOverlayTest, AShiftClickOnABoxRemovesItsMappingAndTheFrameStartsAnAssignment)
{
    auto& e = openEditFromXml ("<EDIT/>");
    services.setActiveEdit (&e);
    auto& surface = addSurface ("Pads", "Keys");
    surface.addMapping ({ 0x10007, -1, 1, Action::nextMarker });
    surface.addMapping ({ 0x10008, -1, 1, Action::nextMarker });

    host.button.setSingleAssignment (Action::nextMarker);
    fe::MidiLearn::getInstance()->setActive (true);
    overlay().setTarget (&host.button);

    auto* row = overlay().getAssignments().getRow (0);
    ASSERT_NE (row, nullptr);
    row->setSize (juce::jmax (row->getWidth(), 80), row->getHeight());
    ASSERT_EQ (row->getAllMappings().size(), 2);
    const auto box = MidiLearnControl::getBoxes (row->getLocalBounds(), 2)[0];

    // The row goes with the rebuild, inside its mouse-down (as the toolkit allows): no mouse-up.
    MouseDriver (*row).down (box.getCentre().toFloat(), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (countRows (surface, Action::nextMarker), 1);
    ASSERT_NE (overlay().getAssignments().getRow (0), nullptr);
    EXPECT_EQ (overlay().getAssignments().getRow (0)->getAllMappings().size(), 1);

    auto& handler = e.getParameterChangeHandler();
    handler.actionFunctionTriggered (-1);
    MouseDriver (overlay().getTargetComp()).click ({ 3.0f, 3.0f });
    EXPECT_EQ (handler.getPendingActionID(), (int) Action::nextMarker);
    services.setActiveEdit (nullptr);
}

// A target deleted between polls: the overlay lists nothing and hides at its next rebuild,
// and the next poll finds nothing there.
TEST_F (ControlSurfaceOverlayTest, ATargetDeletedBetweenPollsHidesTheOverlay)
{
    fe::MidiLearn::getInstance()->setActive (true);
    auto doomed = std::make_unique<MidiLearnButton> ("Gone");
    doomed->setSingleAssignment (Action::abort);
    host.addAndMakeVisible (*doomed);
    doomed->setBounds (10, 200, 60, 30);
    overlay().setTarget (doomed.get());
    ASSERT_TRUE (overlay().isVisible());

    doomed = nullptr;
    EXPECT_EQ (learnManager->getTarget(), nullptr);
    overlay().rebuild();
    EXPECT_FALSE (overlay().isVisible());
    EXPECT_EQ (overlay().getAssignments().getNumRows(), 0);
    learnManager->poll ({}, host.getScreenPosition() + juce::Point<int> (40, 215));
    EXPECT_EQ (learnManager->getTarget(), nullptr);
}

// Corner brackets: 12-pixel arms at each corner in the MIDI-learn colour, nothing along the
// middle of the sides or inside.
TEST_F (ControlSurfaceOverlayTest, TheFrameDrawsOnlyItsCorners)
{
    Manager::OverlayComponent::TargetComp frame (overlay());
    frame.setSize (100, 60);
    const auto image = paintToImage (frame);

    struct Case { int x, y; bool drawn; };
    const Case cases[] = {
        { 2, 2, true }, { 13, 2, true }, { 2, 13, true }, { 97, 57, true }, { 86, 57, true },
        { 14, 2, false }, { 50, 2, false }, { 2, 30, false }, { 50, 30, false }, { 1, 1, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        EXPECT_EQ (image.getPixelAt (c.x, c.y) == midiLearnControls, c.drawn);
    }
}

} // namespace fervaline_test

namespace fervaline_test
{

// The learn menu runs a message loop of its own: a control deleted meanwhile (its row rebuilt)
// binds nothing when the menu returns.
TEST_F (MidiLearnSurfaceTest, AControlDeletedWhileItsLearnMenuIsOpenBindsNothing)
{
    struct DeletingServices  : public fe::HeadlessApplicationServices
    {
        int runMenu (const fe::MenuModel& m) override
        {
            whileOpen();
            return fe::HeadlessApplicationServices::runMenu (m);
        }

        std::function<void()> whileOpen;
    };

    auto& e = openEditFromXml ("<EDIT/>");
    DeletingServices menuServices;
    auto* previous = fe::ApplicationServices::setInstance (&menuServices);
    menuServices.setActiveEdit (&e);
    fe::MidiLearn::getInstance()->setActive (true);
    auto& handler = e.getParameterChangeHandler();

    struct Case { const char* name; bool deleteIt; int pending; };
    const Case cases[] = { { "kept", false, 1200 }, { "deleted", true, -1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        handler.actionFunctionTriggered (-1);
        auto button = std::make_unique<MidiLearnButton> ("MS");
        button->addParameter ("Mute", 1100);
        button->addParameter ("Solo", 1200);
        menuServices.addAnswer (1200);
        menuServices.whileOpen = [&] { if (c.deleteIt) button = nullptr; };

        EXPECT_TRUE (button->triggerAssignment());
        EXPECT_EQ (handler.getPendingActionID(), c.pending);
    }

    menuServices.setActiveEdit (nullptr);
    fe::ApplicationServices::setInstance (previous);
}

} // namespace fervaline_test
