#pragma once

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace fervaline_engine
{
    class ClipTrack;
    class Edit;
    class EditViewState;
    class SelectionManager;
    class SmartThumbnail;
    class Track;
}

//==============================================================================
/**
    The drop target for what the program drags onto tracks: file lists from the browsers,
    new-clip drags (the item panel's buttons, Edits from a project list) and clip presets. Two
    kinds exist: the track stack's background, where a drop below the last track first makes a
    new audio track, and each clip lane (through its pimpl). While a drag is over it the target
    keeps one DragItem per dragged thing, draws them end to end from the snapped drop time and
    names that time in a bubble.

    Each target answers six hooks: how its x maps to time, its component and track, where drops
    are allowed and which kind of clip a new-clip drag makes there.

    Menus that a drop asks (where several files go, which new clip to make) and the Edit clips
    of a drop run after itemDropped returns, on a copy of the drop's state; a track deleted by
    then makes them do nothing. Message thread only.
*/
class TrackDragTarget  : public juce::DragAndDropTarget
{
public:
    TrackDragTarget (fervaline_engine::EditViewState&, fervaline_engine::SelectionManager*);
    ~TrackDragTarget() override;

    virtual double xToTime (int x) = 0;
    virtual int timeToX (double time) = 0;
    virtual juce::Component& getComponent() = 0;
    virtual fervaline_engine::Track* getTrack() = 0;
    virtual bool isDropAllowedAt (int x, int y) = 0;

    /** The clip kind a new-clip drag makes here (0: the default kind). */
    virtual int getDefaultNewClipType() = 0;

    //==============================================================================
    /** One dragged thing: a file, the project item of a new-clip drag or a clip preset. */
    struct DragItem
    {
        enum Type
        {
            unknown = 0,
            audioFile = 1,
            midiFile = 2,
            editFile = 3
        };

        /** An item for a file; null for a folder, a missing file or one that cannot be read. */
        static std::unique_ptr<DragItem> fromFile (const juce::File&, juce::Component& repaintTarget,
                                                  fervaline_engine::Edit&);

        /** An Edit item by its id (type 3 and its length when the project knows it, else 0). */
        static std::unique_ptr<DragItem> fromProjectItem (fervaline_engine::ProjectItemID);

        /** The first CLIP of a preset; null when it has none. */
        static std::unique_ptr<DragItem> fromPreset (const juce::ValueTree& preset);

        ~DragItem();

        fervaline_engine::AudioFile file;
        fervaline_engine::AudioFileInfo fileInfo;
        fervaline_engine::ProjectItemID projectItem;
        juce::ValueTree clipState;
        std::unique_ptr<fervaline_engine::SmartThumbnail> thumbnail;
        int type = unknown;
        double length = 0.0;
        int x = 0;
        bool isShown = true;

        /** How long the item is drawn when it starts at the time: a loopable audio file for its
            beats at the tempo there, another audio file for its samples, anything else for its
            length. */
        double getDrawnLength (fervaline_engine::Edit&, double start) const;
    };

    const juce::OwnedArray<DragItem>& getDragItems() const noexcept     { return dragItems; }
    bool isDragOver() const noexcept                                    { return dragIsOver; }

    //==============================================================================
    /** True for a file list, a new-clip drag, or a PRESET whose first child is a CLIP. */
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** Draws the dragged items as outlines in the drop colour from the snapped drop time (never
        before 0), each where the last ended, over the area's height; nothing while no drag with
        items is over the target. */
    void drawDropIndicator (juce::Graphics&, juce::Rectangle<int> area);

    /** The range a new clip of that kind gets when dropped at the time: snapped (Ctrl inverts
        the snap), sized by the track's rule for new clips ("fitClipsToRegion" asks for the marked
        region), and starting at the snapped time. */
    static juce::Range<double> getNewClipDropRange (fervaline_engine::EditViewState&, double time, int clipType);

    //==============================================================================
    /** Where a drop of several files with Shift goes: the ids of the menu asked. */
    enum MultiFileChoice
    {
        separateExistingTracks = 1,
        endToEndOnThisTrack = 2,
        samePositionOnThisTrack = 3,
        onNewTracks = 4,
        inNewFolder = 5,
        inNewSubmix = 6
    };

    /** The menu of a drop of several files with Shift held. */
    static fervaline_engine::MenuModel createMultiFileMenu();

    /** What a drop of files does once its place is known (a copy, kept past itemDropped). */
    struct FileDrop
    {
        juce::StringArray files;
        double time = 0.0;
        bool severalWithCtrl = false;
        bool altNotHeld = true;
        bool separateTracks = false;
    };

    /** Adds the files on the track as a multi-file choice says (0: dismissed, nothing). */
    static void addFilesForChoice (fervaline_engine::EditViewState&, fervaline_engine::ClipTrack&,
                                   const FileDrop&, int choice);

    /** Imports the files at the drop's time on the track (the view's insert point held there
        while they are placed). */
    static void addFiles (fervaline_engine::EditViewState&, fervaline_engine::Track&, const FileDrop&);

    /** The CLIPSET a clip-preset drop pastes: one CLIP per item with a clip state. */
    static juce::ValueTree createClipSetForItems (const juce::OwnedArray<DragItem>&);

protected:
    fervaline_engine::EditViewState& viewState;
    fervaline_engine::Edit& edit;
    fervaline_engine::SelectionManager* selectionManager;
    juce::OwnedArray<DragItem> dragItems;
    bool dragIsOver = false;

private:
    //==============================================================================
    enum class DragKind
    {
        none,
        files,
        newClip,
        clipPreset
    };

    static DragKind getDragKind (const SourceDetails&);
    void makeDragItems (const SourceDetails&, DragKind);
    void showDropTimeBubble (double time);
    void hideBubble();
    void finishDrop();

    void dropFiles (fervaline_engine::ClipTrack&, const SourceDetails&, double time);
    void dropNewClip (fervaline_engine::ClipTrack&, const SourceDetails&);
    void dropClipPreset (fervaline_engine::ClipTrack&, double time);

    JUCE_DECLARE_NON_COPYABLE (TrackDragTarget)
};
