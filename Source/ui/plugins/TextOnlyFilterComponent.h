#pragma once

#include "FilterComponent.h"

//==============================================================================
/**
    The block that shows its plug-in by name (with an optional icon under it), the warning mark
    of a plug-in that is not loaded, and the plug-in's quick-control bar. Most kinds get it.

    Message thread only.
*/
class TextOnlyFilterComponent  : public FilterComponent
{
public:
    TextOnlyFilterComponent (fervaline_engine::AudioFilter&, fervaline_engine::SelectionManager&,
                             const juce::Colour* blockColour, float iconDarkening, bool repaintOnAnyChange,
                             std::unique_ptr<juce::Path> icon = {});
    ~TextOnlyFilterComponent() override;

    /** Blocks lower than this draw no name. */
    static constexpr int minHeightForName = 16;

    /** Where the name is fitted: (5, 2, w - 12, b - 2), b the top of the quick-control bar or
        the bottom of the text area. */
    juce::Rectangle<int> getNameBox() const;

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void objectChanged() override;

    /** The name's font, 12 high (1.2 times that with the built-in typeface), set on resize. */
    const juce::Font& getNameFont() const noexcept          { return nameFont; }

protected:
    void paintExtras (juce::Graphics&) override;
    bool offersQuickControl() const override                { return true; }

private:
    std::unique_ptr<juce::Path> iconPath;
    const float iconDarkening;
    juce::Font nameFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextOnlyFilterComponent)
};
