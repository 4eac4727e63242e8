#include "support/fervaline_TestSupport.h"

#include <gtest/gtest.h>

namespace
{
    /** Runs a script in a child process (the program's own macro manager and engine), so that a
        script that ends the process is seen here as a failed run rather than ending the tests. */
    class ScriptLimitsTest  : public fervaline_test::ScratchAppDataTest
    {
    protected:
        juce::String run (const juce::String& script, const juce::StringArray& options, int& exitCode)
        {
            auto file = appDataFolder.getChildFile ("script.js");
            EXPECT_TRUE (file.replaceWithText (script));

            juce::StringArray arguments { fervaline_test::getHelperProgram ("script_runner").getFullPathName() };
            arguments.addArray (options);
            arguments.add (file.getFullPathName());
            return fervaline_test::runProgram (arguments, exitCode, 120000);
        }
    };

    juce::String repeated (const char* text, int times)    { return juce::String::repeatedString (text, times); }
}

TEST_F (ScriptLimitsTest, ScriptsThatWouldExhaustTheProcessStopWithAMessage)
{
    ASSERT_TRUE (fervaline_test::getHelperProgram ("script_runner").existsAsFile());

    struct Case { const char* name; juce::String script; const char* expected; };
    const Case cases[] =
    {
        // Controls: the same shapes within bounds run as before.
        { "a recursion 100 deep", "function f (n) { return n == 0 ? 0 : 1 + f (n - 1); } if (f (100) != 100) notAFunction();", "result: ok" },
        { "200 nested parentheses", "var x = " + repeated ("(", 200) + "1" + repeated (")", 200) + ";", "result: ok" },
        { "a sum of 200 terms", "var x = " + repeated ("1 + ", 199) + "1; if (x != 200) notAFunction();", "result: ok" },
        { "an integer of 40 digits", "var x = 1111111111111111111111111111111111111111; if (x < 1e39) notAFunction();", "result: ok" },
        { "an array of 100000 texts", "var a = []; for (var i = 0; i < 100000; ++i) a.push ('item ' + i);", "result: ok" },

        { "a function that calls itself without end", "function f() { return f(); } f();", "Too much recursion" },
        { "two functions calling each other", "function a() { return b(); } function b() { return a(); } a();", "Too much recursion" },
        { "100000 nested parentheses", "var x = " + repeated ("(", 100000) + "1" + repeated (")", 100000) + ";", "nested too deeply" },
        { "100000 nested brackets", "var x = " + repeated ("[", 100000) + repeated ("]", 100000) + ";", "nested too deeply" },
        { "100000 negations", "var x = " + repeated ("!", 100000) + "1;", "nested too deeply" },
        { "100000 typeofs", "var x = " + repeated ("typeof ", 100000) + "1;", "nested too deeply" },
        { "100000 nested ifs", repeated ("if (1) ", 100000) + "x = 1;", "nested too deeply" },
        { "a sum of 100000 terms", "var x = " + repeated ("1 + ", 100000) + "1;", "nested too deeply" },
        { "a chain of 100000 members", "var x = Math" + repeated (".a", 100000) + ";", "nested too deeply" },
        { "an array that grows without end", "var s = 'x'; for (var i = 0; i < 20; ++i) s = s + s; var a = []; while (true) a.push (s + a.length);", "more memory than" },
        { "an index a billion long", "var a = []; a[1000000000] = 1;", "array index" },
        { "a text that doubles without end", "var s = 'x'; while (true) s = s + s;", "text longer" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int exitCode = -1;
        auto output = run (c.script, { "--seconds", "60", "--address-space-mb", "3000" }, exitCode);

        EXPECT_EQ (exitCode, 0) << output;
        EXPECT_TRUE (output.contains (c.expected)) << output;
    }
}

// The window is served while a script runs: a message posted before the run is delivered during
// it (here one that stops the script), not only after the script's time is up.
TEST_F (ScriptLimitsTest, TheMessageLoopIsServedWhileAScriptRuns)
{
    ASSERT_TRUE (fervaline_test::getHelperProgram ("script_runner").existsAsFile());

    struct Case { const char* name; juce::StringArray options; const char* expected; };
    const Case cases[] =
    {
        // Control: without the message, the endless loop runs to its limit.
        { "the time limit alone", { "--seconds", "1" }, "Execution timed-out" },
        { "a message that stops the script", { "--seconds", "60", "--stop-from-message" }, "Interrupted" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int exitCode = -1;
        auto output = run ("while (true) {}", c.options, exitCode);

        EXPECT_EQ (exitCode, 0) << output;
        EXPECT_TRUE (output.contains (c.expected)) << output;
    }
}
