/*
 * Runs a multi-tap stereo delay whose settings are gathered anew for each block. Two tables define
 * the parameters, and a parameter's index is the link between its id, its created parameter and
 * its cached value pointer. On the audio path the host's tempo and time signature are read,
 * published under a lock when they change, turned with the parameters into one settings record and
 * handed to the tap bank, which processes the buffer in place. The editor side reads and sets tap
 * delays through the same conversion, using the last published position.
 */
#include "fervaline_DelayDesignerAudioProcessor.h"
#include "fervaline_DelayDesignerAudioProcessorEditor.h"

#include "fervaline_TapSyncGrid.h"

namespace fervaline
{

namespace
{
    struct ParameterRow
    {
        const char* id;
        const char* name;
        const char* label;
        float start, end, interval, skew, defaultValue;
    };

    // The row order is part of the parameter layout: fillSettings fetches values by TapParameter
    // role, so rows and roles must keep the same order. The static_asserts check only the row
    // counts, and swapped rows would still compile.
    constexpr ParameterRow tapParameterRows[] = {
        { "tapEnable",       "Enable",        "",   0.0f,   1.0f,     1.0f,   1.0f, 0.0f },
        { "delayMS",         "Delay",         "ms", 0.005f, 10000.0f, 0.001f, 1.0f, 500.0f },
        { "delayIndex",      "Note Delay",    "",   1.0f,   2000.0f,  1.0f,   1.0f, 1.0f },
        { "filterEnable",    "Filter Enable", "",   0.0f,   1.0f,     1.0f,   1.0f, 0.0f },
        { "lowcut",          "Low Cut",       "Hz", 20.0f,  20000.0f, 0.5f,   0.2f, 20.0f },
        { "highcut",         "High Cut",      "Hz", 20.0f,  20000.0f, 0.5f,   0.2f, 20000.0f },
        { "resonance",       "Resonance",     "",   0.025f, 40.0f,    0.001f, 0.2f, 1.0f },
        { "transposeEnable", "Transpose",     "",   0.0f,   1.0f,     1.0f,   1.0f, 0.0f },
        { "transpose",       "Semitones",     "",   -12.0f, 12.0f,    1.0f,   1.0f, 0.0f },
        { "flip",            "Flip",          "",   0.0f,   1.0f,     1.0f,   1.0f, 0.0f },
        { "pan",             "Pan",           "",   -1.0f,  1.0f,     0.02f,  1.0f, 0.0f },
        { "spread",          "Spread",        "",   0.0f,   2.0f,     0.02f,  1.0f, 1.0f },
        { "level",           "Level",         "db", -100.0f, 6.0f,    0.01f,  1.0f, 0.0f },
    };

    // These rows follow the rows of all taps, starting at syncIndex. Their ids are used as they
    // stand, without a tap prefix.
    constexpr ParameterRow globalParameterRows[] = {
        { "sync",           "Sync",            "",   0.0f,   1.0f,   1.0f,   1.0f, 0.0f },
        { "grid",           "Grid",            "",   0.0f,   10.0f,  1.0f,   1.0f, 0.0f },
        { "swing",          "Swing",           "%",  33.0f,  99.0f,  1.0f,   1.0f, 50.0f },
        { "feedbackEnable", "Feedback Enable", "",   0.0f,   1.0f,   1.0f,   1.0f, 0.0f },
        { "feedbackLevel",  "Feedback Level",  "db", -48.0f, 6.0f,   0.001f, 1.0f, -6.0f },
        { "feedbackTap",    "Feedback Tap",    "",   1.0f,   20.0f,  1.0f,   1.0f, 1.0f },
        { "dry",            "Dry",             "%",  0.0f,   100.0f, 0.5f,   1.0f, 70.0f },
        { "wet",            "Wet",             "%",  0.0f,   100.0f, 0.5f,   1.0f, 30.0f },
    };

    static_assert (std::size (tapParameterRows) == DelayDesignerAudioProcessor::parametersPerTap);
    static_assert (std::size (globalParameterRows) == DelayDesignerAudioProcessor::numParameters
                                                          - DelayDesignerAudioProcessor::syncIndex);

