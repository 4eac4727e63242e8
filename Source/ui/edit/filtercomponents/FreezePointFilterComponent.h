#pragma once

#include "ui/plugins/FilterComponent.h"

//==============================================================================
/**
    The block of a freeze point: the freeze icon, bright while the track it sits on is frozen.

    Message thread only.
*/
class FreezePointFilterComponent  : public FilterComponent
{
public:
    FreezePointFilterComponent (fervaline_engine::AudioFilter&, fervaline_engine::SelectionManager&);
    ~FreezePointFilterComponent() override;

    /** Whether the track that holds the freeze point is frozen (the icon is drawn bright). */
    bool isTrackFrozen() const;

protected:
    void paintMiniature (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreezePointFilterComponent)
};
