#pragma once

#include "fervaline_KillIfRunning.h"
#include "fervaline_TestSupport.h"

#include <juce_core/juce_core.h>

namespace fervaline_test
{

//==============================================================================
/**
    The local test web server (tests/helpers/http_fixture_server.py) on 127.0.0.1, (or another script of tests/helpers printing its port first), started by
    start() and killed with this object. Its paths are listed in the script.
*/
class HttpFixtureServer
{
public:
    ~HttpFixtureServer()    { killIfRunning (process); }

    /** Starts the server and reads its port; false when python3 or the port did not come. */
    bool start (const juce::String& scriptName = "http_fixture_server.py")
    {
        auto script = getTestSourceFolder().getChildFile ("helpers/" + scriptName);

        if (! script.existsAsFile() || ! process.start (juce::StringArray { "python3", script.getFullPathName() },
                                                        juce::ChildProcess::wantStdOut))
            return false;

        // The first line of its output is the port.
        juce::String firstLine;
        char c = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (juce::Time::getMillisecondCounter() < deadline && process.readProcessOutput (&c, 1) == 1 && c != '\n')
            firstLine += c;

        port = firstLine.trim().getIntValue();
        return port > 0;
    }

    juce::String getBaseAddress() const     { return "http://127.0.0.1:" + juce::String (port); }
    juce::URL url (const juce::String& path) const   { return juce::URL (getBaseAddress() + path); }

    juce::ChildProcess process;
    int port = 0;
};

} // namespace fervaline_test
