/*
 * Sends a click to the panel class of the selection's first object as a SetPropertyRequest, and
 * takes its state or caption back from that class in refresh(). The constructor fixes one of three
 * modes: a plain button sends its name, a toggle sends its own flipped state, and an asking toggle
 * sends the opposite of what the panel class reports. With no panel class, both paths do nothing.
 */
#include "ButtonComp.h"
#include "PropertyComp.h"
#include "SelectableClassWithPropertyPanel.h"

namespace
{
    SelectableClassWithPropertyPanel* findPanelClassOf (const fervaline_engine::SelectableList& selection)
    {
        // Checked first because findClassFor needs an object; callers take null as nothing to do.
        if (selection.isEmpty() || selection.getFirst() == nullptr)
            return nullptr;

        return dynamic_cast<SelectableClassWithPropertyPanel*> (fervaline_engine::SelectableClass::findClassFor (selection.getFirst()));
    }
}

ButtonComp::ButtonComp (const PropertyId& newId, const fervaline_engine::SelectableList& s, int buttonType,
                        const juce::String& tooltip, int shortcutKey, juce::ModifierKeys shortcutModifiers,
                        bool toggle, juce::Path* icon, float iconProportion)
    : StandardButton (newId.getDisplayText(), icon, buttonType, tooltip, iconProportion),
      id (newId), selection (s), isToggle (toggle), asksBeforeToggling (false)
{
    if (shortcutKey != 0)
        addShortcut (juce::KeyPress (shortcutKey, shortcutModifiers, 0));
}

ButtonComp::ButtonComp (const PropertyId& newId, const fervaline_engine::SelectableList& s,
                        const juce::String& tooltip, juce::Path* icon, float iconProportion, int buttonType)
    : StandardButton (newId.getDisplayText(), icon, buttonType, tooltip, iconProportion),
      id (newId), selection (s), isToggle (true), asksBeforeToggling (true)
{
}

ButtonComp::~ButtonComp() = default;

const fervaline_engine::SelectableList& ButtonComp::getSelection() const
{
    // The parent row's selection wins, as the row drops objects that died; the constructor's
    // selection serves only outside a PropertyComp.
    if (auto* row = dynamic_cast<PropertyComp*> (getParentComponent()))
        return row->getSelection();

    return selection;
}

void ButtonComp::setState (bool isOn)
{
    // Without a notification, so that a state set by refresh() is not handled as another click.
    setToggleState (isOn, juce::dontSendNotification);
    setHighlighted (isOn);
}

void ButtonComp::clicked()
{
    StandardButton::clicked();

    const auto& current = getSelection();
    auto* panelClass = findPanelClassOf (current);

    if (panelClass == nullptr)
        return;

    // Comes before setProperty, so the timer is started ahead of the change.
    PropertyComp::startUndoTimerForUserChange (*this);

    SetPropertyRequest request { current, id, {}, {} };
    request.setContextFrom (*this);

    if (asksBeforeToggling)
    {
        GetPropertyRequest read { current, id, request.context };
        // The new value comes from the property, not from the button: if it became true elsewhere
        // while the button still looks off, a click sends false.
        const bool newState = ! (bool) panelClass->getProperty (read);

        if (newState != isHighlighted())
            setHighlighted (newState);

        request.value = newState;
    }
    else if (isToggle)
    {
        // Flipped first, so the value read on the next line is the new state.
        setState (! getToggleState());
        request.value = getToggleState();
    }
    else
    {
        request.value = getName();
    }

    panelClass->setProperty (request);
}

void ButtonComp::refresh()
{
    // Objects that died have left the selection (the row removes them).
    const auto& current = getSelection();
    auto* panelClass = findPanelClassOf (current);

    if (panelClass == nullptr)
        return;

    GetPropertyRequest read { current, id, {} };
    read.setContextFrom (*this);
    const auto value = panelClass->getProperty (read);

    if (asksBeforeToggling)
    {
        setHighlighted ((bool) value);
    }
    else if (isToggle)
    {
        setState ((bool) value);
    }
    else if (value.toString().isNotEmpty() && value.toString() != getName())
    {
        // The name changes with the text because clicked() sends getName(): after a refresh to
        // another caption, the next click sends that caption. An empty value keeps the present
        // one.
        setName (value.toString());
        setButtonText (value.toString());
        repaint();
    }
}
