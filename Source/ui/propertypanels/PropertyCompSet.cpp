#include "PropertyCompSet.h"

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
