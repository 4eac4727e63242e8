/*
 * Shows a time signature as three side-by-side cells and edits it through popup menus. refresh()
 * parses the row's value into the two numbers, paint() draws them, and mouseDown() can change one
 * and sends both back as one text. getThird() supplies the cells for drawing and hit-testing
 * alike, so the highlight and the clickable area agree.
 */
#include "TimeSigComp.h"
#include "../ColourVariables.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

TimeSigSettingSelectableClass::TimeSigComp::TimeSigComp (const fervaline_engine::SelectableList& selection)
    : TimeSigComp (selection, TRANS ("Sets the time signature"))
{
}

TimeSigSettingSelectableClass::TimeSigComp::TimeSigComp (const fervaline_engine::SelectableList& selection,
                                                          const juce::String& tooltip)
    : LabeledPropertyComp ("Time Signature", tooltip, selection, 4.0f)
{
}

juce::Rectangle<int> TimeSigSettingSelectableClass::TimeSigComp::getValueArea() const
{
    auto area = getLocalBounds().withTrimmedLeft (getLabelWidthInPixels()).reduced (4, 1);
    return area.withWidth (juce::jmin (100, area.getWidth()));
}

// Neighbouring cells share an edge because both edges come from the same formula, so rounding
// leaves no gap: a width of 100 splits at 0, 33, 66 and 100, giving widths of 33, 33 and 34.
juce::Rectangle<int> TimeSigSettingSelectableClass::TimeSigComp::getThird (int index) const
{
    const auto area = getValueArea();
    const auto x0 = area.getX() + area.getWidth() * index / 3;
    const auto x1 = area.getX() + area.getWidth() * (index + 1) / 3;
    return { x0, area.getY(), x1 - x0, area.getHeight() };
}

void TimeSigSettingSelectableClass::TimeSigComp::refresh()
{
    // A text without a slash sets the denominator to 0, since the part after the slash is then
    // empty.
    const auto text = getValue().toString();
    numerator = text.upToFirstOccurrenceOf ("/", false, false).getIntValue();
    denominator = text.fromFirstOccurrenceOf ("/", false, false).getIntValue();
    repaint();
}

void TimeSigSettingSelectableClass::TimeSigComp::paint (juce::Graphics& g)
{
    const auto mouse = getMouseXYRelative();
    const bool over = isMouseOver();
    const juce::String parts[] = { juce::String (numerator), "/", juce::String (denominator) };

    g.setFont ((float) getHeight() * 0.7f);

    for (int i = 0; i < 3; ++i)
    {
        const auto third = getThird (i);

        if (i != 1 && over && third.contains (mouse))
        {
            g.setColour (textColour.withAlpha (0.3f));
            g.fillRect (third);
        }

        g.setColour (textColour.withAlpha (1.0f));
        g.drawText (parts[i], third, juce::Justification::centred, false);
    }
}

void TimeSigSettingSelectableClass::TimeSigComp::mouseMove (const juce::MouseEvent&)
{
    // The highlight follows the mouse position, which is read in paint().
    repaint();
}

void TimeSigSettingSelectableClass::TimeSigComp::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void TimeSigSettingSelectableClass::TimeSigComp::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    juce::PopupMenu menu;

    if (getThird (0).contains (position))
    {
        // The item id is the number itself, so the menu's result can be stored as it is; 0 is left
        // for a dismissed menu.
        for (int n = 1; n <= 16; ++n)
            menu.addItem (n, juce::String (n));
    }
    else if (getThird (2).contains (position))
    {
        for (int d : { 2, 4, 8, 16, 32 })
            menu.addItem (d, juce::String (d));
    }

    // The row may be deleted while the menu is open or by setValue(), hence a check after each.
    juce::Component::SafePointer<TimeSigComp> self (this);

    if (menu.getNumItems() > 0)
    {
        const auto chosen = fervaline_engine::ApplicationServices::get().showMenu (menu);

        if (self == nullptr)
            return;

        if (chosen > 0)
            (getThird (0).contains (position) ? numerator : denominator) = chosen;
    }

    setValue (juce::String (numerator) + "/" + juce::String (denominator));

    if (self != nullptr)
        refresh();
}
