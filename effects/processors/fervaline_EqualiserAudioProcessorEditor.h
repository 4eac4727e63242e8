#pragma once

#include "fervaline_BandDisplayEditor.h"
#include "fervaline_EqualiserAudioProcessor.h"

#include <effects/editor/fervaline_AsyncFunctionCaller.h>

namespace fervaline
{

//==============================================================================
/**
    The Equaliser's curve editor: its bands with their summed response, the solo band's region
    shaded, the band menu on a right click, a double click toggling the band's solo. Parameter
    changes may come on any thread; the solo's region is read again on the message thread.
*/
class EQMultipleFilterEditor  : public MultipleFilterEditor,
                                private juce::AudioProcessorValueTreeState::Listener
{
public:
    EQMultipleFilterEditor (EqualiserAudioProcessor&, FilterCollectionBase&, const juce::Array<BandDescription>&);
    ~EQMultipleFilterEditor() override;

    /** The band whose panel is shown (-1 for none); the editor refers it to its own. */
    juce::Value selectedBand;

    bool isSoloActive() const noexcept                         { return soloActive; }
    std::pair<float, float> getSoloDisplayRange() const noexcept   { return soloDisplayRange; }

    /** The band menu's items for the band, as the menu shows them. */
    juce::PopupMenu createBandMenu (int band) const;
    void handleBandMenuResult (int band, int result);
    void toggleSolo (int band);

    /** @internal */
    void paint (juce::Graphics&) override;

protected:
    void showBandMenu (int band) override;
    void bandMouseDown (int band) override      { selectedBand = band; }
    void bandClicked (int band) override        { selectedBand = band; }
    void bandDoubleClicked (int band) override  { toggleSolo (band); }

private:
    EqualiserAudioProcessor& equaliser;
    FilterCollectionBase& collection;
    juce::StringArray stateIDs, triggerIDs, listenedIDs;
    ParameterBinding solo;
    std::pair<float, float> soloDisplayRange { 0.0f, 0.0f };
    bool soloActive = false;
    std::atomic<bool> soloRangeStale { true };
    juce::Colour soloColour;
    AsyncFunctionCaller asyncCaller;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    int soloBand() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQMultipleFilterEditor)
};

//==============================================================================
/**
    The Equaliser's editor (700 x 300 to start with; the processor wraps it in the resizable
    editor): five bands with their summed curve, two meters a side, the band panels with
    Frequency, Gain, Q and Shape, the global panel with Output Gain, Solo Gain and Analyser Mode.
*/
class EqualiserAudioProcessorEditor  : public BandDisplayEditor
{
public:
    explicit EqualiserAudioProcessorEditor (EqualiserAudioProcessor&);
    ~EqualiserAudioProcessorEditor() override;

    class BandsPopup;
    using GlobalPopup = BandGlobalPanel;
    using GlobalButton = GlobalPanelButton;
    using BandEnableButton = BandButton;

    EQMultipleFilterEditor& getCurveEditor() noexcept   { return *curveEditor; }
    EqualiserFilterCollection& getFilterCollection() noexcept   { return filterCollection; }

    /** @internal */
    void resized() override;

private:
    EqualiserAudioProcessor& equaliser;
    EqualiserFilterCollection filterCollection;
    std::unique_ptr<EQMultipleFilterEditor> curveEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqualiserAudioProcessorEditor)
};

} // namespace fervaline
