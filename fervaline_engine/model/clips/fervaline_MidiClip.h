#pragma once

#include "fervaline_Clip.h"
#include "fervaline_TempoSequenceBeatConverter.h"
#include "../../midi/fervaline_MidiClipContext.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

namespace fervaline_engine
{

class MidiList;
class MidiNote;
class MidiAudioNode;
class MidiCompManager;
class AudioTrack;
class QuantisationType;
class TempoSequence;

//==============================================================================
/**
    A clip of MIDI notes, controllers and sysex (type "midi") on an audio track: its takes (one
    MidiList per MIDISEQUENCE, kept in step with the tree), a loop in beats, a quantisation, a
    groove template name, and the sequence playback exports from the looped current take.
    It is also the MIDI model's view of its clip (MidiClipContext).

    Made by createClipFromState; reference counted; message thread. The playback node gets its
    own copy of the sequence and reads only the clip's live level and mute atomics.
*/
class MidiClip  : public Clip,
                  public MidiClipContext
{
public:
    MidiClip (const juce::ValueTree&, ClipTrack&, ProjectItemID);
    ~MidiClip() override;

    //==============================================================================
    /** What a MIDI clip needs of the process-wide groove templates: the GrooveTemplateManager,
        unless another host is installed with setGrooveTemplateHost (null goes back to the
        manager). Message thread. */
    struct GrooveTemplateHost
    {
        virtual ~GrooveTemplateHost() = default;

        virtual bool hasTemplate (const juce::String& name) const = 0;

        /** Offered the stored form of a template (the first child of a clip's GROOVE) that
            the host lacks; the host checks it and adds it when any of its values is non-zero. */
        virtual void adoptStoredTemplate (const juce::ValueTree& storedTemplate) = 0;

        /** The Edit time a note at editTime moves to under the named template. */
        virtual double applyGroove (const juce::String& name, double editTime, const TempoSequence&) const = 0;
    };

    static void setGrooveTemplateHost (GrooveTemplateHost*) noexcept;
    static GrooveTemplateHost* getGrooveTemplateHost();

    //==============================================================================
    juce::String getDescription() override;
    void initialise() override;
    bool isMidi() const override                    { return true; }
    bool isSuitableForTrack (const Track&) const override;
    bool usesSourceFile() const override            { return false; }
    bool isMuted() const override                   { return mute.get(); }
    void setMuted (bool) override;
    juce::Colour getDefaultColour() const override  { return juce::Colours::red.withHue (1.0f / 3.0f); }

    //==============================================================================
    bool canLoop() const override                   { return true; }
    bool isLooping() const override                 { return loopLengthBeats.get() > 0.0; }
    bool isLoopingInBeats() const override          { return isLooping(); }
    void setLoopRange (juce::Range<double>) override;
    void setLoopRangeBeats (juce::Range<double>) override;
    void setNumberOfLoops (int) override;
    void disableLooping() override;
    double getLoopStartBeats() const override       { return loopStartBeats.get(); }
    double getLoopLengthBeats() const override      { return loopLengthBeats.get(); }
    double getLoopStart() const override;
    double getLoopLength() const override;
    double getOriginalLength() const                { return originalLength.get(); }

    void rescale (double pivotTime, double factor) override;

    //==============================================================================
    void clearTakes() override;
    bool hasAnyTakes() const override               { return takes.size() > 1; }
    juce::StringArray getTakeDescriptions() const override;
    void setCurrentTake (int) override;
    int getCurrentTake() const override             { return currentTake.get(); }
    int getNumTakes (bool includeComps) const override;
    bool isCurrentTakeComp() const override;
    void deleteAllUnusedTakes (EditViewState&, bool showWarning, bool /*deleteSourceFiles*/) override
    {
        deleteAllUnusedTakes (showWarning);
    }

    /** Asks first when showWarning is set; false when the user cancelled. */
    bool deleteAllUnusedTakes (bool showWarning);

    /** Copies each plain take into a new clip ("Take #n") on the tracks below (new audio tracks
        with toNewTracks); returns the clips made. */
    juce::ReferenceCountedArray<Clip> unpackTakes (EditViewState&, bool toNewTracks) override;

    /** The take list bound to a MIDISEQUENCE tree, or null. */
    MidiList* findTakeForState (const juce::ValueTree&) const;

    void copyPropertiesFrom (const Clip&) override;

    //==============================================================================
    /** The current take, or one shared empty list when the clip has no takes (not yet initialised). */
    MidiList& getCurrentTakeList() const;

    /** What playback and the editors show: the cached looped copy of the current take while the
        clip loops, otherwise the current take itself. */
    MidiList& getSequenceLooped();

    /** A new list repeating the source's loop range over the clip's offset and length. */
    std::unique_ptr<MidiList> createLoopedSequence (const MidiList& source) const;

    /** Drops the looped copy; it is rebuilt when next asked for. */
    void clearCachedLoopSequence();

    /** The take list at the index (comps counted), or null. */
    MidiList* getTakeList (int index) const         { return takes[index]; }

    /** The comp manager, made on first call for a clip with takes or comps. Made on the message
        thread only: elsewhere (an Edit loading on a pool thread) null until the Edit's
        load-finished step asks. */
    MidiCompManager* getCompManager() const;

    AudioTrack* getAudioTrack() const;

    //==============================================================================
    /** The playback sequence (seconds from the clip's start) exported from getSequenceLooped. */
    juce::MidiMessageSequence createPlaybackSequence();

    /** The clip's playback node: a MidiAudioNode over its own copy of the playback sequence,
        reading the clip's live level and mute. */
    std::unique_ptr<MidiAudioNode> createMidiAudioNode();

    /** The playback graph's form of createMidiAudioNode (the caller owns the node). */
    AudioNode* createAudioNode (CreateAudioNodeParams&) override;

    //==============================================================================
    QuantisationType& getQuantisationType() const noexcept  { return *quantisation; }
    void setQuantisation (const QuantisationType&);

    juce::String getGrooveTemplate() const          { return grooveTemplate.get(); }
    void setGrooveTemplate (const juce::String&);

    /** "maxNumChannels", read as 0..16 whatever the file holds. */
    int getMaxNumChannels() const;
    void setMaxNumChannels (int);

    float getVolumeDb() const                       { return volumeDb.get(); }
    void setVolumeDb (float);

    bool isSendingBankChanges() const               { return sendBankChange.get(); }
    void setSendingBankChanges (bool);
    bool isSendingProgramChanges() const            { return sendProgramChange.get(); }
    bool isShowingNoteAutomation() const            { return showingNoteAutomation.get(); }
    void setShowingNoteAutomation (bool);

    bool hasOverlappingNotes() const noexcept       { return overlappingNotes; }

    //==============================================================================
    /** A new take from a recording; the old sequence becomes take 0 when there were none. */
    void addTake (const juce::MidiMessageSequence&, bool keepChannels);

    /** Adds a sequence whose time stamps are Edit seconds to the current take, with undo. Unless
        keepChannels is set every channel message is first moved to the list's channel. */
    void mergeInMidiSequence (const juce::MidiMessageSequence&, bool keepChannels);

    /** Moves the start (clamped to 0..48 h) keeping the end, the offset and every event's Edit time. */
    void extendStart (double newStart);

    //==============================================================================
    /** Lengthens the note up to the next note that starts elsewhere (or to endBeat for the last note). */
    void makeLegato (MidiNote&, const juce::Array<MidiNote*>& orderedNotes, juce::UndoManager*, double endBeat);

    /** Cuts away the current take's events before the clip's start and/or after its end. */
    void trimBeyondEnds (bool beyondStart, bool beyondEnd, juce::UndoManager*);

    /** One new MIDI clip on the first clip's track holding every clip's events at their Edit
        times; the originals are removed. Null when a clip is off a track or on a frozen one. */
    static MidiClip* mergeMidiClips (juce::Array<Clip*>);

    //==============================================================================
    /** Limits playback export to a selection's notes while it lives (rendering selected notes). */
    struct ScopedPlaybackSelection
    {
        ScopedPlaybackSelection (MidiClip&, SelectedMidiEvents&);
        ~ScopedPlaybackSelection();

        MidiClip& clip;
        JUCE_DECLARE_NON_COPYABLE (ScopedPlaybackSelection)
    };

    //==============================================================================
    // MidiClipContext
    const BeatTimeConverter& getTimeConverter() const override  { return converter; }
    juce::UndoManager* getUndoManager() const override          { return Clip::getUndoManager(); }
    double getClipStartTime() const override                    { return getStart(); }
    double getClipEndTime() const override                      { return getEnd(); }
    double getClipOffset() const override                       { return getOffset(); }
    Quantisation getQuantisation() const override;
    double applyGroove (double editTime) const override;
    bool sendsBankChanges() const override                      { return sendBankChange.get(); }
    bool canNamePrograms() const override;
    juce::String getBankName (int bank) const override;
    juce::String getProgramName (int bank, int program) const override;
    void setHasOverlappingNotes (bool) override;
    SelectedMidiEvents* getPlaybackSelection() const override   { return playbackSelection; }
    void restartUndoTransactionTimer() override;

    using Clip::getContentStartBeat;

private:
    //==============================================================================
    TempoSequenceBeatConverter converter;
    std::unique_ptr<QuantisationType> quantisation;
    juce::ValueTree grooveState;

    GroupedCachedValue<float> volumeDb;
    GroupedCachedValue<bool> mute, sendProgramChange, sendBankChange, showingNoteAutomation;
    GroupedCachedValue<int> maxNumChannels;
    GroupedCachedValue<double> loopStartBeats, loopLengthBeats, originalLength;
    GroupedCachedValue<int> currentTake;
    juce::CachedValue<juce::String> grooveTemplate;

    // What the playback node reads every block; written here on the message thread.
    std::atomic<float> liveVolumeDb { 0.0f };
    std::atomic<bool> liveMute { false };

    juce::OwnedArray<MidiList> takes;
    std::unique_ptr<MidiList> cachedLoopSequence;
    SelectedMidiEvents* playbackSelection = nullptr;
    bool overlappingNotes = false;
    mutable juce::ReferenceCountedObjectPtr<MidiCompManager> compManager;
    mutable bool makingCompManager = false;

    //==============================================================================
    void updateLiveValues();
    void syncTakesWithTree();
    void ensureTakesState();
    void invalidateAndMarkChanged();
    void deselectPlaybackSelectionEverywhere();
    void adoptEmbeddedGrooveTemplate();
    double getBeatsPerSecondAtStart() const;
    bool isTakeComp (int index) const;
    void importIntoList (MidiList&, const juce::MidiMessageSequence&, bool keepChannels);
    bool isTakeSequenceChange (const juce::ValueTree& parent, const juce::ValueTree& child) const;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiClip)
};

} // namespace fervaline_engine
