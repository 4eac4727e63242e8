#pragma once

#include "fervaline_ClipTrack.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

class TrackOutput;
class InputDevice;
class WaveInputDevice;
class VirtualMidiInputDevice;
class MidiClip;
class MidiOutputDevice;
class AudioNode;
class AuxSendFilter;
struct CreateAudioNodeParams;

//==============================================================================
/**
    The ordinary track (node TRACK): carries audio, MIDI, step and edit clips, takes live input
    in up to four input slots, and sends its signal to an output device or into another audio
    track (TrackOutput). It offers itself as a wave and a MIDI input ("<id> A", "<id> M") so
    that other tracks can record what it plays.

    Mute, solo, solo-isolate, freeze and MIDI-editor properties live on its node and are written
    without undo. A track frozen on its own plays its freeze file (fervaline_AudioTrackFreezing.cpp).

    Reference counted; message thread.
*/
class AudioTrack  : public ClipTrack
{
public:
    AudioTrack (Edit&, const juce::ValueTree&);
    ~AudioTrack() override;

    using Ptr = juce::ReferenceCountedObjectPtr<AudioTrack>;

    /** Once every track of a loading Edit exists: works out the destinations in track order
        (so that of two tracks naming each other the first wins) and links the input slots that
        name other tracks' inputs. */
    static void connectTracksAfterLoading (Edit&);

    //==============================================================================
    void initialise() override;
    juce::String getName() override;
    juce::String getDescription() override;
    void updateDefaultName() override;

    /** The plug-ins' state, then the destination's number refreshed from its position. */
    void flushPluginStateToValueTree() override;

    bool canContainPlugin (const AudioFilter*) const override;
    bool acceptsLiveInput() const override          { return true; }
    bool canBeOutputDestination() const override    { return true; }

    /** True when some plug-in of the Edit takes this track as its side-chain source. */
    bool isSidechainSource() const override;

    bool isMuted (bool includeParents) const override;
    bool isSolo (bool includeParents) const override;
    bool isSoloIsolate (bool includeParents) const override;
    void setMute (bool) override;
    void setSolo (bool) override;
    void setSoloIsolate (bool) override;

    /** While any track is soloed a track fed by a soloed track plays even when muted. */
    bool shouldBeAudible (bool anyTrackSoloed) const override;

    bool isFrozen (int freezeType) const override;

    /** Refused, with a message, for a track that feeds another track; a group freeze does
        nothing while the Edit loads. */
    void setFrozen (bool, int freezeType) override;

    //==============================================================================
    /** The track's own freeze file: "trackFreeze_<id>.freeze" in the Edit's temporary folder
        (made when missing). */
    juce::File getFreezeFile() const;

    /** Where a new freeze point goes by the user setting "freezePoint": 0 the start of the chain,
        1 just before the first volume-and-pan plug-in, 2 just after it; -1 (the end) when the
        chain has none or the setting is unknown. */
    int getDefaultFreezePointIndex() const;

    /** The first freeze point's index in the chain, -1 when there is none. */
    int indexOfFreezePoint() const;
    bool hasFreezePointPlugin() const;

    /** Puts a freeze point at its default place unless the track has one; true when it did. */
    bool insertFreezePointIfRequired();

    /** Plug-ins at [start, end) get "frozen" on, every other one off (written only where it
        changes). */
    void setPluginsFrozenInRange (int start, int end);

    /** Renders the clips, input tracks and plug-ins before the freeze point into the freeze
        file and marks those plug-ins frozen; a render that leaves no file unfreezes the track
        again with "Nothing to freeze". Mutes, solos and the plug-ins switched off for the render
        are put back in every case. Called when "frozenIndividually" turns on. */
    void freezeTrack();

    /** Takes out the freeze point that freezeTrack put in (one the user placed elsewhere stays)
        and clears every plug-in's frozen mark. Called when "frozenIndividually" turns off. */
    void unfreezeTrack();

    /** The track's frozen render no longer matches it: its own and its Edit-wide freeze are
        undone, and so are those of the tracks it feeds, as long as they are frozen too. */
    void invalidateFreeze();

    /** Freezes the track on its own at the next message-thread turn (unless it is group-frozen). */
    void requestIndividualFreeze();

    /** The chain of an individually frozen track in live playback: its freeze file through the
        plug-ins from the freeze point on (the frozen ones pass the signal through). */
    AudioNode* createFreezeAudioNode (bool addAntiDenormalNoise);

