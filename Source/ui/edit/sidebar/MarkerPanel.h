#pragma once

#include "Panel.h"
#include "../../StandardButton.h"

#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>

namespace fervaline_engine { class EditViewState; class TransportControl; class SelectionManager; }

//==============================================================================
/**
    The side panels' "Markers" page: the Edit's markers with number, name and kind. Its list's
    selection and the edit window's selection of markers follow each other; a double click moves
    the playhead to the marker; "Add" makes a bars-and-beats or an absolute-time marker at the
    cursor and "Delete" removes the marker of the lowest selected row.

    Owned by its side-panel slot. Message thread only.
*/
class MarkerPanel  : public Panel,
                     public juce::TooltipClient,
                     private juce::ListBoxModel,
                     private juce::ChangeListener,
                     private juce::Button::Listener
{
public:
    MarkerPanel (fervaline_engine::EditViewState&, fervaline_engine::TransportControl&, fervaline_engine::SelectionManager&);
    ~MarkerPanel() override;

    static constexpr const char* pageName = "Markers";

    /** From this width on the page shows the "Type" heading and the markers' sync symbols. */
    static constexpr int minWidthForType = 91;

    //==============================================================================
    juce::ListBox& getMarkerList() noexcept                 { return markerList; }
    StandardButton& getAddButton() noexcept                 { return addButton; }
    StandardButton& getDeleteButton() noexcept              { return deleteButton; }
    const juce::ReferenceCountedArray<fervaline_engine::MarkerClip>& getMarkers() const noexcept { return markers; }

    /** The "Add" menu: 1 bars-and-beats marker, 2 absolute-time marker. */
    static juce::PopupMenu createAddMenu();

    /** Makes a marker of the menu item's kind at the cursor, selected; null for other items or
        when the Edit has no place for it. */
    fervaline_engine::MarkerClip* addMarkerForMenuItem (int itemID);

    /** Deletes the marker of the lowest selected row (nothing without one). */
    void deleteFirstSelectedMarker();

    /** @internal */
    juce::String getTooltip() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

    // The list's model, public for tests that drive the list as a user would.
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;

private:
    //==============================================================================
    fervaline_engine::EditViewState& viewState;
    fervaline_engine::TransportControl& transport;
    fervaline_engine::SelectionManager& selectionManager;
    juce::ListBox markerList;
    StandardButton addButton, deleteButton;
    juce::ReferenceCountedArray<fervaline_engine::MarkerClip> markers;
    bool syncingSelection = false;

    void refreshMarkers();
    void pushSelectionToManager();
    void showDeleteButton (bool);

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerPanel)
};
