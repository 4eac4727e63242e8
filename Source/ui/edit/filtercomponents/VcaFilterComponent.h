#pragma once

#include "VcaComp.h"
#include "ui/plugins/FilterComponent.h"

//==============================================================================
/**
    The block of a folder's VCA plug-in: its fader fills the block's text area.

    Message thread only.
*/
class VcaFilterComponent  : public FilterComponent
{
public:
    VcaFilterComponent (fervaline_engine::VcaFilter&, fervaline_engine::SelectionManager&);
    ~VcaFilterComponent() override;

    VcaComp& getFader() noexcept                    { return fader; }

    void resized() override;
    void objectChanged() override;

private:
    VcaComp fader;
    bool lastEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VcaFilterComponent)
};
