#pragma once

#include <fervaline_engine/model/automation/fervaline_AutomatableEditElement.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Adds an owner's parameters to a menu as its parameter tree groups them: a group becomes a
    sub-menu, a parameter at index i of the owner's list an item with id baseID + i named after
    the last part of its name (after " >> "). The current parameter is ticked and coloured; with
    none, the parameters that have automation points or an LFO are coloured. Only the first
    maxItems parameters get items, so that id ranges set maxItems apart never meet. "Learn"
    (learnID) and a separator come first when offerLearn is set and the owner has more than
    one parameter.

    Message thread only.
*/
struct ParameterMenuItems
{
    static constexpr int learnID = 1000000;
    static constexpr int maxItems = 512;

    static void add (fervaline_engine::AutomatableEditElement&, juce::PopupMenu&, int baseID,
                     fervaline_engine::AutomatableParameter* current, bool offerLearn);

    /** Whether a parameter has automation points. */
    static bool hasAutomation (const fervaline_engine::AutomatableParameter&);
};
