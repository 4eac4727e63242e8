/*
 * Lays out the rows of a property set on a grid and shows one section of them at a time. The
 * constructor makes every row a child, and resized places them all, hidden ones included, so
 * changing the section only flips visibility. The top offset counts as extra grid rows above the
 * first one in the height, the layout and the hit test alike.
 */
#include "UIPropertyPanel.h"

UIPropertyPanel::UIPropertyPanel (const PropertyCompSet& s, int columns, int rows, int offset,
                                  fervaline_engine::SelectionManager* manager)
    : set (s), numColumns (juce::jmax (1, columns)), numRows (rows), topOffset (offset), selectionManager (manager)
{
    setWantsKeyboardFocus (true);

    for (int i = 0; i < set.getNumComponents(); ++i)
    {
        auto row = set.getComponent (i);
        addChildComponent (row.get());
        row->setVisible (row->section == 0);
    }

    for (int i = 0; i < set.getNumComponents(); ++i)
        set.getComponent (i)->refresh();

    resized();
}

UIPropertyPanel::~UIPropertyPanel()
{
    // Only detaches the rows: the set holds them, and removeAllChildren deletes nothing.
    removeAllChildren();
}

void UIPropertyPanel::setCurrentSection (int n)
{
    currentSection = n;

    for (int i = 0; i < set.getNumComponents(); ++i)
    {
        auto row = set.getComponent (i);
        row->setVisible (row->section == n);
    }
}

void UIPropertyPanel::focusFirstProperty()
{
    // Children are tried in the order they were added; when none qualifies, the focus stays where
    // it was.
    for (auto* child : getChildren())
        if (auto* row = dynamic_cast<PropertyComp*> (child))
            if (row->section == currentSection && row->wantsFocus())
                return row->grabKeyboardFocus();
}

void UIPropertyPanel::refreshAllProperties()
{
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* row = dynamic_cast<PropertyComp*> (getChildComponent (i)))
            row->refresh();
}

// Counts the rows of all sections, not just the shown one. With a top offset of 1, a lowest row at
// gridY 4 that is 2 high gives 7 grid rows, so 161 pixels.
int UIPropertyPanel::getIdealHeight() const
{
    int lowest = 0;

    for (int i = 0; i < set.getNumComponents(); ++i)
    {
        auto row = set.getComponent (i);
        lowest = juce::jmax (lowest, topOffset + row->gridY + row->gridHeight);
    }

    return (int) defaultRowHeight * lowest;
}

bool UIPropertyPanel::hitTest (int, int y)
{
    // Clicks in the offset strip fall through to what lies beneath. At height 230 with 8 rows and
    // an offset of 2, a grid row is 23 pixels and only y above 46 hits. The zero test guards the
    // division.
    const auto rows = numRows + topOffset;
    return rows == 0 || y > (getHeight() / rows) * topOffset;
}

void UIPropertyPanel::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto columnWidth = (float) getWidth() / (float) numColumns;
    const auto rowHeight = numRows > 0 ? (float) getHeight() / (float) (numRows + topOffset) : defaultRowHeight;

    // Halves round to even.
    auto snap = [] (float v) { return (int) std::nearbyint (v); };

    for (int i = 0; i < set.getNumComponents(); ++i)
    {
        auto row = set.getComponent (i);
        // Both edges are snapped from grid positions, not from a rounded width, so neighbours meet
        // without gaps or overlap: 3 columns in 100 pixels have edges at 0, 33, 67 and 100. The
        // trimming below then leaves 4 pixels between them.
        const auto left = snap ((float) row->gridX * columnWidth);
        const auto right = snap ((float) (row->gridX + row->gridWidth) * columnWidth);
        const auto top = snap ((float) (topOffset + row->gridY) * rowHeight);
        const auto bottom = snap ((float) (topOffset + row->gridY + row->gridHeight) * rowHeight);

        row->setBounds (juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom).withTrimmedLeft (2).withTrimmedRight (2));
    }
}
