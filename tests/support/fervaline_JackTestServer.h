#pragma once

#include "fervaline_KillIfRunning.h"
#include "fervaline_JackToolCommand.h"
#include "fervaline_TestSupport.h"
#include "fervaline_engine/playback/devices/ports/fervaline_JackMidiPortBackend.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"

#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace fervaline_test
{

/** The server scripts/test started, named by JACK_DEFAULT_SERVER; empty when none was. */
inline juce::String getTestServerName()
{
    return juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {});
}

/** A JACK client name of this process's own: JACK names a client's socket after the client, not
    the server, so two test processes of one user (another run of the same test on a shared
    machine) that open a client of the same name on two servers at once take each other's. */
inline juce::String uniqueClientName (const juce::String& base)
{
    return base + juce::String ((int) ::getpid());
}

/** The report of a MIDI port that left the server. JACK tests run two at a time on one server,
    so a test's device manager sees the other test's peers come and go: their departure is no
    error of the test's own. */
inline const char* const peerGoneAway = "has gone away";

/** Closes the toolkit's audio device and hands its change message to the device manager at
    once: left in the queue, it would reach the next test, whose device manager then rebuilds the
    device lists that test set up from the closed device. */
inline void closeAudioDeviceNow (fervaline_engine::DeviceManager& dm)
{
    dm.getAudioDeviceManager().closeAudioDevice();
    dm.getAudioDeviceManager().dispatchPendingMessages();
}

/** Closes what the process's device manager has open (an earlier test may have left its client
    on another server) and opens its JACK device on the current server; true when the server's
    own "system" device is open. JACK names a client's socket after the client, not the server:
    while another process of the same user opens a client of the same name ("Fervaline", or the
    toolkit's "JuceJackDummy" that lists the devices) on another server, opening or listing can
    fail, and a listing that failed can leave a peer's client as the first device; so it tries
    again. */
inline bool openDeviceManagerOnTestServer()
{
    auto* dm = fervaline_engine::DeviceManager::getInstance();
    dm->shutdown();
    closeAudioDeviceNow (*dm);

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        dm->initialise();

        if (auto* device = dm->getAudioDeviceManager().getCurrentAudioDevice(); device != nullptr && device->getName() == "system")
            return true;

        dm->shutdown();
        juce::Thread::sleep (300);
    }

    return false;
}

/** Closes the process's device manager, its devices and its JACK client (before the server
    goes), when there is one. */
inline void closeDeviceManager()
{
    if (auto* dm = fervaline_engine::DeviceManager::getInstanceWithoutCreating())
    {
        dm->shutdown();
        dm->clearAllDevices();
        closeAudioDeviceNow (*dm);
    }
}

/** Points this process's JACK clients at another server for its lifetime. */
struct ScopedJackServerName
{
    explicit ScopedJackServerName (const juce::String& name)  : previous (getTestServerName())
    {
        ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        ::setenv ("JACK_NO_START_SERVER", "1", 1);
    }

