/*
 * Runs a compressor or expander with an optional filtered sidechain, sidechain monitoring and
 * constant latency. Each block is metered, the sidechain is filtered if asked, the parameters are
 * gathered into one struct for the engine, and the engine listens either to the main signal or to
 * the sidechain. Monitoring may then replace the result, and the latency delay comes last before
 * the output meters. These steps share the host's buffer and overwrite it, so their order matters.
 * prepareEffect sets the rate, the delays and the filter state that the block code relies on.
 */
#include "fervaline_CompressorAudioProcessor.h"
#include "fervaline_CompressorAudioProcessorEditor.h"
#include "fervaline_DynamicsEffectSupport.h"

#include <effects/dsp/fervaline_BlockLevel.h>

#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

namespace
{
    // Entries are addressed by parameter index, both in getParameterIDText and when the value
    // pointers are cached, so their order has to follow the index enum and the addParameter calls.
    // The assertion catches a wrong count, not a wrong order.
    const char* const parameterIDs[] = {
        "dynamicsMode", "threshold", "ratio", "attack", "hold", "release", "inputGain", "makeUpGain",
        "softKnee", "lookahead", "limit", "useSidechain", "monitorSidechain", "softClip",
        "softClipThreshold", "rmsPeak", "maxSumDetect", "autoMakeUpGain", "filterState", "filterShape",
        "filterFrequency", "filterQ", "filterGain"
    };

    static_assert (std::size (parameterIDs) == CompressorAudioProcessor::numParameters);
}

CompressorAudioProcessor::CompressorAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo(), mainAndSidechainBuses()),
      dynamics (0)
{
    // The flag attaches the decibel text and parse functions. Ratio bypasses this helper because
    // it has a pair of its own.
    auto add = [this] (const char* name, const char* label, float start, float end, float interval, float skew,
                       float defaultValue, bool decibels = false)
    {
        if (decibels)
            addParameter (juce::translate (name), label, start, end, interval, skew, defaultValue, decibelText, decibelParse);
        else
            addParameter (juce::translate (name), label, start, end, interval, skew, defaultValue);
    };

    add ("Mode", "", 0, 1, 1, 1, 0);
    add ("Threshold", "dB", -60, 0, 0.001f, 1, -30, true);
    addParameter (juce::translate ("Ratio"), "", 1, 100, 0, 0.2f, 2, ratioText, ratioParse);
    add ("Attack", "ms", 0.1f, 100, 0.001f, 1, 50);
    add ("Hold", "ms", 0, 1000, 0.1f, 1, 0);
    add ("Release", "ms", 1, 1000, 0.1f, 1, 500);
    add ("Input Gain", "dB", -20, 20, 0.01f, 1, 0, true);
    add ("Make-up Gain", "dB", -20, 20, 0.01f, 1, 0, true);
    add ("Soft Knee", "dB", 0, 60, 0.01f, 1, 0, true);
    add ("Lookahead", "ms", 0, maxLookaheadMs, 0.01f, 1, 0);
    add ("Limit", "", 0, 1, 1, 1, 0);
    add ("Use Sidechain Trigger", "", 0, 1, 1, 1, 0);
    add ("Monitor Sidechain", "", 0, 1, 1, 1, 0);
    add ("Soft Clip", "", 0, 1, 1, 1, 0);
    add ("Clip Threshold", "dB", -60, 0, 0.001f, 1, -6, true);
    add ("Peak Detection", "", 0, 1, 1, 1, 0);
    add ("Use Sum Detection", "", 0, 1, 1, 1, 0);
    add ("Auto Make-up Gain", "", 0, 1, 1, 1, 0);
    add ("Filter Sidechain", "", 0, 1, 1, 1, 0);
    add ("Filter Shape", "", 0, 7, 1, 1, 0);
    add ("Filter Frequency", "Hz", 10, 20000, 0.001f, 0.2f, 440);
    add ("Filter Q", "", 0.025f, 40, 0.001f, 0.2f, 1);
    add ("Filter Gain", "dB", -30, 30, 0.001f, 1, 0, true);

    getParameterState().state = createProgramTree();

    // This has to follow the assignment of the state tree, and each ID must name a parameter added
    // above for its pointer to be valid.
    for (int i = 0; i < numParameters; ++i)
        parameterValues[i] = getParameterState().getRawParameterValue (parameterIDs[i]);

    // The twelve values belong to the first twelve parameters in index order, Mode to Use
    // Sidechain Trigger: -30 is the threshold, 2 the ratio, 50 the attack and 500 the release.
    addProgram ("Comp Prog 1", 1, { 0, -30, 2, 50, 0, 500, 0, 0, 0, 0, 0, 0 });
    setCurrentProgram (0);
}

