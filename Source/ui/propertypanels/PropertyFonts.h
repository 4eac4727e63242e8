#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The fonts the property rows' text widgets size their text with. Message thread.

/** The row font of the editor's height. */
juce::Font getFontForEditorHeight (const juce::TextEditor&);

/** The row font of one grid row of the property row holding the component (its whole height
    outside a row), that height held to 6..25 pixels. */
juce::Font getFontForTextComp (const juce::Component&);
