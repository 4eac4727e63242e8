#pragma once

#include <juce_gui_basics/juce_gui_basics.h>


#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

namespace fervaline_engine
{
    class Edit;
    class EditViewState;
    class SelectionManager;
    class TempoSequence;
}

class StripWindow;
class TrackItemComponent;
class TrackItemHolder;

//==============================================================================
/**
    One mouse gesture on the selected clips, started on a clip's button bar: moving them in time
    and over tracks, copying or linked-copying them, trimming a start or an end with or without
    the contents, moving both edges over fixed contents, slipping the contents, or stretching.

    Every step is applied to the Edit at once so that the lanes show it live; the destructor
    replays the last step from the initial positions, so the Edit holds one change (one undo
    step), and selects what was moved or copied. Graph rebuilds wait while it lives.

    Made on mouse-down by the bar, fed by each drag, deleted on mouse-up. Message thread only.
*/
class DragClipsOperation
{
public:
    /** The drag modes of the bar's handles. */
    enum Mode
    {
        startKeepContents = 0,
        startWithContents = 1,
        bothEdges = 2,
        slipContents = 3,
        loopToggle = 4,
        linkedCopy = 5,
        clipEffectsMenu = 6,
        endWithContents = 7,
        endKeepSync = 8,
        plainStart = 9,
        plainEnd = 10,
        wholeClips = 11
    };

    DragClipsOperation (StripWindow&, TrackItemComponent& clicked, const juce::MouseEvent& mouseDown, int mode, bool stretch);
    ~DragClipsOperation();

    /** Applies one step; answers the applied offset as text for a bubble (empty when nothing
        changed, and always when stretching). */
    juce::String drag (const juce::MouseEvent&, bool force = false);

    static constexpr double maximumTime = 172800.0;
    static constexpr int autoScrollMargin = 8;
    static constexpr int verticalScrollIntervalMs = 200;
    static constexpr double minLengthPixels = 18.0;
    static constexpr double snapTolerancePixels = 16.0;

    bool isCopy() const noexcept                            { return copy; }
    int getNumDraggedItems() const noexcept                 { return items.size(); }

    /** For tests: a replacement clock (milliseconds) for the vertical-scroll interval. */
    std::function<juce::uint32()> clock;

private:
    //==============================================================================
    struct DraggedItem
    {
        DraggedItem (fervaline_engine::Clip&);

        void restore();
        fervaline_engine::Clip* makeCopy (bool linked);

        fervaline_engine::Clip::Ptr clip;
        double start, length, offset, speedRatio, maximumLength;
        fervaline_engine::Track::Ptr initialTrack;
    };

    struct Times
    {
        double x = 0.0, deltaTime = 0.0, deltaBeats = 0.0, minLength = 0.0;
        int trackDelta = 0;
        bool gridSnap = false, clipSnap = false, shift = false;
    };

    juce::Component::SafePointer<TrackItemComponent> component;
    fervaline_engine::Edit& edit;
    fervaline_engine::EditViewState& viewState;
    fervaline_engine::SelectionManager& selectionManager;
    juce::Component::SafePointer<TrackItemHolder> lane;
    juce::Component::SafePointer<StripWindow> window;
    std::unique_ptr<fervaline_engine::TransportControl::ScopedRebuildHold> rebuildHold;

    double earliestStart = maximumTime, mouseDownTime = 0.0, snapTolerance = 0.0, lastTimeAtMouse = 0.0;
    int mode = wholeClips, anchorTrackIndex = 0, lastMouseX = 0, lastMouseY = 0, lastTrackDelta = 0;
    bool stretch = false, copy = false, restartEachStep = false, ctrlInvertsSnap = false, hasDragged = false;
    juce::uint32 lastVerticalScrollTime = 0;
    juce::OwnedArray<DraggedItem> items;
    DraggedItem* anchor = nullptr;
    juce::Array<fervaline_engine::Clip*> copies;
    juce::ReferenceCountedArray<fervaline_engine::CollectionClip> draggedCollections;
    juce::ModifierKeys lastMods;
    bool audibleTrim = false;

    fervaline_engine::TempoSequence& tempo() const;
    double beats (double time) const;
    double time (double beats) const;
    double snapToGrid (double time, bool invert) const;
    bool invertSnap = false;

    void makeCopies (bool linked);
    /** Plays the clicked strip's audition from the time, while the gesture has one. */
    void moveAudibleTrimPreview (double editTime);
    bool ownsStripPreview() const;
    /** Frozen renders of the tracks the dragged clips left, reach or feed are out of date. */
    void invalidateFreezes();
    bool isAlive() const;
    int findTargetTrackIndex (const DraggedItem&, int trackDelta, const juce::Array<fervaline_engine::Track*>&) const;
    bool autoScroll (int x, int yInStack);
    int trackDeltaAt (juce::Point<int> inStack);

    double dragEntireTrackItems (const Times&);
    double dragStarts (bool moveContents, const Times&);
    double dragEnds (bool moveContents, const Times&);
    double dragEdges (const Times&);
    double dragContents (const Times&);
    void stretchTrackItems (bool isEnd, const Times&);
    double snapToOtherClips (double offset, int trackDelta, bool snapStarts, bool snapEnds) const;
    void setNewPosition (DraggedItem&, double offsetBeats);

    juce::String applyStep (juce::Point<int> inLane, juce::ModifierKeys, bool force, bool replay);
    juce::String formatOffset (double offsetBeats) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragClipsOperation)
};
