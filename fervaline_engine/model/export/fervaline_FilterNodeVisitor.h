#pragma once

#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Collects the plug-ins of a node tree (each node's getFilter), and on request the plug-ins
    held inside the racks among them, so that a render can flush them and set their processing
    mode.

    Made on the stack by the render's set-up; message thread.
*/
class FilterNodeVisitor  : public AudioNode::Visitor
{
public:
    FilterNodeVisitor() = default;
    ~FilterNodeVisitor() override = default;

    void visit (AudioNode*) override;

    /** Appends the plug-ins inside the racks of the list (each once, and none already listed). */
    void addFiltersInsideRacks();

    juce::ReferenceCountedArray<AudioFilter> filters;

private:
    JUCE_DECLARE_NON_COPYABLE (FilterNodeVisitor)
};

} // namespace fervaline_engine
