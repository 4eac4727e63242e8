/*
 * Draws a rack as a canvas with a box for each plug-in, wires between pins, and the rack's own
 * pins down its left and right sides. Boxes and wires are kept by two lists that follow the rack's
 * ValueTree, so position flows through the state: a drag writes x and y as fractions, and
 * parentSizeChanged() turns them back into bounds. Boxes are made and placed before wires, since
 * wires depend on the boxes' pins; findNodule() leads from a plug-in's ID and a pin number to the
 * pin. Drops pass through FilterDropTargetBase, which resolves the plug-in before filterDropped()
 * adds it to the rack.
 */
#include "RackFilterEditor.h"
#include "RackPinNaming.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/FilterDragSource.h"
#include "ui/plugins/PluginWindowBase.h"
#include "ui/propertypanels/PropertyPanelHelpers.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace RackEditorClasses
{

namespace
{
    // Plain, non-owning pointers: each canvas adds itself at the end of its constructor and takes
    // itself out first thing in its destructor.
    juce::Array<RackFilterEditor*>& openEditors()
    {
        static juce::Array<RackFilterEditor*> editors;
        return editors;
    }

    /** A stored fraction as a file may hold it: missing, NaN or out of range become 0..1. */
    double readFraction (const juce::ValueTree& v, const juce::Identifier& id)
    {
        const double f = v[id];
        // The finite test has to come before the clamp, because NaN fails both of jlimit's
        // comparisons and would pass through. An infinite value also becomes 0, while 1.7 becomes
        // 1.
        return std::isfinite (f) ? juce::jlimit (0.0, 1.0, f) : 0.0;
    }

    /** The fraction of the free room a position stands for; 0 when there is no room. */
    double toFraction (int position, int room)
    {
        // Position 150 in a room of 600 gives 0.25, and position -20 gives 0. The room is zero or
        // negative when a box is as large as the canvas or larger.
        return room > 0 ? juce::jlimit (0.0, 1.0, (double) position / (double) room) : 0.0;
    }
}

//==============================================================================
bool FilterDropTargetBase::isInterestedInDragSource (const SourceDetails& d)
{
    return FilterDragSource::fromDescription (d.description) != nullptr;
}

void FilterDropTargetBase::itemDragEnter (const SourceDetails& d)
{
    const bool interested = isInterestedInDragSource (d);

    // std::exchange returns the old flag, so the target is repainted only when the highlight
    // really changes.
    if (std::exchange (dragOver, interested) != interested)
        repaintTarget();
}

void FilterDropTargetBase::itemDragExit (const SourceDetails&)
{
    if (std::exchange (dragOver, false))
        repaintTarget();
}

void FilterDropTargetBase::itemDropped (const SourceDetails& d)
{
    // JUCE sends no itemDragExit after a drop, so the highlight is cleared here, ahead of the
    // early return.
    dragOver = false;
    repaintTarget();

    auto* source = FilterDragSource::fromDescription (d.description);
    // This base is not a component itself; the cast finds the component that the implementing
    // class also is.
    auto* component = dynamic_cast<juce::Component*> (this);

    if (source == nullptr || component == nullptr)
        return;

    // The counted reference and the copied position outlive this call, which the drag details need
    // not do when the answer comes later.
    juce::ReferenceCountedObjectPtr<FilterDragSource> keep (source);
    const auto at = d.localPosition;

    // A source that asks which plug-in to make answers on a later message.
    FilterDragSource::runDrop (*component, *source, [this, keep, component, at]
    {
        // A source that yields no plug-in ends the drop quietly; one that yields a plug-in racks
        // refuse shows the bubble and leaves the rack as it was.
        if (auto filter = keep->getFilter (getEdit(), 0, true))
        {
            if (! filter->allowedInRacks())
                GlobalFunctions::showBubbleMessageAt (TRANS ("This type of filter isn't allowed inside a rack!"),
                                                      component, component->getLocalBounds(), 0);
            else
                filterDropped (*filter, at.x, at.y);
        }
    });
}

void FilterDropTargetBase::repaintTarget()
{
    if (auto* c = dynamic_cast<juce::Component*> (this))
        c->repaint();
}

//==============================================================================
FilterComp::FilterComp (AudioFilter& filter, RackFilterType& r, const juce::ValueTree& v, SelectionManager& sm)
    : state (v), rack (&r), filterID (filter.getID())
{
    // Putting the MIDI name at index 0 makes audio channel k pin k + 1, so a plug-in with two
    // input channels has input pins 0, 1 and 2. The pin loops below rely on this when they treat
    // index 0 as MIDI.
    filter.getChannelNames (&inputNames, &outputNames);
    inputNames.insert (0, TRANS ("MIDI input"));
    outputNames.insert (0, TRANS ("MIDI output"));
    pinMargin = computePinMargin (inputNames.size(), outputNames.size());

    block = createFilterComponent (filter, sm);
    addAndMakeVisible (*block);
    block->setMouseDragListener (this);

    for (int i = 0; i < inputNames.size(); ++i)
        addAndMakeVisible (nodules.add (new ConnectionNodule (r, inputNames[i], i, true, i == 0, false, filter.getID())));

    for (int i = 0; i < outputNames.size(); ++i)
        addAndMakeVisible (nodules.add (new ConnectionNodule (r, outputNames[i], i, false, i == 0, false, filter.getID())));

    // Comes last because setting the bounds runs resized(), which needs the margin, the block and
    // the pins. There is no parent yet, so the box is sized from the display until the canvas
    // refreshes its children.
    parentSizeChanged();
}

FilterComp::~FilterComp()
{
    // Unhooked first, so that no mouse callback can reach a box that is being torn down.
    if (block != nullptr)
        block->setMouseDragListener (nullptr);
}

int FilterComp::computePinMargin (int numInputPins, int numOutputPins)
{
    // The margin grows with the busier side: up to three pins give 4, five give 16 and eight give
    // 34.
    return 4 + 6 * juce::jmax (0, juce::jmax (numInputPins, numOutputPins) - 3);
}

juce::Point<int> FilterComp::computeSize (int W, int H, int margin)
{
    // A quarter of the canvas height, held between 2 * margin + 2 and 2 * margin + 60. With a
    // margin of 16 that is 34 to 92, so a canvas 400 high gives 92 and one 120 high gives 34.
    const int height = H / 4 < 2 * margin + 2 ? 2 * margin + 2 : juce::jmin (H / 4, 2 * margin + 60);
    return { juce::jlimit (40, 128, W / 6), height };
}

void FilterComp::parentSizeChanged()
{
    // Without a parent the main display's area; a machine without a display has none.
    juce::Rectangle<int> area;

    if (auto* parent = getParentComponent())
        area = parent->getLocalBounds();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    const int W = area.getWidth(), H = area.getHeight();
    const auto size = computeSize (W, H, pinMargin);
    // The fraction is of the room left beside the box and not of the whole canvas, so places scale
    // with the window. A box already 100 wide on a canvas of 600 with x at 0.5 lands at 250.
    const int x = juce::roundToInt ((W - getWidth()) * readFraction (state, IDs::x));
    const int y = juce::roundToInt ((H - getHeight()) * readFraction (state, IDs::y));
    setBounds (x, y, size.x, size.y);
}

void FilterComp::resized()
{
    const int w = getWidth(), h = getHeight();
    const int bw = juce::jmax (30, w - 2 * blockInset);
    // The block keeps at least 70% of the height however large the margin is. With a height of 92
    // and a margin of 16, 0.7 gives 64 and the margins would leave 60, so it is 64 high.
    const int bh = juce::jmax (juce::roundToInt (0.7 * h), h - 2 * pinMargin);
    block->setBounds ((w - bw) / 2, (h - bh) / 2, bw, bh);

    for (auto* n : nodules)
    {
        const int count = n->isInput ? inputNames.size() : outputNames.size();
        // Pins divide the height, less 4 pixels at each end, into count + 1 equal gaps: three pins
        // in a height of 92 sit at 25, 46 and 67.
        const int y = 4 + juce::roundToInt ((h - 8) * (n->pin + 1) / (double) (count + 1));
        const int x = n->isInput ? 9 : w - 9;
        n->setPinPosition (x - 2, y, w / 2, h / 2);
    }
}

// Only the block and the pins catch the mouse. The empty parts of the box let it through to the
// canvas or a wire underneath.
bool FilterComp::hitTest (int x, int y)
{
    for (auto* c : getChildren())
        if (c->isVisible() && c->getBounds().contains (x, y)
             && c->hitTest (x - c->getX(), y - c->getY()))
            return true;

    return false;
}

void FilterComp::blockMouseDown (FilterComponent&, int x, int y)
{
    mouseDownPos = { x, y };
    positionAtMouseDown = getPosition();
    draggedOut = false;
    toFront (false);
}

void FilterComp::blockMouseDrag (FilterComponent& b, int x, int y)
{
    auto* canvas = getParentComponent();

    if (draggedOut || canvas == nullptr)
        return;

    // The mouse position is relative to the block, which moves along with the box, so the offset
    // from the press is added to the current position and not to the one at mouse-down.
    auto newPosition = getPosition() + juce::Point<int> (x, y) - mouseDownPos;
    const auto m = canvas->getLocalPoint (&b, juce::Point<int> (x, y));

    if (m.x < -dragOutDistance || m.y < -dragOutDistance
         || m.x > canvas->getWidth() + dragOutDistance || m.y > canvas->getHeight() + dragOutDistance)
    {
        // Leaving the canvas by more than the allowed distance turns the move into a plug-in drag.
        // The box goes back to where it was pressed, and further drag events are ignored until the
        // next mouse-down.
        draggedOut = true;
        newPosition = positionAtMouseDown;
        b.startPluginDrag();
    }

    auto* um = &rack->edit.getUndoManager();
    // The reverse of parentSizeChanged(): x 125 for a box 100 wide on a canvas of 600 is stored as
    // 0.25. The clamp in toFraction() keeps the box inside the canvas, and the undo manager
    // records both writes.
    state.setProperty (IDs::x, toFraction (newPosition.x, canvas->getWidth() - getWidth()), um);
    state.setProperty (IDs::y, toFraction (newPosition.y, canvas->getHeight() - getHeight()), um);

    // The box and its wires follow at once, not on the canvas's later refresh.
    if (auto* editor = dynamic_cast<RackFilterEditor*> (canvas))
        editor->refreshChildren();
}

void FilterComp::blockMouseUp (FilterComponent&, int, int)
{
    rack->edit.startUndoTransactionTimer();
}

//==============================================================================
RackFilterCompList::RackFilterCompList (RackFilterEditor& e, const juce::ValueTree& v)
    : ValueTreeObjectList<FilterComp> (v), editor (e)
{
    // Called here and not left to the base constructor, because it depends on this class's
    // overrides and on the editor reference, neither of which is available while the base is being
    // built.
    rebuildObjects();
}

// The objects are freed while this class's deleteObject() can still be reached; in the base
// destructor the override is already gone.
RackFilterCompList::~RackFilterCompList()                           { freeObjects(); }

bool RackFilterCompList::isSuitableType (const juce::ValueTree& v) const
{
    return v.hasType (IDs::FILTERINSTANCE);
}

FilterComp* RackFilterCompList::createNewObject (const juce::ValueTree& v)
{
    auto filter = editor.rack.edit.getPluginCache().getOrCreateFilterFor (v.getChildWithName (IDs::FILTER));

    // A plug-in that cannot be found or made gets no box.
    if (filter == nullptr)
        return nullptr;

    auto* comp = new FilterComp (*filter, editor.rack, v, editor.getSelectionManager());
    editor.addAndMakeVisible (comp);
    return comp;
}

void RackFilterCompList::deleteObject (FilterComp* c)
{
    // The index entry goes before the box does, so a lookup cannot return a deleted box. The
    // pointer comparison spares an entry that already belongs to another box with the same ID.
    if (auto found = editor.boxesByID.find (c->getFilterID().getRawID());
         found != editor.boxesByID.end() && found->second == c)
        editor.boxesByID.erase (found);

    delete c;
}

// The empty-rack hint comes and goes with the boxes.
void RackFilterCompList::newObjectAdded (FilterComp*)              { editor.rebuildBoxIndex(); editor.refreshChildren(); editor.repaint(); }
void RackFilterCompList::objectRemoved (FilterComp*)               { editor.rebuildBoxIndex(); editor.refreshChildren(); editor.repaint(); }
// The index is keyed by ID and does not depend on order, so it is not rebuilt here.
void RackFilterCompList::objectOrderChanged()                      { editor.refreshChildren(); }

//==============================================================================
RackFilterConnectorList::RackFilterConnectorList (RackFilterEditor& e, const juce::ValueTree& v)
    : ValueTreeObjectList<ConnectorComp> (v), editor (e)
{
    rebuildObjects();
}

RackFilterConnectorList::~RackFilterConnectorList()                 { freeObjects(); }

bool RackFilterConnectorList::isSuitableType (const juce::ValueTree& v) const
{
    return v.hasType (IDs::FILTERCONNECTION);
}

ConnectorComp* RackFilterConnectorList::createNewObject (const juce::ValueTree& v)
{
    auto* comp = new ConnectorComp (editor.rack, v, false);
    editor.addAndMakeVisible (comp);

    // Wires made while the canvas is under construction have no parent to be placed in; they get
    // their position from the refresh that the canvas's first layout brings.
    if (editor.getParentComponent() != nullptr)
        comp->updatePosition (true);

    return comp;
}

void RackFilterConnectorList::deleteObject (ConnectorComp* c)      { delete c; }
void RackFilterConnectorList::newObjectAdded (ConnectorComp*)      { editor.refreshChildren(); }
void RackFilterConnectorList::objectRemoved (ConnectorComp*)       { editor.refreshChildren(); }
void RackFilterConnectorList::objectOrderChanged()                 { editor.refreshChildren(); }

//==============================================================================
RackFilterEditor::RackFilterEditor (RackFilterType& r, SelectionManager& sm)
    : SelectableComponent (&r, sm), rack (r), rackState (r.state)
{
    // An opaque component promises to cover its whole area, which the first fill in paint() is
    // there to do.
    setOpaque (true);
    addAndMakeVisible (newFilterGenerator);

    for (auto* b : { &inputChannelsButton, &outputChannelsButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    // The boxes and their index have to exist before the wires that join them. The canvas itself
    // starts listening to the tree once both lists have made their children.
    filterComps = std::make_unique<RackFilterCompList> (*this, rackState);
    rebuildBoxIndex();
    connectors = std::make_unique<RackFilterConnectorList> (*this, rackState);
    rackState.addListener (this);
    openEditors().add (this);

    // The rack's paste finds the canvas showing it through this.
    RackFilterType::setRackEditorLookup ([] (RackFilterType& shown) -> SelectionManager*
    {
        // The function captures no editor and searches the open ones on each call, so it remains
        // usable after this canvas closes and returns null when no canvas shows the rack.
        if (auto* e = findEditorFor (shown))
            return &e->getSelectionManager();

        return nullptr;
    });
}

RackFilterEditor::~RackFilterEditor()
{
    // Leaving the list and the tree first means that neither a lookup nor a state change can reach
    // the canvas while it is taken apart. The wires are then freed before the boxes and pins they
    // join.
    openEditors().removeFirstMatchingValue (this);
    rackState.removeListener (this);
    rack.saveWindowState();
    connectors = nullptr;
    filterComps = nullptr;
    rackInputNodules.clear();
    rackOutputNodules.clear();
}

RackFilterEditor* RackFilterEditor::findEditorFor (RackFilterType& r)
{
    // If several canvases show the same rack, the one opened first is returned.
    for (auto* e : openEditors())
        if (&e->rack == &r)
            return e;

    return nullptr;
}

void RackFilterEditor::rebuildBoxIndex()
{
    boxesByID.clear();

    // The list pointer is null until its constructor has returned, and again once the destructor
    // has reset it.
    if (filterComps != nullptr)
        for (auto* box : filterComps->objects)
            boxesByID[box->getFilterID().getRawID()] = box;
}

FilterComp* RackFilterEditor::findFilterComp (ProjectItemID id) const
{
    if (auto found = boxesByID.find (id.getRawID()); found != boxesByID.end())
        return found->second;

    return nullptr;
}

ConnectionNodule* RackFilterEditor::findNodule (ProjectItemID id, bool isInput, int pin) const
{
    // An invalid ID stands for the rack itself. Here isInput means the rack's input side, although
    // those pins are created with the opposite flag. A pin number out of range gives null, as
    // OwnedArray's index operator checks it.
    if (id.isInvalid())
    {
        auto& pins = isInput ? rackInputNodules : rackOutputNodules;
        return pins[pin];
    }

    if (auto* box = findFilterComp (id))
        for (auto* n : box->nodules)
            if (n->isInput == isInput && n->pin == pin)
                return n;

    return nullptr;
}

void RackFilterEditor::layRackPins (juce::OwnedArray<ConnectionNodule>& pins, const juce::StringArray& names, bool rackInputs)
{
    const int w = getWidth(), h = getHeight(), n = names.size();

    // Pins are reused by position. If the names go from MIDI, L, R to MIDI, R, the last pin is
    // removed and pin 1 is renamed to R, so a pin's number stays equal to its index.
    while (pins.size() > n)
        pins.removeLast();

    for (int i = 0; i < n; ++i)
    {
        auto* pin = pins[i];

        if (pin == nullptr)
        {
            // A rack input is the source of its wires, a rack output their destination.
            pin = pins.add (new ConnectionNodule (rack, names[i], i, ! rackInputs, i == 0, false, {}));
            addAndMakeVisible (pin);
        }

        pin->setName (names[i]);
        // Evenly spaced: three pins on a canvas 400 high sit at 100, 200 and 300.
        const int y = (i + 1) * h / (n + 1);

        if (rackInputs)
            pin->setPinPosition (20, y, -2, y);
        else
            pin->setPinPosition (w - 20, y, w + 2, y);
    }
}

void RackFilterEditor::updateNodules()
{
    layRackPins (rackInputNodules, rack.getInputNames(), true);
    layRackPins (rackOutputNodules, rack.getOutputNames(), false);

    // New pins and wires are added in front of the existing children, so the boxes are raised over
    // them again, in list order with the last one on top.
    for (auto* box : filterComps->objects)
        box->toFront (false);

    refreshChildren();
}

void RackFilterEditor::refreshChildren()
{
    // Boxes first: the wires read their pins' places.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<FilterComp*> (getChildComponent (i)))
            box->parentSizeChanged();

    for (int i = getNumChildComponents(); --i >= 0;)
        if (dynamic_cast<FilterComp*> (getChildComponent (i)) == nullptr)
            getChildComponent (i)->parentSizeChanged();
}

void RackFilterEditor::resized()
{
    // At 600 by 400 the plug-in generator takes x 549 to 594 in the top strip, and the two buttons
    // take the lower corners from y 376 to 396. The pins are laid out afterwards from the new
    // size.
    auto r = getLocalBounds().reduced (6, 4);
    newFilterGenerator.setBounds (r.removeFromTop (24).removeFromRight (45));
    inputChannelsButton.setBounds (r.removeFromLeft (20).removeFromBottom (20));
    outputChannelsButton.setBounds (r.removeFromRight (20).removeFromBottom (20));
    updateNodules();
}

void RackFilterEditor::buttonClicked (juce::Button* b)
{
    // Each button opens its own half of the menu; a right-click on the canvas opens both.
    showChannelMenu (b == &inputChannelsButton, b == &outputChannelsButton);
}

void RackFilterEditor::showChannelMenu (bool inputs, bool outputs)
{
    // Pin 0 is the MIDI pin, never renamed or deleted: item firstID + k is pin k + 1.
    auto labelsMenu = [] (juce::StringArray labels, int firstID)
    {
        labels.remove (0);
        juce::PopupMenu m;
        addItemsToMenuSorted (labels, m, firstID);
        return m;
    };

    juce::PopupMenu menu;

    if (inputs)
    {
        const auto labels = rack.getInputPinLabels();
        // Each submenu starts its own block of 1000 IDs, which lets channelMenuItemChosen() tell
        // the action and the pin from the number alone. The ranges there have to match the ones
        // given here.
        menu.addItem (1, TRANS ("New Input Channel"));
        menu.addSubMenu (TRANS ("Rename Input Channel"), labelsMenu (labels, 1000), true);
        menu.addSubMenu (TRANS ("Delete Input Channel"), labelsMenu (labels, 2000), true);
    }

    if (inputs && outputs)
        menu.addSeparator();

    if (outputs)
    {
        const auto labels = rack.getOutputPinLabels();
        menu.addItem (2, TRANS ("New Output Channel"));
        menu.addSubMenu (TRANS ("Rename Output Channel"), labelsMenu (labels, 3000), true);
        menu.addSubMenu (TRANS ("Delete Output Channel"), labelsMenu (labels, 4000), true);
    }

    channelMenuItemChosen (ApplicationServices::get().showMenu (menu));
}

// Item 1002 renames input pin 3 (1002 - 999) and item 4001 deletes output pin 2 (4001 - 3999). A
// result of 0 matches no branch and changes nothing.
void RackFilterEditor::channelMenuItemChosen (int result)
{
    // Label k stands for pin k + 1: the MIDI pin is never offered.
    if (result == 1 || result == 2)
        showCreateChannelDialog (rack, result == 1);
    else if (result >= 1000 && result < 2000)
        showRenameChannelDialog (rack, true, result - 999);
    else if (result >= 3000 && result < 4000)
        showRenameChannelDialog (rack, false, result - 2999);
    else if (result >= 2000 && result < 3000)
        removeRackPin (true, rack, result - 1999);
    else if (result >= 4000)
        removeRackPin (false, rack, result - 3999);
}

void RackFilterEditor::paint (juce::Graphics& g)
{
    // The layers build up in order: the background, the red tint of a drag, the hint of an empty
    // rack, and the selection frame last so that nothing covers it.
    g.fillAll (containerBackground.overlaidWith (textColour.contrasting().withAlpha (0.24f)));

    if (dragOver)
        g.fillAll (red.withAlpha (0.3f));

    if (rack.getFilters().isEmpty())
    {
        g.setColour (background.contrasting (1.0f));
        g.drawFittedText ("(" + TRANS ("Drop a plugin here to add it to the rack") + ")",
                          getLocalBounds(), juce::Justification::centred, 2);
    }

    if (isShownSelected())
    {
        g.setColour (red);
        g.drawRect (getLocalBounds(), 1);
    }
}

void RackFilterEditor::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showChannelMenu (true, true);
    else if (! e.mouseWasDraggedSinceMouseDown())
        getSelectionManager().selectOnly (&rack);
}

juce::String RackFilterEditor::getTooltip()
{
    return TRANS ("Rack filter editor") + "$rackeditor$";
}

Edit& RackFilterEditor::getEdit()
{
    return rack.edit;
}

void RackFilterEditor::filterDropped (AudioFilter& filter, int x, int y)
{
    rack.edit.startUndoTransactionTimer();

    // A plug-in that is already in this rack is left where it is.
    if (rack.getFilters().contains (&filter))
        return;

    // Removing the plug-in from its old place may release the last other reference, so this one
    // keeps it alive until the rack has it.
    AudioFilter::Ptr keep (&filter);
    filter.removeFilter();

    bool autoConnect = false;

    // Asked only for the first plug-in, and tested before adding, since the rack is no longer
    // empty afterwards.
    if (rack.getFilters().isEmpty())
        autoConnect = GlobalFunctions::showOkCancelBox (TRANS ("Add filter to rack"),
                                                        TRANS ("Do you want to auto-connect this filter?"),
                                                        TRANS ("Auto-connect"), TRANS ("Leave Unconnected"));

    // The drop point is passed as fractions of the canvas: 150, 100 at 600 by 400 gives 0.25 for
    // both. The lower limit of 1 avoids dividing by zero on a canvas without a size.
    rack.addFilter (keep, autoConnect, (float) x / (float) juce::jmax (1, getWidth()),
                    (float) y / (float) juce::jmax (1, getHeight()));

    if (auto* top = getTopLevelComponent())
        top->toFront (false);
}

void RackFilterEditor::handleAsyncUpdate()
{
    // A canvas that is not showing skips the layout, but the window title is brought up to date
    // either way.
    if (isShowing())
        updateNodules();

    if (auto* window = findParentComponentOfClass<PluginWindowBase>())
        window->updateWindowTitle();
}

//==============================================================================
std::unique_ptr<juce::Component> createRackEditorComponent (PluginWindowState& state)
{
    // Gives null for a state that is not a rack's, or when no selection manager is found for the
    // edit's view state. The canvas made here uses that manager, whereas a rack window's content
    // has one of its own.
    auto* rackState = dynamic_cast<RackFilterType::WindowState*> (&state);

    if (rackState == nullptr)
        return {};

    auto& rack = rackState->rack;
    auto* selection = SelectionManager::findManagerForEdit (&rack.edit.getViewState());

    if (selection == nullptr)
        return {};

    auto editor = std::make_unique<RackFilterEditor> (rack, *selection);
    // Setting a size runs resized(), which makes and places the rack's pins.
    editor->setSize (600, 400);
    return editor;
}

} // namespace RackEditorClasses
