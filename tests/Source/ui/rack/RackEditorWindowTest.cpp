/*
 * Drives the rack editor, its window and the property panels of racks and rack plug-ins with
 * simulated mouse, key and menu input, then checks the model, the layout and the drawn pixels. The
 * base fixture opens a small Edit with two tracks and one rack, and the tests either build the
 * editor's content on its own or open the real window through the rack's window state. Menus and
 * questions are answered from a queue that has to be filled before the click that raises them.
 * Panels refresh from messages, so a change to the model shows in them after the message loop has
 * run.
 */
#include "../PixelProbe.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"
#include "ui/ColourVariables.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/filtercomponents/RackFilterComponent.h"
#include "ui/plugins/FloatingParameterControl.h"
#include "ui/propertypanels/PluginWindowShower.h"
#include "ui/plugins/VSTWindow.h"
#include "ui/propertypanels/DragToCreateNewInstanceComp.h"
#include "ui/propertypanels/FilterPresetComponent.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/RackFilterTypeSelectableClass.h"
#include "ui/propertypanels/StringPropComp.h"
#include "ui/propertypanels/StringPropertyComp.h"
#include "ui/rack/RackEditorContentComp.h"
#include "ui/rack/RackEditorWindow.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/selection/fervaline_SelectableClass.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using namespace RackEditorClasses;

namespace
{
    // A drag source looks for a drag container among its parents, so the handle under test needs a
    // parent that is both a component and a container.
    struct DragOwner  : public juce::Component,
                        public juce::DragAndDropContainer
    {
    };

    // Searches depth first and returns the first row of the wanted type whose id text equals the
    // key, or nullptr. The parent itself is not tested, and a row with another key is still
    // searched for rows nested inside it.
    template <typename RowType>
    RowType* findRow (juce::Component& parent, const juce::String& key)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* row = dynamic_cast<RowType*> (child); row != nullptr && row->getPropertyId().getText() == key)
                return row;

            if (auto* found = findRow<RowType> (*child, key))
                return found;
        }

        return nullptr;
    }
}

//==============================================================================
class RackEditorWindowTest  : public fervaline_test::WindowTest
{
protected:
    // The base fixture comes first, then the panel classes, the Edit and the rack. Track 0 is
    // Drums, empty; track 1 is Bass, with one text plug-in, so "inserted first" can be told apart
    // from "inserted last" there.
    void SetUp() override
    {
        WindowTest::SetUp();
        registerPropertyPanelClasses (registrations);
        openEditFromXml ("<EDIT><TRACK name=\"Drums\" mediaId=\"1234/a\"/><TRACK name=\"Bass\" mediaId=\"1234/b\"><FILTER type=\"text\"/></TRACK></EDIT>");
        rack = edit->getRackList().addNewRack();
        rack->name = "Verbs";
    }

    // Order matters here: the window goes while its rack is still held, the opener is unset before
    // the member it points to is destroyed, and the content goes before the rack it was built on.
    // The rack can be null, since one test drops it early.
    void TearDown() override
    {
        if (rack != nullptr && rack->windowState != nullptr)
            rack->windowState->window = nullptr;

        PluginWindowState::setWindowOpener (nullptr);
        content = nullptr;
        rack = nullptr;
        WindowTest::TearDown();
    }

    // The tracks are collected afresh on each call, so the index counts in the Edit's current
    // order. It has to exist, because the result is dereferenced unchecked.
    AudioTrack& track (int index) const      { return *collectAudioTracks (*edit)[index]; }

    // The default index of -1 leaves the place to the list. The reference returned is meant to be
    // kept alive by the list, not by the local f, so it should not be used once the instance has
    // been taken out and released.
    RackFilter& addInstance (AudioFilterList& list, int index = -1)
    {
        auto f = list.insertFilter (RackFilter::createStateFor (rack.get()), index);
        auto* r = dynamic_cast<RackFilter*> (f.get());

        // Throws because the fatal ASSERT macros of GoogleTest work only in functions that return
        // void.
        if (r == nullptr)
            throw std::runtime_error ("no rack plug-in");

        return *r;
    }

    // Builds the editor without a window, replacing any earlier one. Both side panels are shown
    // before the bounds are set, so the first layout already counts them.
    RackEditorContentComp& openContent (int w = 600, int h = 500)
    {
        content = std::make_unique<RackEditorContentComp> (*rack);
        content->setLookAndFeel (&lookAndFeel);
        content->inputsPanel.setVisible (true);
        content->outputsPanel.setVisible (true);
        content->setBounds (0, 0, w, h);
        content->setVisible (true);
        content->resized();
        return *content;
    }

    // Opens the window by the same route as the program, through the rack's window state and the
    // installed opener. Null means that no window came or that it was of another type. The state
    // keeps the window, so the pointer is good only until the state's window is reset or closed.
    RackEditorWindow* openWindow()
    {
        PluginWindowState::setWindowOpener (&opener);
        rack->windowState->showWindowNow();

        if (rack->windowState->window == nullptr)
            return nullptr;

        return dynamic_cast<RackEditorWindow*> (rack->windowState->window->getWindow());
    }

    /** Lets the panels' and the watcher's async refreshes run. */
    void settle()
    {
        fervaline_test::deliverPendingMessages();
    }

