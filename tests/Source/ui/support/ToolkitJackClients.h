#pragma once

#include "support/fervaline_TestSupport.h"
#include "support/fervaline_JackToolCommand.h"

namespace fervaline_test
{

/** Waits for the program's toolkit client, the one whose name starts with "JUCEJack", on a JACK
    server of the test's own, where it is the only one; its name, or empty when none came. The
    wait counts from the program's start: on a loaded machine a program can take tens of seconds
    to get to its device. */
inline juce::String waitForToolkitJackClient (int timeoutMs = 45000)
{
    juce::String client;

    pumpUntil ([&]
    {
        int exitCode = -1;
        const auto ports = juce::StringArray::fromLines (runProgram (jackToolCommand ("jack_lsp"), exitCode, 10000));

        if (exitCode == 0)
            for (auto& port : ports)
                if (port.startsWith ("JUCEJack"))
                    client = port.upToFirstOccurrenceOf (":", false, false);

        return client.isNotEmpty();
    }, timeoutMs);

    return client;
}

} // namespace fervaline_test
