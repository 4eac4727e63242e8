/*
 * Runs two delay lines that feed themselves and each other, and offers them as an effect with 22
 * parameters. For each block processDelay() calls updateParameters(), which turns raw values into
 * targets and filter designs, and then process(), which picks the sources, runs the lines, pans,
 * filters and mixes in the dry signal. Parameters go by number: the order of the addParameter()
 * calls, the ID table and the indices in updateParameters() have to agree. Ramps, glides, line
 * contents and the last source chosen carry over between blocks.
 */
#include "fervaline_StereoDelayAudioProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/framework/fervaline_HostPosition.h>
#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

//==============================================================================
StereoDelayEngine::StereoDelayEngine()
    : highCutL (createButterworthLowPass()), lowCutL (createButterworthHighPass()),
      highCutR (createButterworthLowPass()), lowCutR (createButterworthHighPass())
{
    lineL.prepareSamples (44100.0f, 45);
    lineR.prepareSamples (44100.0f, 45);
}

void StereoDelayEngine::prepare (double rate, int blockSize)
{
    sampleRate = rate;

    // Channels 0 and 1 carry the delay inputs and later the wet output; 2 and 3 hold the old and
    // new source while mixSource() fades.
    if (work.getNumChannels() != 4 || work.getNumSamples() != blockSize)
        work.setSize (4, juce::jmax (1, blockSize));

    for (auto* r : { &inputGain, &feedbackL, &crossFeedbackL, &feedbackR, &crossFeedbackR, &panL, &panR, &dry, &wet })
        r->resetRamp (rate, 0.01);

    // Delay times get 0.2 s, 9600 samples at 48 kHz, where the gains above get 0.01 s; a sudden
    // jump of the read point would be heard as a click.
    glideL.reset ((int) std::floor (rate * 0.2));
    glideR.reset ((int) std::floor (rate * 0.2));

    // 5.1 s: the longest delay is 5 s.
    lineL.prepare ((float) rate, 5.1);
    lineR.prepare ((float) rate, 5.1);
}

float StereoDelayEngine::delaySeconds (float sync, float note, float offset, float milliseconds,
                                       const juce::AudioPlayHead::CurrentPositionInfo& position)
{
    float d = milliseconds;

    // A synced note of 0.5 s at offset 1.5 gives 750 ms, returned as 0.75. The limit keeps long
    // notes at slow tempos within the lines; the free time needs none because its parameter ends
    // at 5000.
    if (sync > 0.0f)
        d = juce::jlimit (0.0f, 5000.0f, offset * getSyncedNoteSeconds (position, juce::roundToInt (note)) * 1000.0f);

    return d / 1000.0f;
}

void StereoDelayEngine::updateParameters (const Values& v, const juce::AudioPlayHead::CurrentPositionInfo& position)
{
    // 0 and 1 are common to both sides, 2 to 10 are left, 11 to 19 right (the left number plus 9),
    // 20 and 21 the mix. Relaxed loads suffice, as no value depends on another being seen first.
    auto value = [&v] (int i) { return v[(size_t) i]->load (std::memory_order_relaxed); };

    sourceL = juce::roundToInt (value (2));
    sourceR = juce::roundToInt (value (11));

    inputGain.setTarget (value (0) > -100.0f ? std::pow (10.0f, value (0) * 0.05f) : 0.0f);
    feedbackL.setTarget (value (3) / 100.0f);
    crossFeedbackL.setTarget (value (4) / 100.0f);
    feedbackR.setTarget (value (12) / 100.0f);
    crossFeedbackR.setTarget (value (13) / 100.0f);
    panL.setTarget (value (8));
    panR.setTarget (value (17));
    dry.setTarget (value (20) / 100.0f);
    wet.setTarget (value (21) / 100.0f);

    glideL.retarget (delaySeconds (value (1), value (5), value (6), value (7), position));
    glideR.retarget (delaySeconds (value (1), value (14), value (15), value (16), position));

    auto design = [this] (ButterworthFilter& f, float cutoff) { f.setDesignParameters ({ sampleRate, 2.0, (double) cutoff, 0, 0, 0, 0, 0 }); };
    design (*highCutL, value (10));
    design (*lowCutL, value (9));
    design (*highCutR, value (19));
    design (*lowCutR, value (18));
}

