#pragma once

#include "ui/plugins/TextOnlyFilterComponent.h"

namespace fervaline_engine
{
    class RackFilter;
}

//==============================================================================
/**
    The block of a rack plug-in: its name in the rack colour; a click that leaves it selected
    opens the rack's editor window (a double click toggles it), and its menu can put the rack's
    plug-ins back in its place or select one of them.

    Message thread only.
*/
class RackFilterComponent  : public TextOnlyFilterComponent
{
public:
    RackFilterComponent (fervaline_engine::RackFilter&, fervaline_engine::SelectionManager&);
    ~RackFilterComponent() override;

    enum RackMenuItem
    {
        replaceWithPluginsItem = 0x123465,
        selectPluginBaseID = 0x123400
    };

    /** The select sub-menu names the rack's first this many plug-ins. */
    static constexpr int maxSelectablePlugins = 100;

    void showContextMenu (juce::PopupMenu&) override;
    void performMenuItem (int itemID) override;
    void userPressedMouse (const juce::MouseEvent&) override;

private:
    fervaline_engine::RackFilter* getRack() const;
    void selectPluginInRack (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackFilterComponent)
};
