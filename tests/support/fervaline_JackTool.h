#pragma once

#include "fervaline_TestSupport.h"
#include "fervaline_engine/playback/devices/fervaline_JackClientOpeningLock.h"

namespace fervaline_test
{

/** Runs one of JACK's short command-line tools (jack_lsp, jack_connect) as runProgram does, in
    its turn. Each opens a client of a fixed name, and libjack names a client's socket after the
    client alone, whichever server it talks to: two of them on two servers at once (another test
    run on a shared machine) take each other's, and one fails ("Cannot open lsp client"). They
    take turns through the lock the program's own clients use. */
inline juce::String runJackTool (const juce::StringArray& arguments, int& exitCode, int timeoutMs = 60000)
{
    const fervaline_engine::JackClientOpeningLock turn (fervaline_engine::JackClientOpeningLock::getLockFile(), 20000);
    return runProgram (arguments, exitCode, timeoutMs);
}

} // namespace fervaline_test
