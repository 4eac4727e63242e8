#pragma once

#include "../../selection/fervaline_Selectable.h"

namespace fervaline_engine
{

/** The whole timeline, for a copy that is not cut to the marks. */
inline constexpr double wholeTimelineEnd = 172800.0;

/** Appends a "CLIPSET" entry for the clips among the objects (collection clips bring their
    members) cut to rangeStart .. rangeEnd, and, while the Edit's automation follows its clips
    ("automationLocked"), an "AUTOMATIONSET" entry with the plug-in automation under them.
    Positions are relative to the earliest copied start and the topmost copied track; numbers
    are written with 20 decimals. Nothing unless the first object is a track item.
    Message thread. */
void addClipSetEntries (const SelectableList& objects, juce::OwnedArray<juce::XmlElement>& entries,
                        double rangeStart, double rangeEnd);

} // namespace fervaline_engine
