// Control surfaces on the message thread.
//
// Burst: a python3-jack-client peer (tests/helpers/jack_midi_peer.py) on a dummy JACK server of
// the bench's own sends 10,000 controller messages 0.5 ms apart (2 kHz) into a MIDI input bound to
// a custom surface of 200 rows. Each message's delivery time is the message thread's clock when
// the surface is handed it less the port layer's stamp of its arrival; p50 and p99 of those, and
// the longest the controller's queue grew, are reported. Beside it the same burst from a second
// peer into a plain port callback that posts each message to the message thread
// (MessageManager::callAsync), the least a delivery to that thread costs: "ratio" is the surface's
// p99 over the plain one's. The two bursts run one after the other, each to itself. The JACK
// layer stamps an event with its period's time plus its frame in the period, so a delivery can
// read as up to a period (5.3 ms here) early: the figures compare the two paths, not the wire.
//
// Refresh: one full refresh (updateAllDevices) of 8 surfaces of 8 channels each, their banks
// spread over a 500-track Edit, against the 5 ms goal ("goal_ratio" = time / 5 ms).
//
// Mackie row: an MCU with three extenders (32 channels) on loopback ports over a 64-track Edit.
// The MIDI bytes the four output ports receive for one fader-bank change (32 channels on, the
// LCD flushed) and for one full refresh, against the 2 KB budget ("bank_budget_ratio" and
// "refresh_budget_ratio" = bytes / 2048), and the time of one full refresh against 5 ms.

#include "fervaline_BenchJackServer.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/control_surfaces/fervaline_QuietControlSurface.h>
#include <fervaline_engine/control_surfaces/types/fervaline_MackieMCU.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_JackMidiPortBackend.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace fervaline_engine;

namespace
{
    constexpr int numMessages = 10000, numRows = 200;
    constexpr double spacingSeconds = 0.0005;

