#pragma once

#include "ui/plugins/StandardFilterDrawComponent.h"

#include <functional>

//==============================================================================
/**
    The "Master Plugins" block that stands in for the master plug-in chain in a narrow
    transport bar: a click (or any right-button release) runs its callback, which opens the
    chain; the release of a left-button drag does nothing.

    Owned by the TransportBar. Message thread only.
*/
class MasterFiltersComp  : public StandardFilterDrawComponent
{
public:
    explicit MasterFiltersComp (std::function<void()> onClick);
    ~MasterFiltersComp() override;

    bool fillsBackground() const override       { return false; }
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    std::function<void()> onClick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterFiltersComp)
};
