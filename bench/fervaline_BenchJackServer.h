#pragma once

// A dummy JACK server of a bench's own, started by scripts/start-jack (found above the program's
// folder) and stopped by its pid with SIGTERM, so that it leaves the server registry clean: a
// killed server keeps its registry slot, and a few of those stop every later server from starting.

#include <benchmark/benchmark.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>

namespace fervaline_bench
{

/** The source folder above the running program (the one holding scripts/start-jack). */
inline juce::File findSourceRoot()
{
    for (auto d = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
         ! d.isRoot(); d = d.getParentDirectory())
        if (d.getChildFile ("scripts/start-jack").existsAsFile())
            return d;

    return {};
}

struct DummyJackServer
{
    /** Starts the server with the script's driver options (its defaults: 48 kHz, 256 frames) and
        points this process's JACK clients at it. While JACK's eight machine-wide server slots are
        all taken, it waits for one (the script's --wait-for-slot, some 4 minutes at most). */
    explicit DummyJackServer (const juce::String& namePrefix, const juce::StringArray& driverOptions = {})
        : name (namePrefix + juce::String (juce::Time::getHighResolutionTicks()))
    {
        auto script = findSourceRoot().getChildFile ("scripts/start-jack");
        juce::StringArray args { "/usr/bin/env", "JACK_DEFAULT_SERVER=" + name, script.getFullPathName(), "--wait-for-slot" };
        args.addArray (driverOptions);
        juce::ChildProcess starter;

        if (script.existsAsFile() && starter.start (args) && starter.waitForProcessToFinish (330000)
             && starter.getExitCode() == 0)
            pid = starter.readAllProcessOutput().trim().getIntValue();

        if (pid > 0)
        {
            ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
            ::setenv ("JACK_NO_START_SERVER", "1", 1);
        }
    }

    ~DummyJackServer()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);

        for (int i = 0; i < 100 && ::kill (pid, 0) == 0; ++i)
            juce::Thread::sleep (30);
    }

    bool isRunning() const noexcept     { return pid > 0; }

    juce::String name;
    int pid = 0;
};

/** Runs the program's benchmarks with one device manager, opened once on the server when it
    started, and closes it afterwards. */
inline int runBenchmarksOnServer (const DummyJackServer& server, int argc, char** argv)
{
    auto* dm = fervaline_engine::DeviceManager::getInstance();

    if (server.isRunning())
        dm->initialise();

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    dm->shutdown();
    dm->getAudioDeviceManager().closeAudioDevice();
    fervaline_engine::MixerAudioNode::updateNumCPUs (1);
    return 0;
}

} // namespace fervaline_bench