void StereoDelayEngine::fillSource (int source, const float* inL, const float* inR, float* destination, int n)
{
    switch (source)
    {
        case 1:  juce::FloatVectorOperations::copy (destination, inL, n); break;
        case 2:  juce::FloatVectorOperations::copy (destination, inR, n); break;
        // The sum is not halved: two inputs at 1.0 give 2.0.
        case 3:  juce::FloatVectorOperations::add (destination, inL, inR, n); break;
        case 4:  juce::FloatVectorOperations::subtract (destination, inL, inR, n); break;
        default: juce::FloatVectorOperations::clear (destination, n); break;
    }
}

void StereoDelayEngine::mixSource (int source, int& lastSource, const float* inL, const float* inR, int destination, int n)
{
    if (source == lastSource)
    {
        fillSource (source, inL, inR, work.getWritePointer (destination), n);
        return;
    }

    // A changed source is crossfaded over this one block and then remembered, so the next block
    // takes the short way above. Both sides share channels 2 and 3, which works because the two
    // calls run one after the other.
    fillSource (lastSource, inL, inR, work.getWritePointer (2), n);
    fillSource (source, inL, inR, work.getWritePointer (3), n);
    work.copyFromWithRamp (destination, 0, work.getReadPointer (2), n, 1.0f, 0.0f);
    work.addFromWithRamp (destination, 0, work.getReadPointer (3), n, 0.0f, 1.0f);
    lastSource = source;
}

void StereoDelayEngine::process (juce::AudioBuffer<float>& buffer, int n)
{
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;

    // A block longer than prepared for grows work here, before w0 and w1 are taken: resizing later
    // would leave them dangling.
    if (work.getNumSamples() < n)
        work.setSize (4, n, false, false, true);

    auto* inL = buffer.getWritePointer (0);
    auto* inR = buffer.getWritePointer (1);
    mixSource (sourceL, lastSourceL, inL, inR, 0, n);
    mixSource (sourceR, lastSourceR, inL, inR, 1, n);

    auto* w0 = work.getWritePointer (0);
    auto* w1 = work.getWritePointer (1);

    {
        float* lines[] = { w0, w1 };
        juce::AudioBuffer<float> delayPath (lines, 2, n);
        applyGainRampToBuffer (inputGain, delayPath);
    }

    for (int i = 0; i < n; ++i)
    {
        const float fbL = feedbackL.getNextValue(), xfbL = crossFeedbackL.getNextValue();
        const float fbR = feedbackR.getNextValue(), xfbR = crossFeedbackR.getNextValue();
        const float tL = glideL.next(), tR = glideR.next();
        const float pL = panL.getNextValue(), pR = panR.getNextValue();

        // Both lines are read before either is written, so each side's cross feedback uses the
        // other's output of the same sample.
        const float yL = lineL.read (tL), yR = lineR.read (tR);
        lineL.write (w0[i] + fbL * yL + xfbL * yR);
        lineR.write (w1[i] + fbR * yR + xfbR * yL);

        // Pan 0 keeps both sides at full level: no pan law.
        w0[i] = (pR < 0.0f ? yR : (1.0f - pR) * yR) + (pL < 0.0f ? yL : (1.0f - pL) * yL);
        // A pan of 0.5 halves a line on the left and leaves it whole on the right; -1 removes it
        // from the right.
        w1[i] = (pR < 0.0f ? (1.0f + pR) * yR : yR) + (pL < 0.0f ? (1.0f + pL) * yL : yL);
    }

    // These act on the panned output channels, not on the lines: the left pair filters whatever
    // was panned left. They lie outside the feedback, so repeats are not dulled further with each
    // pass.
    highCutL->process (w0, n);
    lowCutL->process (w0, n);
    highCutR->process (w1, n);
    lowCutR->process (w1, n);

    // The dry path is the input itself: the input gain acts on the delay path only.
    for (int i = 0; i < n; ++i)
    {
        const float d = dry.getNextValue(), g = wet.getNextValue();
        inL[i] = w0[i] * g + inL[i] * d;
        inR[i] = w1[i] * g + inR[i] * d;
    }
}

