/*
 * Gives rendering tests a measurable signal path: a source node writes a known impulse, level or
 * note into a block, and a plug-in then scales, delays or widens that block in place. Both record
 * what they were asked to render in vectors that are reserved beforehand, so logging does not
 * allocate during rendering. Tests steer them through public fields, and those that size buffers
 * must be set before the plug-in is initialised. The fixture registers the plug-in with the
 * manager, so it can also be made from saved state.
 */
#pragma once

#include "fervaline_PluginTestSupport.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_FilterAudioNode.h"

#include <vector>

namespace fervaline_test
{

//==============================================================================
/** A plug-in for chain and node tests: a gain, an optional whole-sample delay that it reports
    as latency, an optional fixed-block need and widening, and a log of every block it ran. */
class ChainTestFilter  : public fervaline_engine::AudioFilter
{
public:
    using AudioFilter::AudioFilter;

    // Builds the plug-in straight from a fresh state without asking the manager, so it works where
    // the type was not registered. The returned pointer shares ownership.
    static juce::ReferenceCountedObjectPtr<ChainTestFilter> create (fervaline_engine::Edit& edit)
    {
        juce::ValueTree v (fervaline_engine::IDs::FILTER);
        v.setProperty (fervaline_engine::IDs::type, "chaintest", nullptr);
        return new ChainTestFilter ({ edit, v });
    }

    juce::String getName() const override              { return "chaintest"; }
    juce::String getPluginType() const override        { return "chaintest"; }
    juce::String getDescription() override             { return getName(); }
    bool requiresFixedBlockSize() const override       { return fixedBlocks; }
    bool takesMidiInput() const override               { return true; }

    // For example, 480 samples at the default 48000 give 0.01 s. The rate is a plain field that
    // initialiseFilter() does not update, so a test at another rate has to set it too.
    double getLatencySeconds() const override          { return latencySamples / sampleRateForLatency; }

    // Either list may be null. Both get the same names, at least two: widenTo 0 gives ch0 and ch1,
    // widenTo 6 gives ch0 to ch5.
    void getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const override
    {
        for (auto* names : { ins, outs })
            if (names != nullptr)
                for (int c = 0; c < juce::jmax (2, widenTo); ++c)
                    names->add ("ch" + juce::String (c));
    }

    // The delay line gets its length here, so raising latencySamples afterwards would make
    // applyToBuffer() index past its end. The log is reserved but not emptied, so blocks from
    // before a second initialisation stay in it.
    void initialiseFilter (const fervaline_engine::NodePrepareInfo& info) override
    {
        ++inits;
        delayLine.setSize (2, juce::jmax (1, latencySamples));
        delayLine.clear();
        delayPos = 0;
        blocks.reserve (4096);
        (void) info;
    }

    void deinitialiseFilter() override                 { ++deinits; }
    // delayPos can stay where it is, because in a ring full of silence the starting slot makes no
    // difference.
    void resetFilter() override                        { ++resets; delayLine.clear(); }

    void applyToBuffer (const fervaline_engine::NodeRenderContext& rc) override
    {
        // Stopping at the capacity keeps push_back from reallocating while rendering; later blocks
        // go unrecorded. A time or parameter value of -1 means there was no MIDI message or no
        // parameter to read.
        if (logging && blocks.size() < blocks.capacity())
            blocks.push_back ({ rc.bufferStartSample, rc.bufferNumSamples, rc.streamTime.getStart(),
                                rc.midiBuffer != nullptr ? rc.midiBuffer->size() : 0,
                                rc.midiBuffer != nullptr && ! rc.midiBuffer->isEmpty()
                                    ? rc.midiBuffer->getReference (0).getTimeStamp() : -1.0,
                                getNumAutomatableParameters() > 0 ? getAutomatableParameter (0)->getCurrentValue() : -1.0f });

        // Widening comes before the channel loop, so the loop's channel count takes in channels
        // added here.
        if (widenTo > 0 && rc.destBuffer != nullptr)
            widened = rc.setNumChannels (widenTo);

        if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0)
            return;

        auto& b = *rc.destBuffer;

        for (int c = 0; c < b.getNumChannels(); ++c)
        {
            auto* d = b.getWritePointer (c, rc.bufferStartSample);

            for (int i = 0; i < rc.bufferNumSamples; ++i)
            {
                auto x = d[i] * gain;

                // The delay line has two channels, so further channels get the gain but no delay.
                if (latencySamples > 0 && c < 2)
                {
                    auto* line = delayLine.getWritePointer (c);
                    // The swap takes out the sample stored latencySamples earlier and leaves the
                    // new one in its slot. With a latency of 3 and delayPos 2, samples 0, 1, 2 use
                    // slots 2, 0, 1, and sample 3 returns to slot 2 and gets sample 0 of the same
                    // block.
                    auto pos = (delayPos + i) % latencySamples;
                    std::swap (x, line[pos]);
                }

                d[i] = x;
            }
        }

