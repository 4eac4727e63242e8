#pragma once

#include "fervaline_BandDisplayEditor.h"
#include "fervaline_CrossoverAudioProcessor.h"

namespace fervaline
{

//==============================================================================
/**
    The Crossover's curve editor: three band-pass curves without a sum (bands come back through
    their buttons, not by a click), the band menu with its slope list; a double click does nothing.
*/
class CrossoverMultipleFilterEditor  : public MultipleFilterEditor
{
public:
    CrossoverMultipleFilterEditor (CrossoverAudioProcessor&, FilterCollectionBase&, const juce::Array<BandDescription>&);

    /** The band whose panel is shown (-1 for none); the editor refers it to its own. */
    juce::Value selectedBand;

    juce::PopupMenu createBandMenu (int band) const;
    void handleBandMenuResult (int band, int result);

protected:
    void showBandMenu (int band) override;
    void bandMouseDown (int band) override      { selectedBand = band; }
    void bandClicked (int band) override        { selectedBand = band; }
    void bandDoubleClicked (int) override       {}

private:
    CrossoverAudioProcessor& crossover;
    juce::StringArray stateIDs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverMultipleFilterEditor)
};

//==============================================================================
/**
    The Crossover's editor, 1000 x 600, not resizable: three bands, two input meters at the left
    and six output meters at the right (each band's pair on one row), the band panels with
    Frequency, Gain, Q and Slope, the global panel with Output Gain and Analyser Mode. The last band
    selected is the one the post spectrum shows (the processor's `analysedBand`).
    Kept as the effect has it: while the editor is open, the panel's slope box writes back the
    order it shows, so an odd order set by a host or an old state becomes the next lower even one.
*/
class CrossoverAudioProcessorEditor  : public BandDisplayEditor
{
public:
    explicit CrossoverAudioProcessorEditor (CrossoverAudioProcessor&);
    ~CrossoverAudioProcessorEditor() override;

    class BandsPopup;
    using GlobalPopup = BandGlobalPanel;
    using GlobalButton = GlobalPanelButton;
    using BandEnableButton = BandButton;

    CrossoverMultipleFilterEditor& getCurveEditor() noexcept    { return *curveEditor; }
    juce::ComboBox& getSlopeBox (int band);

    /** @internal */
    void resized() override;

private:
    CrossoverAudioProcessor& crossover;
    CrossoverFilterCollection filterCollection;
    std::unique_ptr<CrossoverMultipleFilterEditor> curveEditor;

    void selectedBandChanged (int) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverAudioProcessorEditor)
};

} // namespace fervaline
