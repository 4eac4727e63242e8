#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

//==============================================================================
/**
    Clip bodies (a gradient from top to bottom inside a rounded rectangle) drawn by copying images.

    On whole pixels every column of a body between its rounded ends is the same, so a body of a
    given height and colour is drawn once through the real gradient fill at a small width; a wider
    one is then its two ends copied from that drawing and its middle column copied across. Drawing
    onto transparent pixels and copying the result blends exactly as the fill itself does, so the
    picture is unchanged; what goes is building the rounded shape, its edge table and the gradient's
    table for every clip on every paint.

    Owned by the look-and-feel (at most maxEntries drawings, then started again). Message thread only.
*/
class ClipBodyImages
{
public:
    ClipBodyImages() = default;

    /** Draws the body `drawBody` would draw into `area`, when the area lies on whole pixels of an
        unscaled context and is wider than the two ends; false (nothing drawn) otherwise. */
    bool draw (juce::Graphics&, juce::Rectangle<float> area, juce::Colour,
               const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& drawBody);

    /** Off: draw() always returns false (the tests' way to paint the same picture by the fill). */
    void setEnabled (bool shouldBeEnabled)          { enabled = shouldBeEnabled; }

    /** The heights and colours drawn so far (each a drawing used or found unusable). */
    size_t getNumEntries() const noexcept           { return entries.size(); }

    /** Columns at each end that are kept as drawn (the rounded corners lie within them). */
    static constexpr int endWidth = 6;
    static constexpr int middleWidth = 64;
    static constexpr size_t maxEntries = 256;

private:
    //==============================================================================
    struct Entry
    {
        juce::Image left, right, middle;
        bool usable = false;
    };

    std::map<std::pair<int, juce::uint32>, Entry> entries;
    bool enabled = true;

    static Entry makeEntry (int height, juce::Colour,
                            const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& drawBody);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipBodyImages)
};