    // Joined into one string by the callers, this checks the number, the order and the owners of
    // the boxes at once.
    juce::StringArray boxNames (const RackInputOutputEditor& panel) const
    {
        juce::StringArray names;

        for (auto* box : panel.instanceBoxes)
            names.add (box->body.getOwnerName());

        return names;
    }

    SelectableClass::Registrations registrations;
    DarkLookAndFeel lookAndFeel;
    VSTWindowOpener opener;
    // The test's own reference. It keeps the rack object readable after "Delete Rack" or the end
    // of its Edit, which two tests rely on.
    RackFilterType::Ptr rack;
    // Declared after the look and feel and the rack, so that it is destroyed before them even if
    // TearDown has not cleared it.
    std::unique_ptr<RackEditorContentComp> content;
};

//==============================================================================
// The property panel takes half of a low window and 200 pixels of a tall one; the side panels
// 150 pixels each, and the canvas the rest (all of the width without them).
TEST_F (RackEditorWindowTest, ContentLayoutGivesTheCanvasWhatThePanelsLeave)
{
    // All cases are 600 wide, so the canvas is 600 - 2 * 150 = 300 between side panels. At 399
    // high the detail panel gets 399 / 2 = 199 and the odd pixel goes to the canvas, which has
    // 200. From 400 up the half would reach 200, the panel's limit, so at 800 the canvas keeps
    // 600.
    struct Case { const char* what; int height; bool sidePanels, detail; juce::Rectangle<int> canvas; int detailHeight; };
    const Case cases[] =
    {
        { "390 high",                 390, true,  true,  { 150, 0, 300, 195 }, 195 },
        { "800 high",                 800, true,  true,  { 150, 0, 300, 600 }, 200 },
        { "399 high",                 399, true,  true,  { 150, 0, 300, 200 }, 199 },
        { "no side panels",           500, false, true,  { 0, 0, 600, 300 },   200 },
        { "no panels at all",         500, false, false, { 0, 0, 600, 500 },   0 },
    };

    auto& c = openContent();

    for (auto& kase : cases)
    {
        SCOPED_TRACE (kase.what);
        c.inputsPanel.setVisible (kase.sidePanels);
        c.outputsPanel.setVisible (kase.sidePanels);
        c.detailPanel->setVisible (kase.detail);
        c.setSize (600, kase.height);
        // Needed because showing or hiding a child does not lay out its parent, and setSize does
        // so only when the size changes. The last two cases are both 600 by 500, so without this
        // call the last one would still have the layout of the one before.
        c.resized();

        EXPECT_EQ (c.filterEditor.getBounds(), kase.canvas);

        if (kase.detail)
        {
            EXPECT_EQ (c.detailPanel->getHeight(), kase.detailHeight);
        }

        if (kase.sidePanels)
        {
            // The expected panels are derived from the canvas: { 150, 0, 300, 195 } gives { 0, 0,
            // 150, 195 } on the left and { 450, 0, 150, 195 } on the right.
            EXPECT_EQ (c.inputsPanel.getBounds(), kase.canvas.withX (0).withWidth (150)) << "as tall as the canvas";
            EXPECT_EQ (c.outputsPanel.getBounds(), kase.canvas.withX (450).withWidth (150));
        }
    }

    // The rack is selected first, so the panel opens on the rack's own rows.
    EXPECT_TRUE (c.selectionManager.isSelected (rack.get()));
    // The last case left the panel hidden, so it is shown again before its rows are looked for.
    c.detailPanel->setVisible (true);
    settle();
    ASSERT_NE (c.detailPanel->getPanel(), nullptr);
    EXPECT_NE (findRow<StringPropertyComp> (*c.detailPanel->getPanel(), "Name"), nullptr);
}

