// The mixer view. (1) 64 strips in view (30 pixels wide, large meters shown, 1944 x 420), their
// meters fed a new level each frame: one frame is the meters' refresh and the whole view painted
// into an image; median and 95th percentile of 200 frames, beside a plain loop that fills the
// same rectangles (strips, meter frames, buttons) and the meters' gradient bars into an image of
// the same size. (2) A track added to a 128-track Edit: the watcher's rebuild and relayout of the
// row, beside a plain loop that sets the same bounds on as many plain components.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/mixer/MixerComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <algorithm>
#include <cmath>

using namespace fervaline_engine;

namespace
{
    constexpr int projectNumber = 0x1234;

    /** An Edit of audio tracks, each with its fader and level meter, in a scratch folder. */
    struct MixerEdit
    {
        MixerEdit (int tracks, const juce::String& mixerState)
        {
            fervaline_bench::useScratchAppDataFolder();
            folder.createDirectory();
            juce::XmlElement root ("EDIT");
            juce::Random r (99);

            for (int t = 0; t < tracks; ++t)
            {
                auto* track = root.createNewChildElement ("TRACK");
                track->setAttribute ("mediaId", ProjectItemID (100 + t, projectNumber).toString());
                track->setAttribute ("name", "Track " + juce::String (t + 1));
                track->setAttribute ("colour", "ff" + juce::String::toHexString (r.nextInt (0xffffff)));
                track->createNewChildElement ("FILTER")->setAttribute ("type", "volume");
                track->createNewChildElement ("FILTER")->setAttribute ("type", "level");
            }

            if (auto state = juce::parseXML (mixerState))
                root.addChildElement (state.release());

            root.writeTo (file);
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, projectNumber), file);
        }

        ~MixerEdit()
        {
            edit = nullptr;
            folder.deleteRecursively();
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_mixer", {}) };
        juce::File file { folder.getChildFile ("Mixer.fervalineedit") };
        std::unique_ptr<Edit> edit;
    };

    struct Figures
    {
        double median = 0.0, p95 = 0.0;
    };

    Figures figuresOf (std::vector<double> ms)
    {
        std::sort (ms.begin(), ms.end());
        return { ms[ms.size() / 2], ms[std::min (ms.size() - 1, (size_t) (0.95 * (double) ms.size()))] };
    }
}

