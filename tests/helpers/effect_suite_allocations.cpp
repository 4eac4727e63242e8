// Counts heap allocations made inside processBlock of every registered suite effect (and the copy
// test effect) once it is prepared: at 44.1, 48 and 96 kHz, in blocks of the prepared size, on
// noise, with every parameter moved between blocks as a host's automation would move it (the
// moves themselves are not counted). Prints "name count" lines, the name's characters other than
// letters and digits as "_". The "control" effect grows a buffer in its block, which must be seen.
// "analyser": the editors' spectrum analyser fed 128-sample blocks with two scopes listening.

#include "../effects/support/fervaline_CopyTestEffect.h"

#include <effects/editor/fervaline_Spectroscope.h>
#include <effects/framework/fervaline_PluginType.h>

#include <cstdio>
#include "fervaline_AllocationCounter.h"

namespace
{
    /** The copy effect, growing a buffer of its own in every block. */
    struct AllocatingEffect  : public fervaline_test::CopyTestEffect
    {
        void processEffectBlock (fervaline::EffectBlock& b) override
        {
            grown.setSize (1, grown.getNumSamples() + 1, true);
            CopyTestEffect::processEffectBlock (b);
        }

        juce::AudioBuffer<float> grown { 1, 1 };
    };

    long countFor (juce::AudioPluginInstance& effect)
    {
        long total = 0;
        juce::Random random (3);

        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            constexpr int blockSize = 512;
            effect.prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> block (juce::jmax (effect.getTotalNumInputChannels(), effect.getTotalNumOutputChannels(), 1), blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (1024);
            auto& parameters = effect.getParameters();

            for (int i = 0; i < 300; ++i)
            {
                for (int c = 0; c < block.getNumChannels(); ++c)
                    for (int s = 0; s < blockSize; ++s)
                        block.setSample (c, s, random.nextFloat() * 1.6f - 0.8f);

                if (i % 10 == 0 && ! parameters.isEmpty())
                    parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

                const auto before = allocations.load();
                countingOnThisThread = i >= 20;   // the first blocks may settle what prepare left
                effect.processBlock (block, midi);
                countingOnThisThread = false;
                total += allocations.load() - before;
                midi.clear();
            }

            effect.releaseResources();
        }

        return total;
    }

    long countAnalyser()
    {
        fervaline::BufferGenerator generator;
        generator.prepare (48000.0, 128);
        fervaline::Spectroscope first (generator), second (generator);
        std::vector<float> noise (128);
        juce::Random random (5);
        long total = 0;

        for (int i = 0; i < 200; ++i)
        {
            for (auto& v : noise)
                v = random.nextFloat() - 0.5f;

            const auto before = allocations.load();
            countingOnThisThread = i >= 32;   // two frames first: the services and the scopes settle
            generator.pushSamples (noise.data(), (int) noise.size());
            countingOnThisThread = false;
            total += allocations.load() - before;
        }

        return total;
    }

    std::string nameOf (const juce::String& effectName)
    {
        std::string name;

        for (auto c : effectName.toStdString())
            name += std::isalnum ((unsigned char) c) ? c : '_';

        return name;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;

    for (auto* type : fervaline::PluginTypeBase::getAllTypes())
    {
        auto effect = type->createInstance();
        std::printf ("%s %ld\n", nameOf (type->getName()).c_str(), countFor (*effect));
    }

    fervaline_test::CopyTestEffect copy;
    std::printf ("%s %ld\n", nameOf (copy.getName()).c_str(), countFor (copy));

    std::printf ("analyser %ld\n", countAnalyser());

    AllocatingEffect control;
    std::printf ("control %ld\n", countFor (control));
    return 0;
}