CompressorAudioProcessor::~CompressorAudioProcessor() = default;

ProcessorInfo CompressorAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Compressor", 3, 2, "Comp");
}

juce::StringRef CompressorAudioProcessor::getParameterIDText (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? parameterIDs[index] : "";
}

bool CompressorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return DynamicsEffectSupport::isMainAndSidechainLayout (layout);
}

juce::AudioProcessorEditor* CompressorAudioProcessor::createEffectEditor()
{
    return new CompressorAudioProcessorEditor (*this);
}

bool CompressorAudioProcessor::isOn (int index) const noexcept
{
    return DynamicsEffectSupport::isOn (value (index));
}

//==============================================================================
void CompressorAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    // Zero, negative and NaN rates all end up as 0, which makes processEffectBlock output silence.
    sampleRate = setup.sampleRate > 0.0 ? setup.sampleRate : 0.0;

    // The engine keeps its rate as a float, so the comparison is made in float too. Preparing
    // again at the same rate leaves the engine as it is.
    if (dynamics.sampleRate != (float) sampleRate)
    {
        dynamics.sampleRate = (float) sampleRate;
        dynamics.prepare();
    }

    // The latency is worked out from the longest lookahead, not the current setting, so moving the
    // Lookahead control does not change what the host has to compensate for.
    const auto latency = DynamicsEffectSupport::getConstantLatency (maxLookaheadMs, sampleRate);

    if (latency != getLatencySamples())
        setLatencySamples (latency);

    for (auto& d : latencyDelays)
        d.resize (latency + 1);

    for (auto& f : sidechainFilters)
    {
        f.smoothingSamplesLeft = -1;
        // The smoothing lasts 10 ms, which is 441 samples at 44.1 kHz.
        f.smoothingLength = (int) std::floor (sampleRate * 0.01);
    }

    // Forces the next block to design the filter and pass the coefficients on again, even if the
    // rate and all the settings are the same as before.
    lastFilterDesign.designed = false;
}

juce::IIRCoefficients CompressorAudioProcessor::makeSidechainFilterCoefficients (double rate, double frequency, double q,
                                                                                 float gainDecibels, int shape)
{
    if (rate <= 0.0)
        return {};

    // The frequency is held between 10 Hz and half the sample rate: 20000 Hz at a rate of 32 kHz
    // becomes 16000.
    frequency = frequency < 10.0 ? 10.0 : juce::jmin (frequency, rate * 0.5);
    const auto g = (double) DynamicsProcessor::decibelsToGain (gainDecibels);

    // Only the two shelves and the peak filter take the gain into their coefficients. The Filter
    // Shape range ends at 7, so the default case can be reached from the control.
    switch (shape)
    {
        case 0:  return makeLowPassCoefficients (rate, frequency, q);
        case 1:  return juce::IIRCoefficients::makeLowShelf (rate, frequency, q, g);
        case 2:  return juce::IIRCoefficients::makePeakFilter (rate, frequency, q, g);
        case 3:  return makeBandPassCoefficients (rate, frequency, q);
        case 4:  return makeBandStopCoefficients (rate, frequency, q);
        case 5:  return juce::IIRCoefficients::makeHighShelf (rate, frequency, q, g);
        case 6:  return makeHighPassCoefficients (rate, frequency, q);
        default: return {};   // all five 0: the filtered sidechain is silent
    }
}

