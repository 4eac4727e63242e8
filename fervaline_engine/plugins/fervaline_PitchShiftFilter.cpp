#include "fervaline_PitchShiftFilter.h"
#include "fervaline_EffectValues.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_AudioFifo.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"
#include "../utilities/fervaline_MidiMessageBuilders.h"

#include <cmath>

namespace fervaline_engine
{

//==============================================================================
/** One stretcher with its queues, built for a mode, options and rate; the output queue starts
    with the latency's silence, so a start always begins with exactly that delay. */
struct PitchShiftFilter::Shifter
{
    Shifter (TimeStretcher::Mode m, TimeStretcher::ElastiqueProOptions o, double rate, float semitones, int blockSize)
        : mode (m), options (o), sampleRate (rate)
    {
        stretcher.initialise (stretchBlockSize, 2, TimeStretcher::checkModeAvailable (m), true, rate, o);

        if (stretcher.isInitialised())
        {
            latency = juce::jmax (0, stretcher.getMaxFramesNeeded());

            // Room for the latency, a device block and one stretched block beyond it.
            const int size = latency + juce::jmax (spareQueueSamples, blockSize + stretchBlockSize + 1);
            input.setSize (2, size);
            output.setSize (2, size);
        }

        restart (semitones);
    }

    bool isFor (TimeStretcher::Mode m, const TimeStretcher::ElastiqueProOptions& o, double rate) const
    {
        return m == mode && o == options && rate == sampleRate;
    }

    /** Empties everything and puts the latency's silence in front (not while the audio thread uses it). */
    void restart (float semitones)
    {
        input.reset();
        output.reset();

        if (stretcher.isInitialised())
        {
            stretcher.reset();
            setPitch (semitones, true);
            output.writeSilence (latency);
        }
    }

    void setPitch (float semitones, bool always) noexcept
    {
        if ((always || semitones != pitchInUse) && stretcher.setSpeedAndPitch (1.0f, semitones))
            pitchInUse = semitones;
    }

    static constexpr int stretchBlockSize = 512;

    TimeStretcher stretcher;
    const TimeStretcher::Mode mode;
    const TimeStretcher::ElastiqueProOptions options;
    const double sampleRate;
    AudioFifo input { 2, spareQueueSamples }, output { 2, spareQueueSamples };
    int latency = 0;
    float pitchInUse = 0.0f;
};

//==============================================================================
PitchShiftFilter::PitchShiftFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    auto* um = &edit.getUndoManager();

    semitonesUp.referTo (state, IDs::semitonesUp, um, 0.0f);
    mode.referTo (state, IDs::mode, um, (int) TimeStretcher::elastiquePro);
    elastiqueOptions.referTo (state, IDs::elastiqueOptions, um, TimeStretcher::ElastiqueProOptions());

    const juce::Range<float> range { -24.0f, 24.0f };
    semitonesParam = createParameter ("semitones up", TRANS ("Semitones"), range);
    semitonesParam->valueToStringFunction = [] (float v)
    {
        if (std::abs (v) < 0.01f)
            return "(" + TRANS ("Original pitch") + ")";

        return getSemitonesString (v);
    };
    semitonesParam->stringToValueFunction = numberInRangeParser (range);
    semitonesParam->attachToCurrentValue (semitonesUp);

    // Mended: a new mode or new options while playing build the new stretcher here, off the
    // audio thread, which takes it over at its next block.
    propertyWatcher = std::make_unique<PropertyWatcher> (state, [this] (const juce::Identifier& id)
    {
        if ((id == IDs::mode || id == IDs::elastiqueOptions) && getNumActiveInitialisations() > 0)
        {
            // The tree tells its listeners in no fixed order: the cached values may not have heard yet.
            mode.forceUpdateOfCachedValue();
            elastiqueOptions.forceUpdateOfCachedValue();

            auto* newest = shifter.getNewest();

            if (newest == nullptr || ! newest->isFor ((TimeStretcher::Mode) mode.get(), elastiqueOptions.get(), getSampleRate()))
            {
                auto s = makeShifter();
                latencySamples = s->latency;
                latencySeconds = s->latency / getSampleRate();
                shifter.offer (std::move (s));
            }
        }
    });
}

PitchShiftFilter::~PitchShiftFilter()
{
    propertyWatcher.reset();

    // Before the saved values go: someone may still hold a parameter.
    deleteAutomatableParameters();
}

juce::ValueTree PitchShiftFilter::createState()
{
    juce::ValueTree v (IDs::FILTER);
    v.setProperty (IDs::type, getPluginName(), nullptr);
    return v;
}

void PitchShiftFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, semitonesUp, mode);
}

int PitchShiftFilter::getNoteShift (float semitones) noexcept
{
    return (int) std::nearbyint (limitedSetting (semitones, { -24.0f, 24.0f }, 0.0f));
}

bool PitchShiftFilter::hasStretcher() const
{
    auto* s = shifter.getNewest();
    return s != nullptr && s->stretcher.isInitialised();
}

std::unique_ptr<PitchShiftFilter::Shifter> PitchShiftFilter::makeShifter() const
{
    return std::make_unique<Shifter> ((TimeStretcher::Mode) mode.get(), elastiqueOptions.get(), getSampleRate(),
                                      currentValueInRange (*semitonesParam, 0.0f), preparedBlockSize);
}

void PitchShiftFilter::initialiseFilter (const NodePrepareInfo& info)
{
    preparedBlockSize = juce::jmax (1, info.blockSizeSamples);
    auto* current = shifter.take();

    // The stretcher is kept (and started afresh) while its mode, options and rate stay.
    if (current != nullptr && current->isFor ((TimeStretcher::Mode) mode.get(), elastiqueOptions.get(), getSampleRate())
         && current->input.getNumReady() + current->input.getFreeSpace() >= current->latency + preparedBlockSize + Shifter::stretchBlockSize)
        current->restart (currentValueInRange (*semitonesParam, 0.0f));
    else
        shifter.set (makeShifter());

    transposer.reset();
    latencySamples = shifter.get()->latency;
    latencySeconds = shifter.get()->latency / getSampleRate();
}

//==============================================================================
void PitchShiftFilter::applyToBuffer (const NodeRenderContext& rc)
{
    auto* s = shifter.take();

    if (s == nullptr || ! s->stretcher.isInitialised())
        return;

    const float semitones = currentValueInRange (*semitonesParam, 0.0f);

    if (rc.midiBuffer != nullptr)
        transposer.transpose (*rc.midiBuffer, getNoteShift (semitones));

    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    if (rc.destBuffer->getNumChannels() > 2)
        rc.setNumChannels (2);

    auto& buffer = *rc.destBuffer;
    const int start = rc.bufferStartSample, num = rc.bufferNumSamples;

    s->input.write (buffer, start, num);

    if (s->output.getNumReady() < num)
    {
        s->setPitch (semitones, false);

        while (s->output.getNumReady() < num)
        {
            const int needed = s->stretcher.getFramesNeeded();
            const int before = s->output.getNumReady();

            if (needed < 0 || s->input.getNumReady() < needed)
                break;

            s->stretcher.processData (s->input, needed, s->output);

            if (s->output.getNumReady() == before)
                break;   // the queue had no room: never spin
        }
    }

    // A stretcher that starved gives silence for the block rather than a wait.
    if (s->output.getNumReady() < num)
        buffer.clear (start, num);
    else
        s->output.read (buffer, start, num);
}

} // namespace fervaline_engine
