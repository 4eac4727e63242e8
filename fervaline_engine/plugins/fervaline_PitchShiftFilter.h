#pragma once

#include "fervaline_AudioFilter.h"
#include "fervaline_MidiNoteTransposer.h"
#include "../timestretch/fervaline_TimeStretcher.h"
#include "../utilities/fervaline_AudioThreadHandover.h"
#include "../utilities/fervaline_PropertyWatcher.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <atomic>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The pitch shifter (type "pitchShifter"): transposes audio by up to two octaves either way
    through the time-stretch adapter at unchanged speed, delayed by the stretcher's latency
    (which it reports, so that the graph lines the rest of the mix up with it), and transposes
    the notes of the MIDI passing through by the same interval in whole semitones. A mode that
    gives no stretcher leaves audio and MIDI untouched. The pitch-shift clip effect builds one
    directly on a fresh state (createState).

    Owned by the Edit's plug-in cache, or by the clip effect that renders with it. The stretcher
    and its queues are built on the message thread (initialisation, and a change of mode or
    options while playing, which hands a new one to the audio thread); applyToBuffer runs on
    the audio thread and alone uses them.
*/
class PitchShiftFilter  : public AudioFilter
{
public:
    explicit PitchShiftFilter (const FilterCreationInfo&);
    ~PitchShiftFilter() override;

    static const char* getPluginName()      { return "pitchShifter"; }

    /** A new FILTER tree of this type and nothing else. */
    static juce::ValueTree createState();

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("Pitch Shifter"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getShortName (int) const override          { return TRANS ("Pitch"); }
    juce::String getDescription() override                  { return TRANS ("Pitch Shifter Plugin"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override                      {}
    void applyToBuffer (const NodeRenderContext&) override;
    double getLatencySeconds() const override               { return latencySeconds.load(); }
    int getNumOutputChannels (int numInputChannels) const override  { return juce::jmin (numInputChannels, 2); }
    bool requiresFixedBlockSize() const override            { return false; }

    //==============================================================================
    /** The latency in samples of the stretcher in use (0 without one). Message thread. */
    int getLatencySamples() const override                  { return latencySamples.load(); }

    /** Whether a stretcher runs (false for a mode that gives none). Message thread. */
    bool hasStretcher() const;

    /** The whole semitones MIDI notes move by: the nearest integer, halves to even. */
    static int getNoteShift (float semitones) noexcept;

    /** The samples each queue holds beyond the latency; enough for blocks of up to 1487. */
    static constexpr int spareQueueSamples = 2000;

    juce::CachedValue<float> semitonesUp;
    juce::CachedValue<int> mode;
    juce::CachedValue<TimeStretcher::ElastiqueProOptions> elastiqueOptions;

    AutomatableParameter::Ptr semitonesParam;

private:
    //==============================================================================
    struct Shifter;

    AudioThreadHandover<Shifter> shifter;
    std::atomic<double> latencySeconds { 0.0 };
    std::atomic<int> latencySamples { 0 };
    int preparedBlockSize = 512;
    MidiNoteTransposer transposer;
    std::unique_ptr<PropertyWatcher> propertyWatcher;

    std::unique_ptr<Shifter> makeShifter() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShiftFilter)
};

} // namespace fervaline_engine