    ~ScopedJackServerName()
    {
        if (previous.isNotEmpty())
            ::setenv ("JACK_DEFAULT_SERVER", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("JACK_DEFAULT_SERVER");
    }

    juce::String previous;
};

/** True when JACK's machine-wide registry of servers (eight slots) holds a slot under that name
    whose server is gone: one that died without its clean-up (a SIGKILL, or jackd's own death by
    SIGPIPE when it goes on after a stop during which a client of its died). Only a server of the
    same name that starts again frees it. */
inline bool jackRegistryHoldsADeadServer (const juce::String& serverName)
{
    juce::MemoryBlock registry;

    if (! juce::File ("/dev/shm/jack-shm-registry").loadFileAsData (registry))
        return false;

    // jackd 1.9's layout: a 24-byte header, then eight entries of a pid and a 260-byte name
    // ("jack-<uid>:<server>:").
    const auto wanted = "jack-" + juce::String ((int) ::getuid()) + ":" + serverName + ":";
    constexpr size_t headerSize = 24, entrySize = 264;

    for (size_t i = 0; i < 8 && headerSize + (i + 1) * entrySize <= registry.getSize(); ++i)
    {
        auto* entry = static_cast<const char*> (registry.getData()) + headerSize + i * entrySize;
        int entryPid = 0;
        std::memcpy (&entryPid, entry, sizeof (entryPid));

        if (entryPid > 0 && juce::String::fromUTF8 (entry + 4, (int) juce::jmin ((size_t) 260, std::strlen (entry + 4))) == wanted)
            return ::kill (entryPid, 0) != 0 && errno == ESRCH;
    }

    return false;
}

/** A dummy JACK server of this test's own (synchronous), started by scripts/start-jack and
    killed by pid. JACK allows eight servers at once machine-wide, all users together: while they
    are taken (other test processes, other people's servers on a shared machine) the start is
    tried again for up to four minutes (a minute was seen to run out while several people's
    test runs shared one machine; the test's own timeout is ten).

    The server dies with the test process (the script's --die-with-parent): one that an abort or
    a time-out's kill left behind held a slot for hours. The death signal follows the thread
    that made the server, so a test makes it on a thread that outlives its use. */
struct OwnJackServer
{
    /** An asynchronous one (synchronous false) is for a program that a test starts: a loaded
        machine's late program makes a synchronous server give up on its clients. */
    explicit OwnJackServer (const juce::StringArray& driverOptions, bool synchronous = true)
        : name ("fervaline-devices-" + juce::String (juce::Time::getHighResolutionTicks())),
          serverName (name)
    {
        auto script = getTestSourceFolder().getParentDirectory().getChildFile ("scripts/start-jack");
        args = { "/usr/bin/env", "JACK_DEFAULT_SERVER=" + name, script.getFullPathName(), "--die-with-parent" };

        if (synchronous)
            args.add ("--sync");

        args.addArray (driverOptions);
        start (120);
    }

    ~OwnJackServer()    { stop(); }

    /** Stops the server and waits (up to 5 s) until it is gone. One that died without freeing its
        slot is started once more under its name and stopped, which frees it. */
    void stop()
    {
        if (pid <= 0)
            return;

        endServer();

        if (jackRegistryHoldsADeadServer (name))
        {
            std::cerr << "The JACK server " << name << " died without freeing its slot; it is started again to free it" << std::endl;

            if (start (1))
                endServer();
        }
    }

    juce::String name;
    ScopedJackServerName serverName;
    juce::StringArray args;
    std::unique_ptr<juce::ChildProcess> starter;
    int pid = 0;
    bool started = false;

private:
    bool start (int maxAttempts)
    {
        started = false;

        for (int attempt = 0; attempt < maxAttempts && ! started; ++attempt)
        {
            if (attempt > 0)
                juce::Thread::sleep (2000);

            // The script prints the pid once the server answers and stays as its parent; it
            // ends at once when the server did not start, with the reason.
            starter = std::make_unique<juce::ChildProcess>();
            juce::String output;

            if (! starter->start (args))
                break;

            for (char c = 0; ! output.endsWithChar ('\n') && starter->readProcessOutput (&c, 1) > 0;)
                output += juce::String::charToString (c);

            pid = output.trim().getIntValue();
            started = pid > 0 && output.trim().containsOnly ("0123456789");

            if (started)
                break;

            // Read to its end and reaped: no zombie per attempt while the slots are taken.
            pid = 0;
            output += starter->readAllProcessOutput();
            starter->waitForProcessToFinish (5000);
            starter = nullptr;

            if (! output.contains ("Too many servers already active"))
                break;
        }

        return started;
    }

    void endServer()
    {
        // A test that stopped it and left early: a stopped server leaves its SIGTERM pending.
        ::kill (pid, SIGCONT);
        ::kill (pid, SIGTERM);

        for (int i = 0; i < 500 && ::kill (pid, 0) == 0; ++i)
            juce::Thread::sleep (10);

        pid = 0;

        // The script ends with its server.
        if (starter != nullptr)
            starter->waitForProcessToFinish (5000);

        starter = nullptr;
    }
};

/** True once every thread of the process is stopped (state T in /proc), waiting up to the
    limit: kill() returns before a SIGSTOP takes hold, and until each thread of a server is
    scheduled once more, those still running answer their clients. */
inline bool waitUntilEveryThreadIsStopped (int pid, int timeoutMs = 10000)
{
    const auto tasks = juce::File ("/proc/" + juce::String (pid) + "/task");
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        bool allStopped = tasks.isDirectory();

        for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        {
            // "pid (name) state ...": the name may hold spaces and brackets itself.
            const auto state = task.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false).trimStart();

            if (! (state.startsWithChar ('T') || state.startsWithChar ('t')))
                allStopped = false;
        }