//==============================================================================
static void BM_PaintOf64StripsWithLiveMeters (benchmark::State& state)
{
    applyColourScheme (ColourScheme());
    DarkLookAndFeel lookAndFeel;
    MixerEdit e (64, "<MIXERVIEWSTATE trackWidth=\"30\" bigMetersVisible=\"1\"/>");
    SelectionManager selection;
    MixerComponent mixer (*e.edit, e.edit->getTransport(), selection);
    mixer.setLookAndFeel (&lookAndFeel);
    mixer.setBounds (0, 0, 64 * 30 + 24, 420);
    mixer.getTreeWatcher().handleUpdateNowIfNeeded();

    juce::Image image (juce::Image::ARGB, mixer.getWidth(), mixer.getHeight(), true);
    juce::AudioBuffer<float> block (2, 256);
    juce::Array<LevelMeterComponent*> meters;

    for (auto* strip : mixer.getHolder().getStrips())
    {
        meters.add (strip->getMeter());
        meters.add (strip->getBigMeter()->getMeter());
    }

    auto frame = [&] (int i)
    {
        // A new level for every strip, as the audio thread would have measured since the last tick.
        for (auto* strip : mixer.getHolder().getStrips())
        {
            const auto gain = 0.1f + 0.8f * (float) ((i * 7 + strip->getX()) % 100) / 100.0f;

            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), gain, block.getNumSamples());

            strip->getTrack().getPluginList().getLevelMeterFilter()->getMeasurer().processBuffer (block, 0, block.getNumSamples());
        }

        for (auto* m : meters)
            m->updateLevels();

        juce::Graphics g (image);
        mixer.paintEntireComponent (g, true);
    };

    frame (0);
    std::vector<double> ms;

    for (auto _ : state)
    {
        for (int i = 1; i <= 200; ++i)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            frame (i);
            ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        }
    }

    // The peer: the strips, frames and buttons as plain rectangles, every meter's two bars as
    // gradients, filled into an image of the same size.
    juce::Array<juce::Rectangle<int>> rects;
    juce::Array<juce::Rectangle<int>> bars;

    for (auto* strip : mixer.getHolder().getStrips())
    {
        rects.add (strip->getBounds());

        for (auto* c : strip->getChildren())
            rects.add (c->getBounds() + strip->getPosition());
    }

    for (auto* m : meters)
    {
        auto r = mixer.getLocalArea (m, m->getLocalBounds());
        bars.add (r.removeFromLeft (r.getWidth() / 2));
        bars.add (r);
    }

    juce::Image plain (juce::Image::ARGB, mixer.getWidth(), mixer.getHeight(), true);
    const auto plainMs = 1000.0 * fervaline_bench::bestSecondsOf (20, [&]
    {
        juce::Graphics g (plain);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::grey);

        for (auto& r : rects)
            g.fillRect (r);

        for (auto& b : bars)
        {
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::green, (float) b.getBottom(), juce::Colours::red, (float) b.getY()));
            g.fillRect (b.withTrimmedTop (b.getHeight() / 3));
        }
    });

    const auto f = figuresOf (ms);
    state.counters["median_ms"] = f.median;
    state.counters["p95_ms"] = f.p95;
    state.counters["per_frame_budget_p95"] = f.p95 / 33.3;
    state.counters["plain_loop_ms"] = plainMs;
    state.counters["median_per_plain_loop"] = f.median / juce::jmax (1.0e-6, plainMs);
    state.counters["strips"] = mixer.getHolder().getStrips().size();
    mixer.setLookAndFeel (nullptr);
}

//==============================================================================
static void BM_RelayoutAfterAddingATrackTo128 (benchmark::State& state)
{
    MixerEdit e (128, {});
    SelectionManager selection;
    MixerComponent mixer (*e.edit, e.edit->getTransport(), selection);
    mixer.setBounds (0, 0, 1920, 420);
    mixer.getTreeWatcher().handleUpdateNowIfNeeded();
    std::vector<double> ms;

    for (auto _ : state)
    {
        for (int i = 0; i < 50; ++i)
        {
            auto* added = e.edit->insertNewAudioTrack (nullptr, TrackInsertPoint());

            auto start = juce::Time::getMillisecondCounterHiRes();
            mixer.getTreeWatcher().handleUpdateNowIfNeeded();
            ms.push_back (juce::Time::getMillisecondCounterHiRes() - start);

            e.edit->deleteTrack (added);
            mixer.getTreeWatcher().handleUpdateNowIfNeeded();
        }
    }

    // The peer: as many plain components moved to the same places (each alternately one strip
    // to the right, so that every call moves something, as the insert at the front does).
    const auto n = mixer.getHolder().getStrips().size() + 1;
    juce::Component parent;
    juce::OwnedArray<juce::Component> plain;

    for (int i = 0; i < n; ++i)
        parent.addAndMakeVisible (plain.add (new juce::Component()));

    const auto w = mixer.getViewState().getTrackWidth();
    const auto h = mixer.getHolder().getHeight();
    int shift = 0;
    const auto plainMs = 1000.0 * fervaline_bench::bestSecondsOf (20, [&]
    {
        shift = 1 - shift;

        for (int i = 0; i < n; ++i)
            plain.getUnchecked (i)->setBounds ((i + shift) * w, 0, w, h);
    });

    const auto f = figuresOf (ms);
    state.counters["median_ms"] = f.median;
    state.counters["p95_ms"] = f.p95;
    state.counters["plain_loop_ms"] = plainMs;
    state.counters["median_per_plain_loop"] = f.median / juce::jmax (1.0e-6, plainMs);
    state.counters["strips"] = n;
}

BENCHMARK (BM_PaintOf64StripsWithLiveMeters)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_RelayoutAfterAddingATrackTo128)->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}
