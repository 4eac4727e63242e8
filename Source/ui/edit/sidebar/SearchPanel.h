#pragma once

#include "Panel.h"

//==============================================================================
/**
    The side panels' "Search" page (the search of the libraries). It holds its place, and its name, among the pages
    of every slot; its contents are still to come.

    Owned by its side-panel slot. Message thread only.
*/
class SearchPanel  : public Panel
{
public:
    SearchPanel() : Panel (pageName) {}

    static constexpr const char* pageName = "Search";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchPanel)
};
