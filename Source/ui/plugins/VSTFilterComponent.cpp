/*
 * Adds window handling to the named block of a hosted plug-in. Mouse presses are passed to the
 * plug-in's window state, which decides from click count and time whether to toggle, and the
 * tooltip gains a hint when double-click opening is on.
 */
#include "VSTFilterComponent.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/BlockColours.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>

using namespace fervaline_engine;

VSTFilterComponent::VSTFilterComponent (VSTPlugin& plugin, SelectionManager& selectionManager)
    : TextOnlyFilterComponent (plugin, selectionManager,
                               plugin.isSynth() ? &instrumentBlockColour : &externalPluginBlockColour, 0.12f, false)
{
}

VSTPlugin* VSTFilterComponent::getPlugin() const
{
    return dynamic_cast<VSTPlugin*> (getFilter());
}

void VSTFilterComponent::userPressedMouse (const juce::MouseEvent& e)
{
    // The base class goes first, so the selection test below sees the state it leaves behind.
    FilterComponent::userPressedMouse (e);

    if (auto* plugin = getPlugin(); plugin != nullptr && isSelectedInManager())
        plugin->getWindowState().toggleWindowForClick (e.getNumberOfClicks(), e.eventTime.toMilliseconds());
}

juce::String VSTFilterComponent::getTooltip()
{
    // "Synth$id" becomes "Synth - Double-click to edit$id"; a text without a "$" gets no hint.
    auto text = FilterComponent::getTooltip();

    // The help id stays at the end, after the hint.
    if (FilterManager::openPluginWindowsOnDoubleClick())
        if (auto dollar = text.lastIndexOfChar ('$'); dollar >= 0)
            return text.substring (0, dollar) + " - " + TRANS ("Double-click to edit") + text.substring (dollar);

    return text;
}
