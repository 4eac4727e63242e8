/*
 * Shows the current program of a hosted plug-in and changes it by key or menu. Keys and menu
 * results both end in setCurrentProgram followed by refresh, which reads the name back from the
 * plug-in, so the text shows what the plug-in took rather than what was asked for. The plug-in is
 * held weakly and can vanish at any time, so each entry point fetches it anew through getPlugin
 * and copes with null.
 */
#include "VSTProgramComponent.h"
#include "ui/ColourVariables.h"
#include "ui/RenderingHelpers.h"

#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

VSTProgramComponent::VSTProgramComponent (VSTPlugin& p)
    : plugin (&p)
{
    setWantsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
    refresh();
}

VSTProgramComponent::~VSTProgramComponent() = default;

VSTPlugin* VSTProgramComponent::getPlugin() const
{
    return dynamic_cast<VSTPlugin*> (plugin.get());
}

void VSTProgramComponent::refresh()
{
    auto* p = getPlugin();
    auto newText = p != nullptr ? p->getNumberedProgramName (p->getCurrentProgram()).trim() : juce::String();

    // Repaints only on a real change, so frequent refreshes cost little.
    if (newText != text)
    {
        text = newText;
        repaint();
    }
}

void VSTProgramComponent::paint (juce::Graphics& g)
{
    const bool active = isMouseOverOrDragging();
    g.setColour (active ? glow.withAlpha (0.4f) : contrastingTextColour (containerBackground, 0.9f));
    g.setFont (getFontForRowHeight (getHeight()));
    g.drawText (text, 4, 0, getWidth() - 8, getHeight(), juce::Justification::centred, true);
}

// Does no range check: from program 7, up gives 6 and down gives 8, while End gives endProgram
// however many programs there are.
std::optional<int> VSTProgramComponent::getProgramForKey (const juce::KeyPress& key, int current)
{
    if (key.isKeyCode (juce::KeyPress::upKey))      return current - 1;
    if (key.isKeyCode (juce::KeyPress::downKey))    return current + 1;
    if (key.isKeyCode (juce::KeyPress::homeKey))    return 0;
    if (key.isKeyCode (juce::KeyPress::endKey))     return endProgram;

    return std::nullopt;
}

bool VSTProgramComponent::keyPressed (const juce::KeyPress& key)
{
    auto* p = getPlugin();

    if (p == nullptr)
        return false;

    const auto current = p->getCurrentProgram();
    const auto next = getProgramForKey (key, current);

    if (! next.has_value())
        return false;

    // Home on program 0 changes nothing, yet the key still counts as used.
    if (*next != current)
        p->setCurrentProgram (*next, true);

    refresh();
    return true;
}

juce::PopupMenu VSTProgramComponent::createMenu() const
{
    juce::PopupMenu menu;
    auto* p = getPlugin();

    if (p == nullptr)
        return menu;

    menu.addItem (renameItemID, TRANS ("Rename Current Program") + "...");
    menu.addSeparator();

    const auto current = p->getCurrentProgram();

    for (int i = 0; i < p->getNumPrograms(); ++i)
        menu.addItem (i + 1, p->getNumberedProgramName (i), true, i == current);

    return menu;
}

void VSTProgramComponent::handleMenuResult (int result)
{
    auto* p = getPlugin();

    if (p == nullptr || result <= 0)
        return;

    if (result == renameItemID)
        renameCurrentProgram();
    else
        p->setCurrentProgram (result - 1, true);

    refresh();
}

void VSTProgramComponent::mouseDown (const juce::MouseEvent&)
{
    // This component may be deleted while the menu is up, so no member may be touched afterwards
    // before this pointer is checked.
    const juce::Component::SafePointer<VSTProgramComponent> safeThis (this);
    const auto result = ApplicationServices::get().showMenu (createMenu());

    if (safeThis != nullptr)
        handleMenuResult (result);
}

void VSTProgramComponent::renameCurrentProgram()
{
    // The caller has already checked the plug-in, so it is not null here. This pointer must not be
    // used once the box has been shown.
    auto* p = getPlugin();
    auto name = p->getCurrentProgramName();

    // The box starts with the current name and writes the edited text back into it; cancelling
    // leaves the program alone.
    if (! ApplicationServices::get().showTextEntryBox (TRANS ("Rename VST Program"),
                                                       TRANS ("Enter a new name for the current VST program:"), "nm", name))
        return;

    // The plug-in may have gone while the box was up.
    if (auto* still = getPlugin(); still != nullptr && name.trim().isNotEmpty())
        still->setCurrentProgramName (name.trim());
}
