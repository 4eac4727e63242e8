#pragma once

#include "fervaline_BandEditorParts.h"
#include "fervaline_EqualiserAudioProcessor.h"

#include <effects/editor/fervaline_AsyncFunctionCaller.h>
#include <effects/editor/fervaline_FrequencyGainGrid.h>
#include <effects/editor/fervaline_GainMeter.h>
#include <effects/editor/fervaline_ScopeContainer.h>
#include <effects/editor/fervaline_Spectroscope.h>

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
    The Equaliser's editor: the curve editor over a frequency/gain grid with the input and output
    spectra behind it, meters at both sides, a row of band buttons and a global button, and one
    floating panel at a time (the selected band's or the global one). The processor wraps it in
    the resizable editor. Message thread only; the sample rate that prepare announces (on any
    thread) reaches the curve editor through the message loop.
*/
class EqualiserAudioProcessorEditor  : public FervalineAudioProcessorEditor,
                                       public BufferGenerator::Listener,
                                       private juce::Value::Listener,
                                       private juce::Button::Listener,
                                       private juce::AsyncUpdater
{
public:
    explicit EqualiserAudioProcessorEditor (EqualiserAudioProcessor&);
    ~EqualiserAudioProcessorEditor() override;

    class BandsPopup;
    class GlobalPopup;
    using GlobalButton = GlobalPanelButton;
    using BandEnableButton = BandButton;

    /** Any thread: only remembers the rate and posts its hand-over. */
    void sampleRateChanged (double rate) override;
    void closePanels();
    void updatePanelVisibility();
    void updateAnalyserDisplay();

    EQMultipleFilterEditor& getCurveEditor() noexcept   { return *curveEditor; }
    ScopeContainer& getScopes() noexcept                { return *scopes; }
    juce::Value& getSelectedBand() noexcept             { return selectedBand; }
    bool isGlobalPanelShown() const noexcept            { return globalPanelShown; }
    juce::Component& getGlobalPanel() noexcept;
    juce::Component& getBandPanel (int band) noexcept;
    GlobalButton& getGlobalButton() noexcept            { return *globalButton; }
    BandEnableButton& getBandButton (int band) noexcept { return *bandButtons[band]; }
    int getNumInputMeters() const noexcept              { return inputGainMeters.size(); }
    GainMeter& getInputMeter (int i) noexcept           { return *inputGainMeters[i]; }
    GainMeter& getOutputMeter (int i) noexcept          { return *outputGainMeters[i]; }
    juce::Component& getCurveGrid() noexcept            { return curveGrid; }
    juce::Component& getSpectrumScale() noexcept        { return spectrumScale; }
    GainMarks* getGainMarks (int i) noexcept            { return gainMarks[i]; }

    /** @internal */
    void resized() override;

private:
    EqualiserAudioProcessor& equaliser;
    juce::Value analyserModeValue, selectedBand;
    bool globalPanelShown = false;
    FrequencyGainGrid curveGrid, spectrumScale;
    std::unique_ptr<Spectroscope> preScope, postScope;
    std::unique_ptr<ScopeContainer> scopes;
    EqualiserFilterCollection filterCollection;
    std::unique_ptr<EQMultipleFilterEditor> curveEditor;
    juce::OwnedArray<GainMeter> inputGainMeters, outputGainMeters;
    juce::OwnedArray<GainMarks> gainMarks;
    std::unique_ptr<GlobalButton> globalButton;
    juce::OwnedArray<BandEnableButton> bandButtons;
    std::unique_ptr<GlobalPopup> globalPanel;
    juce::OwnedArray<BandsPopup> bandPanels;
    std::atomic<double> announcedRate { 0.0 };

    void valueChanged (juce::Value&) override;
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqualiserAudioProcessorEditor)
};

} // namespace fervaline