        if (allStopped || juce::Time::getMillisecondCounter() >= end)
            return allStopped;

        juce::Thread::sleep (1);
    }
}

/** Stops a server (SIGSTOP: to its clients it looks like a server that does not answer) for
    its lifetime, or until resume(); a test that leaves early lets the server go on, so that its
    SIGTERM at the end ends it and frees its slot. `stopped` is true once every thread of the
    server has stopped. */
struct StoppedJackServer
{
    explicit StoppedJackServer (int serverPid)
        : pid (serverPid), signalled (::kill (pid, SIGSTOP) == 0), stopped (signalled && waitUntilEveryThreadIsStopped (pid)) {}

    ~StoppedJackServer()    { resume(); }

    void resume()
    {
        stopped = false;

        if (std::exchange (signalled, false))
            ::kill (pid, SIGCONT);
    }

    int pid;
    bool signalled, stopped;
};

/** A dummy server of the test's own, or null when it could not start. */
inline std::unique_ptr<OwnJackServer> startOwnJackServer()
{
    auto server = std::make_unique<OwnJackServer> (juce::StringArray());
    return server->started ? std::move (server) : nullptr;
}

//==============================================================================
/** The python3-jack-client peer of tests/helpers/jack_midi_peer.py, started as a child. */
struct JackMidiPeer
{
    /** extraArgs go to the script as they are (--at, --mtc). */
    JackMidiPeer (const juce::String& clientName, double seconds, const juce::StringArray& toSend = {},
                  const juce::StringArray& extraArgs = {})
        : name (clientName)
    {
        juce::StringArray args { "/usr/bin/python3", getTestSourceFolder().getChildFile ("helpers/jack_midi_peer.py").getFullPathName(),
                                 "--name", name, "--seconds", juce::String (seconds) };

        if (! toSend.isEmpty())
        {
            args.add ("--send");
            args.addArray (toSend);
        }

        args.addArray (extraArgs);

        started = process.start (args);
    }

    /** A peer that a failed test leaves waiting for its first connection goes with the test. */
    ~JackMidiPeer()
    {
        killIfRunning (process);
    }

    /** Waits until the peer is active (its "READY") and its ports are on the server. */
    bool waitUntilListed (fervaline_engine::JackMidiPortBackend& ports)
    {
        while (! output.contains ("READY"))
        {
            // One byte at a time: a larger read waits for the buffer to fill.
            char c = 0;

            if (process.readProcessOutput (&c, 1) <= 0)
                return false;

            output += juce::String::charToString (c);
        }

        for (int i = 0; i < 500; ++i)
        {
            if (ports.getOutputPortNames().contains (name + ":in"))
                return true;

            juce::Thread::sleep (10);
        }

        return false;
    }

    /** The hex texts of what the peer received, after it ended. */
    juce::StringArray finishAndGetReceived (int timeoutMs = 15000)
    {
        process.waitForProcessToFinish (timeoutMs);
        output += process.readAllProcessOutput();
        juce::StringArray lines, received;
        lines.addLines (output);

        // "<frame> <hex bytes>" lines; anything else is the peer's own talk.
        for (auto& l : lines)
            if (l.containsChar (' ') && l.upToFirstOccurrenceOf (" ", false, false).containsOnly ("0123456789")
                  && l.fromFirstOccurrenceOf (" ", false, false).containsOnly ("0123456789abcdef"))
                received.add (l.fromFirstOccurrenceOf (" ", false, false));

        return received;
    }

    /** For a failed test's message: everything the peer printed, and how it ended (a peer still
        running is ended first: its output is read to its end). */
    juce::String describeEnd()
    {
        const bool wasRunning = process.isRunning();
        killIfRunning (process);
        output += process.readAllProcessOutput();
        return "the peer's output:\n" + output
                 + (wasRunning ? "\n(the peer was still running)" : "\n(the peer ended with " + juce::String ((int) process.getExitCode()) + ")");
    }

