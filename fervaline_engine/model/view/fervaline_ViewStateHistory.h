#pragma once

#include "../../project/fervaline_ProjectItemID.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class EditViewState;

//==============================================================================
/** What the view showed at one moment: the visible range and each track's place and size. */
struct ViewStateSnapshot
{
    struct TrackEntry
    {
        ProjectItemID trackID;
        double y = 0.0, height = 0.0;
        bool expanded = true;
    };

    double viewLeft = 0.0, viewRight = 0.0;
    juce::Array<TrackEntry> tracks;

    double getWidth() const noexcept            { return viewRight - viewLeft; }
};

//==============================================================================
/**
    The back-and-forth history of an Edit's view: a snapshot is kept only when the zoom width
    changed, so scrolling at one zoom stores nothing. At most maximumEntries + 1 snapshots;
    not saved with the Edit.

    Owned by the EditViewState; message thread.
*/
class ViewStateHistory
{
public:
    explicit ViewStateHistory (EditViewState&);
    ~ViewStateHistory();

    static constexpr int maximumEntries = 100;

    /** Takes a snapshot and keeps it when its width differs from the current entry's by more
        than 0.1 ms; the entries after the current one go. */
    void store();

    /** Steps to the neighbouring entry and applies it; false when there is none. */
    bool restorePrevious();
    bool restoreNext();

    ViewStateSnapshot takeSnapshot() const;

    /** Puts the range back and, for each track that still exists, its height, expansion and
        (audio tracks) its place. */
    void apply (const ViewStateSnapshot&);

    int getNumEntries() const noexcept          { return entries.size(); }
    int getCurrentIndex() const noexcept        { return currentIndex; }
    const ViewStateSnapshot& getEntry (int index) const     { return entries.getReference (index); }

private:
    EditViewState& view;
    juce::Array<ViewStateSnapshot> entries;
    int currentIndex = -1;

    bool restore (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewStateHistory)
};

} // namespace fervaline_engine
