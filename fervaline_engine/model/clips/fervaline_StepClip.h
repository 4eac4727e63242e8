#pragma once

#include "fervaline_Clip.h"
#include "../../selection/fervaline_ReferenceCountedSelectable.h"
#include "../../utilities/fervaline_ValueTreeObjectList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace fervaline_engine
{

class TempoSequence;

//==============================================================================
/**
    A drum-machine clip (type "sequencer") on an audio track: channels that each play one note,
    patterns of steps with one row per channel, and sections that play the patterns in order.
    Everything lives in the clip's tree; the objects here view it, so undo, save and load come
    from the tree. Its change message says the sections were rebuilt.

    Made by createClipFromState; reference counted; message thread. The playback node reads
    only the clip's live level and mute.
*/
class StepClip  : public Clip,
                  public juce::ChangeBroadcaster
{
public:
    StepClip (const juce::ValueTree&, ClipTrack&, ProjectItemID);
    ~StepClip() override;

    using Ptr = juce::ReferenceCountedObjectPtr<StepClip>;

    static constexpr int maxNumChannels = 20;
    static constexpr int defaultNote = 60, defaultChannel = 10, defaultVelocity = 96;

    //==============================================================================
    /** One channel: the MIDI channel and note its steps play, its velocity (scaling every
        step's), the groove template it follows and its name. */
    class Channel  : public Selectable
    {
    public:
        Channel (StepClip&, const juce::ValueTree&);
        ~Channel() override;

        juce::String getDescription() override      { return {}; }

        /** The name, or the 1-based position when it has none. */
        juce::String getNameOrNumber() const;

        /** The position among the clip's channels; -1 when it is not there. */
        int getIndex() const;

        StepClip& clip;
        juce::ValueTree state;
        juce::CachedValue<int> channel, noteNumber, noteValue;
        juce::CachedValue<juce::String> grooveTemplate, name;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Channel)
    };

    /** The clip's channels, one per CHANNEL child of CHANNELS. */
    class ChannelList  : public ValueTreeObjectList<Channel>
    {
    public:
        ChannelList (StepClip&, const juce::ValueTree& channelsNode);
        ~ChannelList() override;

        StepClip& clip;

    private:
        bool isSuitableType (const juce::ValueTree&) const override;
        Channel* createNewObject (const juce::ValueTree&) override;
        void deleteObject (Channel*) override;
        void newObjectAdded (Channel*) override         {}
        void objectRemoved (Channel*) override          {}
        void objectOrderChanged() override              {}

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelList)
    };

    //==============================================================================
    /** A light view of one PATTERN: copies refer to the same tree. Rows are matched to the
        clip's channels by index; every write goes through the Edit's undo manager. */
    class Pattern
    {
    public:
        Pattern (StepClip&, const juce::ValueTree&);

        static constexpr int minNumNotes = 2, maxNumNotes = 128;

        int getNumNotes() const;

        /** Clamped to 2 .. 128: typed text and macros bypass the panel's range. */
        void setNumNotes (int);
        double getNoteLength() const;
        void setNoteLength (double beats);

        juce::BigInteger getChannelPattern (int channel) const;
        void setChannelPattern (int channel, const juce::BigInteger& steps);

        bool getNote (int channel, int step) const;
        void setNote (int channel, int step, bool on);

        /** -1 for a step that is off; the row's velocity, else 127 (-1 for a channel the clip lacks). */
        int getVelocity (int channel, int step) const;
        void setVelocity (int channel, int step, int velocity);

        /** 0 for a step that is off; the row's gate, else 1. */
        double getGate (int channel, int step) const;
        void setGate (int channel, int step, double gate);

        juce::Array<int> getVelocities (int channel) const;
        void setVelocities (int channel, const juce::Array<int>&);
        juce::Array<double> getGates (int channel) const;
        void setGates (int channel, const juce::Array<double>&);

        void insertChannel (int index);
        void removeChannel (int index);
        void clear();
        void clearChannel (int channel);

        /** Every step below numNotes on where its index is a multiple of the interval (at least 1). */
        void setStepsAtInterval (int channel, int interval);

        /** Moves the row's steps one step later (kept beyond the end, not wrapped) or earlier
            (step 0 dropped). */
        void shiftChannel (int channel, bool later);
        void randomiseChannel (int channel);

        /** Gives each step below numNotes to exactly one channel, chosen at random. */
        void randomiseSteps();

        StepClip& clip;
        juce::ValueTree state;

        /** A row's steps, velocities and gates read once, for the note generation's inner loop. */
        struct RowSnapshot
        {
            juce::BigInteger steps;
            juce::Array<int> velocities;
            juce::Array<double> gates;

            int getVelocity (int step) const;
            double getGate (int step) const;
        };

        RowSnapshot getSnapshot (int channel) const;

    private:
        juce::ValueTree getRow (int channel) const;
    };

    //==============================================================================
    /** One section of the clip: the index of the pattern it plays. Selectable and counted, as
        editors hold them. */
    class PatternInstance  : public ReferenceCountedSelectable
    {
    public:
        PatternInstance (StepClip&, int patternIndex);
        ~PatternInstance() override;

        using Ptr = juce::ReferenceCountedObjectPtr<PatternInstance>;

        Pattern getPattern() const;

        /** Its position in the clip's section list; -1 when absent. */
        int getSectionIndex() const;

        /** "<clip>  -  Section n (Pattern m)". */
        juce::String getDescription() override;

        StepClip& clip;
        const int patternIndex;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternInstance)
    };

    //==============================================================================
    juce::String getDescription() override;
    bool isMidi() const override                    { return false; }
    bool isSuitableForTrack (const Track&) const override;
    bool usesSourceFile() const override            { return false; }
    bool isMuted() const override                   { return mute.get(); }
    void setMuted (bool) override;
    juce::Colour getDefaultColour() const override  { return juce::Colours::red.withHue (1.0f / 3.0f); }

    bool canLoop() const override                   { return false; }
    bool isLooping() const override                 { return false; }
    bool isLoopingInBeats() const override          { return true; }

    void copyPropertiesFrom (const Clip&) override;
    AudioNode* createAudioNode (CreateAudioNodeParams&) override;

    //==============================================================================
    const juce::Array<Channel*>& getChannels() const noexcept   { return channelList->objects; }

    /** Adds a channel (MIDI channel 10, note 60, velocity 96) at the index (-1 appends) and an
        empty row at that index in every pattern; a clip of 20 channels refuses with a message. */
    void insertNewChannel (int index);
    void removeChannel (int index);

    juce::Array<Pattern> getPatterns();
    Pattern getPattern (int index);

    /** Appends a pattern of 4 x the time signature's numerator steps of a quarter beat;
        returns the new number of patterns. */
    int addEmptyPattern();
    int appendPatternCopy (const Pattern&);
    void removeUnusedPatterns();

    bool getNoteAt (int patternIndex, int channel, int step);
    void setNoteAt (int patternIndex, int channel, int step, bool on);

    juce::ReferenceCountedArray<PatternInstance> getPatternInstances() const   { return sections; }

    /** The section that plays at that position of the walk: modulo the count with repeat,
        else the last one past the end. Null without sections. */
    PatternInstance::Ptr getPatternInstance (int index, bool repeat) const;

    void setPatternInstance (int sectionIndex, int patternIndex);
    void insertPatternInstance (int patternIndex, int insertIndex);
    void storePatternOrder (const juce::ReferenceCountedArray<PatternInstance>&);

    int getTimeSigNumeratorAtStart() const;
    bool getRepeatSequence() const                  { return repeatSequence.get(); }
    void setRepeatSequence (bool);

    /** The level applied to the velocities of the notes it plays: -100 .. 0 dB. */
    float getVolumeDb() const                       { return volumeDb.get(); }
    void setVolumeDb (float);

    //==============================================================================
    /** The Edit beat each walked section starts at, in walk order, up to the clip's end. A
        section of no length (no pattern, or a pattern of no steps) counts as 4 beats, so the
        walk always ends. */
    juce::Array<double> getSectionStartBeats() const;

    /** Every note of the clip, sorted, note-offs matched; times in seconds from the clip's
        start, or in Edit beats. */
    void generateMidiSequence (juce::MidiMessageSequence& result, bool inSeconds);

    /** One section's notes. */
    void generateMidiSequenceForChannels (juce::MidiMessageSequence& result, bool inSeconds, const Pattern&,
                                          double sectionStartBeat, double clipStartBeat, double clipEndBeat,
                                          TempoSequence&);


protected:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

private:
    GroupedCachedValue<bool> repeatSequence, mute;
    GroupedCachedValue<float> volumeDb;
    std::unique_ptr<ChannelList> channelList;
    juce::ReferenceCountedArray<PatternInstance> sections;

    // What the playback node reads every block; written here on the message thread.
    std::atomic<float> liveVolumeDb { 0.0f };
    std::atomic<bool> liveMute { false };

    juce::ValueTree getChannelsState();
    juce::ValueTree getPatternsState();
    void rebuildSections();
    void updateLiveValues();
    double getSectionLengthBeats (const PatternInstance*) const;
    bool isInPattern (const juce::ValueTree&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepClip)
};

} // namespace fervaline_engine