    /** What it sent at its times, after finishAndGetReceived: the "SENT <frame> <monotonic
        seconds> <hex> <written seconds>" lines (the server's time of the frame, and the clock
        when the peer wrote it plus its offset in the cycle). */
    struct Sent { juce::int64 frame; double seconds; juce::String hex; double writtenSeconds; };

    std::vector<Sent> getSent() const
    {
        juce::StringArray lines;
        lines.addLines (output);
        std::vector<Sent> sent;

        for (auto& l : lines)
        {
            juce::StringArray t;
            t.addTokens (l, " ", {});

            if (t.size() == 5 && t[0] == "SENT")
                sent.push_back ({ t[1].getLargeIntValue(), t[2].getDoubleValue(), t[3], t[4].getDoubleValue() });
        }

        return sent;
    }

    juce::String name, output;
    juce::ChildProcess process;
    bool started = false;
};

//==============================================================================
/** A client of the test server that counts the xruns it reports while it lives. On a loaded
    machine without realtime scheduling the server drops cycles of slow clients; timing checks
    excuse lateness only with such xruns to show. */
struct JackXrunCounter
{
    JackXrunCounter()
    {
        auto clientName = "xruns" + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
        handle = jack_client_open (clientName.toRawUTF8(), JackNoStartServer, nullptr);

        if (handle != nullptr)
        {
            jack_set_xrun_callback (handle, [] (void* arg) { ++*static_cast<std::atomic<int>*> (arg); return 0; }, &xruns);
            jack_activate (handle);
        }
    }

    ~JackXrunCounter()
    {
        if (handle != nullptr)
            jack_client_close (handle);
    }

    bool isCounting() const noexcept    { return handle != nullptr; }
    int getNumXruns() const noexcept    { return xruns.load(); }

    jack_client_t* handle = nullptr;
    std::atomic<int> xruns { 0 };
};

//==============================================================================
/** jack_iodelay (jackd2's example client) on a loop of its own, its output port wired to its
    input: the total round trip in frames once it has settled (its third measurement), or -1
    after 15 s without one. Its ports report no latency of their own, so the total is what the
    wire adds. */
inline double measureRoundTripWithJackIoDelay()
{
    juce::ChildProcess iodelay;

    // Unbuffered: it prints a few short lines a second into a pipe.
    if (! iodelay.start (juce::StringArray { "stdbuf", "-o0", "jack_iodelay" }))
        return -1.0;

    juce::String output;
    double frames = -1.0;
    bool connected = false;
    const auto until = juce::Time::getMillisecondCounter() + 15000;

    while (juce::Time::getMillisecondCounter() < until && frames < 0.0)
    {
        if (! connected)
        {
            int exitCode = -1;
            runProgram (jackToolCommand ("jack_connect", { "jack_delay:out", "jack_delay:in" }), exitCode, 10000);
            connected = exitCode == 0;
        }

        char buffer[512] = {};
        const int n = iodelay.readProcessOutput (buffer, sizeof (buffer) - 1);

        if (n <= 0)
            break;

        output += juce::String::fromUTF8 (buffer, n);

        // "   256.000 frames      5.333 ms total roundtrip latency"
        juce::StringArray lines;
        lines.addLines (output.replaceCharacter ('\r', '\n'));
        int seen = 0;

        for (auto& line : lines)
            if (line.contains ("total roundtrip latency") && ++seen == 3)
                frames = line.trim().getDoubleValue();
    }

    killIfRunning (iodelay);
    return frames;
}

//==============================================================================
/** Waits (up to 5 s) until the server has run that many more cycles, seen by a client of our
    own: what a client sent before then has reached its peers. */
inline bool waitForServerCycles (int numCycles)
{
    auto name = "cycles" + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
    auto* client = jack_client_open (name.toRawUTF8(), JackNoStartServer, nullptr);

    if (client == nullptr)
        return false;

    std::atomic<int> cycles { 0 };
    jack_set_process_callback (client, [] (jack_nframes_t, void* arg) { ++*static_cast<std::atomic<int>*> (arg); return 0; }, &cycles);
    bool done = false;

    if (jack_activate (client) == 0)
        for (int i = 0; i < 500 && ! (done = cycles.load() >= numCycles); ++i)
            juce::Thread::sleep (10);

    jack_client_close (client);
    return done;
}

