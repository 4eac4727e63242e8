#pragma once

#include "TrackComponent.h"

//==============================================================================
/**
    Shows where tracks dragged over a track header would go: a soft line on the boundary above
    or below the header, or a fill over a folder's header when they would go into it. apply
    moves the tracks there with one undoable change per track.

    A child of the track stack, so that it can straddle two rows; made by the row under the
    mouse on a drag move and deleted on the drop or when the drag leaves. Message thread only.
*/
class TrackComponent::DragDestinationIndicator  : public juce::Component
{
public:
    enum Position { above = 0, into = 1, below = 2 };

    explicit DragDestinationIndicator (TrackComponent& owner);
    ~DragDestinationIndicator() override;

    /** Follows a drag move over the owner. */
    void update (const juce::DragAndDropTarget::SourceDetails&);

    /** Moves the tracks to where the indicator points; a track is never moved into itself or
        into one of its own sub-tracks (nothing of the drop moves then). */
    void apply (juce::ReferenceCountedArray<fervaline_engine::Track> tracks);

    Position getPosition() const noexcept           { return position; }

    /** Where tracks dropped on a track at fraction f (0 top, 1 bottom) of its height go. */
    static Position getPositionFor (double f, bool isFolder, bool hasDraggedTracks);

    /** Whether tracks can take part in header moves (not automation, tempo or marker tracks). */
    static bool isMovable (const fervaline_engine::Track&);

    void paint (juce::Graphics&) override;

private:
    TrackComponent& owner;
    Position position = into;

    bool wouldMoveIntoItself (const juce::ReferenceCountedArray<fervaline_engine::Track>&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragDestinationIndicator)
};
