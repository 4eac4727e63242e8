#pragma once

// effect_host with an effect's editor in a window of the test's own display, for the editors'
// end-to-end tests.

#include "support/fervaline_TestSupport.h"
#include "../../Source/ui/support/EndToEndRunner.h"

namespace fervaline_test
{

/** effect_host showing an effect's editor on the test's own display, the place of the
    editor read from what the host prints. */
struct HostedEditor
{
    explicit HostedEditor (const juce::String& effect, const juce::StringArray& extra = {})
        : run (makeOptions (effect, extra))
    {
    }

    static EndToEndRunner::Options makeOptions (const juce::String& effect, const juce::StringArray& extra)
    {
        EndToEndRunner::Options o;
        o.program = getHelperProgram ("effect_host");
        o.arguments = { "--window", effect };
        o.arguments.addArray (extra);
        o.ownDisplay = true;
        o.withoutAudioServer = true;
        return o;
    }

    /** Starts the host and waits for its editor; false with the reason in the failure. */
    bool open (const juce::String& title)
    {
        if (! run.start().wasOk() || run.waitForWindow (title).isEmpty())
            return false;

        return pumpUntil ([&]
        {
            auto line = juce::StringArray::fromLines (run.getProgramOutput()).joinIntoString ("\n")
                            .fromFirstOccurrenceOf ("editor at ", false, false).upToFirstOccurrenceOf ("\n", false, false);
            auto numbers = juce::StringArray::fromTokens (line, " ", "");

            if (numbers.size() < 4)
                return false;

            editor = { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue() };
            return run.readPixel (editor.getCentre()).isNotEmpty();
        }, 20000);
    }

    juce::Point<int> at (int x, int y) const     { return editor.getPosition() + juce::Point<int> (x, y); }

    bool click (int x, int y, int clicks = 1)
    {
        auto p = at (x, y);
        return run.xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "--repeat", juce::String (clicks), "1" });
    }

    /** Waits for the host to print the parameter at that value (a change or the final list). */
    bool printed (const juce::String& idAndValue, int timeoutMs = 10000)
    {
        return pumpUntil ([&] { return juce::StringArray::fromLines (run.getProgramOutput()).contains (idAndValue); }, timeoutMs);
    }

    /** The value last printed for the id, or NaN when none was. */
    float lastPrinted (const juce::String& id) const
    {
        auto lines = juce::StringArray::fromLines (run.getProgramOutput());

        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith (id + "="))
                return lines[i].fromFirstOccurrenceOf ("=", false, false).getFloatValue();

        return std::numeric_limits<float>::quiet_NaN();
    }

    juce::StringArray pixels (juce::Rectangle<int> local) const    { return run.readPixels (local + editor.getPosition()); }

    EndToEndRunner run;
    juce::Rectangle<int> editor;
};

} // namespace fervaline_test
