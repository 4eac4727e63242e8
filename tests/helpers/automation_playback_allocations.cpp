// Counts heap allocations made by the audio thread's automation paths (tables while playing,
// point copies while stopped) over a minute of blocks, and by one table rebuild as the control.
// Replaces the global allocation functions of this process only; prints "path count" lines.

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "fervaline_AllocationCounter.h"

using namespace fervaline_engine;

template <typename Function>
static long countAllocations (Function&& f)
{
    allocations = 0;
    counting = true;
    f();
    counting = false;
    return allocations.load();
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;
    SelectableUpdateTimer::getInstance();
    long playing = -1, stopped = -1, rebuild = -1;
    bool followedWhilePlaying = false, followedWhileStopped = false;

    {
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0), juce::File ("/nonexistent/none.fervalineedit"));
        auto* master = edit.getMasterVolumeFilter();
        auto& curve = master->getVolumeParameter()->getCurve();
        juce::Random random (3);

        for (int i = 0; i < 100; ++i)
            curve.addPoint (i * 0.6, random.nextFloat(), i % 3 == 0 ? 0.4f : 0.0f);

        // The pan names an LFO that does not exist: listed, and skipped by both paths.
        juce::ValueTree source (IDs::AUTOMATIONSOURCE);
        source.setProperty (IDs::paramName, "pan", nullptr).setProperty (IDs::lfoSource, "0/999", nullptr);
        master->state.appendChild (source, nullptr);

        rebuild = countAllocations ([&] { master->updateInterpolatedPoints(); });

        constexpr int blocks = 48000 * 60 / 64;

        playing = countAllocations ([&]
        {
            for (int b = 0; b < blocks; ++b)
                master->updateParameterStreams (b * 64.0 / 48000.0);
        });

        auto* volume = master->getVolumeParameter();
        followedWhilePlaying = std::abs (volume->getCurrentValue() - curve.getValueAt (30.0)) > 1.0e-6f
                                 && std::abs (volume->getCurrentValue() - curve.getPointValue (99)) < 1.0f / 256.0f;
        master->updateParameterStreams (0.0);

        stopped = countAllocations ([&]
        {
            for (int b = 0; b < blocks; ++b)
                master->updateAutomatableParamPosition (b * 64.0 / 48000.0);
        });

        auto lastTime = (blocks - 1) * 64.0 / 48000.0;
        followedWhileStopped = volume->getCurrentValue() == curve.getValueAt (lastTime);
    }

    std::printf ("playing %ld\n", playing);
    std::printf ("stopped %ld\n", stopped);
    std::printf ("rebuild %ld\n", rebuild);
    std::printf ("followed %d\n", followedWhilePlaying && followedWhileStopped ? 1 : 0);
    return 0;
}
