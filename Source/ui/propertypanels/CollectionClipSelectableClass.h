#pragma once

#include "ClipSelectableClass.h"

namespace fervaline_engine
{
    class CollectionClip;
}

//==============================================================================
/**
    The panel class of group clips: the group's name, times and colour, and by what the groups
    hold the relative gain, pan and speed of their audio clips or the channel and velocity of
    their MIDI clips; buttons to merge, ungroup and delete them. A group moves and scales as
    one: its clips keep their distances. Rows it does not know go to ClipSelectableClass.

    The one state it keeps is the snapshot of the grouped clips' gains and pans that a drag of
    the Gain or Pan row is measured from, taken anew at the start of each drag. Message thread.
*/
class CollectionClipSelectableClass  : public ClipSelectableClass
{
public:
    /** Enters this class for every CollectionClip (before the clip class that stands for the rest). */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    //==============================================================================
    /** The selected groups in selection order. */
    static juce::Array<fervaline_engine::CollectionClip*> getSelectedGroups (const fervaline_engine::SelectableList&);

    /** Each selected group's clips in the group's order, and each selected clip itself, in
        selection order. */
    static juce::Array<fervaline_engine::Clip*> getFlattenedClips (const fervaline_engine::SelectableList&);

    /** Moves each group so that its first clip starts there (the automation under the clips
        goes with them while the Edit's automation is locked). */
    static void moveGroups (const juce::Array<fervaline_engine::CollectionClip*>&, double newStart);

    /** Moves the ends of each group's clips by what brings the last clip's end there. */
    static void setEndOfGroups (const juce::Array<fervaline_engine::CollectionClip*>&, double newEnd);

    /** Scales each group about its start to the new length: gaps and clips grow alike. A group
        that spans no time gives each clip the length. */
    static void scaleGroups (const juce::Array<fervaline_engine::CollectionClip*>&, double newLength);

    /** Dissolves the groups; their clips, all of them, become the selection of the manager
        that held the first selected object. */
    static void ungroup (const fervaline_engine::SelectableList&);

    /** "Speed<p>": ids in cents (+1200 .. -1200), 10000 resets to the original speed. */
    static juce::PopupMenu createSpeedMenu();
    static void applySpeedMenuChoice (int itemID, const juce::Array<fervaline_engine::Clip*>&);

    //==============================================================================
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    juce::String getSelectionDescription (const fervaline_engine::SelectableList&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;

private:
    // Indexed like the flattened clip list: a clip that is not an audio clip holds 0.
    juce::Array<float> startGains, startPans;
    int capturedChangeCount = -1;

    void setRelativeLevel (const SetPropertyRequest&, bool isGain);
};