// Instances are listed in track order, the master's last as "(Master)"; a routing to a pin that
// exists draws a connector, one past the rack's pins does not; the panel's audio pins face the
// canvas's pins at the same heights.
TEST_F (RackEditorWindowTest, SidePanelsListInstancesAndTheirRouting)
{
    // Added in the reverse of the expected order, so a list that merely kept the order of
    // insertion would fail.
    auto& master = addInstance (edit->getMasterPluginList());
    auto& bass = addInstance (track (1).getPluginList());
    auto& drums = addInstance (track (0).getPluginList());
    // Drums feeds both channels into the rack, left to pin 1 and right to pin 2, but takes only
    // its left channel back, from pin 1. The value -1 means not connected.
    drums.leftTo = 1;
    drums.rightTo = 2;
    drums.leftFrom = 1;
    drums.rightFrom = -1;
    bass.leftTo = 7;                // beyond the rack's pins
    bass.rightTo = -1;
    bass.leftFrom = -1;
    bass.rightFrom = -1;
    // The master must have no routes at all, or its connectors would add to the counts below.
    for (auto* v : { &master.leftTo, &master.rightTo, &master.leftFrom, &master.rightFrom })
        *v = -1;

    auto& c = openContent();
    auto& inputs = c.inputsPanel;
    auto& outputs = c.outputsPanel;

    EXPECT_EQ (boxNames (inputs).joinIntoString (","), "Drums,Bass,(Master)");
    EXPECT_EQ (boxNames (outputs).joinIntoString (","), "Drums,Bass,(Master)");

    // The panel's list can hold null entries for channels without a connector, so these are
    // skipped before counting. What remains keeps the panel's order, left before right.
    auto connectorsOf = [] (RackInputOutputEditor& panel)
    {
        juce::Array<TrackConnectorComp*> found;

        for (auto* t : panel.trackConnectors)
            if (t != nullptr)
                found.add (t);

        return found;
    };

    const auto ins = connectorsOf (inputs);
    ASSERT_EQ (ins.size(), 2) << "Drums' two channels; Bass's pin 7 does not exist";
    EXPECT_EQ (ins[0]->getSourceNodule(), inputs.findTrackNodule (IDs::leftTo, drums.getID()));
    EXPECT_EQ (ins[0]->getDestinationNodule(), inputs.findRackNodule (1));
    EXPECT_EQ (ins[1]->getDestinationNodule(), inputs.findRackNodule (2));
    EXPECT_FALSE (ins[0]->isReversed()) << "the arrow points toward the rack";

    // Only leftFrom = 1 gives a connector here. The destination is the rack's pin in the output
    // panel too, so the direction of the signal is told by isReversed and not by which end is
    // which.
    const auto outs = connectorsOf (outputs);
    ASSERT_EQ (outs.size(), 1);
    EXPECT_TRUE (outs[0]->isReversed()) << "from the rack's output pin to the Left pin";
    EXPECT_EQ (outs[0]->getDestinationNodule(), outputs.findRackNodule (1));

    // Pins: the MIDI pin made but hidden, the audio pins meeting the canvas's across the edge.
    ASSERT_EQ (inputs.pinNodules.size(), 3);
    EXPECT_FALSE (inputs.pinNodules[0]->isVisible());
    // Each centre is in the coordinates of its own container. The heights can be compared directly
    // because the panel and the canvas both start at y = 0.
    const auto canvasPin = c.filterEditor.rackInputNodules[1]->getCentreInContainer();
    const auto panelPin = inputs.pinNodules[1]->getCentreInContainer();
    EXPECT_EQ (panelPin.y, canvasPin.y);
    // The pins stand 20 pixels in from the edge next to the canvas: in a panel 150 wide that is x
    // = 130.
    EXPECT_EQ (panelPin.x, inputs.getWidth() - 20);

    // A rack used by nobody: only the pins.
    for (auto* r : { &master, &bass, &drums })
        r->removeFromParent();

    // The boxes are rebuilt by a message, so they would still be there without this. The pins
    // belong to the rack itself and stay at three: MIDI and two audio pins.
    settle();
    EXPECT_TRUE (inputs.instanceBoxes.isEmpty());
    EXPECT_TRUE (connectorsOf (inputs).isEmpty());
    EXPECT_EQ (inputs.pinNodules.size(), 3);
}

// Dragging the rack end of a connector to pin 3 routes the channel there; dropping it on empty
// space disconnects it (-1); both undo.
TEST_F (RackEditorWindowTest, ConnectorEndDragsRetargetOrDisconnect)
{
    // The rack starts with two audio inputs, and -1 appends, so the new one is pin 3, the target
    // of the first drag.
    rack->addInput (-1, "extra");
    auto& drums = addInstance (track (0).getPluginList());
    drums.leftTo = 1;
    drums.rightTo = -1;
    auto& c = openContent();
    auto& inputs = c.inputsPanel;
    // Leaves only the two drags in the history, so that the undo calls at the end count from a
    // known start.
    edit->getUndoManager().clearUndoHistory();

    // The first entry belongs to the left channel of the first instance, here Drums' leftTo.
    auto* connector = inputs.trackConnectors[0];
    ASSERT_NE (connector, nullptr);
    ASSERT_NE (inputs.findRackNodule (3), nullptr);

    // The mouse driver takes points in the connector's own coordinates, while pins are known in
    // the panel's. The connector is captured by reference, so the conversion goes on working after
    // the pointer is fetched anew below.
    auto pointOf = [&] (juce::Point<int> inPanel) { return connector->getLocalPoint (&inputs, inPanel).toFloat(); };
    const auto end = pointOf (inputs.findRackNodule (1)->getCentreInContainer());

    {
        fervaline_test::MouseDriver mouse (*connector, &services);
        mouse.down (end);
        mouse.drag (pointOf (inputs.findRackNodule (3)->getCentreInContainer()));
        mouse.up (pointOf (inputs.findRackNodule (3)->getCentreInContainer()));
    }

    EXPECT_EQ (drums.leftTo.get(), 3);
    settle();

    // Fetched again after the refresh, as the earlier pointer need not have survived it.
    connector = inputs.trackConnectors[0];
    ASSERT_NE (connector, nullptr);
    const auto end3 = pointOf (inputs.findRackNodule (3)->getCentreInContainer());
    // Halfway across the panel and 4 pixels from its top, away from the pins, so the drop finds
    // nothing to connect to.
    const auto space = pointOf ({ inputs.getWidth() / 2, 4 });

    {
        fervaline_test::MouseDriver mouse (*connector, &services);
        mouse.down (end3);
        mouse.drag (space);
        mouse.up (space);
    }

    EXPECT_EQ (drums.leftTo.get(), -1);
    settle();
    // A disconnected channel leaves a null entry in the list.
    EXPECT_EQ (inputs.trackConnectors[0], nullptr);

    edit->getUndoManager().beginNewTransaction();
    // One undo for each drag: the first takes leftTo from -1 back to 3, the second from 3 to 1.
    edit->getUndoManager().undo();
    edit->getUndoManager().undo();
    EXPECT_EQ (drums.leftTo.get(), 1);
}

