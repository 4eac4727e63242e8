// Recording endurance: 32 mono inputs of a dummy JACK server (96 kHz, 32 capture ports, 256
// frames) recorded at 24 bits into one take per track, fed by tests/helpers/jack_ramp_source.py
// with a ramp whose every sample is the previous one plus 1 (mod 2^21), while jack_capture
// records the same 32 ports side by side. Reports each side's frames, its breaks in the ramp
// (gaps or repeats), the engine's breaks that the peer did not see at the same step, the
// engine's dropped blocks and whether it logged "can't keep up", and the ratio of the engine's
// frames to the peer's.
//
// The length is FERVALINE_BENCH_RECORD_SECONDS (default 600: ten minutes, about 5.5 GB of takes
// and as much for the peer; both are deleted afterwards).

#include "fervaline_BenchMain.h"

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDeviceInstance.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputRecordingThread.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include "fervaline_BenchJackServer.h"

#include <csignal>
#include <cstdlib>
#include <set>

using namespace fervaline_engine;

namespace
{
    constexpr int numInputs = 32, rampPeriod = 1 << 21;
    constexpr double sampleRate = 96000.0;

    /** Collects the log, to find "can't keep up". */
    struct LogCollector  : public juce::Logger
    {
        LogCollector()   { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
        ~LogCollector() override   { juce::Logger::setCurrentLogger (previous); }

        void logMessage (const juce::String& m) override
        {
            const juce::ScopedLock sl (lock);
            text << m << "\n";
        }

        juce::String get() const    { const juce::ScopedLock sl (lock); return text; }

        juce::Logger* previous = nullptr;
        juce::CriticalSection lock;
        juce::String text;
    };

    /** The frames of each channel of a 24-bit file and the breaks in its ramp, read in chunks. A
        leading silence (the time up to the first block) is not a break. */
    struct RampCheck
    {
        juce::int64 frames = 0;
        int breaks = 0;
        juce::int64 leadingSilence = 0;
        std::set<std::pair<int, int>> breakSteps;   // (value before, value after) of each break
    };

    juce::Array<RampCheck> checkRamp (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));
        juce::Array<RampCheck> result;

        if (reader == nullptr)
            return result;

        const auto channels = (int) reader->numChannels;
        result.resize (channels);
        constexpr int chunk = 65536;
        std::vector<std::vector<int>> data ((size_t) channels, std::vector<int> (chunk));
        std::vector<int*> pointers;

        for (auto& d : data)
            pointers.push_back (d.data());

        pointers.push_back (nullptr);
        std::vector<int> last ((size_t) channels, 0);

        for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += chunk)
        {
            const auto n = (int) juce::jmin ((juce::int64) chunk, reader->lengthInSamples - pos);
            reader->read (pointers.data(), channels, pos, n, false);

            for (int c = 0; c < channels; ++c)
            {
                auto& r = result.getReference (c);

                for (int i = 0; i < n; ++i)
                {
                    const auto v = data[(size_t) c][(size_t) i] >> 8;
                    auto& prev = last[(size_t) c];

                    if (prev == 0 && v == 0 && r.breaks == 0)
                        ++r.leadingSilence;
                    else if (prev != 0 && v != prev + 1 && ! (prev == rampPeriod && v == 1))
                    {
                        ++r.breaks;
                        r.breakSteps.insert ({ prev, v });
                    }

                    prev = v;
                }
            }
        }

        for (auto& r : result)
            r.frames = reader->lengthInSamples;

        return result;
    }

    double getSeconds()
    {
        auto s = juce::SystemStats::getEnvironmentVariable ("FERVALINE_BENCH_RECORD_SECONDS", "600").getDoubleValue();
        return s > 0.0 ? s : 600.0;
    }
}

