#pragma once

#include "PropertyComp.h"

namespace fervaline_engine { class AudioFilter; }

class FilterDragSource;

//==============================================================================
/**
    The mirroring target of a hosted plug-in's panel ("M"): a plug-in block dropped here becomes
    the plug-in this one mirrors (AudioFilter::setMirroredFilter, which refuses another kind).
    It shows what the plug-in mirrors, or how to make it mirror one.

    The drop always takes the dragged plug-in itself, also when a modifier key would make the
    block's drag a copy: a copy that nothing else holds would die at once and leave the plug-in
    mirroring nothing.

    Holds the plug-in weakly. Message thread.
*/
class MasterPluginDropTarget  : public PropertyComp,
                                public juce::DragAndDropTarget
{
public:
    explicit MasterPluginDropTarget (fervaline_engine::AudioFilter&);
    ~MasterPluginDropTarget() override;

    /** Makes the plug-in mirror the source's plug-in; false when there is none or it was refused. */
    bool mirrorDropped (FilterDragSource&);

    juce::String getText() const;

    //==============================================================================
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** @internal */
    void paint (juce::Graphics&) override;

private:
    juce::WeakReference<fervaline_engine::AudioFilter> plugin;
    bool isDragOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterPluginDropTarget)
};
