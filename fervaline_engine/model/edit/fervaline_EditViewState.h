#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    View settings of an Edit over its VIEWSTATE node. The view-state work adds the cursor,
    marks, zoom and panels; the model reads the marker mode (markers split by kind or not).

    Owned by the Edit; message thread.
*/
class EditViewState
{
public:
    explicit EditViewState (Edit&);
    ~EditViewState();

    /** Binds the properties to the VIEWSTATE node. */
    void initialise (const juce::ValueTree& viewStateNode);

    /** Removes from a VIEWSTATE element the attributes that change by merely looking at an
        Edit (scrolling, zooming, panel sizes), so that comparing two saved versions skips them. */
    static void stripViewOnlyAttributes (juce::XmlElement& viewStateElement);

    /** True for an attribute that stripViewOnlyAttributes removes. */
    static bool isViewOnlyAttribute (const juce::Identifier&);

    /** 0: one marker track for every marker; otherwise markers sit on the track of their kind. */
    juce::CachedValue<int> markerMode;

    /** The play cursor, the visible time range and the two mark points, in seconds (no undo).
        The marks are unordered: the marked range runs from the earlier to the later. */
    juce::CachedValue<double> cursorPosition, viewLeft, viewRight, markIn, markOut;

    juce::ValueTree state;
    Edit& edit;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditViewState)
};

} // namespace fervaline_engine