// Called for each block, even with the filter switched off, so the coefficients and
// lastFilterDesign are current when it is switched on. The design work is done only if the rate,
// frequency, Q, gain or shape has changed since the last time.
void CompressorAudioProcessor::updateSidechainFilter()
{
    FilterDesign d;
    d.sampleRate = sampleRate;
    d.frequency = value (filterFrequencyIndex);
    d.q = value (filterQIndex);
    d.gainDecibels = value (filterGainIndex);
    d.shape = (int) value (filterShapeIndex);

    const auto& last = lastFilterDesign;

    // Exact float comparison is enough here, because both sides are copies of stored parameter
    // values and not results of arithmetic.
    if (last.designed && d.sampleRate == last.sampleRate && d.frequency == last.frequency && d.q == last.q
        && d.gainDecibels == last.gainDecibels && d.shape == last.shape)
        return;

    const auto c = makeSidechainFilterCoefficients (d.sampleRate, d.frequency, d.q, d.gainDecibels, d.shape);

    for (auto& f : sidechainFilters)
        f.setCoefficients (c);

    d.designed = true;
    lastFilterDesign = d;
}

// Takes a fresh copy of the engine's settings for one block. Mode, the sidechain switches and the
// filter settings are left out, since processEffectBlock and its helpers act on those themselves.
DynamicsParameters CompressorAudioProcessor::makeDynamicsParameters() const noexcept
{
    DynamicsParameters p;
    p.threshold = value (thresholdIndex);
    p.ratio = value (ratioIndex);
    p.attack = value (attackIndex);
    p.hold = value (holdIndex);
    p.release = value (releaseIndex);
    p.inputGain = value (inputGainIndex);
    p.makeUpGain = value (makeUpGainIndex);
    p.softKnee = value (softKneeIndex);
    p.lookahead = value (lookaheadIndex);
    p.softClipThreshold = value (softClipThresholdIndex);
    p.limit = isOn (limitIndex);
    p.softClip = isOn (softClipIndex);
    p.peakDetection = isOn (peakDetectionIndex);
    p.sumDetection = isOn (sumDetectionIndex);
    p.autoMakeUpGain = isOn (autoMakeUpGainIndex);
    return p;
}

//==============================================================================
void CompressorAudioProcessor::processEffectBlock (EffectBlock& b)
{
    auto mainIn = getBusBuffer (b.buffer, true, 0);
    auto mainOut = getBusBuffer (b.buffer, false, 0);
    // With a single input bus the sidechain becomes a view with no channels, so a channel count of
    // 0 stands for no sidechain from here on.
    auto sidechain = getBusCount (true) > 1 ? getBusBuffer (b.buffer, true, 1)
                                            : juce::AudioBuffer<float> (b.buffer.getArrayOfWritePointers(), 0, b.numSamples);

    if (sampleRate <= 0.0)
    {
        b.buffer.clear();
        return;
    }

    measureBlockLevels (mainIn, inputMeters, 2);
    // The sidechain is metered before it is filtered or cleared below, so its meter shows the
    // incoming signal even when the trigger is off.
    sidechainMeter.setLevel (getLoudestChannelLevelDecibels (sidechain, sidechain.getNumSamples()));

    updateSidechainFilter();

    // The main signal is the main bus alone, whatever else the block holds.
    juce::AudioBuffer<float> main (mainIn.getArrayOfWritePointers(), juce::jmin (2, mainIn.getNumChannels()), b.numSamples);
    const bool hasSidechain = sidechain.getNumChannels() > 0;

    // Filtering happens in the shared buffer, so both the detector and the monitor get the
    // filtered signal.
    if (isOn (filterStateIndex) && hasSidechain)
        filterSidechain (sidechain);

    const auto p = makeDynamicsParameters();
    const auto newMode = isOn (modeIndex) ? DynamicsMode::expander : DynamicsMode::compressor;

    // The new mode is stored first, so the two gain computer calls already work with it. They are
    // skipped while the mode stays the same.
    if (newMode != dynamics.mode)
    {
        dynamics.mode = newMode;
        dynamics.updateTargetGainComputer();
        dynamics.advanceGainComputer();
    }

    dynamics.setParameters (p);
    bool sidechainClear = ! hasSidechain;

    // With the trigger off the sidechain is silenced, so that monitoring it gives silence and not
    // a signal the compressor is ignoring. The engine then detects on the main input.
    if (! isOn (useSidechainIndex))
    {
        for (int c = 0; c < sidechain.getNumChannels(); ++c)
            sidechain.clear (c, 0, b.numSamples);

        sidechainClear = true;
        dynamics.process (main);
    }
    else if (hasSidechain)
    {
        dynamics.processWithSidechain (main, sidechain);
    }
    else
    {
        // The host gave the sidechain no channels: the compressor listens to its own input.
        dynamics.process (main);
    }

    // Monitoring comes after the engine, as it replaces the compressed signal, and before the
    // delay, so that the monitored sound is delayed like the normal output.
    monitorSidechain (main, sidechain, sidechainClear);
    // The current lookahead is passed along with the maximum, as the delay still to be added
    // depends on how much of the constant latency the engine already uses.
    DynamicsEffectSupport::delayToConstantLatency (latencyDelays, main, maxLookaheadMs, p.lookahead, sampleRate);

    measureBlockLevels (mainOut, outputMeters, 2);
}

