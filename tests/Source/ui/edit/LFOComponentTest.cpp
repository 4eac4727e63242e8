/*
 * Drives the LFO blocks, the connectors between them, the new-LFO button and plug-in blocks
 * through their own mouse, drag and menu entry points, then checks the model rather than the
 * screen alone. A typical test adds LFOs with distinct waves, performs a gesture, lets the window
 * catch up through update(), and compares the list's waves or a parameter's LFO. Rows may replace
 * their components when an LFO list changes, so blocks and connectors are fetched again through
 * rowOf() after such a change. Many tests pair a refusal with a control case that must succeed, so
 * a gesture that does nothing at all cannot pass.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/edit/LFOComponent.h"
#include "ui/edit/LFOConnectorComponent.h"
#include "ui/edit/NewLFOGenerator.h"
#include "ui/edit/StripWindowItemVisibilityPanel.h"
#include "ui/plugins/FilterComponent.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/LFOSelectableClass.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFOList.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** An edit window over a marker track and tracks "a" (with a volume plug-in) and "b"; LFOs are
    added on request. */
class LFOComponentTest  : public EditWindowTest
{
protected:
    void SetUp() override
    {
        // The fixture has to be set up before open() can load an Edit into it. A fatal failure of
        // the ASSERTs below makes GoogleTest skip the test body, so the tests use a and b without
        // checking them.
        EditWindowTest::SetUp();
        open ("<EDIT><MARKERTRACK mediaId=\"1234/m\"/>" + track ("a", "<FILTER type=\"volume\"/>", "height=\"60\"") + track ("b", {}, "height=\"60\"") + "</EDIT>");
        a = trackNamed ("a");
        b = trackNamed ("b");
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
    }

    // Gives the first track with that name in collectAllTracks order, or nullptr when there is
    // none.
    Track* trackNamed (const juce::String& name) const
    {
        for (auto* t : collectAllTracks (*edit))
            if (t->getName() == name)
                return t;

        return nullptr;
    }

    // Looks the row up at each call instead of caching it. The check is an EXPECT because ASSERT
    // macros return void and cannot be used in a function that returns a reference.
    TrackComponent& rowOf (Track* t)
    {
        auto* row = stack().findTrackComponentFor (t);
        EXPECT_NE (row, nullptr);
        return *row;
    }

    // Appends: the index is the current list size, or 0 while the track has no list yet. The wave
    // is written without an undo manager, so it adds no undo action. The update() at the end lets
    // the caller fetch the new block from the row straight away.
    LFO* addLFO (Track* t, float wave)
    {
        auto* lfo = t->addNewLFO (t->getLFOList() != nullptr ? t->getLFOList()->size() : 0, nullptr);
        lfo->state.setProperty (IDs::wave, wave, nullptr);
        update();
        return lfo;
    }

    // Lists the waves in list order, which lets a test read the order of the LFOs from one
    // comparison. A track without a list gives an empty array, the same as an empty list would.
    juce::Array<float> wavesOf (Track* t) const
    {
        juce::Array<float> waves;

        if (auto* list = t->getLFOList())
            for (auto* lfo : list->getLFOs())
                waves.add (lfo->wave.get());

        return waves;
    }

    // Drops the block on the connector as the drag-and-drop container would.
    void dropOnConnector (LFOComponent& block, LFOConnectorComponent& connector)
    {
        juce::DragAndDropTarget::SourceDetails d (AutomationDragDropTarget::dragDescription, &block, {});
        // A failing ASSERT here leaves only this helper; the calling test goes on and fails at its
        // next comparison.
        ASSERT_TRUE (connector.isInterestedInDragSource (d));
        // The enter must come before the drop, because a connector acts only on a drop it was
        // highlighted for.
        connector.itemDragEnter (d);
        connector.itemDropped (d);
        update();
        // Closing the step here keeps two drops in a row from merging into one undo transaction.
        closeUndoStep();
    }

