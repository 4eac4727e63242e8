#pragma once

#include "LabeledPropertyComp.h"

namespace fervaline_engine { class VSTPlugin; }

class VSTProgramComponent;

//==============================================================================
/**
    The "Program" row of a hosted plug-in's panel: the label and a VSTProgramComponent, which the
    row refreshes when the plug-in changes. Message thread.
*/
class VSTProgramHolder  : public LabeledPropertyComp
{
public:
    VSTProgramHolder (const fervaline_engine::SelectableList&, fervaline_engine::VSTPlugin&);
    ~VSTProgramHolder() override;

    VSTProgramComponent& getProgramComponent() const;

    juce::String getTooltip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSTProgramHolder)
};
