#pragma once

#include "support/fervaline_TestSupport.h"
#include "support/fervaline_JackToolCommand.h"

namespace fervaline_test
{

/** The JACK clients whose names start with the toolkit's "JUCEJack", each as "<client> <client
    uuid>" (tests/helpers/jack_client_ids.py). */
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

/** Waits for the program's toolkit client on a JACK server of the test's own, where it is the
    only one; its name, or empty when none came. The wait counts from the program's start: on a
    loaded machine a program can take tens of seconds to get to its device. */
inline juce::String waitForToolkitJackClient (int timeoutMs = 45000)
{
    juce::String client;

    pumpUntil ([&]
    {
        for (auto& c : toolkitJackClients())
            client = c.upToFirstOccurrenceOf (" ", false, false);

        return client.isNotEmpty();
    }, timeoutMs);

    return client;
}

} // namespace fervaline_test
