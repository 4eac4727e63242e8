#pragma once

#include "support/fervaline_TestSupport.h"
#include "support/fervaline_JackToolCommand.h"

namespace fervaline_test
{

/** The ports of the JACK clients whose names start with the toolkit's "JUCEJack", each as
    "<client> <port uuid>". Other programs may play on the same server, and a program that quits
    frees its client's name for the next one: the ports' uuids are new for every client. */
inline juce::StringArray toolkitJackPorts()
{
    int exitCode = -1;
    juce::StringArray ports;
    juce::String client;

    // jack_lsp -U gives each port's name, then its uuid on an indented line.
    for (auto& line : juce::StringArray::fromLines (runProgram (jackToolCommand ("jack_lsp", { "-U" }), exitCode, 20000)))
    {
        if (! line.startsWithChar ('\t'))
            client = line.startsWith ("JUCEJack") ? line.upToFirstOccurrenceOf (":", false, false) : juce::String();
        else if (client.isNotEmpty() && line.contains ("uuid:"))
            ports.addIfNotAlreadyThere (client + " " + line.fromFirstOccurrenceOf ("uuid:", false, false).trim());
    }

    return ports;
}

/** Waits for a toolkit client with a port that was not among those before; its name, or empty
    when none came. The wait counts from the program's start: on a loaded machine a program can
    take tens of seconds to get to its device. */
inline juce::String waitForNewToolkitJackClient (const juce::StringArray& portsBefore, int timeoutMs = 45000)
{
    juce::String client;

    pumpUntil ([&]
    {
        for (auto& p : toolkitJackPorts())
            if (! portsBefore.contains (p))
                client = p.upToFirstOccurrenceOf (" ", false, false);

        return client.isNotEmpty();
    }, timeoutMs);

    return client;
}

} // namespace fervaline_test