    float peakLevelDecibels (const float* samples, int n) noexcept
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, n);
        // The larger of the highest sample and the negated lowest one is the absolute peak.
        // Samples between -0.5 and 0.25 give 0.5, or about -6 dB; anything under -100 dB reads as
        // -100.
        const auto peak = std::max (range.getEnd(), -range.getStart());

        // A NaN peak fails the test too and reads as silence.
        return peak > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
    }
}

//==============================================================================
DelayDesignerAudioProcessor::DelayDesignerAudioProcessor()
    : FervalineAudioProcessor (createProcessorInfo()),
      lastPositionInfo (defaultPosition()),
      parameterIds (makeParameterIds())
{
    // The order of these steps matters: the parameters must exist before the state tree is set and
    // before their value pointers can be fetched, and prepareEffect reads through those pointers.
    createParameters();
    getParameterState().state = createProgramTree();

    for (int i = 0; i < numParameters; ++i)
    {
        // Keeping the pointers spares the audio thread a lookup by string. A null here means that
        // an id in parameterIds has no matching parameter.
        values[(size_t) i] = getParameterState().getRawParameterValue (parameterIds[i]);
        jassert (values[(size_t) i] != nullptr);
    }

    addProgram ("Factory Default", 1, getDefaultParameterValues());
    setCurrentProgram (0);
    // Fills the settings and prepares the tap bank with provisional values, so both are in a
    // defined state before the host prepares the effect.
    prepareEffect ({ 44100.0, 1000 });
}

DelayDesignerAudioProcessor::~DelayDesignerAudioProcessor() = default;

ProcessorInfo DelayDesignerAudioProcessor::createProcessorInfo()
{
    return ProcessorInfo::forSuiteEffect ("Echo Atelier", 2, 2, "DDes");
}

juce::StringArray DelayDesignerAudioProcessor::makeParameterIds()
{
    juce::StringArray ids;

    // Tap numbers in ids count from 1, so the first id is "Tap1tapEnable". This loop must visit
    // the rows in the same order as createParameters, which passes no ids.
    for (int t = 0; t < numTaps; ++t)
        for (auto& row : tapParameterRows)
            ids.add ("Tap" + juce::String (t + 1) + row.id);

    for (auto& row : globalParameterRows)
        ids.add (row.id);

    return ids;
}

void DelayDesignerAudioProcessor::createParameters()
{
    // Adds the parameters in index order, named like "T1: Enable". Only the displayed names are
    // translated; the ids stay the same in every language.
    for (int t = 0; t < numTaps; ++t)
        for (auto& row : tapParameterRows)
            addParameter (juce::translate ("T") + juce::String::formatted ("%d: ", t + 1) + juce::translate (row.name),
                          row.label, row.start, row.end, row.interval, row.skew, row.defaultValue);

    for (auto& row : globalParameterRows)
        addParameter (juce::translate (row.name), row.label, row.start, row.end, row.interval, row.skew, row.defaultValue);
}

juce::StringRef DelayDesignerAudioProcessor::getParameterIDText (int index) const
{
    if (juce::isPositiveAndBelow (index, parameterIds.size()))
        return parameterIds.getReference (index);

    return {};
}

juce::AudioPlayHead::CurrentPositionInfo DelayDesignerAudioProcessor::defaultPosition()
{
    juce::AudioPlayHead::CurrentPositionInfo p;
    p.resetToDefault();
    p.bpm = 120.0;
    p.timeSigNumerator = 4;
    p.timeSigDenominator = 4;
    p.isPlaying = p.isRecording = p.isLooping = false;
    return p;
}

bool DelayDesignerAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // Both main buses must be stereo, which matches the two channels that the meters and the tap
    // bank work on.
    return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* DelayDesignerAudioProcessor::createEditor()
{
    return createEffectEditor();
}

juce::AudioProcessorEditor* DelayDesignerAudioProcessor::createEffectEditor()
{
    return new DelayDesignerAudioProcessorEditor (*this);
}

