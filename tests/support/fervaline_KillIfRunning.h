#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_test
{

/** Kills a child process while it is still running. The toolkit's kill() signals the pid the
    child had even once it ended and was reaped, and by then the pid may be another process's:
    a parallel test run goes through the machine's pids in minutes, so a late kill could end
    another test's program. A child that has ended is only reaped here. */
inline void killIfRunning (juce::ChildProcess& process)
{
    // Running means not reaped yet, so the pid is still this child's.
    if (process.isRunning())
        process.kill();
}

} // namespace fervaline_test
