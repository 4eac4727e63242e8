/*
 * Runs a toggle list over a small in-memory model, compares pixel counts inside chosen areas, and
 * clicks a real row component. The list reads the model's ticks to draw, and a click goes back
 * through the model, which flips the tick and records the row. After the model changes from
 * outside, refresh() has to be called before the list is drawn again.
 */
#include "support/WindowTest.h"
#include "support/MouseDriver.h"
#include "PixelProbe.h"
#include "ui/ColourScheme.h"
#include "ui/ToggleListBox.h"

#include <gtest/gtest.h>

namespace
{
    struct Rows  : public ToggleListBoxModel
    {
        int getNumRows() override                   { return ticks.size(); }
        juce::String getRowText (int row) override  { return "Row " + juce::String (row); }
        void toggleRow (int row) override           { ticks.set (row, ! ticks[row]); }
        bool isRowTicked (int row) override         { return ticks[row]; }
        void rowToggled (int row) override          { toggled.add (row); }

        juce::Array<bool> ticks;
        juce::Array<int> toggled;
    };

    using ToggleListBoxTest = fervaline_test::WindowTest;
}

// A ticked row's box carries its tick; a click toggles the row it lands on; an empty list says
// so in its middle, where a list with rows shows nothing.
TEST_F (ToggleListBoxTest, TicksShowInTheirBoxesAClickTogglesItsRowAndAnEmptyListSaysSo)
{
    applyColourScheme (ColourScheme());
    Rows rows;
    rows.ticks = { false, true };
    ToggleListBox list (rows, "Nothing here");
    list.setBounds (0, 0, 200, 100);
    list.refresh();

    // Two rows of 20 pixels fill y 0 to 40, so this band, y 42 to 58, lies below them and still
    // covers the middle of the 100-pixel list.
    const auto middle = juce::Rectangle<int> (0, 42, 200, 16);
    const auto box = [] (int row) { return juce::Rectangle<int> (5, row * 20 + 4, 12, 12); };

    {
        auto probe = fervaline_test::PixelProbe::ofComponent (list, juce::Colours::black);
        // Whatever both boxes draw alike cancels out in this comparison; the margin of 10 pixels
        // has to come from the tick.
        EXPECT_GT (probe.countChangedPixels (box (1)), probe.countChangedPixels (box (0)) + 10) << "no tick in the ticked row's box";
        EXPECT_EQ (probe.countChangedPixels (middle), 0) << "the empty-list text shows under rows";
    }

    // The list's first row component (the toolkit's own rows, under its viewport).
    auto* rowComponent = list.getViewport()->getViewedComponent()->getChildComponent (0);
    ASSERT_NE (rowComponent, nullptr);
    // Makes sure that the child found is row 0, since the checks after the click depend on which
    // row was hit.
    ASSERT_EQ (list.getRowContainingPosition (rowComponent->getX() + 50, rowComponent->getY() + 10), 0);
    fervaline_test::MouseDriver (*rowComponent, &services).click ({ 50.0f, 10.0f });
    EXPECT_EQ (rows.ticks, juce::Array<bool> ({ true, true }));
    EXPECT_EQ (rows.toggled, juce::Array<int> ({ 0 }));

    rows.ticks.clear();
    list.refresh();
    auto empty = fervaline_test::PixelProbe::ofComponent (list, juce::Colours::black);
    EXPECT_GT (empty.countChangedPixels (middle), 20) << "an empty list shows no text";
}
