// The MIDI Devices page's list refreshed with 64 MIDI ports (32 inputs, 32 outputs, every other
// one enabled), as a device change refreshes it: the page's refreshDeviceList (the port scan
// compared with the last one, the names read from the device manager, the rows brought up to
// date) and the list painted into an image with all 64 rows showing. Beside it a plain
// juce::ListBox of 64 text rows filled with a copy of the device manager's MIDI names and painted
// at the same size: the least a list of those names costs. The two take turns, each iteration
// timing one of each; "ratio" is the page's time over the plain list's. The ports are in-process
// loopback ports: no MIDI system is involved.

#include "fervaline_BenchTiming.h"
#include "fervaline_BenchMain.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/settings/DevicesListBox.h"
#include "ui/settings/MidiSettingsPanel.h"
#include "ui/settings/SettingsPanel.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

using namespace fervaline_engine;

namespace
{
    constexpr int numPorts = 32, numDevices = 2 * numPorts;

    void addPorts (DeviceManager& dm)
    {
        dm.clearAllDevices();
        juce::StringArray inputs, outputs;

        for (int i = 0; i < numPorts; ++i)
        {
            inputs.add ("Keyboard " + juce::String (i + 1));
            outputs.add ("Synth " + juce::String (i + 1));
        }

        dm.setMidiPortBackend (std::make_unique<LoopbackMidiPortBackend> (inputs, outputs));
        dm.initialiseMidi();

        for (int i = 0; i < dm.getNumMidiInputDevices(); ++i)
            dm.getMidiInputDevice (i)->setEnabled (i % 2 == 0);

        for (int i = 0; i < dm.getNumMidiOutputDevices(); ++i)
            dm.getMidiOutputDevice (i)->setEnabled (i % 2 == 0);
    }

    /** A list box of a copy of the MIDI devices' names, one text row each. */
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
            names = dm.getMidiOutputNames();
            names.addArray (dm.getMidiInputNames());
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

static void midiListRefreshOf64Ports (benchmark::State& state)
{
    auto& dm = *DeviceManager::getInstance();
    addPorts (dm);
    GlobalFunctions::setSettingValue (MidiSettingsPanel::showOnlyEnabledSetting, false);

    SelectableClass::Registrations registrations;
    SettingsPanel::registerSelectableClasses (registrations);

    PlainList plain;
    double pageSeconds = 0.0, plainSeconds = 0.0;
    int rowsShown = 0;

    {
        // Tall enough for every row: the cost of a row is what this measures.
        MidiSettingsPanel page;
        page.setBounds (0, 0, 1200, 6000);
        auto& list = page.getDeviceList();
        auto& listBox = list.getListBox();
        plain.box.setSize (listBox.getWidth(), listBox.getHeight());

        page.refreshDeviceList (false);
        rowsShown = juce::jmin (listBox.getNumRowsOnScreen(), list.getNumRows());

        if (list.getNumRows() != numDevices || rowsShown < numDevices)
        {
            state.SkipWithError ("the page does not show the 64 ports");
            dm.clearAllDevices();
            dm.setMidiPortBackend (nullptr);
            return;
        }

        juce::Image pageImage (juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
        juce::Image plainImage (juce::Image::ARGB, plain.box.getWidth(), plain.box.getHeight(), true);

        for (auto _ : state)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            page.refreshDeviceList (false);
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
    dm.setMidiPortBackend (nullptr);

    const auto n = (double) state.iterations();
    state.counters["rows"] = rowsShown;
    state.counters["page_us"] = pageSeconds / n * 1.0e6;
    state.counters["plain_us"] = plainSeconds / n * 1.0e6;
    state.counters["ratio"] = plainSeconds > 0.0 ? pageSeconds / plainSeconds : 0.0;
}

BENCHMARK (midiListRefreshOf64Ports)->Unit (benchmark::kMicrosecond)->Iterations (200)->UseManualTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();

    fervaline_bench::useScratchAppDataFolder();
    applyColourScheme (ColourScheme());
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
