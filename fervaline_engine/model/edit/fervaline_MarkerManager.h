#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class Edit;
class MarkerClip;

//==============================================================================
/**
    Finds and numbers the markers of an Edit (the marker clips on its marker tracks).

    Owned by the Edit; message thread.
*/
class MarkerManager
{
public:
    explicit MarkerManager (Edit&);
    ~MarkerManager();

    /** Every marker clip of the Edit, ordered by start. */
    juce::Array<MarkerClip*> getMarkers() const;

    /** The first number from `start` upwards that no marker of the Edit uses. */
    int getNextUniqueID (int start) const;

private:
    Edit& edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerManager)
};

} // namespace fervaline_engine
