/*
 * Mirrors the parent row's name and value in a button caption and writes the text picked from a
 * menu back to that row. The parent is looked up at each use, so the button can exist before it
 * has a row.
 */
#include "OptionComp.h"
#include "PropertyComp.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

OptionComp::OptionComp (const juce::StringArray& items)
    : StandardButton ({}, plainButton, {}), choices (items)
{
    addListener (this);
    refresh();
}

OptionComp::~OptionComp()
{
    removeListener (this);
}

void OptionComp::refresh()
{
    auto* row = dynamic_cast<PropertyComp*> (getParentComponent());
    const auto text = row != nullptr ? row->getValue().toString() : juce::String();
    juce::String caption;

    if (row != nullptr)
        caption << row->getName() << (row->getName().endsWith (":") ? " " : ": ");

    caption << text << "<p>";

    if (caption != getName())
    {
        setName (caption);
        setButtonText (caption);
        repaint();
    }
}

void OptionComp::parentHierarchyChanged()
{
    StandardButton::parentHierarchyChanged();
    refresh();
}

void OptionComp::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;

    for (int i = 0; i < choices.size(); ++i)
        menu.addItem (i + 1, choices[i]);

    // The button may be deleted while the menu is open or by setValue, hence the check after each.
    juce::Component::SafePointer<OptionComp> self (this);
    const auto result = fervaline_engine::ApplicationServices::get().showMenu (menu);

    if (self == nullptr || result <= 0 || result > choices.size())
        return;

    if (auto* row = dynamic_cast<PropertyComp*> (getParentComponent()))
    {
        PropertyComp::startUndoTimerForUserChange (*this);
        // Ids start at 1 because 0 means dismissed: result 2 gives choices[1].
        row->setValue (choices[result - 1]);
    }

    if (self != nullptr)
        refresh();
}