// "Add to track" puts a new instance first on the chosen track and both panels show it; a
// dismissed menu adds nothing.
TEST_F (RackEditorWindowTest, AddToTrackInsertsANewInstanceFirst)
{
    auto& c = openContent();
    auto& bassList = track (1).getPluginList();
    const int before = bassList.getFilters().size();
    ASSERT_GT (before, 0) << "a plug-in to come after the new one";

    // An answer of 0 stands for a dismissed menu. It is queued before the click, since the menu
    // asks for it while the click is being handled.
    services.addAnswer (0);
    fervaline_test::MouseDriver (c.inputsPanel.addButton, &services).click ({ 10.0f, 10.0f });
    EXPECT_EQ (bassList.getFilters().size(), before);

    // Item 2 is the one shown as "2. Bass". This time the button of the output panel is used, so
    // both buttons are covered.
    services.addAnswer (2);
    fervaline_test::MouseDriver (c.outputsPanel.addButton, &services).click ({ 10.0f, 10.0f });
    ASSERT_EQ (bassList.getFilters().size(), before + 1);
    // The text plug-in was first until now, so finding the rack instance here shows that it went
    // in front and not to the end.
    auto* added = dynamic_cast<RackFilter*> (bassList.getFilters().getFirst());
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->getRackType(), rack.get());

    const auto menu = services.getLastMenu().describe();
    EXPECT_TRUE (menu.contains ("Add to track")) << menu;
    EXPECT_TRUE (menu.contains ("2. Bass")) << menu;

    settle();
    EXPECT_EQ (boxNames (c.inputsPanel).joinIntoString (","), "Bass");
    EXPECT_EQ (boxNames (c.outputsPanel).joinIntoString (","), "Bass");
}

// A click on a box's name selects the instance (its panel shows); a click on the top bar opens
// a floating control of the left level, on the bottom bar the right one, or the left while
// the levels are linked. The selected instance is outlined in red.
TEST_F (RackEditorWindowTest, BoxClicksSelectTheInstanceOrOpenItsLevels)
{
    auto& drums = addInstance (track (0).getPluginList());
    // The larger content gives the box room for its level bars. The asserts that follow stop the
    // test if the box is too low for them, as the clicks would then mean nothing.
    auto& c = openContent (800, 900);
    ASSERT_EQ (c.inputsPanel.instanceBoxes.size(), 1);
    auto& body = c.inputsPanel.instanceBoxes[0]->body;
    ASSERT_GT (body.getHeight(), 35) << body.getBounds().toString();
    const auto levels = body.getLevelArea();
    ASSERT_FALSE (levels.isEmpty());

    fervaline_test::MouseDriver (body, &services).click ({ (float) body.getWidth() / 2.0f, 6.0f });
    EXPECT_TRUE (c.selectionManager.isSelected (&drums));
    // The selection changes at once, but the panel for it is made later, from the message loop.
    fervaline_test::pumpFor (20);
    ASSERT_NE (c.detailPanel->getPanel(), nullptr);

    // The y values lie just inside the level area, 1 pixel below its top and 2 above its bottom.
    // The last two cases press the same spot and differ only in the link, which turns the right
    // level into the left one.
    struct Case { const char* what; bool linked; int y; AutomatableParameter* expected; };
    const Case cases[] =
    {
        { "top bar",             false, levels.getY() + 1,      drums.leftInputGain.get() },
        { "bottom bar",          false, levels.getBottom() - 2, drums.rightInputGain.get() },
        { "bottom bar, linked",  true,  levels.getBottom() - 2, drums.leftInputGain.get() },
    };

    for (auto& kase : cases)
    {
        SCOPED_TRACE (kase.what);
        body.levelsLinked = kase.linked;
        fervaline_test::MouseDriver mouse (body, &services);
        // The control opens on the press, so it is examined before the button is let go.
        mouse.down ({ (float) levels.getCentreX(), (float) kase.y });
        auto* control = dynamic_cast<FloatingParameterControl*> (body.floatingControl.getComponent());
        ASSERT_NE (control, nullptr);
        EXPECT_EQ (&control->getParameter(), kase.expected);
        mouse.up ({ (float) levels.getCentreX(), (float) kase.y });
        // Gives this control time to go away, so that it is not mistaken for the one of the next
        // case.
        fervaline_test::pumpFor (150);
    }

    // Drawing: selected means a red outline; the bars' lengths follow the levels.
    drums.leftInputGain->applyNewValue (12.0f, false);
    drums.rightInputGain->applyNewValue (-100.0f, false);
    // The last case left the box linked. Unlinked, each bar stands for its own level: 12 dB on top
    // and -100 dB below.
    body.levelsLinked = false;
    body.setLookAndFeel (&lookAndFeel);
    const auto probe = fervaline_test::PixelProbe::ofComponent (body);
    EXPECT_TRUE (probe.hasColourAt (1, body.getHeight() / 2, red, 40)) << "left edge of the outline";

    // These are the middles of the upper and lower halves: an area 20 high starting at y = 10
    // gives rows 15 and 25. Close to the right end only a nearly full bar is drawn, so the two
    // pixels have to differ.
    const int topY = levels.getY() + levels.getHeight() / 4, bottomY = levels.getBottom() - levels.getHeight() / 4;
    const auto nearEnd = levels.getRight() - 4;
    EXPECT_NE (probe.getPixel (nearEnd, topY), probe.getPixel (nearEnd, bottomY)) << "a full bar above an empty one";

    // The same pixel is read again without the selection, to show that the red came from the
    // outline and not from the box itself.
    c.selectionManager.deselectAll();
    fervaline_test::pumpFor (20);
    const auto unselected = fervaline_test::PixelProbe::ofComponent (body);
    EXPECT_FALSE (unselected.hasColourAt (1, body.getHeight() / 2, red, 40)) << "control: no outline";
    body.setLookAndFeel (nullptr);
}