//==============================================================================
ProcessorInfo StereoDelayAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Stereo Delay", 2, 2, "SDel");
}

StereoDelayAudioProcessor::StereoDelayAudioProcessor()
    : DelayEffectAudioProcessor (createProcessorInfo())
{
    auto t = [] (const juce::String& s) { return juce::translate (s); };

    addParameter (t ("Input"), "db", -36.0f, 36.0f, 0.5f, 1.0f, 0.0f, decibelText, decibelParse);
    addParameter (t ("Sync"), "", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);

    for (auto side : { "L", "R" })
    {
        const juce::String s (side);
        // With the default pans this keeps left and right apart: each side delays its own input
        // and plays it on its own side.
        addParameter (t (s + " Source"), "", 0.0f, 4.0f, 1.0f, 1.0f, s == "L" ? 1.0f : 2.0f, delayChannelModeText);
        addParameter (t (s + " Feedback"), "%", -99.0f, 99.0f, 0.5f, 1.0f, 30.0f);
        addParameter (t (s + " Cross FB"), "%", -99.0f, 99.0f, 0.5f, 1.0f, 0.0f);
        addParameter (t (s + " Note Delay"), "", 0.0f, 3.0f, 1.0f, 1.0f, 3.0f, noteDivisionText);
        addParameter (t (s + " Note Offset"), "", 0.5f, 2.0f, 0.0f, 1.0f, 1.0f, percentOffsetText, percentOffsetParse);
        addParameter (t (s + " Delay"), "ms", 0.0f, 5000.0f, 0.1f, 1.0f, 500.0f);
        addParameter (t (s + " Pan"), "", -1.0f, 1.0f, 0.02f, 1.0f, s == "L" ? -1.0f : 1.0f);
        addParameter (t (s + " Low Cut"), "Hz", 20.0f, 20000.0f, 0.5f, 1.0f, 20.0f);
        addParameter (t (s + " High Cut"), "Hz", 20.0f, 20000.0f, 0.5f, 1.0f, 20000.0f);
    }

    addParameter (t ("Dry"), "%", 0.0f, 100.0f, 0.5f, 1.0f, 70.0f);
    addParameter (t ("Wet"), "%", 0.0f, 100.0f, 0.5f, 1.0f, 30.0f);

    getParameterState().state = createProgramTree();

    // Looked up once, so the audio thread reads atomics without searching by ID.
    // updateParameters() uses the pointers untested, so each ID in the table must belong to a
    // parameter added above.
    for (int i = 0; i < StereoDelayEngine::numParameters; ++i)
        values[(size_t) i] = getParameterState().getRawParameterValue (juce::String (getParameterIDText (i)));

    addProgram ("Default Prog ", 1, getDefaultParameterValues());
    setCurrentProgram (0);
}

StereoDelayAudioProcessor::~StereoDelayAudioProcessor() = default;

juce::StringRef StereoDelayAudioProcessor::getParameterIDText (int index) const
{
    static const char* const ids[] = { "input", "delaysync",
                                       "lsource", "lfeedback", "lcrossfeedback", "ldelaynote", "ldelayoffset", "ldelayms",
                                       "lpan", "llowcut", "lhighcut",
                                       "rsource", "rfeedback", "rcrossfeedback", "rdelaynote", "rdelayoffset", "rdelayms",
                                       "rpan", "rlowcut", "rhighcut",
                                       "dry", "wet" };
    return juce::isPositiveAndBelow (index, (int) std::size (ids)) ? ids[index] : "";
}

void StereoDelayAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    const double rate = setup.sampleRate > 0.0 ? setup.sampleRate : 44100.0;
    // Targets are set before prepare() resets the ramps and glides. A default position stands in
    // here; processDelay() repeats the update with the host's own, and with the new rate for the
    // filters.
    engine.updateParameters (values, HostPosition::makeDefault());
    engine.prepare (rate, setup.blockSize);
}

void StereoDelayAudioProcessor::processDelay (juce::AudioBuffer<float>& buffer, int n, const HostPosition& position)
{
    engine.updateParameters (values, position.info);
    engine.process (buffer, n);
}

} // namespace fervaline
