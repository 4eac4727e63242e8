/*
 * Shows an Edit's markers in a list box and keeps its selected rows in step with the
 * SelectionManager in both directions. Rows read a local array of counted references, so a marker
 * deleted elsewhere stays in memory until the next refresh and is tested with isSelectableValid
 * before it is used. Adding and deleting change only the Edit; the rows catch up when the marker
 * manager's change message arrives. Clicks push the row selection out, and messages from the
 * selection manager bring it back in.
 */
#include "MarkerPanel.h"
#include "../../ColourVariables.h"
#include "../../FervalineLookAndFeel.h"
#include "../../PredefinedGraphics.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // Starts at 1 because a JUCE popup menu gives 0 when nothing is chosen; addMarkerForMenuItem
    // turns that away like any other unknown ID.
    enum AddMenuItems { barsAndBeatsMarkerID = 1, absoluteMarkerID = 2 };

    constexpr int markerHeaderHeight = 20, markerButtonHeight = 20, markerRowHeight = 18;
}

MarkerPanel::MarkerPanel (EditViewState& v, TransportControl& t, SelectionManager& sm)
    : Panel (pageName), viewState (v), transport (t), selectionManager (sm),
      addButton (TRANS ("Add") + "<p>", StandardButton::plainButton, TRANS ("Adds a new marker") + "$markerslistadd"),
      deleteButton (TRANS ("Delete"), StandardButton::redButton, TRANS ("Deletes a marker") + "$markerslistdelete")
{
    markerList.setModel (this);
    markerList.setWantsKeyboardFocus (false);
    markerList.setRowHeight (markerRowHeight);
    markerList.setMultipleSelectionEnabled (true);
    markerList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    markerList.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    markerList.setColour (juce::ListBox::textColourId, textColour);
    addAndMakeVisible (markerList);

    addAndMakeVisible (addButton);
    addChildComponent (deleteButton);
    deleteButton.setVisible (false);    // buttons make themselves visible
    addButton.addListener (this);
    deleteButton.addListener (this);

    refreshMarkers();
    viewState.edit.getMarkerManager().addChangeListener (this);
    selectionManager.addChangeListener (this);
}

MarkerPanel::~MarkerPanel()
{
    selectionManager.removeChangeListener (this);
    viewState.edit.getMarkerManager().removeChangeListener (this);
    // The list is a member and outlives this body, so it has to drop its pointer to the model
    // here.
    markerList.setModel (nullptr);
}

//==============================================================================
juce::PopupMenu MarkerPanel::createAddMenu()
{
    juce::PopupMenu m;
    m.addItem (barsAndBeatsMarkerID, TRANS ("Add bars & beats marker"));
    m.addItem (absoluteMarkerID, TRANS ("Add absolute TC marker"));
    return m;
}

MarkerClip* MarkerPanel::addMarkerForMenuItem (int itemID)
{
    if (itemID != barsAndBeatsMarkerID && itemID != absoluteMarkerID)
        return nullptr;

    auto& markerManager = viewState.edit.getMarkerManager();
    const int sync = itemID == absoluteMarkerID ? Clip::syncAbsolute : Clip::syncBarsBeats;
    auto* marker = markerManager.createMarker (viewState, markerManager.findUnusedMarkerNumber (1), 0.0, sync,
                                               &selectionManager, viewState.cursorPosition.get());

    // Null leads only to a bubble message; the undo timer starts just for a marker that was really
    // made.
    if (marker == nullptr)
        ApplicationServices::get().showBubbleMessage (TRANS ("This Edit has no marker track for that kind of marker"));
    else
        viewState.edit.startUndoTransactionTimer();

    return marker;
}

void MarkerPanel::deleteFirstSelectedMarker()
{
    // The set is sorted, so with rows 2 and 5 selected, rows[0] is 2 and the marker in row 5
    // stays.
    const auto rows = markerList.getSelectedRows();

    if (! rows.isEmpty())
        deleteKeyPressed (rows[0]);
}

//==============================================================================
int MarkerPanel::getNumRows()
{
    return markers.size();
}

void MarkerPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
            lookAndFeel->drawListRowBox (g, { 0, 0, width, height }, mediaListHighlight);

    // operator[] gives null for a row outside the array, so a repaint of a row that has just gone
    // ends at the test below.
    auto* marker = markers[row].get();

    // A marker deleted since the last refresh shows only its selection.
    if (marker == nullptr || ! Selectable::isSelectableValid (marker))
        return;

    g.setFont ((float) height * 0.7f);
    g.setColour (selected ? selectedRowText : textColour);

    // The number is right-aligned in x 0 to 30 and the name starts at 36.
    auto area = juce::Rectangle<int> (0, 0, width, height);
    g.drawText (juce::String (marker->getMarkerID()) + ":", area.removeFromLeft (30), juce::Justification::centredRight, false);
    g.drawFittedText (marker->getName(), area.withTrimmedLeft (6), juce::Justification::centredLeft, 1, 0.85f);

    // paint() uses the same test for the "Type" heading, so at width 90 neither shows and at 91
    // both do.
    if (getWidth() >= minWidthForType)
    {
        auto& graphics = PredefinedGraphics::getInstance();
        auto symbol = marker->getSyncType() == Clip::syncBarsBeats ? graphics.syncType0Shape : graphics.syncShape;
        // In a row 18 high, the slot less 2 on each side leaves 15 by 14 for the symbol.
        auto symbolArea = juce::Rectangle<int> (width - 19, 0, 19, height).reduced (2).toFloat();
        g.fillPath (symbol, symbol.getTransformToScaleToFit (symbolArea, true, juce::Justification::centred));
    }
}

void MarkerPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // The list box has updated its selected rows before it reports the click, so the push sees the
    // new state.
    pushSelectionToManager();
    showDeleteButton (row >= 0);
}

void MarkerPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    pushSelectionToManager();

    if (auto* marker = markers[row].get(); marker != nullptr && Selectable::isSelectableValid (marker))
        transport.setCurrentPosition (marker->getStart(), false, true);
}

void MarkerPanel::selectedRowsChanged (int lastRowSelected)
{
    // This also runs for changes made by code, so it must not push to the selection manager.
    // changeListenerCallback sets rows one at a time: with rows 0 and 2 to select, a push after
    // row 0 would deselect the marker of row 2.
    showDeleteButton (lastRowSelected >= 0);
}

void MarkerPanel::deleteKeyPressed (int row)
{
    // The array is left alone here; the row goes when the marker manager's change message leads to
    // refreshMarkers().
    if (auto* marker = markers[row].get(); marker != nullptr && Selectable::isSelectableValid (marker))
    {
        marker->removeFromParentTrack();
        viewState.edit.startUndoTransactionTimer();
    }
}

//==============================================================================
void MarkerPanel::pushSelectionToManager()
{
    // While this is true, changeListenerCallback ignores the selection manager, so a callback made
    // during the loops cannot rewrite the rows they read. The setter restores the old value on
    // leaving.
    const juce::ScopedValueSetter<bool> syncing (syncingSelection, true);

    // A separate list is walked, because deselecting changes the manager's own selection.
    const SelectableList selectedNow = selectionManager.getSelectedObjects();

    // Other kinds of object are dropped, so a click here leaves no clip selected beside the
    // markers.
    for (auto* s : selectedNow)
        if (dynamic_cast<MarkerClip*> (s) == nullptr)
            selectionManager.deselect (s);

    // Only differences are sent; a row that already agrees with the manager causes no call.
    for (int i = 0; i < markers.size(); ++i)
    {
        auto* marker = markers.getUnchecked (i).get();
        const bool rowSelected = markerList.isRowSelected (i);

        if (rowSelected && ! selectionManager.isSelected (marker))
            selectionManager.addToSelection (marker);
        else if (! rowSelected && selectionManager.isSelected (marker))
            selectionManager.deselect (marker);
    }
}

void MarkerPanel::refreshMarkers()
{
    // The array must be replaced before updateContent(), which asks getNumRows() for its size.
    markers = viewState.edit.getMarkerManager().getMarkers();
    markerList.updateContent();
    markerList.repaint();
}

void MarkerPanel::showDeleteButton (bool show)
{
    if (deleteButton.isVisible() == show)
        return;

    deleteButton.setVisible (show);
    resized();
}

void MarkerPanel::buttonClicked (juce::Button* b)
{
    if (b == &addButton)
        addMarkerForMenuItem (ApplicationServices::get().showMenu (createAddMenu()));
    else if (b == &deleteButton)
        deleteFirstSelectedMarker();
}

void MarkerPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &viewState.edit.getMarkerManager())
    {
        refreshMarkers();
        return;
    }

    if (source != &selectionManager || syncingSelection)
        return;

    if (selectionManager.getNumObjectsSelected() == 0)
    {
        markerList.deselectAllRows();
    }
    else
    {
        for (int i = 0; i < markers.size(); ++i)
        {
            // The arguments keep the scroll position and the other selected rows, so several
            // markers can end up selected.
            if (selectionManager.isSelected (markers.getUnchecked (i)))
                markerList.selectRow (i, true, false);
            else
                markerList.deselectRow (i);
        }
    }

    resized();
}

//==============================================================================
juce::String MarkerPanel::getTooltip()
{
    return TRANS ("A list of markers in the edit") + "$markerslist";
}

void MarkerPanel::paint (juce::Graphics& g)
{
    // Growing by 4 undoes the inset that resized() gives the list, so the box starts at y 26,
    // right under the header strip.
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawPanelBox (g, markerList.getBounds().expanded (4));

    g.setColour (textColour);
    g.setFont (14.0f);
    auto header = getLocalBounds().removeFromTop (26).reduced (9, 0);
    g.drawText ("# " + TRANS ("Name"), header, juce::Justification::centredLeft, true);

    if (getWidth() >= minWidthForType)
        g.drawText (TRANS ("Type"), header, juce::Justification::centredRight, true);
}

void MarkerPanel::resized()
{
    // The margin of 6 and the header's 20 add up to the 26 that paint() uses for its heading;
    // change them together.
    auto r = getLocalBounds().reduced (6).withTrimmedTop (markerHeaderHeight);
    auto buttons = r.removeFromBottom (markerButtonHeight);

    if (markerList.getNumSelectedRows() > 0)
    {
        // At a page width of 200, 188 remain: each half is 94 and loses 2, giving two buttons of
        // 92 with a gap of 4.
        const auto half = buttons.getWidth() / 2;
        addButton.setBounds (buttons.removeFromLeft (half).withTrimmedRight (2));
        deleteButton.setBounds (buttons.withTrimmedLeft (2));
    }
    else
    {
        addButton.setBounds (buttons);
    }

    markerList.setBounds (r.withTrimmedBottom (4).reduced (4));
}

void MarkerPanel::lookAndFeelChanged()
{
    // The list box stores the colour it was given in the constructor, so a new scheme needs it set
    // again.
    markerList.setColour (juce::ListBox::textColourId, textColour);
}