// The window: "Plugin Rack: <name>", following a rename made in its own panel; the toggles
// store their settings and show or hide the panels; the bounds go to the window state and come
// back on reopening; closing marks the state closed by the user and deletes the window.
TEST_F (RackEditorWindowTest, TheWindowFollowsItsRackAndRemembersItsPlace)
{
    // Stored before the window opens, because the window reads its starting state from this
    // setting.
    GlobalFunctions::setUserSetting (RackEditorWindow::ioPanelsVisibleSetting, false);
    auto* window = openWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Plugin Rack: Verbs");
    auto* c = window->getRackContent();
    ASSERT_NE (c, nullptr);
    EXPECT_FALSE (c->inputsPanel.isVisible());
    EXPECT_EQ (c->filterEditor.getX(), 0) << "the canvas takes the whole width";
    EXPECT_FALSE (window->ioPanelsButton.getToggleState());

    // Hidden panels show the icon's outline, shown ones the filled icon: more of it drawn.
    auto inkOf = [] (juce::ShapeButton& b) { return fervaline_test::PixelProbe::ofComponent (b).countChangedPixels(); };
    const auto outlineInk = inkOf (window->ioPanelsButton);
    EXPECT_GT (outlineInk, 0);

    fervaline_test::MouseDriver (window->ioPanelsButton, &services).click (window->ioPanelsButton.getLocalBounds().getCentre().toFloat());
    EXPECT_GT (inkOf (window->ioPanelsButton), outlineInk);
    EXPECT_TRUE (c->inputsPanel.isVisible());
    EXPECT_TRUE (c->outputsPanel.isVisible());
    EXPECT_TRUE ((bool) GlobalFunctions::getUserSetting (RackEditorWindow::ioPanelsVisibleSetting));
    EXPECT_EQ (c->filterEditor.getX(), RackEditorContentComp::sidePanelWidth);

    fervaline_test::MouseDriver (window->detailPanelButton, &services).click (window->detailPanelButton.getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (c->detailPanel->isVisible());
    EXPECT_FALSE ((bool) GlobalFunctions::getUserSetting (RackEditorWindow::detailPanelVisibleSetting));
    // A second click brings the panel back, which the rename below needs.
    fervaline_test::MouseDriver (window->detailPanelButton, &services).click (window->detailPanelButton.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (c->detailPanel->isVisible());

    // Rename through the panel's "Name" row: the rack, then the title, with undo.
    fervaline_test::pumpFor (20);
    auto* panel = c->detailPanel->getPanel();
    ASSERT_NE (panel, nullptr);
    auto* nameRow = findRow<StringPropertyComp> (*panel, "Name");
    ASSERT_NE (nameRow, nullptr);
    // After this the rename is the only thing in the history, so a single undo must restore the
    // old name.
    edit->getUndoManager().clearUndoHistory();
    auto& box = nameRow->getTextBox();
    box.selectAll();
    fervaline_test::typeText (box, "Strings");
    // Return commits the text. The rack's name changes first and the title follows from it, so
    // each is waited for in turn.
    fervaline_test::pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return rack->name.get() == "Strings"; }));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return window->getName() == "Plugin Rack: Strings"; })) << window->getName();

    edit->getUndoManager().beginNewTransaction();
    edit->getUndoManager().undo();
    // The undo restores the name at once, whereas the title needs the message loop to run.
    EXPECT_EQ (rack->name.get(), "Verbs");
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return window->getName() == "Plugin Rack: Verbs"; })) << window->getName();

    // Bounds: moving stores them at once; closing and reopening comes back there.
    window->setBounds (130, 140, 640, 520);
    EXPECT_EQ (rack->windowState->rememberedBounds, juce::Rectangle<int> (130, 140, 640, 520));
    window->userTriedToCloseWindow();
    // The window is deleted later, from the message loop. From then on the old pointer is dead,
    // and it is replaced by the next openWindow.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return rack->windowState->window == nullptr; }));
    EXPECT_TRUE (rack->windowState->closedByUser);

    window = openWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (130, 140, 640, 520));
    EXPECT_TRUE (window->getRackContent()->inputsPanel.isVisible()) << "the stored setting";

    // Bounds off every display start at the default place.
    rack->windowState->window = nullptr;
    // Written only after the window is gone, because an open window stores its own bounds here.
    rack->windowState->rememberedBounds = { -50000, -50000, 640, 520 };
    window = openWindow();
    ASSERT_NE (window, nullptr);
    // The default place is not fixed by the test: it asks only for a spot on a display and at
    // least the minimum width.
    EXPECT_TRUE (VSTWindow::isOnScreen (window->getBounds())) << window->getBounds().toString();
    EXPECT_GE (window->getWidth(), RackEditorWindow::minimumWidth);
}

