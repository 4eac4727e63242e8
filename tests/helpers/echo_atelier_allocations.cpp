// Counts heap allocations inside Echo Atelier's processBlock while a tap's delay is dragged: 200
// changes in 200 blocks of 16 samples (the readers outrun their fades, so the pool fills and its
// oldest are reused), with the filters, transposition and feedback on and their ramps moving.
// Prints "drag count"; "control count" grows a vector in the same loop and must be seen.

#include <effects/processors/fervaline_DelayDesignerAudioProcessor.h>

#include <cstdio>
#include <vector>
#include "fervaline_AllocationCounter.h"

namespace
{
    using Echo = fervaline::DelayDesignerAudioProcessor;

    void set (Echo& echo, int index, float plain)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (echo.getParameters()[index]);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    long countDrag (Echo& echo, bool growSomething)
    {
        for (int tap = 0; tap < 20; ++tap)
        {
            set (echo, Echo::getTapParameterIndex (tap, Echo::tapEnable), 1.0f);
            set (echo, Echo::getTapParameterIndex (tap, Echo::delayMS), 5.0f + 50.0f * (float) tap);
        }

        set (echo, Echo::feedbackEnableIndex, 1.0f);
        echo.prepareToPlay (48000.0, 16);

        juce::AudioBuffer<float> block (2, 16);
        juce::MidiBuffer midi;
        juce::Random random (5);
        std::vector<int> grown;
        long total = 0;

        for (int i = 0; i < 220; ++i)
        {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < block.getNumSamples(); ++s)
                    block.setSample (c, s, random.nextFloat() - 0.5f);

            // The host's moves are not counted; the drag starts after a few settling blocks.
            set (echo, Echo::getTapParameterIndex (0, Echo::delayMS), 100.0f + (float) i);
            set (echo, Echo::getTapParameterIndex (0, Echo::filterEnable), (float) ((i / 20) % 2));
            set (echo, Echo::getTapParameterIndex (0, Echo::transposeEnable), (float) ((i / 30) % 2));
            set (echo, Echo::getTapParameterIndex (0, Echo::transpose), (float) (i % 25 - 12));

            const auto before = allocations.load();
            countingOnThisThread = i >= 20;
            echo.processBlock (block, midi);

            if (growSomething)
                grown.push_back (i);

            countingOnThisThread = false;
            total += allocations.load() - before;
        }

        return total;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;

    {
        Echo echo;
        std::printf ("drag %ld\n", countDrag (echo, false));
        std::printf ("readers %d\n", echo.getTapBank().getTap (0).getNumReaders());
    }

    {
        Echo echo;
        std::printf ("control %ld\n", countDrag (echo, true));
    }

    return 0;
}