    double nowSeconds()     { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

    double percentile (std::vector<double> v, double p)
    {
        if (v.empty())
            return 0.0;

        std::sort (v.begin(), v.end());
        return v[(size_t) juce::jlimit (0, (int) v.size() - 1, (int) (p * (double) v.size()))];
    }

    /** A custom surface that notes each message's delivery time and its controller's queue. */
    struct TimingSurface  : public CustomControlSurface
    {
        using CustomControlSurface::CustomControlSurface;

        void acceptMidiMessage (const juce::MidiMessage& m) override
        {
            delays.push_back (nowSeconds() - m.getTimeStamp());
            maxQueue = juce::jmax (maxQueue, controller->getNumPendingMessages());
            CustomControlSurface::acceptMidiMessage (m);
        }

        std::vector<double> delays;
        int maxQueue = 0;
    };

    /** The plain delivery: the port's callback posts each message to the message thread. */
    struct PostingCallback  : public MidiInputPort::Callback
    {
        void handleIncomingMidiMessage (MidiInputPort&, const juce::MidiMessage& m) override
        {
            juce::MessageManager::callAsync ([this, m] { delays.push_back (nowSeconds() - m.getTimeStamp()); });
        }

        std::vector<double> delays;
    };

    /** A peer that sends the burst once something connects to it. */
    std::unique_ptr<juce::ChildProcess> startPeer (const juce::String& name)
    {
        auto script = fervaline_bench::findSourceRoot().getChildFile ("tests/helpers/jack_midi_peer.py");
        juce::StringArray args { "/usr/bin/python3", script.getFullPathName(), "--name", name, "--seconds", "12", "--at" };

        for (int i = 0; i < numMessages; ++i)
            args.add (juce::String (0.2 + i * spacingSeconds, 4) + ":b007" + juce::String::toHexString (i % 128).paddedLeft ('0', 2));

        auto p = std::make_unique<juce::ChildProcess>();

        if (! p->start (args))
            return nullptr;

        // Its "READY" line, one byte at a time.
        juce::String out;

        while (! out.contains ("READY"))
        {
            char c = 0;

            if (p->readProcessOutput (&c, 1) <= 0)
                return nullptr;

            out += juce::String::charToString (c);
        }

        return p;
    }

    int findPort (JackMidiPortBackend& ports, const juce::String& name)
    {
        for (int i = 0; i < 500; ++i)
        {
            auto index = ports.getInputPortNames().indexOf (name);

            if (index >= 0)
                return index;

            juce::Thread::sleep (10);
        }

        return -1;
    }

    void pumpUntilCount (const std::function<size_t()>& count, double timeoutSeconds)
    {
        auto end = nowSeconds() + timeoutSeconds;

        while (count() < (size_t) numMessages && nowSeconds() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    //==============================================================================
    void BM_BurstIntoCustomSurface (benchmark::State& state)
    {
        HeadlessApplicationServices services;
        auto* previous = ApplicationServices::setInstance (&services);
        fervaline_bench::ScratchEdit scratch ("fervaline_bench_surfaces", "<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"volume\"/></TRACK></EDIT>");
        auto ports = std::make_unique<JackMidiPortBackend> ("FervalineSurfaceBench");

        for (auto _ : state)
        {
            auto surfacePeer = startPeer ("surfacebench");
            auto plainPeer = startPeer ("plainbench");
            auto surfacePort = findPort (*ports, "surfacebench:out");
            auto plainPort = findPort (*ports, "plainbench:out");

            if (surfacePeer == nullptr || plainPeer == nullptr || surfacePort < 0 || plainPort < 0)
            {
                state.SkipWithError ("the JACK peers did not start");
                break;
            }

            // The surface: 200 rows, the last one on CC 7 so that every message runs the whole list.
            auto* dm = DeviceManager::getInstance();
            dm->clearAllDevices();
            auto* input = dynamic_cast<PhysicalMidiInputDevice*> (
                              dm->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("surfacebench:out", surfacePort, ports.get())));
            auto* manager = ExternalControllerManager::getInstance();
            SelectionManager selection;
            selection.setEditViewState (&scratch.edit->getViewState(), scratch.edit.get());
            manager->setCurrentEdit (&scratch.edit->getViewState(), &selection);
            auto* controller = manager->addController (std::make_unique<TimingSurface> (*manager, "Bench"));
            auto& surface = *dynamic_cast<TimingSurface*> (controller->getSurface());

            for (int i = 0; i < numRows - 1; ++i)
                surface.addMapping ({ 0x10000 + 20 + (i % 100), -1, 2 + i % 15, CustomControlSurface::volTrack });

            surface.addMapping ({ 0x10007, -1, 1, CustomControlSurface::volTrack });
            controller->setMidiInputDevice ("surfacebench:out");
            input->setEnabled (true);
            pumpUntilCount ([&] { return surface.delays.size(); }, 20.0);

            // The plain delivery, by itself.
            PostingCallback plain;
            juce::String error;
            auto port = ports->openInputPort (plainPort, plain, error);

            if (port != nullptr)
            {
                port->start();
                pumpUntilCount ([&] { return plain.delays.size(); }, 20.0);
                port->stop();
            }

            const auto surfaceP99 = percentile (surface.delays, 0.99) * 1000.0;
            const auto plainP99 = percentile (plain.delays, 0.99) * 1000.0;
            state.counters["delivered"] = (double) surface.delays.size();
            state.counters["p50_ms"] = percentile (surface.delays, 0.5) * 1000.0;
            state.counters["p99_ms"] = surfaceP99;
            state.counters["plain_delivered"] = (double) plain.delays.size();
            state.counters["plain_p99_ms"] = plainP99;
            state.counters["ratio"] = plainP99 > 0.0 ? surfaceP99 / plainP99 : 0.0;
            state.counters["max_queue"] = surface.maxQueue;
            state.counters["max_queue_kB"] = surface.maxQueue * (double) sizeof (juce::MidiMessage) / 1024.0;

            ExternalControllerManager::deleteInstance();
            port = nullptr;
            dm->clearAllDevices();
            surfacePeer->kill();
            plainPeer->kill();
        }

        ports = nullptr;
        ApplicationServices::setInstance (previous);
    }

    //==============================================================================
    /** A device type that shows nothing and counts its fader moves: the refresh's cost is the
        controllers' own. */
    struct CountingSurface  : public QuietControlSurface
    {
        CountingSurface (ExternalControllerManager& m, int index) : QuietControlSurface (m)
        {
            deviceDescription = "Quiet " + juce::String (index);
            needsMidiInput = false;
            numFaderChannels = 8;
            trackNameWidth = 6;
            numParameterControls = 8;
            parameterLabelWidth = 6;
            numMarkerSlots = 8;
            markerLabelWidth = 6;
        }

        void moveFader (int, float) override { ++calls; }

        int calls = 0;
    };

    void BM_RefreshEightSurfacesOn500Tracks (benchmark::State& state)
    {
        HeadlessApplicationServices services;
        auto* previous = ApplicationServices::setInstance (&services);

        juce::String xml ("<EDIT>");

        for (int i = 0; i < 500; ++i)
            xml << "<TRACK mediaId=\"1234/" << (i + 1) << "\" name=\"Track " << (i + 1) << "\"><FILTER type=\"volume\"/></TRACK>";

        fervaline_bench::ScratchEdit scratch ("fervaline_bench_surface_refresh", xml + "</EDIT>");
        auto* manager = ExternalControllerManager::getInstance();
        SelectionManager selection;
        selection.setEditViewState (&scratch.edit->getViewState(), scratch.edit.get());
        manager->setCurrentEdit (&scratch.edit->getViewState(), &selection);

        for (int i = 0; i < 8; ++i)
        {
            auto* c = manager->addController (std::make_unique<CountingSurface> (*manager, i));
            c->setEnabled (true);
            c->changeFaderBank (i * 60, false);
        }

        // Every request comes after the throttle's period, so each refreshes at once.
        juce::uint32 now = 1000000;
        manager->setClockForTesting ([&now] { return now += 1000; });

        double total = 0.0;

        for (auto _ : state)
        {
            auto start = nowSeconds();
            manager->updateAllDevices();
            total += nowSeconds() - start;
        }

        state.counters["refresh_ms"] = total / (double) state.iterations() * 1000.0;
        state.counters["goal_ratio"] = total / (double) state.iterations() / 0.005;
        ExternalControllerManager::deleteInstance();
        ApplicationServices::setInstance (previous);
    }
}

namespace
{
    //==============================================================================
    void BM_MackieRowOf4On64Tracks (benchmark::State& state)
    {
        HeadlessApplicationServices services;
        auto* previous = ApplicationServices::setInstance (&services);

        juce::String xml ("<EDIT>");

        for (int i = 0; i < 64; ++i)
            xml << "<TRACK mediaId=\"1234/" << (i + 1) << "\" name=\"Track " << (i + 1) << "\"><FILTER type=\"volume\"/></TRACK>";

        fervaline_bench::ScratchEdit scratch ("fervaline_bench_mackie_row", xml + "</EDIT>");

        const juce::StringArray outs { "unit0out", "unit1out", "unit2out", "unit3out" };
        const juce::StringArray ins { "unit0in", "unit1in", "unit2in", "unit3in" };
        LoopbackMidiPortBackend ports (ins, outs);
        auto* dm = DeviceManager::getInstance();
        dm->clearAllDevices();

        for (int i = 0; i < 4; ++i)
        {
            dm->addMidiOutputDevice (std::make_unique<MidiOutputDevice> (outs[i], i, &ports))->setEnabled (true);
            dm->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> (ins[i], i, &ports))->setEnabled (true);
        }

        GlobalFunctions::setSettingValue (SettingKeys::xtCount, 3);
        GlobalFunctions::setSettingValue (SettingKeys::xtIndices, "0 1 2 3");
        auto* manager = ExternalControllerManager::getInstance();
        manager->setMackieTypes (MackieMCU::createTypes (*manager));
        manager->initialise();
        SelectionManager selection;
        selection.setEditViewState (&scratch.edit->getViewState(), scratch.edit.get());
        manager->setCurrentEdit (&scratch.edit->getViewState(), &selection);

        for (int i = 0; i < 4; ++i)
        {
            auto* c = manager->getControllers()[i];
            c->setBackChannelDevice (outs[i]);
            c->setMidiInputDevice (ins[i]);
        }

        auto* mcuController = manager->getControllers()[0];
        auto* mcu = dynamic_cast<MackieMCU*> (mcuController->getSurface());
        auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };

        while (mcu != nullptr && mcu->isSettling())
            pump (10);

        pump (300);

        auto bytesSent = [&]
        {
            size_t total = 0;

            for (auto& name : outs)
                for (auto& m : ports.getSentMessages (name))
                    total += (size_t) m.getRawDataSize();

            return total;
        };

        juce::uint32 now = 1000000;
        manager->setClockForTesting ([&now] { return now += 1000; });
        double bankBytes = 0.0, refreshBytes = 0.0, refreshTime = 0.0;
        int direction = 1;

        for (auto _ : state)
        {
            ports.clearSentMessages();
            mcuController->changeFaderBank (direction * 32, false);
            direction = -direction;
            mcu->flushDisplays();
            bankBytes += (double) bytesSent();

            ports.clearSentMessages();
            auto start = nowSeconds();
            manager->updateAllDevices();
            mcu->flushDisplays();
            refreshTime += nowSeconds() - start;
            refreshBytes += (double) bytesSent();
        }

        const auto n = (double) state.iterations();
        state.counters["bank_bytes"] = bankBytes / n;
        state.counters["bank_budget_ratio"] = bankBytes / n / 2048.0;
        state.counters["refresh_bytes"] = refreshBytes / n;
        state.counters["refresh_budget_ratio"] = refreshBytes / n / 2048.0;
        state.counters["refresh_ms"] = refreshTime / n * 1000.0;
        state.counters["refresh_goal_ratio"] = refreshTime / n / 0.005;

        ExternalControllerManager::deleteInstance();
        dm->clearAllDevices();
        ApplicationServices::setInstance (previous);
    }
}

BENCHMARK (BM_BurstIntoCustomSurface)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_RefreshEightSurfacesOn500Tracks)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MackieRowOf4On64Tracks)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    fervaline_engine::SelectableUpdateTimer::getInstance();
    fervaline_bench::DummyJackServer server ("fervaline-bench-surfaces-");
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        dm->clearAllDevices();

    return 0;
}
