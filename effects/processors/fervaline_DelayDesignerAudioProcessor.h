#pragma once

#include "fervaline_DelayTapBank.h"

#include <effects/dsp/fervaline_LevelMeasurer.h>
#include <effects/framework/fervaline_FervalineAudioProcessor.h>

namespace fervaline
{

//==============================================================================
/**
    Echo Atelier ("#FEcho Atelier"): twenty delay taps, each with its own time (free or on the
    host's tempo grid with swing), filters, transposition, pan, spread, flip and level, one of
    them fed back into them all; dry and wet levels mix the result.

    Parameters: 13 per tap at 13 x tap + k (ids "Tap1tapEnable" ... "Tap20level"), then the eight
    global ones at 260 .. 267 (sync, grid, swing, feedbackEnable, feedbackLevel, feedbackTap, dry,
    wet). The DSP reads them once per block through a table of live values, without locks.

    As a ChangeBroadcaster it tells listeners (the editor) when the host's tempo or time
    signature changed and after every prepare. The editor's calls (getTapDelaySeconds,
    setTapDelaySeconds, isTapEnabled, getLastPosition) are message-thread work; they read the
    last host position under positionLock, which the audio thread holds only to copy a changed
    position in.
*/
class DelayDesignerAudioProcessor  : public FervalineAudioProcessor,
                                     public juce::ChangeBroadcaster
{
public:
    DelayDesignerAudioProcessor();
    ~DelayDesignerAudioProcessor() override;

    static ProcessorInfo createProcessorInfo();

    //==============================================================================
    static constexpr int numTaps = TapBankSettings::numTaps;
    static constexpr int parametersPerTap = 13;

    /** The role of parameter parametersPerTap x tap + role. */
    enum TapParameter
    {
        tapEnable, delayMS, delayIndex, filterEnable, lowcut, highcut, resonance,
        transposeEnable, transpose, flip, pan, spread, level
    };

    /** The global parameters' indexes. */
    enum GlobalParameter
    {
        syncIndex = numTaps * parametersPerTap, gridIndex, swingIndex, feedbackEnableIndex,
        feedbackLevelIndex, feedbackTapIndex, dryIndex, wetIndex, numParameters
    };

    static constexpr int getTapParameterIndex (int tap, TapParameter role) noexcept  { return tap * parametersPerTap + role; }

    //==============================================================================
    juce::StringRef getParameterIDText (int index) const override;

    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void prepareEffect (EffectPrepareSpec) override;
    void processEffectBlock (EffectBlock&) override;
    void releaseResources() override                                        {}
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override  {}

    bool hasEditor() const override                                         { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    juce::AudioProcessorEditor* createEffectEditor() override;

    //==============================================================================
    /** The tap's delay as the audio hears it, from the parameters and the last host position. */
    float getTapDelaySeconds (int tapIndex) const;

    /** Sets the tap's Delay (ms), or with Sync on its Note Delay to the nearest grid step, through
        the parameter so that the host and the controls hear of it. Message thread. */
    void setTapDelaySeconds (int tapIndex, float seconds);

    bool isTapEnabled (int tapIndex) const;

    /** A copy of the host position of the last block (tempo, time signature); 120 bpm in 4/4
        until a host says otherwise. Any thread. */
    juce::AudioPlayHead::CurrentPositionInfo getLastPosition() const;

    /** The parameter's live value, or null past the last. */
    std::atomic<float>* getParameterValue (int index) const noexcept;

    //==============================================================================
    /** Called on the audio thread with every processed block, until replaced by another or by an
        empty function; the old one is released outside the lock. */
    using OutputCallback = std::function<void (juce::AudioBuffer<float>&)>;
    void setOutputCallback (OutputCallback);

    /** Held while the output callback runs: what the waveform display copies its samples under. */
    juce::SpinLock& getOutputCallbackLock() noexcept            { return outputCallbackLock; }

    LevelMeasurer& getInputMeasurer (int channel) noexcept      { return inputMeasurers[(size_t) (channel & 1)]; }
    LevelMeasurer& getOutputMeasurer (int channel) noexcept     { return outputMeasurers[(size_t) (channel & 1)]; }

    DelayTapBank& getTapBank() noexcept                         { return tapBank; }

private:
    //==============================================================================
    std::array<LevelMeasurer, 2> inputMeasurers, outputMeasurers;

    /** Written by the audio thread under the lock, read by the editor's calls under it. */
    juce::AudioPlayHead::CurrentPositionInfo lastPositionInfo;
    juce::SpinLock positionLock;

    juce::SpinLock outputCallbackLock;
    OutputCallback outputCallback;

    /** The ids, made before the parameters that take them; they live as long as the effect. */
    const juce::StringArray parameterIds;
    std::array<std::atomic<float>*, numParameters> values {};

    DelayTapBank tapBank;
    TapBankSettings settings;

    static juce::StringArray makeParameterIds();
    static juce::AudioPlayHead::CurrentPositionInfo defaultPosition();
    void createParameters();

    float value (int index) const noexcept                      { return values[(size_t) index]->load (std::memory_order_relaxed); }
    float computeTapDelaySeconds (int tap, const juce::AudioPlayHead::CurrentPositionInfo&) const noexcept;
    void fillSettings (const juce::AudioPlayHead::CurrentPositionInfo&) noexcept;
    juce::AudioPlayHead::CurrentPositionInfo readHostPosition() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayDesignerAudioProcessor)
};

} // namespace fervaline
