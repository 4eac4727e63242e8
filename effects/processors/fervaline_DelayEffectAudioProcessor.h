#pragma once

#include "fervaline_DelayEditorLink.h"

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>
#include <effects/framework/fervaline_HostPosition.h>

namespace fervaline
{

//==============================================================================
/**
    What the Stereo Delay and the Tape Delay share around their engines: stereo buses only, the
    input and output meters, no processing while bypassed (the lines keep their state), and the
    link to the editor (the host's last position and the output waveform). A block is metered in,
    handed to the subclass's engine with the host's position, metered out and published.
    Audio thread for the block, message thread for the editor's calls (see DelayEditorLink).
*/
class DelayEffectAudioProcessor  : public FervalineAudioProcessor
{
public:
    ~DelayEffectAudioProcessor() override;

    bool isBusesLayoutSupported (const BusesLayout&) const override;

    void processEffectBlock (EffectBlock&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override   {}
    using FervalineAudioProcessor::processBlockBypassed;

    bool hasEditor() const override     { return true; }

    juce::AudioPlayHead::CurrentPositionInfo getLastPositionInfo() const    { return editorLink.getLastPositionInfo(); }
    void setOutputCallback (DelayEditorLink::OutputCallback c)              { editorLink.setOutputCallback (std::move (c)); }
    juce::SpinLock& getOutputCallbackLock() noexcept                        { return editorLink.getOutputCallbackLock(); }

    LevelMeasurer inputLeft, inputRight, outputLeft, outputRight;

protected:
    explicit DelayEffectAudioProcessor (const ProcessorInfo&);

    /** Audio thread: the engine's work on the first numSamples of the block's two channels. */
    virtual void processDelay (juce::AudioBuffer<float>&, int numSamples, const HostPosition&) = 0;

private:
    DelayEditorLink editorLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayEffectAudioProcessor)
};

/** True for a layout of one stereo input and one stereo output: the delays read and write both
    channels of every block. */
bool isStereoInStereoOut (const juce::AudioProcessor::BusesLayout&);

} // namespace fervaline
