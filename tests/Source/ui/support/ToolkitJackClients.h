#pragma once

#include "support/fervaline_TestSupport.h"
#include "support/fervaline_JackToolCommand.h"

namespace fervaline_test
{

/** The JACK clients whose names start with the toolkit's "JUCEJack", each as "<client> <client
    uuid>". Other programs may play on the same server, and a program that quits frees its
    client's name and its ports' slots for the next one: only the client's uuid is new for every
    client (a port's uuid is its slot's, which the next client's port takes). */
inline juce::StringArray toolkitJackClients()
{
    int exitCode = -1;
    auto text = runProgram (jackToolCommand ("/usr/bin/python3", { getTestSourceFolder().getChildFile ("helpers/jack_client_ids.py").getFullPathName(),
                                                                   "--prefix", "JUCEJack" }),
                            exitCode, 20000);
    juce::StringArray clients;

    if (exitCode == 0)
        for (auto& line : juce::StringArray::fromLines (text))
            if (line.startsWith ("JUCEJack"))
                clients.add (line.trim());

    return clients;
}

/** Waits for a toolkit client that was not among those before; its name, or empty when none
    came. The wait counts from the program's start: on a loaded machine a program can take tens
    of seconds to get to its device. */
inline juce::String waitForNewToolkitJackClient (const juce::StringArray& clientsBefore, int timeoutMs = 45000)
{
    juce::String client;

    pumpUntil ([&]
    {
        for (auto& c : toolkitJackClients())
            if (! clientsBefore.contains (c))
                client = c.upToFirstOccurrenceOf (" ", false, false);

        return client.isNotEmpty();
    }, timeoutMs);

    return client;
}

} // namespace fervaline_test
