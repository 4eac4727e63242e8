#include <benchmark/benchmark.h>
#include <fervaline_engine/playback/fervaline_MidiNoteDispatcher.h>
#include <fervaline_engine/playback/devices/ports/fervaline_JackMidiPortBackend.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDeviceInstance.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace fervaline_engine;

namespace
{
    // A python3-jack-client peer with two MIDI inputs: "engine" (what the dispatcher sends) and
    // "clock" (jack_midi_clock). It rolls the JACK transport (jack_midi_clock only sends while it
    // rolls), prints "READY", and at the end one "<port> <frame time>" line per event it received.
    const char* peerScript = R"(
import sys, time, jack
client = jack.Client(sys.argv[1], no_start_server=True)
ports = {name: client.midi_inports.register(name) for name in ("engine", "clock")}
events = []
@client.set_process_callback
def process(frames):
    base = client.last_frame_time
    for name, port in ports.items():
        for offset, data in port.incoming_midi_events():
            if bytes(data)[0] in (0x90, 0xf8):
                events.append((name, base + offset))
with client:
    client.transport_start()
    print("READY", flush=True)
    time.sleep(float(sys.argv[2]))
    client.transport_stop()
    rate = client.samplerate
print("RATE", rate)
for name, frame in events:
    print(name, frame)
)";

    struct TimingFigures
    {
        double p50 = 0, p99 = 0, max = 0, spacingMs = 0;
        size_t count = 0;
    };

    /** Deviation (ms) of each arrival from the straight line fitted through them all: the dummy
        driver's frame clock runs at its own rate, which the fit takes out. */
    TimingFigures measure (const std::vector<double>& arrivalSeconds)
    {
        TimingFigures f;
        f.count = arrivalSeconds.size();

        if (arrivalSeconds.size() < 10)
            return f;

        auto n = (double) arrivalSeconds.size();
        double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;

        for (size_t i = 0; i < arrivalSeconds.size(); ++i)
        {
            auto x = (double) i, y = arrivalSeconds[i] - arrivalSeconds.front();
            sumX += x; sumY += y; sumXX += x * x; sumXY += x * y;
        }

        auto slope = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
        auto intercept = (sumY - slope * sumX) / n;
        std::vector<double> deviations;

        for (size_t i = 0; i < arrivalSeconds.size(); ++i)
            deviations.push_back (std::abs (arrivalSeconds[i] - arrivalSeconds.front() - (intercept + slope * (double) i)) * 1000.0);

        std::sort (deviations.begin(), deviations.end());
        f.p50 = deviations[deviations.size() / 2];
        f.p99 = deviations[(size_t) ((double) deviations.size() * 0.99)];
        f.max = deviations.back();
        f.spacingMs = slope * 1000.0;
        return f;
    }
}

// Notes due every 10 ms for 10 s, queued a block ahead as the audio thread would and sent by the
// dispatcher's 1 ms timer through the JACK MIDI layer; jack_midi_clock at 250 bpm (a clock every
// 10 ms) goes to the same peer. Figures: arrival deviation (ms) from the line fitted through the
// arrivals, on the peer's frame clock.
static void midiDispatchTimingAgainstJackMidiClock (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
    {
        state.SkipWithError ("needs a JACK server named by JACK_DEFAULT_SERVER (scripts/start-jack)");
        return;
    }

    for (auto _ : state)
    {
        auto script = juce::File::createTempFile (".py");
        script.replaceWithText (peerScript);
        auto peerName = "timing" + juce::String (juce::Random::getSystemRandom().nextInt (100000));
        constexpr double seconds = 10.0, spacing = 0.01;

        juce::ChildProcess peer;
        peer.start (juce::StringArray { "/usr/bin/python3", script.getFullPathName(), peerName, juce::String (seconds + 1.5) });

        juce::String output;

        while (! output.contains ("READY"))
        {
            char c = 0;

            if (peer.readProcessOutput (&c, 1) <= 0)
                break;

            output += juce::String::charToString (c);
        }

        juce::ChildProcess clock;
        clock.start (juce::StringArray { "jack_midi_clock", "-b", "250", "-B", "-P", "-T", peerName + ":clock" });

        JackMidiPortBackend ports ("FervalineBench");
        auto names = ports.getOutputPortNames();
        MidiOutputDevice device (peerName + ":engine", names.indexOf (peerName + ":engine"), &ports);
        device.setEnabled (true);

        if (! device.isPortOpen())
        {
            state.SkipWithError ("couldn't open the peer's port");
            clock.kill();
            peer.kill();
            return;
        }

        MidiOutputDeviceInstance instance (device, nullptr, nullptr);
        MidiNoteDispatcher dispatcher;
        dispatcher.setMidiDeviceList ({ &instance });
        std::atomic<int> numSent { 0 };
        dispatcher.sendMessage = [&numSent] (MidiOutputDeviceInstance& i, const juce::MidiMessage& m)
        {
            ++numSent;
            i.getMidiOutput().sendMessageNow (m);
        };
        dispatcher.setAnchor (0.0, juce::Time::getMillisecondCounterHiRes());

        // The "audio thread": every 5.33 ms it queues what falls due in the next block.
        auto count = (int) (seconds / spacing);
        int next = 0;

        while (next < count)
        {
            auto now = dispatcher.getCurrentDispatchTime();
            juce::Array<juce::MidiMessage> block;

            for (; next < count && (next + 1) * spacing < now + 0.0107; ++next)
                block.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp ((next + 1) * spacing));

            dispatcher.addMessagesToQueue (instance, block);
            juce::Thread::sleep (5);
        }

        juce::Thread::sleep (100);
        dispatcher.setMidiDeviceList ({});
        peer.waitForProcessToFinish (20000);
        clock.kill();
        output += peer.readAllProcessOutput();
        script.deleteFile();

        juce::StringArray lines;
        lines.addLines (output);
        double rate = 48000.0;
        std::vector<double> engine, jackClock;

        for (auto& l : lines)
        {
            if (l.startsWith ("RATE "))
                rate = l.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
            else if (l.startsWith ("engine "))
                engine.push_back (l.fromFirstOccurrenceOf (" ", false, false).getDoubleValue() / rate);
            else if (l.startsWith ("clock "))
                jackClock.push_back (l.fromFirstOccurrenceOf (" ", false, false).getDoubleValue() / rate);
        }

        // The clock's first pulses come while it starts up; both series are cut to their middle.
        auto middle = [] (std::vector<double> v)
        {
            if (v.size() > 200)
                v = std::vector<double> (v.begin() + 50, v.end() - 50);

            return v;
        };

        auto ours = measure (middle (engine));
        auto peerFigures = measure (middle (jackClock));

        state.counters["sent"] = (double) numSent.load();
        state.counters["received"] = (double) engine.size();
        state.counters["spacing_ms"] = ours.spacingMs;
        state.counters["clock_spacing_ms"] = peerFigures.spacingMs;
        state.counters["p50_ms"] = ours.p50;
        state.counters["p99_ms"] = ours.p99;
        state.counters["max_ms"] = ours.max;
        state.counters["clock_received"] = (double) jackClock.size();
        state.counters["clock_p50_ms"] = peerFigures.p50;
        state.counters["clock_p99_ms"] = peerFigures.p99;
        state.counters["clock_max_ms"] = peerFigures.max;
        state.counters["p99_ratio_to_jack_midi_clock"] = peerFigures.p99 > 0 ? ours.p99 / peerFigures.p99 : 0.0;
    }
}

BENCHMARK (midiDispatchTimingAgainstJackMidiClock)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
