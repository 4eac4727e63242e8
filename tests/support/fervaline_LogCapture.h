#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_test
{

//==============================================================================
/** Collects every logged line while it exists (and passes them on to the previous logger). */
class LogCapture  : public juce::Logger
{
public:
    LogCapture()  : previous (juce::Logger::getCurrentLogger())   { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override                                        { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray getLines() const
    {
        const juce::ScopedLock sl (lock);
        return lines;
    }

    bool contains (const juce::String& text) const
    {
        const juce::ScopedLock sl (lock);

        for (auto& line : lines)
            if (line.contains (text))
                return true;

        return false;
    }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        lines.clear();
    }

    /** True when any line is a "*** ERROR: " report. */
    bool hasError() const
    {
        const juce::ScopedLock sl (lock);

        for (auto& line : lines)
            if (line.startsWith ("*** ERROR: "))
                return true;

        return false;
    }

    /** True when a "*** ERROR: " line does not contain the text: a test can pass over reports
        that others cause, such as another test's JACK peer going away. */
    bool hasErrorNotContaining (const juce::String& text) const
    {
        const juce::ScopedLock sl (lock);

        for (auto& line : lines)
            if (line.startsWith ("*** ERROR: ") && ! line.contains (text))
                return true;

        return false;
    }

    int countLinesContaining (const juce::String& text) const
    {
        const juce::ScopedLock sl (lock);
        int count = 0;

        for (auto& line : lines)
            if (line.contains (text))
                ++count;

        return count;
    }

protected:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

private:
    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};

} // namespace fervaline_test