    void closeUndoStep()
    {
        // The transaction is closed by a timer, so messages have to be pumped until it fires. A
        // count of zero actions shows that a new, empty transaction has begun and that later
        // changes will be undone separately.
        edit->startUndoTransactionTimer();
        EXPECT_TRUE (pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    // Plain observers of tracks that belong to the open Edit; SetUp() fills them.
    Track* a = nullptr;
    Track* b = nullptr;
};

//==============================================================================
TEST_F (LFOComponentTest, ClickingABlockSelectsItsLFOAndThePaneShowsTheLFOPanel)
{
    // Declared before the pane, so it is destroyed after it and the panel classes stay registered
    // while the pane exists.
    SelectableClass::Registrations registrations;
    registerPropertyPanelClasses (registrations);
    DetailComponentHolder pane (*selection);
    pane.setBounds (0, 0, 1000, 300);

    auto* lfo = addLFO (a, 0.0f);
    auto& row = rowOf (a);
    ASSERT_EQ (row.getNumLFOComponents(), 1);
    // One LFO gives two connectors, the places before and after it.
    ASSERT_EQ (row.getNumLFOConnectors(), 2);
    auto* block = row.getLFOComponent (0);
    ASSERT_TRUE (block->isVisible());
    ASSERT_FALSE (block->getBounds().isEmpty());
    EXPECT_EQ (block->getLFO(), lfo);

    // The control: with the track selected the pane shows something else.
    selection->selectOnly (a);
    // The pane learns of a selection change through posted messages, so these must be delivered
    // before it is examined.
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (dynamic_cast<LFOSelectableClass*> (SelectableClass::findClassFor (selection->getSelectedObject (0))), nullptr);

    MouseDriver (*block, &services).click (block->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (selection->getNumObjectsSelected(), 1);
    EXPECT_TRUE (selection->isSelected (lfo));
    EXPECT_TRUE (block->isShownSelected());
    ASSERT_NE (pane.getPanel(), nullptr);
    EXPECT_NE (dynamic_cast<LFOSelectableClass*> (SelectableClass::findClassFor (lfo)), nullptr);
    // Finding the "Wave" property shows that the pane really built the LFO's properties, beyond
    // the right class being registered for it.
    EXPECT_NE (pane.getPanel()->getPropertySet().findComponent ("Wave"), nullptr);
}

TEST_F (LFOComponentTest, ARowHasABlockPerLFOAndOneConnectorMoreEvenWithout)
{
    // Even an empty row needs its one connector, as the place where a first LFO can be dropped.
    EXPECT_EQ (rowOf (b).getNumLFOComponents(), 0);
    EXPECT_EQ (rowOf (b).getNumLFOConnectors(), 1);

    addLFO (b, 1.0f);
    addLFO (b, 2.0f);
    auto& row = rowOf (b);
    ASSERT_EQ (row.getNumLFOComponents(), 2);
    ASSERT_EQ (row.getNumLFOConnectors(), 3);

    // A connector's index is the list position at which a dropped LFO is inserted: 0 before the
    // first block, 2 after the second.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (row.getLFOConnector (i)->getIndex(), i);

    // An unchanged list keeps the blocks.
    auto* first = row.getLFOComponent (0);
    // Comparing pointers shows that the same component survived, where equal counts would also
    // hold for a rebuilt row.
    update();
    row.updateLFOComponents();
    EXPECT_EQ (row.getLFOComponent (0), first);
}

TEST_F (LFOComponentTest, DroppingABlockOnAConnectorMovesItsLFOThere)
{
    for (float w : { 0.0f, 1.0f, 2.0f })   // A, B, C told apart by their waves
        addLFO (a, w);

    // A onto connector 2: A's old place is below 2, so it lands at 1.
    dropOnConnector (*rowOf (a).getLFOComponent (0), *rowOf (a).getLFOConnector (2));
    // Taking A out of 0, 1, 2 leaves 1, 2; connector 2 then means index 2 - 1 = 1, which gives 1,
    // 0, 2.
    EXPECT_EQ (wavesOf (a), juce::Array<float> ({ 1.0f, 0.0f, 2.0f }));

    // C onto connector 0.
    dropOnConnector (*rowOf (a).getLFOComponent (2), *rowOf (a).getLFOConnector (0));
    // The source index 2 is not below the target 0, so no shift applies: 2 goes in front of 1, 0.
    EXPECT_EQ (wavesOf (a), juce::Array<float> ({ 2.0f, 1.0f, 0.0f }));

    // Across tracks, into the middle of b's one LFO, then the last one of a's out: LFOS goes.
    addLFO (b, 7.0f);
    // Between tracks nothing is removed from the target list, so the connector's index is used as
    // it is: 2 enters b at 0, ahead of 7.
    dropOnConnector (*rowOf (a).getLFOComponent (0), *rowOf (b).getLFOConnector (0));
    EXPECT_EQ (wavesOf (b), juce::Array<float> ({ 2.0f, 7.0f }));
    EXPECT_EQ (wavesOf (a), juce::Array<float> ({ 1.0f, 0.0f }));

    // Each drop takes a's first block. Wave 1 goes behind b's two LFOs at 2, then wave 0, now a's
    // first, goes behind three at 3. The rows are fetched anew for the second drop because the
    // first one changed both lists.
    dropOnConnector (*rowOf (a).getLFOComponent (0), *rowOf (b).getLFOConnector (2));
    dropOnConnector (*rowOf (a).getLFOComponent (0), *rowOf (b).getLFOConnector (3));
    EXPECT_EQ (wavesOf (b), juce::Array<float> ({ 2.0f, 7.0f, 1.0f, 0.0f }));
    // A list that loses its last LFO is removed from the track's state instead of staying behind
    // as an empty node.
    EXPECT_FALSE (a->state.getChildWithName (IDs::LFOS).isValid());
    EXPECT_EQ (rowOf (a).getNumLFOComponents(), 0);
    EXPECT_EQ (rowOf (b).getNumLFOComponents(), 4);

    // One undo step per drop: the last move goes back.
    edit->getUndoManager().undo();
    update();
    EXPECT_EQ (wavesOf (a), juce::Array<float> ({ 0.0f }));
}

TEST_F (LFOComponentTest, ConnectorsTakeOnlyLFODragsAndNoneOnMarkerTracks)
{
    addLFO (a, 0.0f);
    auto& block = *rowOf (a).getLFOComponent (0);
    auto& connector = *rowOf (a).getLFOConnector (1);

    // The source is a genuine LFO block, so a refusal can only come from the description text.
    juce::DragAndDropTarget::SourceDetails other ("someOtherDrag", &block, {});
    EXPECT_FALSE (connector.isInterestedInDragSource (other));

    // Outside a drag the connector lets clicks through.
    EXPECT_FALSE (connector.hitTest (1, 1));

    // A marker track's connector never lights up and takes nothing.
    Track* markers = nullptr;

    // Marker tracks are recognised by the order of the kinds, with everything up to
    // timecodeMarkerTrackKind counted; the last match is kept.
    for (auto* t : collectAllTracks (*edit))
        if (t->getKind() <= Track::timecodeMarkerTrackKind)
            markers = t;

    ASSERT_NE (markers, nullptr);
    // Built directly rather than taken from a row, so the test does not depend on marker tracks
    // having rows with connectors.
    LFOConnectorComponent markerConnector (*edit, markers, 0);
    juce::DragAndDropTarget::SourceDetails d (AutomationDragDropTarget::dragDescription, &block, {});
    markerConnector.itemDragEnter (d);
    EXPECT_FALSE (markerConnector.isDragOver());
    markerConnector.itemDropped (d);
    EXPECT_EQ (wavesOf (a).size(), 1);
    EXPECT_EQ (markers->getLFOList(), nullptr);

    // The control: an ordinary track's connector does light up.
    connector.itemDragEnter (d);
    EXPECT_TRUE (connector.isDragOver());
    EXPECT_TRUE (connector.hitTest (1, 1));
    connector.itemDragExit (d);
    EXPECT_FALSE (connector.isDragOver());
}

TEST_F (LFOComponentTest, ABlockLinksToAParameterUnlessItIsItsOwnOrHasACurve)
{
    auto* lfo = addLFO (a, 0.0f);
    auto& block = *rowOf (a).getLFOComponent (0);
    auto* volume = a->getVolumeAndPanFilter()->getVolumeParameter();
    auto* pan = a->getVolumeAndPanFilter()->getPanParameter();

    // Counts exact matches among all items shown so far in the test, so the expected 1 catches a
    // repeated warning as well as an absent one.
    auto warnings = [this] (const juce::String& text)
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == "warning" && item.title == "Error" && item.text == text;

        return n;
    };

    // Its own parameter.
    block.setParameter (*lfo->frequencyParam);
    EXPECT_EQ (warnings ("You can't assign LFOs to themselves"), 1);
    EXPECT_EQ (lfo->frequencyParam->getLFO(), nullptr);

    // A parameter with automation points.
    pan->getCurve().addPoint (1.0, 0.5f, 0.0f);
    // A single point is enough for the parameter to count as controlled by a curve.
    block.setParameter (*pan);
    EXPECT_EQ (warnings ("This parameter can not be controlled by a LFO, it is already being controlled by an automation curve"), 1);
    EXPECT_EQ (pan->getLFO(), nullptr);

    // The control: a free parameter takes the LFO.
    block.setParameter (*volume);
    EXPECT_EQ (volume->getLFO(), lfo);
    EXPECT_EQ (block.getModulatedPluginIds(), juce::Array<ProjectItemID> ({ a->getVolumeAndPanFilter()->getID() }));

    // Dropped on, the block offers the LFO's own parameters: item 6 is the frequency.
    services.addAnswer (6);
    EXPECT_EQ (block.getDropParameter().get(), lfo->frequencyParam);
    services.addAnswer (0);
    EXPECT_EQ (block.getDropParameter(), nullptr);
}

TEST_F (LFOComponentTest, TheMenuTogglesEnabledAndDeletesAndTheCrossShowsWhileDisabled)
{
    SelectableUpdateTimer::getInstance();   // the program's start makes the change notices' timer
    auto* lfo = addLFO (a, 4.0f);
    auto& block = *rowOf (a).getLFOComponent (0);
    block.setSize (20, 20);

    // Builds the menu anew at each call so that the text follows the current state. The menu stays
    // in a local variable because the iterator refers to it and must not outlive it.
    auto firstItemText = [&block]
    {
        const auto menu = block.createMenu();
        juce::PopupMenu::MenuItemIterator it (menu);
        return it.next() ? it.getItem().text : juce::String();
    };

    // How much redder than green the block is on its diagonal, clear of the wave icon's middle.
    auto redness = [&block]
    {
        // Grey pixels give a difference of 0 whatever their brightness, so the value reacts to the
        // red cross and hardly to the block's shading. The checks compare with the value measured
        // while enabled: more than 40 above it means the cross is there, less than 20 above it
        // means it is gone.
        auto c = block.createComponentSnapshot (block.getLocalBounds()).getPixelAt (4, 4);
        return (int) c.getRed() - (int) c.getGreen();
    };

    EXPECT_EQ (firstItemText(), "Disable");
    const int enabledRedness = redness();

    block.performMenuItem (LFOComponent::enableID);
    EXPECT_EQ (lfo->enabled.get(), 0.0f);
    EXPECT_EQ (firstItemText(), "Enable");
    EXPECT_TRUE (pumpUntil ([&] { return redness() > enabledRedness + 40; }));   // the block hears of it a moment later

    // Item 0, a dismissed menu, must leave the state alone; toggling on it would turn the LFO back
    // on.
    block.performMenuItem (0);
    EXPECT_EQ (lfo->enabled.get(), 0.0f);

    block.performMenuItem (LFOComponent::enableID);
    EXPECT_EQ (lfo->enabled.get(), 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return redness() < enabledRedness + 20; })) << redness() << " vs " << enabledRedness;   // the cross goes

