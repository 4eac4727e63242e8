/*
 * Stacks scopes over an optional grid, keeping their bounds and gain range alike; a grid set later
 * takes the current bounds at once.
 */
#include "fervaline_ScopeContainer.h"

namespace fervaline
{

// Null entries stay in the array, so the indices given to setVisibleScopes still match the
// caller's list.
ScopeContainer::ScopeContainer (const juce::Array<Spectroscope*>& s)  : scopes (s)
{
    for (auto* scope : scopes)
        if (scope != nullptr)
            addAndMakeVisible (scope);
}

ScopeContainer::~ScopeContainer()
{
    grid.reset();
}

void ScopeContainer::setGrid (std::unique_ptr<FrequencyGainGrid> newGrid)
{
    // The previous grid is deleted here, and null just removes it.
    grid = std::move (newGrid);

    if (grid != nullptr)
    {
        addAndMakeVisible (*grid, 0);
        grid->setBounds (getLocalBounds());
    }
}

void ScopeContainer::setGainRange (float minimumGain, float maximumGain)
{
    // Equal ranges are skipped because setting one forces a redraw.
    if (grid != nullptr && (grid->getMinGain() != minimumGain || grid->getMaxGain() != maximumGain))
        grid->setGainRange (minimumGain, maximumGain);

    for (auto* scope : scopes)
        if (scope != nullptr && (scope->getMinGain() != minimumGain || scope->getMaxGain() != maximumGain))
            scope->setGainRange (minimumGain, maximumGain);
}

void ScopeContainer::setVisibleScopes (const juce::Array<int>& indices)
{
    // An empty list hides every scope; indices out of range are ignored.
    for (int i = 0; i < scopes.size(); ++i)
        if (auto* scope = scopes.getUnchecked (i))
            scope->setVisible (indices.contains (i));
}

void ScopeContainer::resized()
{
    if (grid != nullptr)
        grid->setBounds (getLocalBounds());

    for (auto* scope : scopes)
        if (scope != nullptr)
            scope->setBounds (getLocalBounds());
}

} // namespace fervaline
