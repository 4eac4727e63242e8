/*
 * Turns requests for help into one delayed bubble, with a single timer and a single current text
 * as its state. A request looks up its text, drops what is shown if the text differs, and starts
 * the timer; the timer callback checks that the target can still be explained and builds the
 * bubble. Targets and bubble are held by safe pointers, since either may be deleted by others
 * between these steps.
 */
#include "PopupHelp.h"
#include "ColourVariables.h"
#include "PopupHelpComponent.h"
#include "PopupHelpText.h"
#include "../misc/UserSettings.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    constexpr int shortDelayMs = 100, longDelayMs = 1500, maxDelayMs = 2000, delayGrowthMs = 3;

    bool readPopupHelpEnabled()
    {
        if (auto* settings = UserSettings::getInstance())
            return settings->getBoolValue (fervaline_engine::SettingKeys::popupHelpEnabled);

        return true;
    }
}

PopupHelp::PopupHelp()
    : enabled (readPopupHelpEnabled())
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);

    // Stored back so that the settings file shows the choice in force.
    setLongPopupDelay (isLongPopupDelay());
}

PopupHelp::~PopupHelp()
{
    // The timer and listener must be off before the object goes, as both would call back into it.
    stopTimer();
    deleteBubble();
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    clearSingletonInstance();
}

//==============================================================================
bool PopupHelp::isLongPopupDelay()
{
    return (bool) fervaline_engine::GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::longPopupDelay);
}

void PopupHelp::setLongPopupDelay (bool isLong)
{
    fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::longPopupDelay, isLong);
    delayMs = isLong ? longDelayMs : shortDelayMs;
}

void PopupHelp::setPopupHelpEnabled (bool shouldBeOn)
{
    // Returning here when nothing changes keeps the grown delay; a real change also starts the
    // delay afresh below.
    if (shouldBeOn == enabled)
        return;

    if (auto* settings = UserSettings::getInstance())
        settings->setBoolValue (fervaline_engine::SettingKeys::popupHelpEnabled, shouldBeOn);

    enabled = shouldBeOn;
    setLongPopupDelay (isLongPopupDelay());

    if (! enabled)
        hide();
}

//==============================================================================
void PopupHelp::showHelpFor (const juce::String& helpId, juce::Component* newTarget, bool force)
{
    if (! (enabled || force))
        return;

    auto text = lookUpHelpText (helpId);

    // hide clears currentText, so it must come before the new text is stored. A repeated request
    // for the same text keeps the bubble up until the timer replaces it.
    if (text != currentText)
        hide();

    if (text.isNotEmpty())
    {
        target = newTarget;
        currentText = text;
        startTimer (force ? 1 : delayMs);
    }
}

juce::String PopupHelp::getHelpIdFromTooltip (const juce::String& tooltip)
{
    const auto dollar = tooltip.indexOfChar ('$');

    if (dollar < 0)
        return {};

    // "Play$play$x" gives "play"; without a second "$" the id runs to the end of the tooltip.
    const auto next = tooltip.indexOfChar (dollar + 1, '$');
    return tooltip.substring (dollar + 1, next < 0 ? tooltip.length() : next).trim();
}

void PopupHelp::showHelpForComponentUnderMouse()
{
    if (juce::ModalComponentManager::getInstance()->getModalComponent (0) != nullptr)
    {
        showHelpFor ({}, nullptr, true);
        return;
    }

    auto* component = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

    // The control itself and at most five of its parents.
    for (int level = 0; level < 6 && component != nullptr; ++level, component = component->getParentComponent())
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (component);
        auto tooltip = client != nullptr ? client->getTooltip() : juce::String();

        // The first non-empty tooltip ends the search, even one without a help id, so a parent's
        // help is not shown for a control that has a plain tooltip.
        if (tooltip.isEmpty())
            continue;

        if (tooltip.containsChar ('$'))
            showHelpFor (getHelpIdFromTooltip (tooltip), component, true);
        else
            showHelpFor ({}, nullptr, true);

        return;
    }

    showHelpFor ({}, nullptr, true);
}

void PopupHelp::hide()
{
    stopTimer();
    currentText = {};
    deleteBubble();
}

void PopupHelp::deleteBubble()
{
    // The bubble is a child of a main window but belongs to this object.
    std::unique_ptr<juce::Component> old (bubble.getComponent());
    bubble = nullptr;
}

void PopupHelp::mouseDown (const juce::MouseEvent&)
{
    hide();
}

//==============================================================================
void PopupHelp::timerCallback()
{
    stopTimer();
    // The delay grows at each firing, before the checks below: ten firings take it from 100 to 130
    // ms.
    delayMs = juce::jmin (delayMs + delayGrowthMs, maxDelayMs);
    deleteBubble();

    if (target == nullptr || ! target->isShowing()
         || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || currentText.isEmpty())
        return;

    juce::Font font (14.0f, juce::Font::plain);
    juce::AttributedString text;
    // The call changes font as it meets tags, so a bold tag left open would carry over into the
    // closing line, which is derived from the same font.
    appendMarkedUpText (text, formatPopupHelpText (currentText.replace ("\r\n", "\n")), font, textColour);

    text.append ("\n\n\n*** " + TRANS ("To get rid of this pop-up help, click on the 'help' button at the bottom-left of the screen."),
                 font.italicised().withHeight (12.0f), green);
    text.setJustification (juce::Justification::centredLeft);

    // The constructor adds the bubble to the main window by itself; here only the safe pointer is
    // kept, for deleteBubble to free it.
    bubble = new PopupHelpComponent (text, *target);
}
