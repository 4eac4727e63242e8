#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    How the edit window's small widgets (EmptyShapeButton, Resizer) find their colours: by their
    colour ids, as the toolkit's widgets do, so that the application's look-and-feel sets them
    from the colour scheme. An id that neither the component, its parents nor its look-and-feel
    sets comes from the scheme in force (the default scheme's colours before any is applied), so
    a widget drawn before any look-and-feel knows it (in a test, in a helper program) still draws
    and asks nothing of the toolkit's assertions.

    Message thread.
*/
namespace WidgetColours
{
    /** The colour of the id for the component, or the id's default. */
    juce::Colour find (const juce::Component&, int colourId);

    /** One of the widgets' ids as the scheme in force gives it (transparent for an unknown id). */
    juce::Colour getDefault (int colourId);
}

/** Shorthand for paint code. */
inline juce::Colour findWidgetColour (const juce::Component& c, int colourId)
{
    return WidgetColours::find (c, colourId);
}