//==============================================================================
void DelayDesignerAudioProcessor::prepareEffect (EffectPrepareSpec setup)
{
    // Preparing forgets the host's last tempo and starts from 120 bpm in 4/4; the first processed
    // block brings in the real position.
    const auto position = defaultPosition();

    {
        const juce::SpinLock::ScopedLockType sl (positionLock);
        lastPositionInfo = position;
    }

    sendChangeMessage();
    fillSettings (position);
    // The tap bank receives the current settings before it is prepared, so preparation does not
    // start from those of an earlier run.
    tapBank.update (settings);
    tapBank.prepare (setup.sampleRate);
}

void DelayDesignerAudioProcessor::processEffectBlock (EffectBlock& block)
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;

    // An empty or mono block leaves at once: the meters keep their last levels, the position is
    // not read and the output callback is not called.
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;

    // The input must be measured before the tap bank runs, because process replaces the contents
    // of this same buffer.
    for (int c = 0; c < 2; ++c)
        inputMeasurers[(size_t) c].setLevel (peakLevelDecibels (buffer.getReadPointer (c), n));

    // Only this thread writes the position, so it may read its own copy without the lock.
    const auto position = readHostPosition();

    // Only the fields that synced delays depend on are compared. A move from 120 to 121 bpm
    // publishes and notifies once; the next block at 121 finds no difference and skips the lock.
    if (position.bpm != lastPositionInfo.bpm
         || position.timeSigNumerator != lastPositionInfo.timeSigNumerator
         || position.timeSigDenominator != lastPositionInfo.timeSigDenominator)
    {
        {
            const juce::SpinLock::ScopedLockType sl (positionLock);
            lastPositionInfo = position;
        }

        // Sent after the lock is released. Listeners are called later and fetch the position
        // through getLastPosition, which takes the same lock.
        sendChangeMessage();
    }

    fillSettings (position);
    tapBank.update (settings);
    tapBank.process (buffer, n);

    for (int c = 0; c < 2; ++c)
        outputMeasurers[(size_t) c].setLevel (peakLevelDecibels (buffer.getReadPointer (c), n));

    // The lock is held while the callback runs, so the callback has to be brief and must not call
    // setOutputCallback: a SpinLock is not re-entrant, and the thread would wait for itself.
    const juce::SpinLock::ScopedLockType sl (outputCallbackLock);

    if (outputCallback)
        outputCallback (buffer);
}

juce::AudioPlayHead::CurrentPositionInfo DelayDesignerAudioProcessor::readHostPosition() const
{
    juce::AudioPlayHead::CurrentPositionInfo p;
    p.resetToDefault();
    // Zero marks a time signature the host has not given; the checks at the end turn it into 4/4.
    p.timeSigNumerator = 0;
    p.timeSigDenominator = 0;

    if (auto* head = getPlayHead())
        if (auto info = head->getPosition())
        {
            p.bpm = info->getBpm().orFallback (0.0);

            if (auto sig = info->getTimeSignature())
            {
                p.timeSigNumerator = sig->numerator;
                p.timeSigDenominator = sig->denominator;
            }
        }

    // Written as a negation so that a NaN tempo, for which every comparison is false, also becomes
    // 120, as do zero and negative values.
    if (! (p.bpm > 0.0))
        p.bpm = 120.0;

    if (p.timeSigNumerator == 0)
        p.timeSigNumerator = 4;

    if (p.timeSigDenominator == 0)
        p.timeSigDenominator = 4;

    return p;
}

// The single conversion from parameters to seconds, used both for the audio settings and for
// getTapDelaySeconds, so the two agree for the same position. With sync on, the note step, grid,
// swing and position decide; otherwise 500 ms becomes 0.5 s. Both results are held to the range of
// DelayTap.
float DelayDesignerAudioProcessor::computeTapDelaySeconds (int tap, const juce::AudioPlayHead::CurrentPositionInfo& position) const noexcept
{
    const auto seconds = value (syncIndex) > 0.0f
                             ? TapSyncGrid::getSyncedDelaySeconds (juce::roundToInt (value (getTapParameterIndex (tap, delayIndex))),
                                                                   juce::roundToInt (value (gridIndex)), value (swingIndex), position)
                             : value (getTapParameterIndex (tap, delayMS)) / 1000.0f;

    return juce::jlimit (DelayTap::minimumDelaySeconds, DelayTap::maximumDelaySeconds, seconds);
}