        // Moves on once per block, after the channel loop, since both delayed channels must start
        // from the same slot. Latency 3, position 2 and 4 samples give (2 + 4) % 3 = 0.
        if (latencySamples > 0)
            delayPos = (delayPos + rc.bufferNumSamples) % latencySamples;
    }

    struct Block
    {
        int start, numSamples;
        double streamStart;
        int numMidi;
        double firstMidiTime;
        float firstParameterValue;
    };

    float gain = 1.0f;
    // Zero turns the delay or the widening off.
    int latencySamples = 0, widenTo = 0;
    double sampleRateForLatency = 48000.0;
    bool fixedBlocks = false, logging = true, widened = false;
    int inits = 0, deinits = 0, resets = 0;
    std::vector<Block> blocks;

private:
    juce::AudioBuffer<float> delayLine;
    int delayPos = 0;
};

struct ChainTestFilterType  : public fervaline_engine::FilterManager::BuiltInType
{
    // The id must equal the type property that ChainTestFilter::create() and chainTestState()
    // write.
    ChainTestFilterType()  : BuiltInType ("chaintest") {}

    fervaline_engine::AudioFilter::Ptr create (const fervaline_engine::FilterCreationInfo& info) override
    {
        return new ChainTestFilter (info);
    }
};

//==============================================================================
/** A source that writes a unit impulse at one stream time (or a constant level), optionally
    a note-on at a time in each block, and logs the stream ranges it was asked for. */
struct ChainTestSource  : public fervaline_engine::AudioNode
{
    void getNodeProperties (fervaline_engine::NodeProperties& p) override  { p.hasAudio = true; p.numberOfChannels = 2; }
    void prepareAudioNodeToPlay (const fervaline_engine::NodePrepareInfo& info) override  { startTimes.push_back (info.startTime); sampleRate = info.sampleRate; }
    bool purgeSubNodes (bool, bool) override               { return true; }
    void releaseResources() override                       {}
    void visitNodes (Visitor& v) override                  { v.visit (this); }
    bool isReadyToRender() override                        { return true; }
    void renderAdding (const fervaline_engine::NodeRenderContext& rc) override { renderAddingUsingRenderOver (rc); }

    void renderOver (const fervaline_engine::NodeRenderContext& rc) override
    {
        rc.clear();

        if (rc.destBuffer != nullptr)
        {
            if (level != 0.0f)
                for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                    juce::FloatVectorOperations::fill (rc.destBuffer->getWritePointer (c, rc.bufferStartSample), level, rc.bufferNumSamples);

            // Both times are rounded to whole samples, so a small floating-point error does not
            // shift the impulse. At 48000 Hz an impulse at 0.01 s is sample 480; in a 64-sample
            // block starting at sample 448 it lands at offset 32.
            auto first = (juce::int64) std::llround (rc.streamTime.getStart() * sampleRate);
            auto impulse = (juce::int64) std::llround (impulseTime * sampleRate);

            // The range excludes its end, so of two adjoining blocks just one gets the impulse. It
            // replaces the constant level at that sample instead of adding to it.
            if (impulse >= first && impulse < first + rc.bufferNumSamples)
                for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                    rc.destBuffer->setSample (c, rc.bufferStartSample + (int) (impulse - first), 1.0f);
        }

        // A negative noteTime means no note. The same time stamp is used in each block, whatever
        // the stream time.
        if (rc.midiBuffer != nullptr && noteTime >= 0.0)
            rc.midiBuffer->add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (noteTime));

        if (logging && streamStarts.size() < streamStarts.capacity())
            streamStarts.push_back (rc.streamTime.getStart());
    }

    ChainTestSource()   { streamStarts.reserve (4096); }

    double sampleRate = 48000.0, impulseTime = -1.0, noteTime = -1.0;
    float level = 0.0f;
    bool logging = true;
    std::vector<double> startTimes, streamStarts;
};

//==============================================================================
/** A plug-in test that also makes "chaintest" plug-ins, with a stopped play head at 0. */
class FilterChainTest  : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        manager().addBuiltInType (std::make_unique<ChainTestFilterType>());
    }

    // The optional testName lets a test tell several plug-ins of this type apart by their state.
    static juce::ValueTree chainTestState (const juce::String& name = {})
    {
        juce::ValueTree v (fervaline_engine::IDs::FILTER);
        v.setProperty (fervaline_engine::IDs::type, "chaintest", nullptr);

        if (name.isNotEmpty())
            v.setProperty ("testName", name, nullptr);

        return v;
    }

    static fervaline_engine::NodePrepareInfo prepareInfo (double rate, int block, fervaline_engine::PlayHead* ph)
    {
        fervaline_engine::NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = block;
        info.playHead = ph;
        return info;
    }

    // prepareInfo() passes on a bare pointer, so the play head has to outlive the nodes prepared
    // with it.
    fervaline_engine::PlayHead playHead;
};

} // namespace fervaline_test
