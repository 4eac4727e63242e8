#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The named actions that take a text naming what they act on: a panel to show or hide, a
    transport option to flip, a window, a side-panel page, a search library, a direction for
    the selection, a kind of global change. Names are compared exactly, with case; a name an
    action does not know gives that action's translated bubble ("Unknown panel identifier"
    and the like), or nothing for "selectItem" and "nudgeSelected". Without the Edit, tab or
    window an action needs, a known name does nothing. Message thread only.
*/
namespace IdentifierActions
{
    void toggleVisibility (const juce::String& identifier);
    void toggleTransport (const juce::String& identifier);
    void showWindow (const juce::String& identifier);
    void showSidePanel (const juce::String& identifier);
    void enableSearchLibrary (const juce::String& library, bool enabled);
    void setSearchPanelText (const juce::String& text);
    void selectItem (const juce::String& direction);
    void nudgeSelected (const juce::String& direction);
    void insertGlobalChange (const juce::String& kind);
    void showMessage (const juce::String& text);
    void showMessageAboveProperties (const juce::String& text);

    /** "up" 0, "down" 1, "left" 2, "right" 3, "top" 4, "bottom" 5, "all" 6; -1 for other words. */
    int getSelectionDirection (const juce::String& word);

    /** The marker mode after a "markerTrack" step: 0 to 1, 1 to 2, 2 to 0, others unchanged. */
    int getNextMarkerMode (int mode);
}