    block.performMenuItem (LFOComponent::deleteID);
    update();
    EXPECT_EQ (a->getLFOList(), nullptr);
    EXPECT_EQ (rowOf (a).getNumLFOComponents(), 0);
}

//==============================================================================
// The item panel's new-LFO button: how a user makes an LFO.
TEST_F (LFOComponentTest, TheNewLFOButtonStartsItsDragBeyondTwoPixelsAndExplainsItselfWhenClicked)
{
    auto& panel = window->getItemPanel();
    auto& button = panel.getNewLFOButton();
    const int w = panel.getWidth();
    ASSERT_GT (w, 100);
    // The two parts are rounded separately, as the layout does. At a width of 102 they give 20 +
    // 23 = 43, while rounding 0.43 * 102 = 43.86 once would give 44.
    EXPECT_EQ (button.getX(), juce::roundToInt (0.2 * w) + juce::roundToInt (0.23 * w));
    EXPECT_EQ (button.getWidth(), juce::roundToInt (0.14 * w));
    EXPECT_TRUE (button.isVisible());

    MouseDriver mouse (button, &services);
    mouse.down ({ 5, 5 });
    // From x = 5 to 7 is a distance of exactly 2, which is not yet a drag; 8 makes it 3.
    mouse.drag ({ 7, 5 });
    EXPECT_FALSE (button.hasStartedDrag());
    mouse.drag ({ 8, 5 });
    EXPECT_TRUE (button.hasStartedDrag());
    mouse.up ({ 8, 5 });

    mouse.click ({ 5, 5 });
    int bubbles = 0;
    for (auto& item : services.getShownItems())
        bubbles += item.kind == "bubble" && item.text == "To create a new LFO, drag this button onto a track";
    // The total covers both gestures, so it also shows that releasing the earlier drag did not
    // bring up the bubble.
    EXPECT_EQ (bubbles, 1);
}