// The record that create answers is the state's own, owns the window (the window's half of the
// connection points back at it) and takes the window with it when it goes.
TEST_F (RackEditorWindowTest, CreateAnswersARecordThatOwnsTheWindow)
{
    auto& state = *rack->windowState;
    state.rememberedBounds = { 120, 130, 620, 480 };
    // Called directly, without the opener, so the test alone holds the record and decides when it
    // goes.
    auto record = RackEditorWindow::create (state);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (&record->getState(), &state);
    EXPECT_EQ (record->getEdit(), edit.get());

    // A SafePointer turns null when its component is deleted, which lets the last check see the
    // deletion without touching a dead window.
    juce::Component::SafePointer<RackEditorWindow> window (dynamic_cast<RackEditorWindow*> (record->getWindow()));
    ASSERT_NE (window.getComponent(), nullptr);
    EXPECT_EQ (window->rack, rack.get());
    EXPECT_EQ (window->getBounds(), state.rememberedBounds);
    EXPECT_EQ (window->getWindowConnection().master, record.get());
    EXPECT_TRUE (record->isShowing());

    record = nullptr;
    EXPECT_EQ (window.getComponent(), nullptr) << "the window goes with its record";
}

//==============================================================================
// A click on a rack block opens the rack's window, the side panels showing that instance.
TEST_F (RackEditorWindowTest, ClickingARackBlockOpensItsWindow)
{
    auto& drums = addInstance (track (0).getPluginList());
    PluginWindowState::setWindowOpener (&opener);
    // Declared before the block, so it is destroyed after it.
    SelectionManager selection;
    auto block = createFilterComponent (drums, selection);
    ASSERT_NE (dynamic_cast<RackFilterComponent*> (block.get()), nullptr);
    block->setBounds (0, 0, 60, 24);

    fervaline_test::MouseDriver mouse (*block, &services);
    mouse.click ({ 30.0f, 12.0f });
    mouse.click ({ 30.0f, 12.0f }, {}, 2);
    ASSERT_NE (rack->windowState->window, nullptr);
    auto* window = dynamic_cast<RackEditorWindow*> (rack->windowState->window->getWindow());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->rack, rack.get());

    auto* c = window->getRackContent();
    c->inputsPanel.setVisible (true);
    // Showing the panel does not lay out the content, so this gives it its place and size.
    c->resized();
    EXPECT_EQ (boxNames (c->inputsPanel).joinIntoString (","), "Drums");
}

//==============================================================================
/** The rack type panel over the fixture's rack. */
class RackTypePanelTest  : public RackEditorWindowTest
{
protected:
    // Looks the panel class up by the object, as a selection would, and so depends on the classes
    // registered in SetUp. It throws for the same reason as addInstance.
    SelectableClassWithPropertyPanel& panelClass()
    {
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (rack.get()));

        if (c == nullptr)
            throw std::runtime_error ("no panel class");

        return *c;
    }

    juce::String keys()
    {
        auto set = panelClass().createPropertySet ({ rack.get() });
        juce::StringArray k;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            const auto name = dynamic_cast<FilterPresetComponent*> (row.get()) != nullptr ? juce::String ("(presets)")
                                                                                          : row->getPropertyId().getText();
            k.add (name + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY) + ","
                   + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight));
        }

        return k.joinIntoString (" ");
    }

    // Setting a property is also how a button row is pressed. Buttons carry no value, hence the
    // empty default.
    void set (const PropertyId& id, const juce::var& value = {})
    {
        panelClass().setProperty ({ { rack.get() }, id, value, { edit.get(), &edit->getViewState() } });
    }
};

// The rows come in the order they were made, not by position: the presets are second although they
// sit at y = 7. The key of the "New Plugin" row is a translated text, so the expected string
// translates it too.
TEST_F (RackTypePanelTest, RowsInOrder)
{
    EXPECT_EQ (keys(), "Name@0,0,16,1 (presets)@0,7,8,1 New Input Channel@0,2,8,1 "
                       "Rename Input Channel<p>@0,3,8,1 Delete Input Channel<p>@0,4,8,1 New Output Channel@8,2,8,1 "
                       "Rename Output Channel<p>@8,3,8,1 Delete Output Channel<p>@8,4,8,1 "
                       + TRANS ("New Plugin") + "@27,0,5,3 Delete Rack@24,7,8,1");
}

