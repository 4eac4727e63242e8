#pragma once

#include "RowBackdrop.h"
#include "RowNamePicture.h"

#include <fervaline_engine/model/tracks/fervaline_Track.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class ClipTrack;
    class EditViewState;
    class MenuModel;
    class SelectionManager;
}

class FilterComponent;
class InputDeviceComponent;
class LFOComponent;
class LFOConnectorComponent;
class MidiPopoutKeyboard;
class MuteSoloComponent;
class OutputConnectorComponent;
class PlusButton;
class TrackComponentHolder;
class TrackItemHolder;
class TrackSelectLearnable;
class TrackWarningComponent;

//==============================================================================
/**
    One row of the track stack: the header of a track (folder indent, expand box, name, input
    blocks), its clip lane (TrackItemHolder) with a warning sign while the track has a warning,
    and, right of the lane, the plug-in area. It selects its track
    on clicks (a Shift-click selects the range from the last plainly clicked track, across rows),
    starts track drags after 6 pixels, scrolls the stack while something is dragged over it near
    the edges, and keeps the MIDI note view of an audio track (which note lies at which y) and
    its pop-out keyboard.

    Made by the track stack for each shown track. Message thread only.
*/
class TrackComponent  : public juce::Component,
                        public juce::TooltipClient,
                        public juce::DragAndDropTarget,
                        private juce::ChangeListener,
                        private fervaline_engine::SelectableListener
{
public:
    TrackComponent (fervaline_engine::Track&, fervaline_engine::EditViewState&, fervaline_engine::SelectionManager&);
    ~TrackComponent() override;

    fervaline_engine::Track& getTrack() const noexcept          { return *track; }
    TrackItemHolder& getLane() const noexcept                   { return *lane; }
    fervaline_engine::SelectionManager& getSelectionManager() const noexcept  { return selectionManager; }

    class GhostTrackContainer;
    class DragDestinationIndicator;
    class CompEditor;
    class FrozenTrackCover;
    class AutomationReadout;
    class TrackImage;

    /** The cover over a frozen track's lane (hidden while the track is not frozen). */
    FrozenTrackCover& getFrozenTrackCover() const noexcept      { return *frozenCover; }

    /** The value readout of an automation track, else null. */
    AutomationReadout* getAutomationReadout() const noexcept    { return automationReadout.get(); }

    /** The track's picture in the header (audio and folder tracks), else null; hidden while
        the track has none. */
    TrackImage* getTrackImage() const noexcept                  { return trackImage.get(); }

    /** The comp editor over the lane while the track is in a comp group, else null; shown
        while the view's "trackCompsVisible" is on. */
    CompEditor* getCompEditor() const noexcept                  { return compEditor.get(); }

    /** Makes, moves or removes the comp editor as the track's comp group says. */
    void updateCompEditor();

    /** What the row paints beneath its header and lane (tests compare it with its layers). */
    RowBackdrop& getBackdrop() const noexcept                  { return *backdrop; }

    /** True when the row's next unscaled paint inside its stack covers all of its area with
        opaque colour (the stack's fill beneath it would be painted over). */
    bool coversItsArea() const;

    /** True when, in this row's paint, nothing but its opaque kept backdrop lies beneath the
        header block `child` (no sibling painted before it, nor the name, reaches under it), so
        that a picture of the block over paintBackdropBeneath shows what a fresh paint shows. */
    bool showsOnlyBackdropBeneath (const juce::Component& child) const;

    /** The picture the row keeps of its name (tests look at it). */
    const RowNamePicture& getNamePicture() const noexcept       { return namePicture; }

    /** True when, in this row's paint, nothing but its opaque kept backdrop lies beneath its
        name, so that a picture of the name over paintBackdropBeneath shows what a fresh paint shows. */
    bool showsOnlyBackdropBeneathName() const;

    /** Paints the backdrop beneath `area` (a header block's bounds, the name's) into a context
        whose origin is the area's top left. */
    void paintBackdropBeneath (juce::Graphics&, juce::Rectangle<int> area) const;

    /** The layer of the track's ghost tracks over the lane, or null while it has none. */
    GhostTrackContainer* getGhostTrackContainer() const noexcept    { return ghostTrackContainer.get(); }

    /** Makes, updates or removes the ghost-track layer from the track's ghost-track list. */
    void updateGhostTracks();

    //==============================================================================
    void refreshHeader();

    /** Follows a change of the track (its frozen state, ghost tracks, comp group, clips). */
    void trackChanged();
    void updateClipPositions (bool full);

    /** What a layout of the stack asks of a row on screen: its header refreshed and its clips
        placed, unless they already stand for the view's time range and nothing was missed. */
    void refreshForLayout();

    /** The row was off screen when its clips or header would have been refreshed: the next
        refreshForLayout does it. */
    void missedLayoutRefresh() noexcept                        { layoutRefreshMissed = true; }
    void refreshMuteSolo();
    void refreshInputDisplays();

    /** The input blocks read their inputs again (an input device's settings changed). */
    void updateInputBlocks();
    void refreshCurveEditor();
    juce::Component* getInputComponent (int index) const;
    int getNumInputComponents() const noexcept                  { return inputs.size(); }
    void showRenameEditor();

    /** Adds or removes input blocks at the end until there is one per input slot (audio
        tracks), then lays out. */
    void updateInputDeviceComponents();

    /** Rebuilds the plug-in blocks and their connectors when they no longer show the track's
        chain in order; an unchanged chain keeps every block. */
    void updateFilterComponents();

    /** Rebuilds the LFO blocks and their connectors when they no longer show the track's LFOs
        in order; unchanged LFOs keep every block. */
    void updateLFOComponents();

    int getNumLFOComponents() const noexcept                    { return lfoComponents.size(); }
    LFOComponent* getLFOComponent (int i) const noexcept        { return lfoComponents[i]; }
    int getNumLFOConnectors() const noexcept                    { return lfoConnectors.size(); }
    LFOConnectorComponent* getLFOConnector (int i) const noexcept { return lfoConnectors[i]; }

    int getNumFilterComponents() const noexcept                 { return filterComponents.size(); }
    FilterComponent* getFilterComponent (int i) const noexcept  { return filterComponents[i]; }
    int getNumConnectors() const noexcept                       { return connectors.size(); }
    OutputConnectorComponent* getConnector (int i) const noexcept { return connectors[i]; }

    /** The mute and solo buttons (audio and folder tracks), or null. */
    MuteSoloComponent* getMuteSoloComponent() const noexcept    { return muteSolo.get(); }

    /** The box that shows or hides the sub-tracks of an audio or folder track (null for other
        kinds); visible only while the track has sub-tracks. */
    PlusButton* getPlusButton() const noexcept                  { return plusButton.get(); }

    /** The sign on the lane that shows the track's warning; hidden while there is none. */
    TrackWarningComponent& getWarningIcon() const noexcept      { return *warningIcon; }

    /** What MIDI learn binds to this row: "Select" (1400). */
    TrackSelectLearnable& getMidiLearnable() const noexcept     { return *selectLearnable; }

    /** The marker of a track drag over this header, or null while none is over it. */
    DragDestinationIndicator* getDragDestinationIndicator() const noexcept  { return dragIndicator.get(); }

    int getDepth() const noexcept                               { return depth; }
    juce::Rectangle<int> getNameArea() const noexcept           { return nameArea; }
    bool isShowingPlugins() const noexcept                      { return pluginAreaHeight > 0; }

    /** The room below the plug-in area and right of the lane, where an audio row names its
        output's destination when it is more than 16 pixels high. */
    juce::Rectangle<int> getOutputNameArea() const;

    //==============================================================================
    /** The input blocks' rectangles in an area: rows of at most 30 pixels, as many as fit at
        20 pixels each (at least one), blocks placed from the right of each row. */
    static juce::Array<juce::Rectangle<int>> layoutInputComponents (juce::Rectangle<int> area, int numBlocks,
                                                                    juce::Rectangle<int>* areaLeft = nullptr);

    //==============================================================================
    // The MIDI note view of an audio track: the note area is the row less 18 pixels at the top
    // and 4 at the bottom. Other kinds answer 0.
    void setVerticalScale (double anchorPosition, double anchorFraction, double newProportion);
    void setVerticalOffset (int pixels);
    int getVerticalOffset() const;
    int getNoteHeight() const;
    int getNoteNumberForY (int y) const;
    int getYForNoteNumber (int noteNumber) const;
    int getNoteAreaHeight() const                               { return getHeight() - 22; }
    int getNoteAreaTop() const                                  { return 18; }

    static constexpr int noteAreaTop = 18;

    //==============================================================================
    void showMidiPopups();
    void closeMidiPopup();
    MidiPopoutKeyboard* getMidiPopup() const;
    void updateMidiPopupPosition();

    /** Where the keyboard goes: 42 pixels wide, the row's height, its right edge at the lane's left. */
    juce::Rectangle<int> getMidiPopupArea() const;

    //==============================================================================
    /** The tracks a drag from this row would move: the selected tracks less automation tracks
        and tracks inside other selected ones; empty when a marker or tempo track is selected. */
    juce::Array<fervaline_engine::Track*> getTracksToDrag() const;

    static constexpr int dragThreshold = 6;
    static constexpr int expandColumnWidth = 16;

    /** The index of the last plainly clicked track in the Edit's track list, shared by every
        row; -1 for none. */
    static inline int shiftAnchorIndex = -1;

    //==============================================================================
    /** The ids of the track menu (the rename item carries its command's id). */
    enum MenuItemID
    {
        copyTracksID = 1,
        deleteTracksID = 2,
        expandTrackID = 3,
        shrinkTrackID = 4,
        pasteInsertingID = 5,
        deselectClipsID = 6,
        selectClipsID = 7,
        fitTracksID = 8,
        selectAllTracksID = 10,
        newTrackID = 11,
        newFolderTrackID = 12,
        folderContainingID = 13,
        submixContainingID = 14,
        insertVcaID = 15,
        setImageID = 26,
        insertAudioClipID = 10000,
        insertMidiClipID = 10001,
        insertEditClipID = 10002,
        insertStepClipID = 10003,
        addBarsBeatsMarkerID = 10004,
        addAbsoluteMarkerID = 10005
    };

    /** The track menu as it stands now (its texts, ids and what is enabled). */
    fervaline_engine::MenuModel createTrackMenu() const;

    /** Shows the track menu and carries out the chosen item. */
    void showTrackMenu();

    /** Carries out an item of the track menu; 0 (dismissed) does nothing. */
    void handleTrackMenuResult (int itemID);

    /** Appends the track's insert items: the marker items on a marker track (as its kind
        allows), the four new-clip items on an audio track. */
    static void addInsertClipItems (fervaline_engine::ClipTrack&, fervaline_engine::MenuModel&);

    /** The clip kind of an insert item (0 for any other id). */
    static int getClipTypeForMenuItem (int itemID);

    /** Places a new clip of the item's kind at the view's insert position; false for an id of no
        kind or a track that holds no clips. */
    static bool insertNewClipForMenuItem (fervaline_engine::EditViewState&, fervaline_engine::SelectionManager*,
                                          fervaline_engine::Track&, int itemID);

    /** Makes a folder (or submix) track beside the first selected track and moves the selected
        tracks into it in their order; a track inside another selected one moves with it. */
    void createFolderTrackContaining (bool asSubmix);

    /** A dropped track preset: "Replace items" applies it to an audio track. */
    void handleDroppedTrackPreset (const SourceDetails&);

    /** A dropped output preset routes an audio track's output by the preset's device name;
        a name that would route the track into itself or close a loop is refused. */
    void handleDroppedOutputPreset (const SourceDetails&);

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void moved() override;
    juce::MouseCursor getMouseCursor() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent& e) override         { mouseMove (e); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    //==============================================================================
    fervaline_engine::Track::Ptr track;
    fervaline_engine::EditViewState& viewState;
    fervaline_engine::SelectionManager& selectionManager;
    std::unique_ptr<FrozenTrackCover> frozenCover;
    std::unique_ptr<TrackWarningComponent> warningIcon;
    std::unique_ptr<TrackSelectLearnable> selectLearnable;
    std::unique_ptr<TrackItemHolder> lane;
    std::unique_ptr<GhostTrackContainer> ghostTrackContainer;
    std::unique_ptr<MuteSoloComponent> muteSolo;
    std::unique_ptr<PlusButton> plusButton;
    std::unique_ptr<DragDestinationIndicator> dragIndicator;
    std::unique_ptr<CompEditor> compEditor;
    std::unique_ptr<TrackImage> trackImage;
    std::unique_ptr<AutomationReadout> automationReadout;
    juce::OwnedArray<InputDeviceComponent> inputs;
    juce::OwnedArray<FilterComponent> filterComponents;
    juce::OwnedArray<OutputConnectorComponent> connectors;
    juce::OwnedArray<LFOComponent> lfoComponents;
    juce::OwnedArray<LFOConnectorComponent> lfoConnectors;
    juce::Component::SafePointer<MidiPopoutKeyboard> popoutKeyboard;
    std::unique_ptr<RowBackdrop> backdrop;
    int pluginAreaY = 0, pluginAreaHeight = 0;
    bool mouseOverHeader = false;
    bool dragStarted = false;
    bool selectionChangedOnMouseDown = false;
    bool wasSelected = false;
    juce::Rectangle<int> nameArea;
    juce::GlyphArrangement nameGlyphs;
    RowNamePicture namePicture;
    juce::String shownName;
    int depth = 0;
    double placedViewLeft = 0.0, placedViewRight = 0.0;   // the range the lane's clips were placed for
    bool layoutRefreshMissed = true;
    bool laidOut = false;   // a row off screen is first laid out when it shows

    TrackComponentHolder* findTrackStack() const;

    /** True while the row is a child of its stack (its backdrop's kept parts apply only there). */
    bool liesInItsStack() const;

    /** The header's width, which the row's MIDI-learn overlay covers. */
    int getLearnableHeaderWidth() const;
    RowBackdrop::Look getBackdropLook() const;

    /** Where the row writes its output's name (empty while it writes none). */
    juce::Rectangle<int> getOutputNameTextArea() const;
    void layoutInputArea (int headerWidth, bool showInputs);
    void layoutPluginArea (int clipAreaRight, int pluginAreaWidth, bool showPlugins);
    void userPressedMouse (const juce::MouseEvent&);
    void selectedStateChanged (bool isNowSelected);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void selectableObjectChanged (fervaline_engine::Selectable*) override      { trackChanged(); }
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override {}
    bool isAudioTrack() const;
    void chooseTrackImage();
    bool isPresetDropForHeader (const SourceDetails&) const;
    void handleDroppedPreset (const SourceDetails&);
    bool hasExpandColumn() const;
    bool updateWarningText();
    double getNoteAreaPixels() const;
    double getMidiProportion() const;
    double getMidiOffset() const;
    int computeDepth() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackComponent)
};