    /** Above 0 while the freeze point itself switches the track's own freeze, so that unfreezing
        leaves the freeze point where it is. */
    int freezePointUpdateDepth = 0;

    struct ScopedFreezePointUpdate
    {
        explicit ScopedFreezePointUpdate (AudioTrack& t) : track (t)   { ++track.freezePointUpdateDepth; }
        ~ScopedFreezePointUpdate()                                      { --track.freezePointUpdateDepth; }

        AudioTrack& track;
    };

    /** True when another audio track's output leads here, directly or through other tracks. */
    bool isFedByOtherTrack() const;

    /** The first aux send of the chain on that bus (-1: on any bus); null when there is none. */
    AuxSendFilter* getAuxSendPlugin (int bus = -1) const;

    /** True when an input instance of the Edit's playback context records from one of this
        track's inputs. */
    bool hasRecordingActiveInput() const;

    //==============================================================================
    /** 1-based position among the Edit's audio tracks in visit order; 0 when not in the Edit. */
    int getAudioTrackNumber() const;

    TrackOutput& getOutput() const noexcept         { return *output; }

    /** The output reaches an audio device and every plug-in takes audio. */
    bool isAudioAudible() const;
    bool canPlayMidi() const;

    /** The warning for the track header; empty when there is nothing to warn about. */
    juce::String getOutputWarning() const;

    /** The track's current warning, as its header shows it; empty when there is none. Today
        the only warning a track has is about its output (getOutputWarning). */
    juce::String getWarningText() const             { return getOutputWarning(); }

    /** The other audio tracks that feed into this one, directly or through others, in order. */
    juce::Array<AudioTrack*> getInputTracks() const;
    bool isAnyInputTrackSoloed() const;

    /** The latest clip end of this track and of every track feeding it. */
    double getLengthIncludingInputTracks() const;

    /** Bits: 1 solo, 2 solo through a parent or destination, 4 isolated, 8 muted, 16 muted
        through a parent (5 when isolated, audible and some track is soloed). */
    int getMuteSoloStateFlags() const;

    //==============================================================================
    WaveInputDevice& getWaveInputDevice() const noexcept         { return *waveInputDevice; }
    VirtualMidiInputDevice& getMidiInputDevice() const noexcept  { return *midiInputDevice; }

    static constexpr int maxNumInputSlots = 4;

    /** The device in a slot, or null. */
    InputDevice* getInputDevice (int slot) const;

    /** The stored text of a slot: a device name, or another track's input id. */
    juce::String getInputSlotText (int slot) const;

    /** Gives each slot that names another track's input (" A" or " M") that track's device,
        switching it on. */
    void connectTrackInputs();

    /** False, with a message, while the device records in the Edit's playback context. */
    bool canChangeInput (InputDevice*) const;
    /** With an undo manager the emptied slots come back on undo (deleting a track uses one). */
    void removeInputDeviceFromSlots (InputDevice*, juce::UndoManager* = nullptr);

    /** Puts the device (or nothing) into a slot, first taking it out of every slot of every
        audio track below that track's maxInputs: a device feeds one slot of one track. A
        track's own device is stored by its id, any other by its name. Slots outside 0..3 are
        left alone. */
    void setInputDevice (InputDevice*, int slot);

    /** Empties every slot, from the last to the first. */
    void clearInputDevices();

    /** How many slots the track uses; unchanged while any slot's device is recording. */
    void setMaxNumOfInputs (int);
    int getMaxNumOfInputs() const                   { return maxInputs.get(); }

    /** The property that stores a slot's text: "inputDevice", then "inputDevice1" and on. */
    static juce::Identifier getInputPropertyName (int slot);

    /** The track is being deleted (with undo): other tracks stop showing it as a ghost and lose
        the inputs that record what it plays. An undone delete gives both back; the track keeps
        its own slots, so that it comes back as it was. */
    void detachFromOtherTracks();

    //==============================================================================
    /** The tracks whose notes the MIDI editor shows beside this track's. */
    juce::Array<AudioTrack*> getGhostTracks() const;
    void setTrackToGhost (AudioTrack* other, bool shouldBeGhost, juce::UndoManager* = nullptr);

    /** The share of the note range the MIDI editor shows, from the user setting
        "midiEditorOctaves", centred. */
    void resetMidiEditorRange();
    double getMidiVisibleProportion() const         { return midiVProp.get(); }
    double getMidiVisibleOffset() const             { return midiVOffset.get(); }