TEST_F (LFOComponentTest, ANewLFODroppedOnAConnectorIsMadeAtItsPlace)
{
    addLFO (a, 1.0f);
    addLFO (a, 2.0f);
    // Separates the LFOs added above from the drop, which would otherwise share an undo
    // transaction with them.
    closeUndoStep();
    // The var holds the drag object by reference count, so the same details can serve several
    // drops.
    const juce::var newLFO (new NewLFODrag());
    ASSERT_NE (getLFODragSource (newLFO), nullptr);
    EXPECT_EQ (getLFODragSource (juce::var ("automatableParamDrag")), nullptr);
    EXPECT_EQ (getLFODragSource (juce::var()), nullptr);

    auto& connector = *rowOf (a).getLFOConnector (1);
    juce::DragAndDropTarget::SourceDetails d (newLFO, &window->getItemPanel().getNewLFOButton(), {});
    ASSERT_TRUE (connector.isInterestedInDragSource (d));
    connector.itemDragEnter (d);
    connector.itemDropped (d);
    update();
    closeUndoStep();

    ASSERT_EQ (wavesOf (a).size(), 3);
    // The old waves now stand at 0 and 2, so the new LFO took index 1, the index of its connector.
    EXPECT_EQ (wavesOf (a)[0], 1.0f);
    EXPECT_EQ (wavesOf (a)[2], 2.0f);
    EXPECT_EQ (rowOf (a).getNumLFOComponents(), 3);

    // A track without LFOs gets its LFOS node; one undo takes both away.
    auto& onB = *rowOf (b).getLFOConnector (0);
    onB.itemDragEnter (d);
    onB.itemDropped (d);
    update();
    ASSERT_NE (b->getLFOList(), nullptr);
    EXPECT_EQ (b->getLFOList()->size(), 1);
    closeUndoStep();
    edit->getUndoManager().undo();
    update();
    EXPECT_FALSE (b->state.getChildWithName (IDs::LFOS).isValid());

    // A drop that was not highlighted (no enter first) makes nothing. The row made its
    // connectors anew when the LFOs changed: the one dropped on before is gone.
    auto* connectorNow = rowOf (b).getLFOConnector (0);
    ASSERT_NE (connectorNow, nullptr);
    connectorNow->itemDropped (d);
    EXPECT_EQ (b->getLFOList(), nullptr);
}

