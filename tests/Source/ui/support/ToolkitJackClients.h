#pragma once

#include "support/fervaline_TestSupport.h"

namespace fervaline_test
{

/** The JACK clients whose names start with the toolkit's "JUCEJack". Other programs may play on
    the same server: the client a program adds when it starts is its own. */
inline juce::StringArray toolkitJackClients()
{
    int exitCode = -1;
    juce::StringArray clients;

    for (auto& port : juce::StringArray::fromLines (runProgram ({ "jack_lsp" }, exitCode, 20000)))
        if (port.startsWith ("JUCEJack"))
            clients.addIfNotAlreadyThere (port.upToFirstOccurrenceOf (":", false, false));

    return clients;
}

/** Waits for a toolkit client that was not among those before; empty when none came. */
inline juce::String waitForNewToolkitJackClient (const juce::StringArray& clientsBefore, int timeoutMs = 20000)
{
    juce::String client;

    pumpUntil ([&]
    {
        for (auto& c : toolkitJackClients())
            if (! clientsBefore.contains (c))
                client = c;

        return client.isNotEmpty();
    }, timeoutMs);

    return client;
}

} // namespace fervaline_test
