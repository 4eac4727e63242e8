#include "PropertyCompSet.h"
#include "../StandardButton.h"
#include "ButtonPropertyComp.h"
#include "ChoicePropertyComp.h"
#include "DurationPropertyComp.h"
#include "FilePropertyComp.h"
#include "NumberPropertyComp.h"
#include "PathBoxPropertyComp.h"
#include "SliderPropertyComp.h"
#include "StringPropertyComp.h"
#include "TextPropertyComp.h"

PropertyCompSet::PropertyCompSet (const fervaline_engine::SelectableList& s)
    : selection (s)
{
}

PropertyCompSet::~PropertyCompSet()
{
    clear();
}

void PropertyCompSet::clear()
{
    // The last row added goes first, as its panel would drop it.
    while (! rows.isEmpty())
        rows.removeLast();

    currentSection = 0;
    sectionNames.clear();
}

void PropertyCompSet::addSection (const juce::String& name)
{
    sectionNames.add (name);
    currentSection = sectionNames.size();
}

juce::String PropertyCompSet::getSectionName (int n) const
{
    return n >= 1 && n <= sectionNames.size() ? sectionNames[n - 1] : juce::String();
}

void PropertyCompSet::addComponent (PropertyComp* row, int x, int y, int w, int h)
{
    if (row == nullptr)
        return;

    PropertyComp::Ptr keep (row);
    row->gridX = x;
    row->gridY = y;
    row->gridWidth = w;
    row->gridHeight = h;
    row->section = currentSection;
    rows.add (row);
}

int PropertyCompSet::getNumRows() const
{
    int numRows = 0;

    for (auto* row : rows)
        numRows = juce::jmax (numRows, row->gridY + row->gridHeight);

    return numRows;
}

PropertyComp* PropertyCompSet::findComponent (const juce::String& name) const
{
    for (auto* row : rows)
        if (row->getName() == name)
            return row;

    return nullptr;
}

//==============================================================================
PropertyComp* PropertyCompSet::addButton (const PropertyId& id, const juce::String& tooltip, int buttonType,
                                          int x, int y, int w, int h, int shortcutKey, juce::ModifierKeys shortcutModifiers)
{
    auto* row = new ButtonPropertyComp (id, tooltip, selection, buttonType, shortcutKey, shortcutModifiers, false, nullptr, 0.4f, nullptr);
    addComponent (row, x, y, w, h);
    return row;
}

PropertyComp* PropertyCompSet::addButtonPropertyWithTarget (const PropertyId& id, const juce::String& tooltip, int buttonType,
                                                            int x, int y, int w, int h, juce::Path* icon, float iconProportion,
                                                            fervaline_engine::AutomatableParameter::Ptr parameter)
{
    auto* row = new ButtonPropertyComp (id, tooltip, selection, buttonType, 0, {}, true, icon, iconProportion, std::move (parameter));
    addComponent (row, x, y, w, h);
    return row;
}

PropertyComp* PropertyCompSet::addButtonProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                                  juce::Path* icon, float iconProportion)
{
    auto* row = new ButtonPropertyComp (id, tooltip, selection, icon, iconProportion, nullptr);
    addComponent (row, x, y, w, h);
    return row;
}

PropertyComp* PropertyCompSet::addChoiceProperty (const PropertyId& id, const juce::StringArray& choices, const juce::String& tooltip,
                                                  int x, int y, int w, int h, fervaline_engine::AutomatableParameter::Ptr parameter)
{
    auto* row = new ChoicePropertyComp (id, tooltip, selection, choices, std::move (parameter));
    addComponent (row, x, y, w, h);
    return row;
}

PropertyComp* PropertyCompSet::addStringProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                                  bool multiLine, bool readOnly, float labelWidth)
{
    auto* row = new StringPropertyComp (id, tooltip, selection, multiLine, readOnly, labelWidth);
    addComponent (row, x, y, w, h);
    return row;
}

PropertyComp* PropertyCompSet::addTextProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                                float labelWidth, juce::Colour textColour, float fontHeight)
{
    auto* row = new TextPropertyComp (id, tooltip, selection, labelWidth, textColour, fontHeight);
    addComponent (row, x, y, w, h);
    return row;
}

PropertyComp* PropertyCompSet::addFileProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                                bool readOnly, float labelWidth)
{
    auto* row = new FilePropertyComp (id, tooltip, selection, readOnly, labelWidth);
    addComponent (row, x, y, w, h);
    return row;
}

PropertyComp* PropertyCompSet::addNumberProperty (const PropertyId& id, const juce::String& tooltip, int x, int y, int w, int h,
                                                  bool editableText, bool incDecButtons, float labelWidth, bool releaseOnDragEnd,
                                                  fervaline_engine::AutomatableParameter::Ptr parameter, bool wheelEnabled, double (*textToValue) (int, const juce::String&), int textToValueContext,
                                                  fervaline_engine::Edit* edit, double minimum, double maximum, double interval,
                                                  double skew)
{
    auto* row = new NumberPropertyComp (id, tooltip, selection, editableText, incDecButtons, labelWidth, releaseOnDragEnd,
                                        std::move (parameter), wheelEnabled, textToValue, textToValueContext, edit, minimum, maximum, interval, skew);
    addComponent (row, x, y, w, h);
    return row;
}

PropertyComp* PropertyCompSet::addDurationProperty (fervaline_engine::Edit* edit, const PropertyId& id, const juce::String& tooltip,
                                                    int x, int y, int w, float labelWidth, bool isRelative,
                                                    fervaline_engine::TimeDisplayFormat timeFormat)
{
    auto* row = new DurationPropertyComp (edit, id, tooltip, selection, labelWidth, isRelative, timeFormat);
    addComponent (row, x, y, w, 1);
    return row;
}

PropertyComp* PropertyCompSet::addSliderProperty (const PropertyId& id, const juce::String& tooltip, int y, double minimum, double maximum,
                                                  fervaline_engine::AutomatableParameter::Ptr parameter, double skew, float labelWidth,
                                                  fervaline_engine::Edit* edit)
{
    auto* row = new SliderPropertyComp (edit, id, tooltip, selection, minimum, maximum, std::move (parameter), skew, labelWidth);
    addComponent (row, 0, y, 14, 1);
    return row;
}

PropertyComp* PropertyCompSet::addPathBoxProperty (const juce::String& tooltip, int x, int y, int w, int h, float labelWidth)
{
    auto* row = new PathBoxPropertyComp (tooltip, selection, labelWidth);
    addComponent (row, x, y, w, h);
    return row;
}

PropertyComp* PropertyCompSet::addSidechainRoutingButton (const juce::String& tooltip, juce::Path* icon)
{
    auto* row = new ButtonPropertyComp ("Sidechain Routing", tooltip, selection, StandardButton::plainButton, 0, {}, false,
                                        icon, 0.4f, nullptr);
    addComponent (row, 31, 4, 1, 1);
    return row;
}