    /** Stores the shown share (at least 0.1) and the scroll offset, each limited so that the
        shown range stays inside the notes. */
    void setMidiVerticalPos (double proportion, double offset);

    /** Puts recorded MIDI (time stamps relative to the time) into the given MIDI clip, or the
        first MIDI clip that overlaps it, stretching the clip to hold it. False when no clip
        takes the events. */
    bool mergeInMidiSequence (double time, const juce::MidiMessageSequence&, MidiClip*, bool keepChannels);

    /** To the track's live MIDI; when no live node takes it (no running playback graph) the
        Edit's listeners are told (code 0, this track). */
    void injectLiveMidiMessage (const juce::MidiMessage&);

    //==============================================================================
    /** Stops the held guide notes, then (unless the note is negative, or the user setting
        "playMidiGuideNotes" is off and force is not set) holds and starts the note, limited to
        127. The clip is for callers' symmetry and not used. */
    void playGuideNote (int note, int channel, int velocity, Clip* clip, bool force);

    /** Stops the held guide notes, then holds and starts 1 to 7 notes (more or none start
        nothing). */
    void playGuideNotes (const juce::Array<int>& notes, int channel, const juce::Array<int>& velocities, Clip* clip);

    /** Note-offs for the held guide notes, the last first. */
    void turnOffGuideNotes (int channel);

    //==============================================================================
    /** The first name found among the track's plug-ins, its destination, the master plug-ins,
        then the General MIDI names (percussion on channel 10), or its MIDI output's. */
    juce::String getNameForMidiNote (int note, int channel) const;

    /** The first bank name found among the track's plug-ins, its destination, the master
        plug-ins, then its MIDI output's program set ("Bank n" without one). */
    juce::String getNameForMidiBank (int bank) const;

    /** The id its MIDI output's program set holds for the bank (bank select high x 256 + low);
        the bank number itself when no known set answers. */
    int getMidiBankID (int bank) const;

    /** The first name found among the track's plug-ins, its destination, the master plug-ins,
        its MIDI output's program set, then General MIDI. */
    juce::String getNameForMidiProgram (int program, int bank) const;
    bool areMidiPatchesZeroBased() const;

    //==============================================================================
    /** The track's playback chain, owned by the caller: its clips, its live inputs and the
        tracks that feed it, each behind the muting, plug-in and send stages, then the live
        monitoring and buffering tail for playback. Message thread. */
    AudioNode* createAudioNode (CreateAudioNodeParams&);

protected:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

private:
    //==============================================================================
    juce::CachedValue<bool> muted, soloed, soloIsolated, frozen, frozenIndividually;
    juce::CachedValue<juce::String> ghostTracks;
    juce::CachedValue<int> maxInputs, compGroup;
    juce::CachedValue<double> midiVProp, midiVOffset;
    juce::CachedValue<juce::String> inputSlotTexts[maxNumInputSlots];
    juce::WeakReference<InputDevice> inputSlots[maxNumInputSlots];

    std::unique_ptr<TrackOutput> output;
    std::unique_ptr<WaveInputDevice> waveInputDevice;
    std::unique_ptr<VirtualMidiInputDevice> midiInputDevice;
    juce::Array<juce::WeakReference<Track>> ghostTrackList;
    juce::Array<int> heldGuideNotes;

    struct TrackMuter;
    std::unique_ptr<TrackMuter> trackMuter;

    class FreezeUpdater;
    struct FreezeUpdaterDeleter  { void operator() (FreezeUpdater*) const; };
    std::unique_ptr<FreezeUpdater, FreezeUpdaterDeleter> freezeUpdater;
    void startFreezeUpdater();
    void freezeStateChanged (bool frozenNow);

    MidiOutputDevice* findMidiOutputDevice() const;
    void startGuideNote (int note, int channel, int velocity);
    void updateGhostTracks();
    void updateInputDeviceAliases();
    void readInputSlotsFromDevices();
    void clearSlotsHolding (InputDevice*, juce::UndoManager*);
    void relinkInputSlots();
    bool isSoloOrIsolate (bool setHere, bool includeParents, bool (Track::*query) (bool) const) const;
    static juce::StringArray splitGhostTrackText (const juce::String&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrack)
};

} // namespace fervaline_engine
