#pragma once

#include "fervaline_engine/playback/devices/fervaline_JackClientOpeningLock.h"

#include <juce_core/juce_core.h>

namespace fervaline_test
{

/** The command line of one of JACK's short-lived tools (jack_lsp, jack_connect) with its
    arguments, on the named server (JACK_DEFAULT_SERVER's when empty), run under the program's
    JACK client lock. Each tool opens a client of one fixed name, and libjack names a client's
    socket after the client, not the server: two at once (another test's, start-jack's readiness
    check on another server) unlink each other's socket and one fails to connect.
    scripts/start-jack takes the same lock. */
inline juce::StringArray jackToolCommand (const juce::String& tool, const juce::StringArray& arguments = {},
                                          const juce::String& server = {})
{
    juce::StringArray command { "flock", "-w", "30",
                                fervaline_engine::JackClientOpeningLock::getLockFile().getFullPathName(),
                                "env", "JACK_NO_START_SERVER=1" };

    // By the environment, not by -s: see scripts/start-jack.
    if (server.isNotEmpty())
        command.add ("JACK_DEFAULT_SERVER=" + server);

    command.add (tool);
    command.addArray (arguments);
    return command;
}

} // namespace fervaline_test
