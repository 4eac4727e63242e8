#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The time since it was made, for logging how long a job took
    ("Loop library loaded 12 loops in 1.5 secs"). A small value type; any thread.
*/
struct ElapsedTime
{
    juce::Time start { juce::Time::getCurrentTime() };

    juce::RelativeTime getElapsedTime() const           { return juce::Time::getCurrentTime() - start; }

    /** The toolkit's text for the duration; "0" for none. */
    juce::String getElapsedDescription() const          { return getElapsedTime().getDescription ("0"); }
};

} // namespace fervaline_engine
