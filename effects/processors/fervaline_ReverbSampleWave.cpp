/*
 * Prepares the reverb's picture in the background: a noise burst goes through a private
 * ReverbEngine, and the result becomes a mono waveform, a decay time and a row of spectra. A
 * parameter change restarts a timer; when it runs out, timerCallback() copies the values, tells a
 * running job to stop and queues a new one. The job calls render() on a pool thread and posts
 * finished results to the message thread, where publishResults() swaps them into displayed and
 * sends a change message. A stopped render publishes nothing, so the old picture stands.
 */
#include "fervaline_ReverbAudioProcessorEditor.h"

#include "fervaline_EnvelopeFollower.h"

#include <effects/dsp/fervaline_ModulationOscillator.h>

namespace fervaline
{

namespace
{
    float levelDecibels (float e) noexcept
    {
        // The floor keeps silence finite, as log10 of 0 is minus infinity; 0.001 gives -60.
        return e > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (e)) : -100.0f;
    }
}

//==============================================================================
/** One render, its parameters taken on the message thread when it was queued. */
class ReverbAudioProcessorEditor::ReverbSampleWave::RenderJob  : public juce::ThreadPoolJob
{
public:
    RenderJob (ReverbSampleWave& w, const std::array<float, ReverbEngine::numParameters>& p)
        : ThreadPoolJob ("ReverbSampleWave"), wave (&w), counters (w), parameters (p)
    {
    }

    JobStatus runJob() override
    {
        // The wave waits for this job before it goes, so its counters live while it runs; the
        // results go through the weak reference only, read on the message thread.
        ++counters.rendersStarted;
        const auto running = ++counters.rendersRunning;
        auto most = counters.mostAtOnce.load();

        // A failed exchange reloads most, so the loop ends when this count is stored or another
        // job has stored one at least as high.
        while (running > most && ! counters.mostAtOnce.compare_exchange_weak (most, running)) {}

        auto results = std::make_shared<Results>();
        results->parameters = parameters;
        const bool complete = render (parameters, *results, [this] { return shouldExit(); });
        --counters.rendersRunning;

        // The posted callable has to be copyable, hence the shared pointer, which also keeps the
        // results alive until the message runs.
        if (complete)
            juce::MessageManager::callAsync ([target = wave, results]
            {
                if (auto* w = target.get())
                    w->publishResults (*results);
            });

        return jobHasFinished;
    }

private:
    juce::WeakReference<ReverbSampleWave> wave;
    ReverbSampleWave& counters;
    const std::array<float, ReverbEngine::numParameters> parameters;
};

//==============================================================================
ReverbAudioProcessorEditor::ReverbSampleWave::ReverbSampleWave (ReverbAudioProcessor& p)
    : processor (p)
{
    for (int k = 0; k < ReverbEngine::numParameters; ++k)
    {
        values[(size_t) k].referTo (processor.getParameterAsValue (k));
        values[(size_t) k].addListener (this);
    }

    // Starts the first render, which no value change would trigger.
    startTimer (debounceMilliseconds);
}

ReverbAudioProcessorEditor::ReverbSampleWave::~ReverbSampleWave()
{
    // The timer goes first so that no job can be queued while the pool is being emptied.
    stopTimer();

    for (auto& v : values)
        v.removeListener (this);

    // A running render stops at its next flag test; its results, if any, find no wave.
    pool.removeAllJobs (true, 5000);
    masterReference.clear();
}

void ReverbAudioProcessorEditor::ReverbSampleWave::valueChanged (juce::Value&)
{
    // Starting again resets the countdown, so dragging a control leads to one render after it
    // rests.
    startTimer (debounceMilliseconds);
}

void ReverbAudioProcessorEditor::ReverbSampleWave::timerCallback()
{
    stopTimer();
    std::array<float, ReverbEngine::numParameters> parameters {};

    for (int k = 0; k < ReverbEngine::numParameters; ++k)
        parameters[(size_t) k] = (float) values[(size_t) k].getValue();

    // Tells a running render to stop without waiting for it; the new one queues behind it.
    pool.removeAllJobs (true, 0);
    pool.addJob (new RenderJob (*this, parameters), true);
}

void ReverbAudioProcessorEditor::ReverbSampleWave::publishResults (Results& results)
{
    // Swapping hands over the large buffers without copying; the old ones leave with results.
    std::swap (displayed.waveform, results.waveform);
    displayed.spectra.swapWith (results.spectra);
    displayed.decaySamples = results.decaySamples;
    displayed.parameters = results.parameters;
    ++published;
    sendChangeMessage();
}

