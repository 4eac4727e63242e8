/*
 * Runs a stereo echo in which each channel's delay line is fed by the other's output. For each
 * block the processor passes its cached parameter pointers to updateParameters, which sets ramp
 * and glide targets, oscillators and filters, and process then renders with them. The indexes used
 * there follow the order of the addParameter calls and of the ID list, so the three have to change
 * together. The wet signal is built in a work buffer, while the caller's buffer keeps the dry
 * input until the final mix.
 */
#include "fervaline_TapeDelayAudioProcessor.h"
#include "fervaline_StereoDelayAudioProcessor.h"

#include <effects/dsp/fervaline_BlockLevel.h>
#include <effects/framework/fervaline_HostPosition.h>
#include <effects/framework/fervaline_ValueTexts.h>

namespace fervaline
{

TapeDelayEngine::TapeDelayEngine()
    : highCutL (createButterworthLowPass()), lowCutL (createButterworthHighPass()),
      highCutR (createButterworthLowPass()), lowCutR (createButterworthHighPass())
{
    lineL.prepareSamples (44100.0f, 45);
    lineR.prepareSamples (44100.0f, 45);
    wowOscillator.resetOscillator();
    flutterOscillator.resetOscillator();
    // Both generators are constructed with seed 1, so without new seeds the left and right hiss
    // would be the same signal.
    noiseRandomLeft.setSeedRandomly();
    noiseRandomRight.setSeedRandomly();
}

void TapeDelayEngine::prepare (float rate, int blockSize)
{
    sampleRate = rate;

    // Channels 0 and 1 carry the wet signal, 2 and 3 the wow and flutter curves, 4 the noise.
    if (work.getNumChannels() != 5 || work.getNumSamples() != blockSize)
        work.setSize (5, juce::jmax (1, blockSize));

    inputGain.resetRamp (rate, 0.01);
    feedback.resetRamp (rate, 0.01);
    // The delay times glide over a fifth of a second, 8820 samples at 44.1 kHz, where the gains
    // ramp over 10 ms.
    glideL.reset ((int) std::floor (rate * 0.2f));
    glideR.reset ((int) std::floor (rate * 0.2f));

    for (auto* r : { &wowRate, &flutterRate, &wowIntensity, &flutterIntensity, &noiseLeft, &noiseRight, &dry, &wet })
        r->resetRamp (rate, 0.01);

    lineL.prepare (rate, lineSeconds);
    lineR.prepare (rate, lineSeconds);

    wowOscillator.setOscillatorSampleRate (rate);
    flutterOscillator.setOscillatorSampleRate (rate);
}

float TapeDelayEngine::delayMilliseconds (float sync, float note, float offset, float milliseconds,
                                          const juce::AudioPlayHead::CurrentPositionInfo& position)
{
    // The offset scales the note's length: a note of 0.5 s with offset 1.5 gives 750 ms. The clamp
    // is the range of the free Delay parameter, so a slow tempo cannot ask for a longer base delay
    // than the free mode can.
    if (sync > 0.0f)
        return juce::jlimit (60.0f, 5000.0f, offset * getSyncedNoteSeconds (position, juce::roundToInt (note)) * 1000.0f);

    return milliseconds;
}

// Mended: the trim's steps of 0.01 count from its start of 0.6667, so the parameter never holds
// 1 (the default comes out 0.9967) or 1.5, while its read-out shows "1.00". The delay takes the
// hundredths the read-out shows, the start kept as it is.
float TapeDelayEngine::trimInHundredths (float trim) noexcept
{
    // Rounding would turn the start of 0.6667 into 0.67, so it is returned before that.
    if (trim <= minimumTrim)
        return minimumTrim;

    // The default of 0.9967 becomes 99.67, rounds to 100 and gives 1, so both channels then get
    // the same delay.
    return juce::jlimit (minimumTrim, 1.5f, std::round (trim * 100.0f) / 100.0f);
}

void TapeDelayEngine::updateParameters (const Values& v, const juce::AudioPlayHead::CurrentPositionInfo& position)
{
    auto value = [&v] (int i) { return v[(size_t) i]->load (std::memory_order_relaxed); };

    // Decibels become a linear gain: +6 dB gives 10 to the power 0.3, about 2.
    inputGain.setTarget (value (0) > -100.0f ? std::pow (10.0f, value (0) * 0.05f) : 0.0f);
    feedback.setTarget (value (2) / 100.0f);
    wowRate.setTarget (value (7));
    wowIntensity.setTarget (value (8) / 100.0f);
    flutterRate.setTarget (value (9));
    flutterIntensity.setTarget (value (10) / 100.0f);
    noiseLeft.setTarget (value (11) / 100.0f * noiseScale);
    noiseRight.setTarget (value (11) / 100.0f * noiseScale);
    dry.setTarget (value (14) / 100.0f);
    wet.setTarget (value (15) / 100.0f);

    const float d = delayMilliseconds (value (1), value (3), value (4), value (5), position);
    const float trim = trimInHundredths (value (6));
    // The left delay is multiplied by the trim and the right one divided by it: 500 ms with a trim
    // of 1.25 gives 625 ms left and 400 ms right. The longest left delay is 5 s × 1.5 = 7.5 s,
    // which lineSeconds has to exceed with room for the modulation.
    glideL.retarget (trim * d / 1000.0f);
    glideR.retarget (d / trim / 1000.0f);

    const auto mode = ModulationOscillator::makeModeWord (ModulationOscillator::hostTime, ModulationOscillator::sine);
    wowOscillator.setOscillatorParameters (value (7), 0.0f, 0.0f, 0.0f, mode);
    flutterOscillator.setOscillatorParameters (value (9), 0.0f, 0.0f, 0.0f, mode);

    auto design = [this] (ButterworthFilter& f, float cutoff) { f.setDesignParameters ({ (double) sampleRate, 2.0, (double) cutoff, 0, 0, 0, 0, 0 }); };
    design (*highCutL, value (13));
    design (*highCutR, value (13));
    design (*lowCutL, value (12));
    design (*lowCutR, value (12));
}

void TapeDelayEngine::process (juce::AudioBuffer<float>& buffer, int n, const juce::AudioPlayHead::CurrentPositionInfo* position)
{
    // Both channels are needed for the crossed feedback; a buffer with fewer is left as it came.
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;

    // The old contents need not survive the growth, since the work channels are filled afresh for
    // each block.
    if (work.getNumSamples() < n)
        work.setSize (5, n, false, false, true);

    auto* inL = buffer.getWritePointer (0);
    auto* inR = buffer.getWritePointer (1);
    auto* w0 = work.getWritePointer (0);
    auto* w1 = work.getWritePointer (1);
    auto* wow = work.getWritePointer (2);
    auto* flutter = work.getWritePointer (3);
    auto* noise = work.getWritePointer (4);

    // The lines work on copies because the last loop still needs the untouched input as the dry
    // signal. The input gain therefore changes the echoes only.
    juce::FloatVectorOperations::copy (w0, inL, n);
    juce::FloatVectorOperations::copy (w1, inR, n);

    {
        float* lines[] = { w0, w1 };
        // This buffer refers to the two work channels without copying them, so one call applies
        // the same input ramp to both.
        juce::AudioBuffer<float> delayPath (lines, 2, n);
        applyGainRampToBuffer (inputGain, delayPath);
    }

    wowOscillator.renderOscillator (position, wow, n);
    flutterOscillator.renderOscillator (position, flutter, n);

    for (int i = 0; i < n; ++i)
    {
        const float fb = feedback.getNextValue();
        const float tL = glideL.next(), tR = glideR.next();
        const float wi = wowIntensity.getNextValue(), fi = flutterIntensity.getNextValue();
        // For an oscillator swinging between -1 and 1, half intensity at 2 Hz moves the delay by
        // 0.5 × 0.5 × 10 ms = 2.5 ms either way; at 0.5 Hz, counted as 1 Hz, by 5 ms.
        const float wr = wowRate.getNextValue(), fr = flutterRate.getNextValue();

        // The peak swing is intensity × 10 ms over the rate, rates below 1 Hz counting as 1 Hz:
        // slower modulation swings further.
        const float m = flutter[i] * fi * (1.0f / juce::jmax (fr, 1.0f) * 0.01f)
                      + wow[i] * wi * (1.0f / juce::jmax (wr, 1.0f) * 0.01f);

        // Both lines are read before either is written, and each then takes the other's output. A
        // click on the left is heard left, then right, then left again, scaled by the feedback at
        // each crossing.
        const float yL = lineL.read (m + tL), yR = lineR.read (m + tR);
        lineL.write (w0[i] + fb * yR);
        lineR.write (w1[i] + fb * yL);
        w0[i] = yL;
        w1[i] = yR;
    }

    // The one noise channel serves both sides in turn: it is filled, scaled and added to the left
    // before being refilled for the right. Hiss is added after the feedback was written, so it
    // does not build up in the repeats.
    fillWithGaussianNoise (noiseRandomLeft, noise, n);
    applyGainRampToSamples (noise, noiseLeft, n);
    juce::FloatVectorOperations::add (w0, noise, n);
    fillWithGaussianNoise (noiseRandomRight, noise, n);
    applyGainRampToSamples (noise, noiseRight, n);
    juce::FloatVectorOperations::add (w1, noise, n);

    // The cuts also lie outside the feedback loop: each repeat is filtered once, however often it
    // has crossed the lines.
    highCutL->process (w0, n);
    lowCutL->process (w0, n);
    highCutR->process (w1, n);
    lowCutR->process (w1, n);

    for (int i = 0; i < n; ++i)
    {
        // Each input sample is read for the dry part in the same statement that overwrites it with
        // the mix.
        const float d = dry.getNextValue(), g = wet.getNextValue();
        inL[i] = w0[i] * g + inL[i] * d;
        inR[i] = w1[i] * g + inR[i] * d;
    }
}

//==============================================================================
ProcessorInfo TapeDelayAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Tape Delay", 2, 2, "TDel");
}