TEST_F (LFOComponentTest, ANewLFODroppedOnAPluginBlockModulatesTheChosenParameter)
{
    auto* filter = a->getVolumeAndPanFilter();
    auto block = createFilterComponent (*filter, *selection);
    const juce::var newLFO (new NewLFODrag());
    // No source component is given: the description alone has to identify a new-LFO drag.
    juce::DragAndDropTarget::SourceDetails d (newLFO, nullptr, {});

    // Outside a track (the master chain) a block takes no new LFO.
    EXPECT_FALSE (block->isInterestedInDragSource (d));
    block->setTrack (a);
    ASSERT_TRUE (block->isInterestedInDragSource (d));
    block->itemDragEnter (d);
    EXPECT_TRUE (block->isShowingDropOver());

    // The parameter menu's first parameter item is the volume (ids start at quickControlBaseID).
    services.addAnswer (FilterComponent::quickControlBaseID);
    block->itemDropped (d);
    EXPECT_FALSE (block->isShowingDropOver());
    ASSERT_NE (a->getLFOList(), nullptr);
    ASSERT_EQ (a->getLFOList()->size(), 1);
    auto* lfo = a->getLFOList()->getLFOs()[0];
    // The LFO is created on the block's track and attached to the chosen parameter in one drop,
    // then selected.
    EXPECT_EQ (filter->getAutomatableParameter (0)->getLFO(), lfo);
    EXPECT_TRUE (selection->isSelected (lfo));

    // Dismissing the menu leaves the new LFO unattached at the end.
    services.addAnswer (0);
    block->itemDragEnter (d);
    block->itemDropped (d);
    EXPECT_EQ (a->getLFOList()->size(), 2);
    // Checks each parameter, since an attachment to any of them would mean that the dismissed menu
    // was treated as a choice.
    for (int i = 0; i < filter->getNumAutomatableParameters(); ++i)
        EXPECT_NE (filter->getAutomatableParameter (i)->getLFO(), a->getLFOList()->getLFOs()[1]);
}

