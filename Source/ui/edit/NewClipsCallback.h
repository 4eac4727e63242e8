#pragma once

#include <fervaline_engine/project/fervaline_ProjectItemID.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace fervaline_engine
{
    class ClipTrack;
    class Edit;
    class SelectionManager;
    class Track;
}

//==============================================================================
/**
    The Edit clips of a new-clip drag that carried project items (Edits from a project list),
    made after the drop: one entry per dragged item, over [drop time, drop time + its length].
    Unsaved source Edits open in a tab are offered for saving first; when the user selected
    tracks in such a tab, a menu asks whether the clip plays all tracks or only those. Entries
    that cannot be made (another project, an empty source, an Edit that is this one or holds it)
    are named in one "Failed to create Edit clip" box; the others are made.

    Holds the track weakly: a track deleted before run makes it do nothing. Message thread.
*/
class NewClipsCallback
{
public:
    struct Entry
    {
        int clipType = 0;
        fervaline_engine::ProjectItemID item;
        juce::Range<double> range;
        juce::Array<fervaline_engine::ProjectItemID> selectedTracks;
    };

    /** The entries are added with addEntry. */
    NewClipsCallback (fervaline_engine::ClipTrack&, double dropTime);
    ~NewClipsCallback();

    /** An entry for the item; items of no id are left out. */
    void addEntry (int clipType, fervaline_engine::ProjectItemID, double length);

    const juce::Array<Entry>& getEntries() const noexcept       { return entries; }

    /** What the program knows of a source Edit open in a tab: null members when it is not open. */
    struct OpenSource
    {
        fervaline_engine::Edit* edit = nullptr;
        fervaline_engine::SelectionManager* selection = nullptr;
    };

    /** Finds a source Edit's tab; by default through the window manager. */
    std::function<OpenSource (fervaline_engine::ProjectItemID)> findOpenSource;

    /** Makes the clips now. */
    void run();

    /** Runs the callback on a later turn of the message loop, where it is deleted. */
    static void post (std::unique_ptr<NewClipsCallback>);

    /** The menu item ids of the enable question. */
    enum EnableChoice
    {
        enableAllTracks = 1,
        enableOnlySelectedTracks = 2
    };

private:
    //==============================================================================
    juce::WeakReference<fervaline_engine::Track> track;
    double dropTime;
    juce::Array<Entry> entries;

    fervaline_engine::ClipTrack* getLiveTrack() const;
    void offerToSave (fervaline_engine::Edit& source);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewClipsCallback)
};
