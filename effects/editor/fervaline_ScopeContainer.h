#pragma once

#include "fervaline_FrequencyGainGrid.h"
#include "fervaline_Spectroscope.h"

namespace fervaline
{

//==============================================================================
/** A grid (optional, owned) with scopes (not owned) over it, all covering the whole area, with
    one gain range and a choice of which scopes show. Message thread only. */
class ScopeContainer  : public juce::Component
{
public:
    explicit ScopeContainer (const juce::Array<Spectroscope*>& scopes);
    ~ScopeContainer() override;

    /** Takes the grid, behind the scopes. */
    void setGrid (std::unique_ptr<FrequencyGainGrid>);
    FrequencyGainGrid* getGrid() const noexcept     { return grid.get(); }

    /** Linear gains, given to the grid and every scope whose range differs. */
    void setGainRange (float minimumGain, float maximumGain);
    /** Shows the scopes of those indices, hides the others. */
    void setVisibleScopes (const juce::Array<int>& indices);

    /** @internal */
    void resized() override;

private:
    std::unique_ptr<FrequencyGainGrid> grid;
    juce::Array<Spectroscope*> scopes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeContainer)
};

} // namespace fervaline