TEST_F (LFOComponentTest, AHoveredConnectorGlowsBrightestInItsMiddle)
{
    auto& connector = *rowOf (a).getLFOConnector (0);
    connector.setSize (40, 10);

    auto alphaAt = [&connector] (int x)
    {
        // The image starts fully transparent, so any alpha found comes from the connector's own
        // painting.
        juce::Image image (juce::Image::ARGB, 40, 10, true);
        juce::Graphics g (image);
        connector.paintEntireComponent (g, false);
        return (int) image.getPixelAt (x, 5).getAlpha();
    };

    // The control: not hovered, nothing is drawn.
    EXPECT_EQ (alphaAt (20), 0);

    juce::DragAndDropTarget::SourceDetails d (juce::var (new NewLFODrag()), nullptr, {});
    connector.itemDragEnter (d);
    ASSERT_TRUE (connector.isDragOver());
    const int middle = alphaAt (20);
    EXPECT_GT (middle, 150);
    // The points mirror each other around x = 20: at 10 and 30 the glow is weaker than in the
    // middle, and at 2 and 38 it has faded out completely.
    EXPECT_LT (alphaAt (10), middle);
    EXPECT_LT (alphaAt (30), middle);
    EXPECT_EQ (alphaAt (2), 0);
    EXPECT_EQ (alphaAt (38), 0);
}

TEST_F (LFOComponentTest, DropsBetweenTwoEditsWindowsChangeNothing)
{
    auto* lfo = addLFO (a, 3.0f);
    auto other = openEdit ("<EDIT>" + track ("o", "<FILTER type=\"volume\"/>") + "</EDIT>", projectNumber);
    Track* o = nullptr;

    for (auto* t : collectAllTracks (*other))
        o = t;

    ASSERT_NE (o, nullptr);
    auto* foreignVolume = o->getVolumeAndPanFilter()->getVolumeParameter();

    // A block onto another Edit's connector, and onto a parameter of that Edit.
    LFOConnectorComponent foreignConnector (*other, o, 0);
    juce::DragAndDropTarget::SourceDetails d (AutomationDragDropTarget::dragDescription, rowOf (a).getLFOComponent (0), {});
    foreignConnector.itemDragEnter (d);
    foreignConnector.itemDropped (d);
    // Both sides are checked, since a half-done move could take the LFO from its own track without
    // adding it to the other.
    EXPECT_EQ (o->getLFOList(), nullptr);
    EXPECT_EQ (wavesOf (a), juce::Array<float> ({ 3.0f }));

    // This parameter has no curve and is not the LFO's own, so only its belonging to another Edit
    // can be the reason for the refusal.
    rowOf (a).getLFOComponent (0)->setParameter (*foreignVolume);
    EXPECT_EQ (foreignVolume->getLFO(), nullptr);

    // The control: its own Edit's parameter takes it.
    rowOf (a).getLFOComponent (0)->setParameter (*a->getVolumeAndPanFilter()->getVolumeParameter());
    EXPECT_EQ (a->getVolumeAndPanFilter()->getVolumeParameter()->getLFO(), lfo);
}

TEST (LFOComponentIcons, EveryWaveHasAnIconAndOthersNone)
{
    // 3.4 stands for a value between two waves, which must still give an icon.
    for (float w : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 3.4f })
    {
        SCOPED_TRACE (w);
        EXPECT_FALSE (LFOComponent::getWavePath (w).isEmpty());
    }

    // Converting NaN or infinity to an integer is undefined in C++, so such values must be ruled
    // out before a wave is used as an index or case. -1 and 9 are the whole numbers just outside
    // the range.
    for (float w : { -1.0f, 9.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (w);
        EXPECT_TRUE (LFOComponent::getWavePath (w).isEmpty());
    }
}

} // namespace fervaline_test
