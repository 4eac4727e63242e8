#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The marketplace's shared request object, held through a juce::SharedResourcePointer for as
    long as windows may exist (the window manager's close-down object holds one). Taking the first
    reference creates it; releasing the last deletes it.

    So far the least of it: the marketplace is not offered in this build, so it has nothing to
    ask the maker's request service yet; its first-run message and address requests join with
    the marketplace. Message thread.
*/
class MarketplaceAppRequests
{
public:
    MarketplaceAppRequests() = default;

    JUCE_DECLARE_NON_COPYABLE (MarketplaceAppRequests)
};
