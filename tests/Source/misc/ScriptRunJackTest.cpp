#include "support/fervaline_TestSupport.h"
#include "../ui/support/EndToEndRunner.h"

#include <csignal>

namespace
{
    bool hasSoundCard()
    {
        juce::File cards ("/proc/asound/cards");

        for (auto& line : juce::StringArray::fromLines (cards.loadFileAsString()))
            if (line.trimStart().isNotEmpty() && juce::CharacterFunctions::isDigit (line.trimStart()[0]))
                return true;

        return false;
    }

    juce::String listJackPorts (const juce::String& server, int& exitCode)
    {
        // Not with -s: see scripts/start-jack.
        return fervaline_test::runProgram ({ "env", "JACK_NO_START_SERVER=1", "JACK_DEFAULT_SERVER=" + server, "jack_lsp", "-c" },
                                           exitCode, 10000);
    }

    /** Whether the server's first playback port has a connection (the program's output). */
    bool playbackIsConnected (const juce::String& listing)
    {
        auto lines = juce::StringArray::fromLines (listing);
        auto i = lines.indexOf ("system:playback_1");
        return i >= 0 && i + 1 < lines.size() && lines[i + 1].startsWithChar (' ');
    }
}

//==============================================================================
TEST (ScriptRunJackTest, WithNoServerAndNoCardTheProgramPlaysOnADummyServerThatGoesWithIt)
{
    if (hasSoundCard())
        GTEST_SKIP() << "this machine has a sound card: scripts/run starts no server on it";

    // 24 characters: jack_lsp's -s option aborts on a name of that length, so a script that
    // named its server that way would not find it started.
    const auto server = "fervaline-run-" + juce::String (juce::Time::getHighResolutionTicks()).paddedLeft ('0', 10).getLastCharacters (10);
    ASSERT_EQ (server.length(), 24);
    int exitCode = -1;
    listJackPorts (server, exitCode);
    ASSERT_NE (exitCode, 0) << "a server " << server << " is running already (jack_lsp: " << exitCode << ")";

    fervaline_test::EndToEndRunner::Options options;
    options.program = fervaline_test::getTestSourceFolder().getParentDirectory().getChildFile ("scripts/run");
    options.ownDisplay = true;
    options.environment.set ("JACK_DEFAULT_SERVER", server);
    options.environment.set ("FERVALINE_RUN_NO_BUILD", "1");
    options.environment.set ("FERVALINE_BUILD_DIR", fervaline_test::EndToEndRunner::getProgramFile().getParentDirectory().getFullPathName());
    fervaline_test::EndToEndRunner run (options);

    if (auto started = run.start(); started.failed())
        FAIL() << started.getErrorMessage();

    ASSERT_TRUE (run.waitForWindow ("Fervaline").isNotEmpty()) << run.getProgramOutput();

    // One line says that a server was started, and which.
    const auto output = run.getProgramOutput();
    ASSERT_TRUE (output.contains ("No JACK server and no sound card")) << output;
    const auto serverPid = output.fromFirstOccurrenceOf ("(pid ", false, false).getIntValue();
    ASSERT_GT (serverPid, 0) << output;

    // The program chose it and its outputs are wired to the server's playback ports.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return run.readLog().contains ("Audio system: JACK (system)"); }, 10000))
        << run.readLog();
    juce::String listing;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { listing = listJackPorts (server, exitCode); return playbackIsConnected (listing); }, 10000))
        << listing;

    // Quitting the script quits the program, then the server goes.
    EXPECT_EQ (run.quit(), 0) << run.getProgramOutput();
    EXPECT_TRUE (run.readLog().contains ("Finished shutdown"));
    EXPECT_NE (::kill (serverPid, 0), 0);
    listJackPorts (server, exitCode);
    EXPECT_NE (exitCode, 0);

    // No library chatter reached the terminal.
    EXPECT_FALSE (run.getProgramOutput().contains ("Cannot connect to server")) << run.getProgramOutput();
    EXPECT_FALSE (run.getProgramOutput().contains ("jack server is not running")) << run.getProgramOutput();
}