static void waveRecording (benchmark::State& state)
{
    auto* dm = DeviceManager::getInstanceWithoutCreating();

    if (dm == nullptr || dm->getAudioDeviceManager().getCurrentAudioDevice() == nullptr || dm->getSampleRate() != sampleRate)
    {
        state.SkipWithError ("the 96 kHz JACK device did not open (jackd missing?)");
        return;
    }

    // Each switch rebuilds the list: the devices are looked up afresh every time.
    for (int i = 0; i < numInputs && i < dm->getNumWaveInputDevices(); ++i)
        if (auto* d = dm->getWaveInputDevice (i); d != nullptr && ! d->isEnabled())
            d->setEnabled (true);

    if (dm->getNumWaveInputDevices() < numInputs)
    {
        state.SkipWithError ("fewer than 32 wave inputs");
        return;
    }

    const auto seconds = getSeconds();
    // The project stays listed (and saved) after the run: only the audio files are deleted.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("fervaline-bench-recording-" + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();

    auto projectFile = folder.getChildFile ("Rec/Rec.fervaline");
    projectFile.getParentDirectory().createDirectory();
    {
        Project::Ptr p = new Project (projectFile);
        p->createNewProjectId();
        p->setProjectProperty ("name", "Rec");
        p->save();
    }
    auto* pm = ProjectManager::getInstance();
    auto project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());

    juce::String tracks;

    for (int i = 0; i < numInputs; ++i)
        tracks << "<TRACK mediaId=\"1/" << (i + 1) << "\" name=\"In" << (i + 1) << "\"/>";

    auto editFile = projectFile.getParentDirectory().getChildFile ("bench.fervalineedit");
    editFile.replaceWithText ("<EDIT>" + tracks + "</EDIT>");
    auto edit = std::make_unique<Edit> (0, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);
    edit->getTransport().updatePlaybackContext (false);
    auto* context = edit->getTransport().getCurrentPlaybackContext();

    // The source first: its connections reach the device manager as a change message.
    auto readyFile = folder.getChildFile ("ramp.ready");
    juce::ChildProcess ramp;
    ramp.start (juce::StringArray { "/usr/bin/python3", fervaline_bench::findSourceRoot().getChildFile ("tests/helpers/jack_ramp_source.py").getFullPathName(),
                                    "--name", "ramp", "--target", "Fervaline", "--channels", juce::String (numInputs),
                                    "--seconds", juce::String (seconds + 30), "--ready-file", readyFile.getFullPathName() });

    for (int i = 0; i < 2000 && ! readyFile.existsAsFile(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    juce::Array<WaveInputDeviceInstance*> instances;
    auto audioTracks = collectAudioTracks (*edit);

    for (int i = 0; i < numInputs; ++i)
    {
        auto* input = dm->getWaveInputDevice (i);
        audioTracks[i]->setInputDevice (input, 0);

        if (auto* instance = dynamic_cast<WaveInputDeviceInstance*> (context->getInputFor (input)))
        {
            instance->setRecordingEnabled (true, false);
            instances.add (instance);
        }
    }

    // RF64: ten minutes of 32 channels is more than a plain WAV file can hold.
    auto peerFile = folder.getChildFile ("peer.wav");
    juce::ChildProcess peer;
    peer.start (juce::StringArray { "jack_capture", "-s", "-hbu", "-b", "24", "-f", "rf64", "-c", juce::String (numInputs),
                                    "-d", juce::String (seconds), "-p", "ramp:out_*", peerFile.getFullPathName() });

    LogCollector log;
    const auto droppedBefore = WaveInputRecordingThread::getInstance()->getNumDroppedBlocks();

    for (auto _ : state)
    {
        // Playing first: the takes readied later start with silence for the time they took, so
        // that every file lines up with the timeline and its length is the recorded range.
        context->getPlayHead().play (0.0, 172800.0, false);

        if (! context->beginRecording (0.0, 0.0))
        {
            state.SkipWithError ("recording did not start");
            break;
        }

        while (context->getPlayHead().getPosition() < seconds)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        const auto end = context->getPlayHead().getPosition();
        juce::Array<juce::File> takes;

        for (auto* i : instances)
            takes.add (i->getRecordingFile());

        context->recordingFinished ({ 0.0, end }, false);
        context->getPlayHead().stop();
        // jack_capture finishes its file at the end of its duration but does not always exit
        // (its file is whole by then).
        if (! peer.waitForProcessToFinish (10000))
            peer.kill();

        juce::int64 minFrames = std::numeric_limits<juce::int64>::max(), maxFrames = 0, leadingSilence = 0;
        int breaks = 0;
        juce::Array<RampCheck> engineChannels;

        for (auto& t : takes)
        {
            for (auto& r : checkRamp (t))
            {
                minFrames = juce::jmin (minFrames, r.frames);
                maxFrames = juce::jmax (maxFrames, r.frames);
                breaks += r.breaks;
                leadingSilence = juce::jmax (leadingSilence, r.leadingSilence);
                engineChannels.add (r);
            }

            t.deleteFile();
        }

        juce::int64 peerFrames = 0;
        int peerBreaks = 0, engineOnlyBreaks = 0;
        const auto peerChannels = checkRamp (peerFile);

        for (auto& r : peerChannels)
        {
            peerFrames = r.frames;
            peerBreaks += r.breaks;
        }

        // A break the peer saw at the same step came from the source or the server; the others
        // the engine's client alone met (its own cycle missed, or a loss in the engine).
        for (int c = 0; c < engineChannels.size(); ++c)
            for (auto& step : engineChannels.getReference (c).breakSteps)
                if (c >= peerChannels.size() || peerChannels.getReference (c).breakSteps.count (step) == 0)
                    ++engineOnlyBreaks;

        peerFile.deleteFile();

        state.counters["seconds"] = end;
        state.counters["takes"] = takes.size();
        state.counters["engine_frames_min"] = (double) minFrames;
        state.counters["engine_frames_max"] = (double) maxFrames;
        state.counters["expected_frames"] = end * sampleRate;
        state.counters["engine_breaks"] = breaks;
        state.counters["engine_leading_silence_max"] = (double) leadingSilence;
        state.counters["engine_only_breaks"] = engineOnlyBreaks;
        state.counters["engine_dropped_blocks"] = WaveInputRecordingThread::getInstance()->getNumDroppedBlocks() - droppedBefore;
        state.counters["engine_cant_keep_up"] = log.get().contains ("can't keep up") ? 1 : 0;
        state.counters["peer_frames"] = (double) peerFrames;
        state.counters["peer_breaks"] = peerBreaks;
        state.counters["engine_over_peer_frames"] = peerFrames > 0 ? (double) minFrames / (double) peerFrames : 0.0;
    }

    ramp.kill();
    edit = nullptr;
    project = nullptr;
    AudioFileManager::getInstance().clearFiles();
}

BENCHMARK (waveRecording)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SelectableUpdateTimer::getInstance();

    fervaline_bench::useScratchAppDataFolder();

    fervaline_bench::DummyJackServer server ("fervaline-bench-rec-", { "-r", "96000", "-C", juce::String (numInputs), "-P", "2" });
    return fervaline_bench::runBenchmarksOnServer (server, argc, argv);
}
