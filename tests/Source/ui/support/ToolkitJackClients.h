#pragma once

#include "support/fervaline_TestSupport.h"
#include "support/fervaline_JackToolCommand.h"

namespace fervaline_test
{

/** The program's audio client: "Fervaline", or with the server's suffix for a second copy
    ("Fervaline-01"); not its MIDI port layer's "Fervaline MIDI". */
inline bool isProgramAudioClient (const juce::String& client)
{
    if (client == "Fervaline")
        return true;

    const auto suffix = client.fromFirstOccurrenceOf ("Fervaline-", false, false);
    return client.startsWith ("Fervaline-") && suffix.isNotEmpty() && suffix.containsOnly ("0123456789");
}

/** Waits for the program's toolkit client, the one named "Fervaline" (see isProgramAudioClient), on a JACK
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
                if (isProgramAudioClient (port.upToFirstOccurrenceOf (":", false, false)))
                    client = port.upToFirstOccurrenceOf (":", false, false);

        return client.isNotEmpty();
    }, timeoutMs);

    return client;
}

} // namespace fervaline_test
