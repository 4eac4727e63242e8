#pragma once

#include "../../project/fervaline_ProjectItemID.h"
#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class AudioTrack;
class Track;
class OutputDevice;

namespace IDs
{
    /** Beside the DEVICE's "track n" text: the id of the destination track, so that the routing
        survives moves and deletions (a missing or invalid id means no destination track). */
    inline const juce::Identifier destTrackId { "destTrackId" };
}

//==============================================================================
/**
    Where an audio track sends its signal: an output device (a wave or MIDI output, or the
    default audio or MIDI output) or another audio track, stored in the track's
    OUTPUTDEVICES/DEVICE node as a device name or as "track n".

    A track destination is also stored by id (DEVICE@destTrackId), and the id decides: the
    number is a text for the user and for older readers, refreshed before saving. Text without
    an id (older files) is resolved by number once, after loading. A choice that would close a
    loop through other tracks is refused, and every walk along destinations stops at a chain
    that comes back, so a loop written into a file or restored by undo is never followed.

    Owned by its AudioTrack; message thread.
*/
class TrackOutput  : private juce::ValueTree::Listener
{
public:
    explicit TrackOutput (AudioTrack& owner);
    ~TrackOutput() override;

    /** Works out the destination; an empty choice becomes the default audio output. While the
        Edit loads the destination waits for resolveDestinationAfterLoading(). */
    void initialise();

    //==============================================================================
    /** The destination track; null for a device, for a track that is gone, for the owner
        itself and for a chain of destinations that comes back to the owner. */
    AudioTrack* getDestinationTrack() const;

    bool outputsDirectlyTo (const Track&) const;

    /** True when the destination is the track or feeds into it (any number of tracks on). */
    bool feedsInto (const Track*) const;

    /** True when sending this output into the track would close a loop: the track's signal
        comes back to this one, along destinations or through a submix that this track is in
        (a submix's mix leaves through the outputs of the tracks inside it). */
    bool wouldCloseLoop (AudioTrack& destination) const;

    /** True when the track is one of the list or its output feeds into one of them. */
    static bool feedsIntoAnyOf (AudioTrack&, const juce::Array<AudioTrack*>&);

    //==============================================================================
    /** Takes an entry of getPossibleOutputs: a "Track n ..." entry routes to that track, any
        other text is stored as a device name. */
    void setOutputByName (const juce::String&);

    /** The audio track a name given to setOutputByName routes to, or null when it names a
        device (or a track number that does not exist). */
    AudioTrack* findTrackForOutputName (const juce::String&) const;
    void setOutputToTrack (AudioTrack*);
    void setOutputToDefaultDevice (bool midi);

    /** The stored text: a device name or "track n". */
    juce::String getStoredName() const              { return outputDevice.get(); }

    /** "Track n" for a destination track, else the stored device name. */
    juce::String getOutputName() const;

    /** "Feeds into track n (name)" for a destination track, else the device's alias (the stored
        text when there is no such device). */
    juce::String getDescriptiveOutputName() const;

    /** The device found for the stored name; when that is missing or disabled and
        followDestinations is set, the device the destination track reaches. */
    OutputDevice* getOutputDevice (bool followDestinations) const;

    /** Whether the destination-list entry of that name is the current choice; with
        matchDefaults a default-output entry and the default device's own name are the same. */
    bool outputsToDevice (const juce::String& name, bool matchDefaults) const;

    bool reachesAudioDevice() const;
    bool reachesMidiDevice() const;

    /** The destinations offered to the tracks being routed: the two defaults, the enabled
        devices (MIDI outputs that a control surface uses are left out), then every audio track
        that is neither one of them nor fed by one of them. The bits mark the entries that are
        audio and MIDI devices. */
    static void getPossibleOutputs (const juce::Array<AudioTrack*>& tracks,
                                    juce::StringArray& names, juce::StringArray& displayNames,
                                    juce::BigInteger& audioDeviceBits, juce::BigInteger& midiDeviceBits);

    /** Rewrites the number of a track destination from the track's current position (saving
        calls it; no undo step). */
    void refreshDestinationText();

    /** Re-reads the stored choice (also called for every audio track once an Edit has loaded,
        in track order, so that the first of two tracks naming each other wins). */
    void updateDestination();

    /** After loading: routes older texts by number once and stores the id they resolved to, or
        an invalid id when they resolved to nothing, so the number is never read again. */
    void resolveDestinationAfterLoading();

private:
    //==============================================================================
    AudioTrack& owner;
    juce::ValueTree state, deviceState;
    juce::CachedValue<juce::String> outputDevice;
    ProjectItemID destTrackID;

    AudioTrack* getStoredDestination() const;
    AudioTrack* findTrackNamedByStoredText() const;
    void writeDestination (const juce::String& text, const juce::var& id, juce::UndoManager*);
    void startUndoTransaction();

    /** "Track" and a space, translated: the start of a track entry in the destination list. */
    static juce::String getTrackEntryPrefix();

    /** The number at the end of the text's part before the first "(", trimmed. */
    static int getTrackNumberFromText (const juce::String&);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackOutput)
};

} // namespace fervaline_engine