/** Waits (up to 5 s) until the client owning that port is active: JACK refuses connections to
    the ports of a client that has registered them but not yet activated, so a probe client of
    our own tries one and takes it back. */
inline bool waitUntilPortAcceptsConnections (const juce::String& portName, bool portIsInput)
{
    auto probeName = "probe" + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
    auto* probe = jack_client_open (probeName.toRawUTF8(), JackNoStartServer, nullptr);

    if (probe == nullptr)
        return false;

    auto* own = jack_port_register (probe, "p", JACK_DEFAULT_MIDI_TYPE, portIsInput ? JackPortIsOutput : JackPortIsInput, 0);
    bool accepted = false;

    if (own != nullptr && jack_activate (probe) == 0)
    {
        const juce::String ownName (jack_port_name (own));
        const auto& from = portIsInput ? ownName : portName;
        const auto& to = portIsInput ? portName : ownName;

        for (int i = 0; i < 500 && ! accepted; ++i)
        {
            accepted = jack_connect (probe, from.toRawUTF8(), to.toRawUTF8()) == 0;

            if (! accepted)
                juce::Thread::sleep (10);
        }

        if (accepted)
            jack_disconnect (probe, from.toRawUTF8(), to.toRawUTF8());
    }

    jack_client_close (probe);
    return accepted;
}

/** jack_midi_dump (jackd2's MIDI monitor) as a child with an input port "<name>:input". It
    listens until finishAndGetEvents (or at most maxSeconds), then gets a SIGTERM, so that it
    prints what it heard: its lifetime follows the test, not the clock. */
struct JackMidiDump
{
    JackMidiDump (const juce::String& clientName, double maxSeconds)
        : name (clientName),
          stopFile (juce::File::createTempFile ("dump-stop"))
    {
        const auto maxTicks = juce::String ((int) std::ceil (maxSeconds * 20.0) + 600);
        started = juce::File ("/usr/bin/jack_midi_dump").existsAsFile()
                    && process.start (juce::StringArray { "/bin/sh", "-c",
                                                          "/usr/bin/jack_midi_dump -a \"$1\" & dump=$!; i=0; "
                                                          "while [ ! -e \"$2\" ] && [ $i -lt $3 ]; do sleep 0.05; i=$((i + 1)); done; "
                                                          "kill -TERM $dump; wait $dump",
                                                          "sh", name, stopFile.getFullPathName(), maxTicks });
    }

    ~JackMidiDump()     { stopFile.deleteFile(); }

    /** Waits (up to 5 s each) until its input is on the server and takes connections. */
    bool waitUntilListed (fervaline_engine::JackMidiPortBackend& ports)
    {
        for (int i = 0; i < 500; ++i)
        {
            if (ports.getOutputPortNames().contains (name + ":input"))
                return waitUntilPortAcceptsConnections (name + ":input", true);

            juce::Thread::sleep (10);
        }

        return false;
    }

    struct Event { juce::int64 frame; juce::MemoryBlock bytes; };

    /** What it heard, after it ended: its "<frame>: <hex bytes> <description>" lines. */
    std::vector<Event> finishAndGetEvents (int timeoutMs = 15000)
    {
        waitForServerCycles (3);
        stopFile.create();
        process.waitForProcessToFinish (timeoutMs);
        juce::StringArray lines;
        lines.addLines (process.readAllProcessOutput());
        std::vector<Event> events;

        for (auto& l : lines)
        {
            auto frame = l.upToFirstOccurrenceOf (":", false, false).trim();

            if (frame.isEmpty() || ! frame.containsOnly ("0123456789") || ! l.containsChar (':'))
                continue;

            Event e { frame.getLargeIntValue(), {} };
            juce::StringArray tokens;
            tokens.addTokens (l.fromFirstOccurrenceOf (":", false, false).trim(), " ", {});
            juce::String hex;

            for (auto& t : tokens)
            {
                if (t.length() != 2 || ! t.containsOnly ("0123456789abcdef"))
                    break;

                hex << t;
            }

            e.bytes.loadFromHexString (hex);
            events.push_back (std::move (e));
        }

        return events;
    }

    juce::String name;
    juce::File stopFile;
    juce::ChildProcess process;
    bool started = false;
};

} // namespace fervaline_test
