#pragma once

#include "PropertyId.h"
#include "Refreshable.h"
#include "../StandardButton.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>

//==============================================================================
/**
    The button of a button row. It sends its key to the selection's panel class itself: a push
    button sends its caption (which the panel class may set through the value), a toggle its new
    state, and an asking button the opposite of the value the panel class reports at the moment
    of the click, which it then shows lit. Each click restarts the undo timer first.

    Message thread only.
*/
class ButtonComp  : public StandardButton,
                    public Refreshable
{
public:
    /** A push or toggle button with the key's display text; a key code other than 0 makes the
        key press a shortcut of the button. The icon (may be null) is owned. */
    ButtonComp (const PropertyId& id, const fervaline_engine::SelectableList& selection, int buttonType,
                const juce::String& tooltip, int shortcutKey, juce::ModifierKeys shortcutModifiers,
                bool isToggle, juce::Path* icon, float iconProportion);

    /** A button that shows the selection's state and asks for it before each click. */
    ButtonComp (const PropertyId& id, const fervaline_engine::SelectableList& selection,
                const juce::String& tooltip, juce::Path* icon, float iconProportion, int buttonType);

    ~ButtonComp() override;

    bool isToggleButton() const noexcept                { return isToggle; }
    bool asksBeforeToggle() const noexcept              { return asksBeforeToggling; }
    /** The selection it acts on: its row's, which objects leave as they die, when it sits in
        a row; else the one it was given. */
    const fervaline_engine::SelectableList& getSelection() const;

    /** Shows the toggle state. */
    void setState (bool isOn);

    void refresh() override;

protected:
    /** @internal */
    void clicked() override;

private:
    PropertyId id;
    fervaline_engine::SelectableList selection;
    bool isToggle, asksBeforeToggling;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonComp)
};
