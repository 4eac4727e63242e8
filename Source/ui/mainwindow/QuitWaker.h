#pragma once

#include <juce_events/juce_events.h>

//==============================================================================
/**
    Asks the application to quit so that its message loop ends, also when the request comes
    from inside a callback that ran a nested loop (the modal box that offers an Edit for
    saving while the last window closes).

    The toolkit's Linux loop keeps the callbacks it is calling in one list that nested loops
    clear and refill. Back from such a callback the outer loop finds the list empty, takes it
    for "nothing was due" and sleeps until the next event, although the quit message has been
    handled meanwhile; and once the quit is posted no message can be posted to wake it. With no
    window and no timer left, the program then never ends. A descriptor of its own, made
    readable after the quit, is that next event.

    Message thread only.
*/
class QuitWaker
{
public:
    QuitWaker();
    ~QuitWaker();

    /** The toolkit's quit, then the wake-up. */
    void quit();

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (QuitWaker)
};
