// The Audio Devices page's channel list refilled with 64 wave devices (32 stereo outputs, every
// fourth one disabled, and 32 mono inputs, every other one enabled), as a device change refills
// it: the page's refill (the names read from the device manager, the rows brought up to date)
// and the list painted into an image with all 64 rows showing. Beside it a plain juce::ListBox
// of 64 text rows, refilled from the same device manager and painted at the same size: the least
// a list of those names costs. The two take turns, each iteration timing one of each; "ratio" is
// the page's time over the plain list's. No audio device is open: the refill only reads the
// device manager's lists.

#include "fervaline_BenchTiming.h"
#include "fervaline_BenchMain.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/settings/DevicesListBox.h"
#include "ui/settings/DevicesSettingsPanel.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

using namespace fervaline_engine;

namespace
{
    constexpr int numOutputs = 32, numInputs = 32, numDevices = numOutputs + numInputs;

    void addDevices (DeviceManager& dm)
    {
        dm.clearAllDevices();
        dm.setCurrentAudioDeviceTypeName ("JACK");

        // Outputs are made in their state: switching one rebuilds the list from the audio device.
        for (int i = 0; i < numOutputs; ++i)
            dm.addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Output " + juce::String (2 * i + 1) + " + " + juce::String (2 * i + 2),
                                                                        "JACK", 2 * i, 2 * i + 1, i % 4 != 3));

        for (int i = 0; i < numInputs; ++i)
        {
            auto* input = dm.addWaveInputDevice (std::make_unique<WaveInputDevice> ("in" + juce::String (i), "Input " + juce::String (i + 1),
                                                                                    InputDevice::waveDevice, i, -1));
            input->setEnabled (i % 2 == 0);
        }

        dm.setDefaultWaveOutputIndex (0);
    }

    /** A list box of the devices' names, one text row each. */
    struct PlainList  : public juce::ListBoxModel
    {
        PlainList()
        {
            box.setModel (this);
            box.setRowHeight (20);
        }

        ~PlainList() override       { box.setModel (nullptr); }

        void refill (DeviceManager& dm)
        {
            names.clearQuick();

            for (int i = 0; i < dm.getNumOutputDevices(); ++i)
                names.add (dm.getOutputDeviceAt (i)->getName());

            for (int i = 0; i < dm.getNumWaveInputDevices(); ++i)
                names.add (dm.getWaveInputDevice (i)->getName());

            box.updateContent();
        }

        int getNumRows() override   { return names.size(); }

        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
        {
            g.setColour (juce::Colours::white);
            g.setFont (14.0f);
            g.drawText (names[row], 4, 0, width - 8, height, juce::Justification::centredLeft, true);
        }

        juce::StringArray names;
        juce::ListBox box;
    };

    void paintInto (juce::Component& c, juce::Image& image)
    {
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
    }
}

static void channelListRefillOf64Devices (benchmark::State& state)
{
    auto& dm = *DeviceManager::getInstance();
    addDevices (dm);
    GlobalFunctions::setSettingValue (SettingKeys::showOnlyEnabledDevices, false);

    SelectableClass::Registrations registrations;
    SettingsPanel::registerSelectableClasses (registrations);

    PlainList plain;
    double pageSeconds = 0.0, plainSeconds = 0.0;
    int rowsShown = 0;

    {
        // Tall enough for every row: the cost of a row is what this measures.
        DevicesSettingsPanel page;
        page.setBounds (0, 0, 1200, 2000);
        auto& list = page.getChannelList();
        auto& listBox = list.getListBox();
        plain.box.setSize (listBox.getWidth(), listBox.getHeight());

        page.refillChannelList();
        rowsShown = juce::jmin (listBox.getNumRowsOnScreen(), list.getNumRows());

        if (list.getNumRows() != numDevices || rowsShown < numDevices)
        {
            state.SkipWithError ("the page does not show the 64 devices");
            dm.clearAllDevices();
            return;
        }

        juce::Image pageImage (juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
        juce::Image plainImage (juce::Image::ARGB, plain.box.getWidth(), plain.box.getHeight(), true);

        for (auto _ : state)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            page.refillChannelList();
            paintInto (list, pageImage);
            const auto pageTime = fervaline_bench::secondsSince (start);

            start = juce::Time::getMillisecondCounterHiRes();
            plain.refill (dm);
            paintInto (plain.box, plainImage);
            const auto plainTime = fervaline_bench::secondsSince (start);

            pageSeconds += pageTime;
            plainSeconds += plainTime;
            state.SetIterationTime (pageTime);
        }
    }

    dm.clearAllDevices();

    const auto n = (double) state.iterations();
    state.counters["rows"] = rowsShown;
    state.counters["page_us"] = pageSeconds / n * 1.0e6;
    state.counters["plain_us"] = plainSeconds / n * 1.0e6;
    state.counters["ratio"] = plainSeconds > 0.0 ? pageSeconds / plainSeconds : 0.0;
}

BENCHMARK (channelListRefillOf64Devices)->Unit (benchmark::kMicrosecond)->Iterations (200)->UseManualTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();

    fervaline_bench::useScratchAppDataFolder();

    // The device selector looks for JACK devices: it must find no server and start none.
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
    ::setenv ("JACK_DEFAULT_SERVER", "fv-devbench-none", 1);

    applyColourScheme (ColourScheme());
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