// Overwrites the shared settings member, which has no lock, so it is meant to be called from
// prepareEffect and processEffectBlock only. A parameter moved during a block takes effect with
// the next one.
void DelayDesignerAudioProcessor::fillSettings (const juce::AudioPlayHead::CurrentPositionInfo& position) noexcept
{
    for (int t = 0; t < numTaps; ++t)
    {
        auto& s = settings.taps[(size_t) t];
        auto v = [this, t] (TapParameter role) { return value (getTapParameterIndex (t, role)); };
        s.enable = v (tapEnable);
        s.delaySeconds = computeTapDelaySeconds (t, position);
        s.filterEnable = v (filterEnable);
        s.lowCut = v (lowcut);
        s.highCut = v (highcut);
        s.resonance = v (resonance);
        s.transposeEnable = v (transposeEnable);
        s.semitones = v (transpose);
        s.flip = v (flip);
        s.pan = v (pan);
        s.spread = v (spread);
        s.levelDecibels = v (level);
    }

    settings.feedbackEnable = value (feedbackEnableIndex);
    settings.feedbackLevelDecibels = value (feedbackLevelIndex);
    // Passed on as the parameter has it, counting from 1, whereas the tap loops here count from 0.
    settings.feedbackTap = value (feedbackTapIndex);
    settings.dry = value (dryIndex);
    settings.wet = value (wetIndex);
}

//==============================================================================
float DelayDesignerAudioProcessor::getTapDelaySeconds (int tapIndex) const
{
    if (! juce::isPositiveAndBelow (tapIndex, numTaps))
        return DelayTap::minimumDelaySeconds;

    // Works on a locked copy of the last position, so it can be called while the audio thread
    // publishes a new one.
    return computeTapDelaySeconds (tapIndex, getLastPosition());
}

void DelayDesignerAudioProcessor::setTapDelaySeconds (int tapIndex, float seconds)
{
    // NaN has to be refused here because jlimit would let it through: neither of its comparisons
    // holds.
    if (! juce::isPositiveAndBelow (tapIndex, numTaps) || ! std::isfinite (seconds))
        return;

    seconds = juce::jlimit (DelayTap::minimumDelaySeconds, DelayTap::maximumDelaySeconds, seconds);

    // Only the parameter of the active mode is written; the other keeps its value for when sync is
    // switched. With sync on, the delay snaps to the nearest step, so reading it back may differ
    // from the seconds passed in.
    if (value (syncIndex) > 0.0f)
    {
        const auto step = TapSyncGrid::findNearestStep (seconds, juce::roundToInt (value (gridIndex)), value (swingIndex), getLastPosition());
        getParameterAsValue (getTapParameterIndex (tapIndex, delayIndex)).setValue (step);
    }
    else
    {
        // The value is in the parameter's own unit, not normalised to 0 to 1: 0.25 s is stored as
        // 250 ms.
        getParameterAsValue (getTapParameterIndex (tapIndex, delayMS)).setValue (seconds * 1000.0f);
    }
}

bool DelayDesignerAudioProcessor::isTapEnabled (int tapIndex) const
{
    return juce::isPositiveAndBelow (tapIndex, numTaps) && value (getTapParameterIndex (tapIndex, tapEnable)) > 0.0f;
}

juce::AudioPlayHead::CurrentPositionInfo DelayDesignerAudioProcessor::getLastPosition() const
{
    // The position has several fields, and without the lock a reader could combine a new tempo
    // with an old time signature.
    const juce::SpinLock::ScopedLockType sl (positionLock);
    return lastPositionInfo;
}

std::atomic<float>* DelayDesignerAudioProcessor::getParameterValue (int index) const noexcept
{
    // Callers must be ready for null, which is returned for an index outside the parameter range.
    return juce::isPositiveAndBelow (index, (int) numParameters) ? values[(size_t) index] : nullptr;
}

// An empty callback turns the output feed off. Since the audio thread calls it under the same
// lock, the old callback is no longer running, and will not be called again, once this returns.
void DelayDesignerAudioProcessor::setOutputCallback (OutputCallback newCallback)
{
    {
        const juce::SpinLock::ScopedLockType sl (outputCallbackLock);
        std::swap (outputCallback, newCallback);
    }

    // The old one is released here, outside the lock the audio thread waits on.
}

} // namespace fervaline