TapeDelayAudioProcessor::TapeDelayAudioProcessor()
    : DelayEffectAudioProcessor (createProcessorInfo())
{
    auto t = [] (const juce::String& s) { return juce::translate (s); };

    addParameter (t ("Input"), "db", -36.0f, 36.0f, 0.5f, 1.0f, 0.0f, decibelText, decibelParse);
    addParameter (t ("Sync"), "", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    addParameter (t ("Feedback"), "%", 0.0f, 99.0f, 0.5f, 1.0f, 30.0f);
    addParameter (t ("Note Delay"), "", 0.0f, 3.0f, 1.0f, 1.0f, 3.0f, noteDivisionText);
    addParameter (t ("Note Offset"), "", 0.5f, 2.0f, 0.01f, 1.0f, 1.0f);
    addParameter (t ("Delay"), "ms", 60.0f, 5000.0f, 0.1f, 1.0f, 500.0f);
    addParameter (t ("L/R Trim"), "", TapeDelayEngine::minimumTrim, 1.5f, 0.01f, 1.0f, 1.0f);
    addParameter (t ("Wow Freq"), "Hz", 0.0f, 10.0f, 0.01f, 1.0f, 0.901f);
    addParameter (t ("Wow Int"), "%", 0.0f, 100.0f, 0.01f, 1.0f, 0.0f);
    addParameter (t ("Flutter Freq"), "Hz", 5.0f, 40.0f, 0.01f, 1.0f, 28.45f);
    addParameter (t ("Flutter Int"), "%", 0.0f, 100.0f, 0.01f, 1.0f, 0.0f);
    addParameter (t ("Noise"), "%", 0.0f, 100.0f, 0.01f, 1.0f, 0.0f);
    addParameter (t ("Low Cut"), "Hz", 20.0f, 20000.0f, 0.5f, 1.0f, 20.0f);
    addParameter (t ("High Cut"), "Hz", 20.0f, 20000.0f, 0.5f, 1.0f, 20000.0f);
    addParameter (t ("Dry"), "%", 0.0f, 100.0f, 0.5f, 1.0f, 70.0f);
    addParameter (t ("Wet"), "%", 0.0f, 100.0f, 0.5f, 1.0f, 30.0f);

    getParameterState().state = createProgramTree();

    // The pointers are looked up once, after all sixteen parameters have been added, so the audio
    // thread needs no search by ID. updateParameters dereferences them unchecked, so each ID has
    // to match a parameter.
    for (int i = 0; i < TapeDelayEngine::numParameters; ++i)
        values[(size_t) i] = getParameterState().getRawParameterValue (juce::String (getParameterIDText (i)));

    addProgram ("Default Prog ", 1, getDefaultParameterValues());
    setCurrentProgram (0);
}

TapeDelayAudioProcessor::~TapeDelayAudioProcessor() = default;

juce::StringRef TapeDelayAudioProcessor::getParameterIDText (int index) const
{
    static const char* const ids[] = { "input", "delaySync", "feedback", "delayNote", "delayNoteOffset", "delayMS",
                                       "delayTrim", "wowFreq", "wowInt", "flutterFreq", "flutterInt", "noise",
                                       "lowcut", "highcut", "dry", "wet" };
    // An index outside the list gives an empty ID.
    return juce::isPositiveAndBelow (index, (int) std::size (ids)) ? ids[index] : "";
}

void TapeDelayAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    const double rate = setup.sampleRate > 0.0 ? setup.sampleRate : 44100.0;
    // There is no host position to ask at this point, so a default one supplies the tempo for a
    // synced delay. processDelay sets the targets again from the host's position for each block.
    engine.updateParameters (values, HostPosition::makeDefault());
    engine.prepare ((float) rate, setup.blockSize);
}

void TapeDelayAudioProcessor::processDelay (juce::AudioBuffer<float>& buffer, int n, const HostPosition& position)
{
    engine.updateParameters (values, position.info);
    engine.process (buffer, n, position.get());
}

} // namespace fervaline