//==============================================================================
bool ReverbAudioProcessorEditor::ReverbSampleWave::render (const std::array<float, ReverbEngine::numParameters>& parameters,
                                                          Results& out, const std::function<bool()>& shouldStop)
{
    const int totalSamples = burstSamples + waveformSamples;   // 20.5 s
    juce::AudioBuffer<float> buffer (2, totalSamples);
    buffer.clear();
    // The fixed seed gives the same burst each time, so pictures differ by their parameters only.
    juce::Random random (0);
    fillWithGaussianNoise (random, buffer.getWritePointer (0), burstSamples);
    fillWithGaussianNoise (random, buffer.getWritePointer (1), burstSamples);

    auto engine = std::make_unique<ReverbEngine>();
    engine->setSampleRate ((float) renderRate);
    engine->reset();

    for (int k = 0; k < ReverbEngine::numParameters; ++k)
        engine->setParameter (k, parameters[(size_t) k]);

    engine->reset();

    // Chunks of 512 (not 1000): the flag is tested that often; once the first block has set
    // the ramps the chunking changes nothing.
    for (int start = 0; start < totalSamples; start += flagTestSamples)
    {
        if (shouldStop())
            return false;

        float* channels[] = { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };
        engine->process (channels, channels, juce::jmin (flagTestSamples, totalSamples - start));
    }

    // This is the unique_ptr's reset, not the engine's: it frees 15 lines of 96000 floats, about
    // 5.8 MB, before the analysis.
    engine.reset();

    out.waveform.setSize (1, waveformSamples);
    out.waveform.clear();
    out.decaySamples = 0;

    EnvelopeFollower follower;
    follower.detectionMode = DetectionMode::peak;
    follower.prepare ((float) renderRate);
    follower.setTimes (0.5f, 0.5f, 2.5f);

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    auto* waveform = out.waveform.getWritePointer (0);

    for (int k = 0; k < totalSamples; ++k)
    {
        if (k % flagTestSamples == 0 && shouldStop())
            return false;

        const auto m = 0.5f * (left[k] + right[k]);
        // The follower hears the burst too, so its envelope is already up when the waveform starts
        // at i = 0.
        const auto e = follower.follow (follower.detect (m));
        const int i = k - burstSamples;

        if (i < 0)
            continue;

        waveform[i] = m;
        const auto level = levelDecibels (e);

        // Tested at multiples of 44100 only, and kept at the first hit: a level that falls below
        // -50 dB at 100000 and stays there gives 132300. 0 means no such point was found.
        if ((e <= 0.0f || level < -50.0f) && i % 44100 == 0 && out.decaySamples == 0)
            out.decaySamples = i;

        // Cuts the waveform at a multiple of 220500 and keeps what lies before it: a level below
        // -90 dB from 100000 on ends it at 220500. Sample i itself is dropped.
        if ((e <= 0.0f || level < -90.0f) && i % 220500 == 0)
        {
            out.waveform.setSize (1, i, true);
            break;
        }
    }

    // The spectra, one per 2048 samples of the waveform.
    struct Collector  : public BufferGenerator::Listener
    {
        explicit Collector (juce::OwnedArray<juce::AudioBuffer<float>>& s) : spectra (s) {}

        void spectrumReady (const float* magnitudes, int numBins, double) override
        {
            // The array owns this copy, so nothing of the caller's is held on to. A magnitude of
            // 512 among 1024 bins is stored as 0.5.
            auto* b = spectra.add (new juce::AudioBuffer<float> (1, numBins));
            juce::FloatVectorOperations::multiply (b->getWritePointer (0), magnitudes, 1.0f / (float) numBins, numBins);
        }

        juce::OwnedArray<juce::AudioBuffer<float>>& spectra;
    };

    out.spectra.clear();
    Collector collector (out.spectra);
    BufferGenerator generator;
    generator.prepare (renderRate, flagTestSamples);
    generator.addListener (&collector);

    for (int start = 0; start < out.waveform.getNumSamples(); start += flagTestSamples)
    {
        if (shouldStop())
        {
            // Both ways out take the collector off the generator before these locals go.
            generator.removeListener (&collector);
            return false;
        }

        generator.pushSamples (out.waveform.getReadPointer (0, start), juce::jmin (flagTestSamples, out.waveform.getNumSamples() - start));
    }

    generator.removeListener (&collector);
    return true;
}

} // namespace fervaline