void CompressorAudioProcessor::filterSidechain (juce::AudioBuffer<float>& sidechain) noexcept
{
    // The peak shape carries its gain inside the filter; every other shape is scaled first.
    if (lastFilterDesign.shape != 2)
        sidechain.applyGain (DynamicsProcessor::decibelsToGain (value (filterGainIndex)));

    // Each channel has its own filter, because a filter's state must not be shared between
    // signals. Channels beyond the second are left unfiltered.
    for (int c = 0; c < juce::jmin (2, sidechain.getNumChannels()); ++c)
        sidechainFilters[c].processSmoothed (sidechain.getWritePointer (c), sidechain.getNumSamples());
}

// Compares the switch with its state in the previous block. Turning on fades from main to
// sidechain over one block, staying on copies the sidechain, turning off fades back over one
// block, and staying off leaves main alone. Only sidechain channel 0 is heard, on every main
// channel.
void CompressorAudioProcessor::monitorSidechain (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& sidechain,
                                                 bool sidechainClear) noexcept
{
    const bool monitoring = isOn (monitorSidechainIndex);
    const auto n = main.getNumSamples();

    // The two gains add up to 1 throughout: going from 1 to 0, main is at about 0.5 halfway and so
    // is the sidechain. The sidechain is scaled in place and only once, before the loop adds it to
    // each channel, so its contents are no longer the original signal afterwards. Without
    // sidechain channels main simply fades out or in.
    auto crossfade = [&] (float mainStart, float mainEnd)
    {
        if (sidechain.getNumChannels() > 0)
            sidechain.applyGainRamp (0, 0, n, 1.0f - mainStart, 1.0f - mainEnd);

        for (int c = 0; c < main.getNumChannels(); ++c)
        {
            main.applyGainRamp (c, 0, n, mainStart, mainEnd);

            if (sidechain.getNumChannels() > 0)
                main.addFrom (c, 0, sidechain, 0, 0, n);
        }
    };

    if (monitoring && ! wasMonitoringSidechain)
    {
        crossfade (1.0f, 0.0f);
    }
    else if (monitoring)
    {
        if (sidechainClear || sidechain.getNumChannels() == 0)
            main.clear (0, 0, n);
        else
            main.copyFrom (0, 0, sidechain, 0, 0, n);

        // Runs after channel 0 has been filled or cleared, so both sides carry the same monitor
        // signal or the same silence.
        if (main.getNumChannels() > 1)
            main.copyFrom (1, 0, main, 0, 0, n);
    }
    else if (wasMonitoringSidechain)
    {
        crossfade (0.0f, 1.0f);
    }

    // Must be updated after the branches above, which need the previous block's value to tell a
    // switch from a steady state.
    wasMonitoringSidechain = monitoring;
}

} // namespace fervaline