// Deleting input 2 of 3 through its menu renumbers the wires of input 3; a dismissed menu and
// the MIDI pin change nothing; a new channel takes the name asked for.
TEST_F (RackTypePanelTest, ChannelButtonsAddRenameAndDeletePins)
{
    rack->addInput (-1, "third");
    ASSERT_EQ (rack->getInputNames().size(), 4) << "MIDI and three audio inputs";
    // A wire from input pin 3 with an empty id at both ends. Its source pin is what the deletion
    // has to renumber.
    rack->addConnection ({}, 3, {}, 1);
    // Gives -1 if the wire is gone, so a wire lost by the deletion is not mistaken for a
    // renumbered one.
    const auto wireFrom = [&] { return rack->getConnections().isEmpty() ? -1 : rack->getConnections()[0]->srcPin.get(); };
    ASSERT_EQ (wireFrom(), 3);

    services.addAnswer (0);
    set ("Delete Input Channel<p>");
    EXPECT_EQ (rack->getInputNames().size(), 4) << "dismissed";
    const auto menu = services.getLastMenu().describe();
    // Labels count from 1 with the MIDI pin included, while the answers are pin indexes: pin 3 is
    // shown as "4. third". The missing "1. " is therefore pin 0, the MIDI pin.
    EXPECT_FALSE (menu.contains ("1. ")) << "the MIDI pin is not offered: " << menu;
    EXPECT_TRUE (menu.contains ("4. third")) << menu;

    // Takes away pin 2. Four names become three, and the wire from pin 3 has to follow its channel
    // down to pin 2.
    services.addAnswer (2);
    set ("Delete Input Channel<p>");
    EXPECT_EQ (rack->getInputNames().size(), 3);
    EXPECT_EQ (wireFrom(), 2) << "input 3 became input 2";

    // Calls the handler directly with pin 0, as the menu does not offer it.
    RackFilterTypeSelectableClass::channelChosen (*rack, true, false, 0);
    EXPECT_EQ (rack->getInputNames().size(), 3) << "never the MIDI pin";

    services.addTextAnswer ("Sends");
    set ("New Output Channel");
    EXPECT_EQ (rack->getOutputNames()[rack->getOutputNames().size() - 1], "Sends");

    // Renaming asks twice, first for the channel and then for the text, and each answer has its
    // own queue. Pin 1 is the first audio output, after MIDI.
    services.addAnswer (1);
    services.addTextAnswer ("Main L");
    set ("Rename Output Channel<p>");
    EXPECT_EQ (rack->getOutputNames()[1], "Main L");
}

// "Delete Rack" asks first: cancelled, nothing changes; confirmed, the rack, its instances and
// its window go.
TEST_F (RackTypePanelTest, DeleteRackAsksAndTakesTheInstancesAndWindow)
{
    addInstance (track (0).getPluginList());
    ASSERT_NE (openWindow(), nullptr);

    // For a question, 0 is cancel and 1 is OK.
    services.addAnswer (0);
    set ("Delete Rack");
    EXPECT_EQ (edit->getRackList().getTypes().size(), 1) << "cancelled";
    EXPECT_NE (rack->windowState->window, nullptr);

    services.addAnswer (1);
    set ("Delete Rack");
    // The rack can still be asked about its window and instances here only because the fixture
    // holds a reference to it.
    EXPECT_TRUE (edit->getRackList().getTypes().isEmpty());
    EXPECT_EQ (rack->windowState->window, nullptr);
    EXPECT_TRUE (TrackTreeWatcher::findRackInstances (*rack).isEmpty());

    // Looks for the question by its title, so a deletion that went ahead without asking would
    // fail.
    bool asked = false;

    for (auto& item : services.getShownItems())
        asked = asked || item.title == TRANS ("Delete Plugin Rack");

    EXPECT_TRUE (asked);
}

// The handle starts its drag at 7 pixels from the press, not at 6; what it carries makes a new
// instance of the rack in the rack's Edit only.
TEST_F (RackTypePanelTest, TheDragHandleStartsAtSevenPixels)
{
    // Declared before the handle so that the parent outlives its child.
    DragOwner owner;
    owner.setBounds (0, 0, 300, 100);
    DragToCreateNewInstanceComp handle (*rack);
    owner.addAndMakeVisible (handle);
    handle.setBounds (10, 10, 120, 60);

    fervaline_test::MouseDriver mouse (handle, &services);
    // The points are in the handle's own coordinates. With the press at x = 20, x = 26 is 6 pixels
    // away and x = 27 is 7.
    mouse.down ({ 20.0f, 20.0f });
    mouse.drag ({ 26.0f, 20.0f });
    EXPECT_EQ (handle.getCurrentDrag(), nullptr) << "6 pixels";
    mouse.drag ({ 27.0f, 20.0f });
    ASSERT_NE (handle.getCurrentDrag(), nullptr) << "7 pixels";
    mouse.up ({ 27.0f, 20.0f });

    // The handle still has the drag after the button is let go, so what it carries can be examined
    // here.
    auto made = handle.getCurrentDrag()->getFilter (*edit, 0, true);
    auto* instance = dynamic_cast<RackFilter*> (made.get());
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getRackType(), rack.get());

    auto other = openEdit ("<EDIT/>", projectNumber, editFlags);
    EXPECT_EQ (handle.getCurrentDrag()->getFilter (*other, 0, true), nullptr) << "another Edit";
}

// A rack plug-in's panel holds the row that keeps its rack's window open; one without a rack
// type shows only its buttons and name.
TEST_F (RackTypePanelTest, ARackPluginsPanelKeepsItsWindowOpen)
{
    auto& drums = addInstance (track (0).getPluginList());
    auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (&drums));
    ASSERT_NE (c, nullptr);
    auto set = c->createPropertySet ({ &drums });
    bool hasShower = false;

    for (int i = 0; i < set.getNumComponents(); ++i)
        hasShower = hasShower || dynamic_cast<PluginWindowShower*> (set.getComponent (i).get()) != nullptr;

    EXPECT_TRUE (hasShower);

    // The type id names a rack that this Edit does not contain, so the plug-in loads but has no
    // rack type.
    auto& e = openEditFromXml ("<EDIT><TRACK name=\"T\" mediaId=\"1234/c\"><FILTER type=\"rack\" rackType=\"1234/77\"/></TRACK></EDIT>");
    // The rack belongs to the Edit that was just replaced, so the test lets go of it. TearDown
    // allows for the null.
    rack = nullptr;
    auto* missing = dynamic_cast<RackFilter*> (collectAudioTracks (e)[0]->getPluginList().getFilters()[0]);
    ASSERT_NE (missing, nullptr);
    ASSERT_EQ (missing->getRackType(), nullptr);
    auto missingSet = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (missing))->createPropertySet ({ missing });
    EXPECT_EQ (missingSet.getNumComponents(), 4) << "Delete, Enabled, Remap and Name";
}

