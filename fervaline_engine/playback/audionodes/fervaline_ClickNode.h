#pragma once

#include "fervaline_AudioNode.h"

#include <memory>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    The metronome: one click per beat of the Edit's tempo sequence, from eight bars before the
    Edit's start (count-in and pre-roll) up to an end time, with the first beat of each bar
    accented when the Edit emphasises bars. Plays two short samples (the user's WAV files or the
    built-in sounds) or, in MIDI mode, note-ons on channel 10.

    Made by createPlaybackAudioNode for the Edit's click output and owned by its graph. The beat
    list is built on the message thread; prepare reads and resamples the sounds on the thread
    that prepares the graph; rendering only adds prepared buffers (MIDI messages aside).
*/
class ClickNode  : public AudioNode
{
public:
    ClickNode (bool midiMode, Edit&, double endTime);
    ~ClickNode() override;

    void getNodeProperties (NodeProperties&) override;
    void prepareAudioNodeToPlay (const NodePrepareInfo&) override;
    bool purgeSubNodes (bool keepAudio, bool keepMidi) override;
    void releaseResources() override;
    void visitNodes (Visitor& v) override               { v.visit (this); }
    bool isReadyToRender() override                     { return true; }
    void renderOver (const NodeRenderContext& rc) override  { renderOverUsingRenderAdding (rc); }
    void renderAdding (const NodeRenderContext&) override;

    //==============================================================================
    /** Edit times of the clicks, ascending, ending with the sentinel 1000000. */
    const juce::Array<double>& getBeatTimes() const noexcept    { return beatTimes; }
    bool isBarStart (int beatIndex) const noexcept              { return barStarts[beatIndex]; }

    /** The click level as played: below 0.2 plays at 0.2, above 1 at 1. */
    static float getClickGain (float level) noexcept;

    /** A WAV file in memory, resampled to the rate; null when it is not a readable WAV. */
    static std::unique_ptr<juce::AudioBuffer<float>> decodeClick (const void* data, size_t size, double sampleRate);

    //==============================================================================
    /** The user's click samples ("clickTrackSampleBig", "clickTrackSampleSmall"); empty means the
        built-in sound. Setting one rebuilds every Edit's graph (a recording stops first). */
    static juce::String getClickTrackSampleFile (bool big);
    static void setClickTrackSampleFile (bool big, const juce::String& path);

    /** The click notes ("clickTrackMidiNoteBig", "clickTrackMidiNoteLittle"): 37 and 76 when
        absent or outside 0..127. */
    static int getClickTrackMidiNote (bool big);
    static void setClickTrackMidiNote (bool big, int note);

    static constexpr double endSentinel = 1000000.0;

private:
    Edit* edit;
    const bool midiMode;
    juce::Array<double> beatTimes;
    juce::BigInteger barStarts;
    int nextBeat = 0;
    double sampleRate = 44100.0;
    std::unique_ptr<juce::AudioBuffer<float>> bigClick, littleClick;
    int bigNote = 37, littleNote = 76;

    void renderSection (const NodeRenderContext&, double start, double end);
    static std::unique_ptr<juce::AudioBuffer<float>> loadClick (bool big, double sampleRate);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickNode)
};

} // namespace fervaline_engine
