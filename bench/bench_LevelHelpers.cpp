/*
 * Times in-place gain changes and mix-adds, setting the engine's functions beside JUCE's buffer
 * methods and constant-gain vector calls. Each benchmark takes its input from makeNoise, runs one
 * kernel over both channels per iteration and reports its throughput in samples. Buffers are local
 * to each benchmark and are not refilled between iterations, so an iteration works on what the one
 * before it left.
 */
#include <benchmark/benchmark.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

// Gain ramps over one stereo block of 512 samples, ours against the toolkit's vector operations.
namespace
{
    constexpr int numChannels = 2, numSamples = 512;

    juce::AudioBuffer<float> makeNoise()
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // The fixed seed gives every benchmark the same samples, so differences in time don't come
        // from the data.
        juce::Random random (1);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        return buffer;
    }
}

static void applyGainRampCurve (benchmark::State& state)
{
    auto buffer = makeNoise();
    auto curve = (int) state.range (0);

    for (auto _ : state)
    {
        fervaline_engine::applyGainRamp (buffer, 0, numSamples, curve, 0.999f, 1.001f);
        // Makes the result count as used, so the compiler can't drop the work.
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // One iteration counts 2 * 512 = 1024 items, so the rates of all the benchmarks compare
    // directly.
    state.SetItemsProcessed (state.iterations() * numChannels * numSamples);
}

// Registers four runs, with curve values 1, 2, 3 and 4 arriving through state.range (0).
BENCHMARK (applyGainRampCurve)->ArgName ("curve")->DenseRange (1, 4);

// The toolkit's ramp (what the linear curve uses) and a plain constant gain, for scale.
static void juceApplyGainRamp (benchmark::State& state)
{
    auto buffer = makeNoise();

    for (auto _ : state)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.applyGainRamp (ch, 0, numSamples, 0.999f, 1.001f);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * numChannels * numSamples);
}

BENCHMARK (juceApplyGainRamp);

static void juceFloatVectorMultiply (benchmark::State& state)
{
    auto buffer = makeNoise();

    for (auto _ : state)
    {
        // Unity gain leaves the samples unchanged however many iterations run.
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), 1.0f, numSamples);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * numChannels * numSamples);
}

BENCHMARK (juceFloatVectorMultiply);

static void addFromWithRamp (benchmark::State& state)
{
    auto source = makeNoise();
    juce::AudioBuffer<float> dest (numChannels, numSamples);
    // A new AudioBuffer's samples are uninitialised, and the kernel reads dest before writing it.
    dest.clear();

    for (auto _ : state)
    {
        // The tiny gain keeps the running sum small: with source samples within -1 to 1, a million
        // iterations add at most about 1.
        for (int ch = 0; ch < numChannels; ++ch)
            fervaline_engine::addFromWithRamp (dest, ch, 0, source, ch, 0, numSamples, 0.0f, 1.0e-6f);

        benchmark::DoNotOptimize (dest.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * numChannels * numSamples);
}

BENCHMARK (addFromWithRamp);

static void juceAddFromWithRamp (benchmark::State& state)
{
    auto source = makeNoise();
    juce::AudioBuffer<float> dest (numChannels, numSamples);
    dest.clear();

    for (auto _ : state)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            dest.addFromWithRamp (ch, 0, source.getReadPointer (ch), numSamples, 0.0f, 1.0e-6f);

        benchmark::DoNotOptimize (dest.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * numChannels * numSamples);
}

BENCHMARK (juceAddFromWithRamp);

static void juceFloatVectorAddWithMultiply (benchmark::State& state)
{
    auto source = makeNoise();
    juce::AudioBuffer<float> dest (numChannels, numSamples);
    dest.clear();

    for (auto _ : state)
    {
        // Uses the ramps' end gain throughout, so the difference in time is the cost of ramping.
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::addWithMultiply (dest.getWritePointer (ch), source.getReadPointer (ch),
                                                          1.0e-6f, numSamples);

        benchmark::DoNotOptimize (dest.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * numChannels * numSamples);
}

BENCHMARK (juceFloatVectorAddWithMultiply);

BENCHMARK_MAIN();