// Bad input: a box whose instance leaves its track draws as the master's until the refresh
// removes it; empty and very long channel names lay out and draw.
TEST_F (RackEditorWindowTest, GoneInstancesAndOddChannelNamesAreHarmless)
{
    // Both names are set before the editor is built, so that its first layout already has to deal
    // with them.
    rack->renameInput (1, {});
    rack->renameInput (2, juce::String::repeatedString ("x", 10000));
    auto& drums = addInstance (track (0).getPluginList());
    auto& c = openContent();
    ASSERT_EQ (c.inputsPanel.instanceBoxes.size(), 1);
    auto& body = c.inputsPanel.instanceBoxes[0]->body;
    EXPECT_EQ (body.getOwnerName(), "Drums");

    // The box is still there after the removal, because the refresh has not run yet. In between it
    // has no track to name and falls back to the master's name and the default colour.
    drums.removeFromParent();
    EXPECT_EQ (body.getOwnerName(), "(" + TRANS ("Master") + ")");
    EXPECT_EQ (body.getOwnerColour(), defaultTrackColour);
    body.setLookAndFeel (&lookAndFeel);
    EXPECT_GT (fervaline_test::PixelProbe::ofComponent (body).countChangedPixels(), 0);
    body.setLookAndFeel (nullptr);

    // The refresh deletes the box, so body must not be used after this.
    settle();
    EXPECT_TRUE (c.inputsPanel.instanceBoxes.isEmpty());
    EXPECT_EQ (c.inputsPanel.pinNodules.size(), 3);
    c.setLookAndFeel (&lookAndFeel);
    EXPECT_GT (fervaline_test::PixelProbe::ofComponent (c).countChangedPixels(), 0);
}

namespace
{
    /** Headless services whose OK/Cancel question runs something while it is "up". */
    struct QuestionWithSideEffect  : public HeadlessApplicationServices
    {
        // Runs the side effect before answering, so the caller gets its answer in a world that has
        // already changed. Without one it behaves like the base class.
        bool showOkCancelBox (const juce::String& title, const juce::String& message,
                              const juce::String& ok, const juce::String& cancel) override
        {
            if (whileAsking)
                whileAsking();

            return HeadlessApplicationServices::showOkCancelBox (title, message, ok, cancel);
        }

        std::function<void()> whileAsking;
    };
}

// The Edit closed while the delete question is up: the answer "Delete" then does nothing.
TEST_F (RackTypePanelTest, DeleteRackLeavesARackWhoseEditWentWhileAsking)
{
    QuestionWithSideEffect asking;
    asking.addAnswer (1);
    // Ends the Edit in the middle of the call that asked the question. The rack itself survives
    // through the fixture's reference.
    asking.whileAsking = [this] { edit = nullptr; };
    auto* before = ApplicationServices::setInstance (&asking);

    auto& typeClass = panelClass();
    // Called directly and with an empty context, because set() would pass pointers to the Edit and
    // its view state, which are gone before the call returns.
    typeClass.setProperty ({ { rack.get() }, "Delete Rack", {}, {} });
    // The earlier services go back before the checks, so nothing later can reach the local object
    // after it is destroyed.
    ApplicationServices::setInstance (before);

    EXPECT_EQ (edit, nullptr);
    EXPECT_EQ (rack->getReferenceCount(), 1) << "only the test holds it; nothing was done to it";
    EXPECT_EQ (asking.getShownItems().size(), 1u);
}

// With the inputs linked, a left level of -6 dB sets both, and the right row shows it.
TEST_F (RackTypePanelTest, LinkedInputLevelsMoveTogether)
{
    auto& drums = addInstance (track (0).getPluginList());
    // The test depends on new instances having their inputs linked; unlinked, the right level
    // would have no reason to move.
    ASSERT_TRUE (drums.linkInputs);
    auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (&drums));
    ASSERT_NE (c, nullptr);
    c->setProperty ({ { &drums }, "Left Input Level", -6.0, { edit.get(), &edit->getViewState() } });
    EXPECT_FLOAT_EQ (drums.leftInputGain->getCurrentValue(), -6.0f);
    EXPECT_FLOAT_EQ (drums.rightInputGain->getCurrentValue(), -6.0f);
    // The row answers with text. getDoubleValue reads the number at its start, so a unit after it
    // does no harm.
    EXPECT_DOUBLE_EQ (c->getProperty ({ { &drums }, "Right Input Level", { edit.get(), &edit->getViewState() } }).toString().getDoubleValue(), -6.0);

    // The row takes the chosen entry's text, which is translated, and turns it into the pin number
    // -1.
    c->setProperty ({ { &drums }, "Left Input Goes to:", TRANS ("<none>"), { edit.get(), &edit->getViewState() } });
    EXPECT_EQ (drums.leftTo.get(), -1) << "the none entry";
}
