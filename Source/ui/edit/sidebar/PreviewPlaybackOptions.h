#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FilePreviewPlayer;
class FilePreviewSet;

//==============================================================================
/**
    The playback options of a side-panel preview, offered from its options button: "Play all"
    and "Stop all" over the edit window's previews, "Re-trigger on play", "Auto-play" and "Loop".
    Auto-play and loop are read from the user settings when made and stored at each change.

    Held by each preview that has the button (the Files page's list, the search page's audio
    preview). Message thread only.
*/
struct PreviewPlaybackOptions
{
    PreviewPlaybackOptions();

    enum MenuItem
    {
        playAllItem = 1,
        stopAllItem,
        retriggerItem,
        autoPlayItem,
        loopItem
    };

    juce::PopupMenu createMenu() const;

    /** Carries out a choice: switching auto-play either way unloads the player first; the loop
        switch also reaches the player. Other ids do nothing. */
    void apply (int item, FilePreviewSet&, FilePreviewPlayer&);

    bool autoPlay = true, loop = true;
};
