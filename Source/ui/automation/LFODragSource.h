#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine { class LFO; }

//==============================================================================
/**
    What a drag that makes or brings an LFO carries: a counted object in the drag's description,
    recognised by its class. The LFO connectors and the plug-in blocks take it.

    Message thread only. The description keeps the object alive for the drag's length.
*/
class LFODragSource  : public juce::ReferenceCountedObject
{
public:
    ~LFODragSource() override = default;

    /** The LFO whose copy a drop makes, or null for a fresh one. */
    virtual fervaline_engine::LFO* getLFOToCopy() = 0;

    /** True when a drop adds a new LFO rather than moving one. */
    virtual bool isCopying() = 0;
};

/** The LFO drag source a drag description holds, or null (no object, or another kind). */
LFODragSource* getLFODragSource (const juce::var& description);
