// The suite's filters on the audio thread's terms, each beside the plain loop it should cost no
// more than, measured in turns within one run (ratio; 1 means no overhead). The crossover's
// order-10 Butterworth band-pass on 128-sample blocks of white noise, steady and always gliding,
// beside a plain loop over ten precomputed direct-form-II sections; the biquad beside a plain
// transposed-direct-form-II loop.

#include <effects/dsp/fervaline_BiquadFilter.h>
#include <effects/dsp/fervaline_DspFilter.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    // A run is 64 blocks of 128 samples, 8192 in all or about 171 ms of sound at 48 kHz, and each
    // benchmark iteration makes 200 runs of either side.
    constexpr int blockSize = 128;
    constexpr int blocksPerRun = 64;
    constexpr int runs = 200;

    // The fixed seed gives the same noise each time, so both sides filter identical samples, from
    // -0.5 to just under 0.5.
    std::vector<float> whiteNoise()
    {
        std::vector<float> n ((size_t) (blockSize * blocksPerRun));
        juce::Random random (1);

        for (auto& v : n)
            v = random.nextFloat() - 0.5f;

        return n;
    }

    using Clock = std::chrono::steady_clock;

    /** Times blocksPerRun blocks of fn over a fresh copy of the noise. */
    template <typename Fn>
    double timeRun (std::vector<float>& work, const std::vector<float>& noise, Fn&& fn)
    {
        // The callbacks filter in place, so without this copy a run would start from the last
        // run's output. It stays outside the timing, and work must already be as long as noise.
        std::copy (noise.begin(), noise.end(), work.begin());
        auto t0 = Clock::now();

        for (int b = 0; b < blocksPerRun; ++b)
            fn (work.data() + b * blockSize);

        auto seconds = std::chrono::duration<double> (Clock::now() - t0).count();
        benchmark::DoNotOptimize (work[0]);
        return seconds;
    }

    struct PlainSection
    {
        // Built from five coefficients, a section starts with w1 and w2 at zero; they then carry
        // over from block to block.
        double b0, b1, b2, a1, a2, w1 = 0, w2 = 0;
    };

    void plainSections (std::vector<PlainSection>& sections, float* samples)
    {
        // Each section filters the whole block before the next one reads it, so one section's
        // output is the next one's input.
        for (auto& s : sections)
        {
            for (int n = 0; n < blockSize; ++n)
            {
                auto w = (double) samples[n] - s.a1 * s.w1 - s.a2 * s.w2;
                samples[n] = (float) (s.b0 * w + s.b1 * s.w1 + s.b2 * s.w2);
                // The older value moves first; the other way round, w1 would be lost and both
                // would hold w.
                s.w2 = s.w1;
                s.w1 = w;
            }
        }
    }

    void report (benchmark::State& state, double ours, double plain)
    {
        // Both times are sums over every iteration: 5 iterations of 200 runs of 64 blocks make
        // 64000 blocks, so 0.64 s would read as 10 us per block.
        auto blocks = (double) state.iterations() * runs * blocksPerRun;
        state.counters["ours_us_per_block"] = ours / blocks * 1.0e6;
        state.counters["plain_us_per_block"] = plain / blocks * 1.0e6;
        state.counters["ratio"] = ours / plain;
    }

    void BM_BandPass10BesidePlainSections (benchmark::State& state)
    {
        const bool gliding = state.range (0) != 0;
        fervaline::DspFilter filter;
        filter.setDesign (fervaline::createSmoothedButterworthBandPass());
        auto* design = dynamic_cast<fervaline::design::SmoothedFilterDesign*> (filter.getDesign());
        fervaline::design::Parameters low { rate, 10, 1000, 400, 0, 0, 0, 0 }, high { rate, 10, 3000, 1200, 0, 0, 0, 0 };
        filter.setDesignParameters (low);

        // The plain sections are designed once, from low, and never change, so in the gliding case
        // the ratio also holds the cost of moving the coefficients.
        fervaline::design::SectionCascade precomputed;
        fervaline::design::designButterworth (fervaline::design::Shape::bandPass, 10, low, precomputed);
        std::vector<PlainSection> sections;

        for (int i = 0; i < precomputed.numSections; ++i)
        {
            auto& s = precomputed.sections[(size_t) i];
            sections.push_back ({ s.b0, s.b1, s.b2, s.a1, s.a2 });
        }

        auto noise = whiteNoise();
        std::vector<float> work (noise.size());
        double ours = 0, plain = 0;
        bool towardsHigh = true;

        for (auto _ : state)
        {
            for (int r = 0; r < runs; ++r)
            {
                ours += timeRun (work, noise, [&] (float* block)
                {
                    // A new target is set only when the last glide has run out, first high, then
                    // low, and so on. The check sits inside the timed callback, so the cost of
                    // retargeting counts too.
                    if (gliding && design->getTransitionSamplesLeft() == 0)
                    {
                        filter.setDesignParameters (towardsHigh ? high : low);
                        towardsHigh = ! towardsHigh;
                    }

                    filter.process (block, blockSize);
                });
                plain += timeRun (work, noise, [&] (float* block) { plainSections (sections, block); });
            }
        }

        report (state, ours, plain);
    }

    void BM_BiquadBesidePlainLoop (benchmark::State& state)
    {
        fervaline::BiquadFilter filter;
        auto set = fervaline::makeLowPassCoefficients (rate, 2000.0, 0.7);
        filter.setCoefficients (set);
        const auto* c = set.coefficients;
        float z1 = 0, z2 = 0;

        auto noise = whiteNoise();
        std::vector<float> work (noise.size());
        double ours = 0, plain = 0;

        for (auto _ : state)
        {
            for (int r = 0; r < runs; ++r)
            {
                ours += timeRun (work, noise, [&] (float* block) { filter.process (block, blockSize); });
                plain += timeRun (work, noise, [&] (float* block)
                {
                    // Local copies let the compiler keep coefficients and state in registers; a
                    // write through block might otherwise alias them and force reloads.
                    auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
                    auto s1 = z1, s2 = z2;

                    for (int n = 0; n < blockSize; ++n)
                    {
                        auto x = block[n];
                        auto y = b0 * x + s1;
                        block[n] = y;
                        // s1 needs the s2 of the previous sample, so it comes first. From zero
                        // state, an input of 1 then 0 gives b0, then b1 - a1 * b0.
                        s1 = b1 * x - a1 * y + s2;
                        s2 = b2 * x - a2 * y;
                    }

                    // The state goes back for the next block, which would otherwise begin as if
                    // after silence.
                    z1 = s1;
                    z2 = s2;
                });
            }
        }

        report (state, ours, plain);
    }
}

BENCHMARK (BM_BandPass10BesidePlainSections)->Arg (0)->Arg (1)->ArgName ("gliding")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_BiquadBesidePlainLoop)->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
