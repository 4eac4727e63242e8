#pragma once

#include "fervaline_TestSupport.h"

#include <csignal>
#include <cstdlib>

namespace fervaline_test
{

/** The server scripts/test started, named by JACK_DEFAULT_SERVER; empty when none was. */
inline juce::String getTestServerName()
{
    return juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {});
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

/** A dummy JACK server of this test's own, started by scripts/start-jack and killed by pid. */
struct OwnJackServer
{
    explicit OwnJackServer (const juce::StringArray& driverOptions)
        : name ("fervaline-devices-" + juce::String (juce::Time::getHighResolutionTicks())),
          serverName (name)
    {
        auto script = getTestSourceFolder().getParentDirectory().getChildFile ("scripts/start-jack");
        juce::StringArray args { "/usr/bin/env", "JACK_DEFAULT_SERVER=" + name, script.getFullPathName() };
        args.addArray (driverOptions);

        int exitCode = -1;
        auto output = runProgram (args, exitCode, 20000);
        pid = output.trim().getIntValue();
        started = exitCode == 0 && pid > 0;
    }

    ~OwnJackServer()    { stop(); }

    /** Stops the server and waits (up to 5 s) until it is gone. */
    void stop()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);

        for (int i = 0; i < 500 && ::kill (pid, 0) == 0; ++i)
            juce::Thread::sleep (10);

        pid = 0;
    }

    juce::String name;
    ScopedJackServerName serverName;
    int pid = 0;
    bool started = false;
};

} // namespace fervaline_test
