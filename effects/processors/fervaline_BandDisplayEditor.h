#pragma once

#include "fervaline_BandEditorParts.h"
#include "fervaline_BandState.h"

#include <effects/dsp/fervaline_BufferGenerator.h>
#include <effects/editor/fervaline_FrequencyGainGrid.h>
#include <effects/editor/fervaline_GainMeter.h>
#include <effects/editor/fervaline_ScopeContainer.h>
#include <effects/editor/fervaline_Spectroscope.h>

namespace fervaline
{

//==============================================================================
/**
    What the Equaliser's and the Crossover's editors are built of: a curve editor over a
    frequency/gain grid (+-30 dB) with the pre and post spectra (-60 to 0 dB) and their scale
    behind it, input and output meters, a global button and a band button per band, and one
    floating panel shown at a time: the global panel while it is open, else the selected band's.
    The sample rate that the processor announces (from prepare, on any thread) is only stored
    here and reaches the curve editor through the message loop. Message thread otherwise.
*/
class BandDisplayEditor  : public FervalineAudioProcessorEditor,
                           public BufferGenerator::Listener,
                           protected juce::Value::Listener,
                           private juce::Button::Listener,
                           private juce::AsyncUpdater
{
public:
    ~BandDisplayEditor() override;

    /** Any thread: remembers the rate and posts its hand-over to the curve editor. */
    void sampleRateChanged (double rate) override;
    void closePanels();
    void updatePanelVisibility();
    void updateAnalyserDisplay();

    MultipleFilterEditor& getCurveEditorBase() noexcept     { return *curveEditorBase; }
    ScopeContainer& getScopes() noexcept                    { return *scopes; }
    juce::Value& getSelectedBand() noexcept                 { return selectedBand; }
    bool isGlobalPanelShown() const noexcept                { return globalPanelShown; }
    FloatingPanel& getGlobalPanel() noexcept                { return *globalPanel; }
    FloatingPanel& getBandPanel (int band) noexcept         { return *bandPanels[band]; }
    GlobalPanelButton& getGlobalButton() noexcept           { return *globalButton; }
    BandButton& getBandButton (int band) noexcept           { return *bandButtons[band]; }
    int getNumInputMeters() const noexcept                  { return inputGainMeters.size(); }
    int getNumOutputMeters() const noexcept                 { return outputGainMeters.size(); }
    GainMeter& getInputMeter (int i) noexcept               { return *inputGainMeters[i]; }
    GainMeter& getOutputMeter (int i) noexcept              { return *outputGainMeters[i]; }
    int getNumGainMarks() const noexcept                    { return gainMarks.size(); }
    GainMarks& getGainMarks (int i) noexcept                { return *gainMarks[i]; }
    FrequencyGainGrid& getCurveGrid() noexcept              { return curveGrid; }
    FrequencyGainGrid& getSpectrumScale() noexcept          { return spectrumScale; }

protected:
    BandDisplayEditor (FervalineAudioProcessor&, BufferGenerator& pre, BufferGenerator& post, int analyserModeIndex);

    /** Shows the curve editor (owned by the subclass) on the grid's gain range at the rate. */
    void setCurveEditor (MultipleFilterEditor&, juce::Value& editorsSelectedBand, double sampleRate);
    /** A level meter (-60 to 0 dB) per level source, on each side. */
    void addMeters (const juce::Array<std::function<float()>>& inputs, const juce::Array<std::function<float()>>& outputs);
    void addGainMarks (GainMeter&, juce::Array<float> marks = {});
    /** A band button (switched by the rule) and panel for each band state parameter, in band
        order, then the global button and panel; the panels are made in that order too. */
    void addButtonsAndPanels (const juce::StringArray& bandStateIDs, BandButton::StateRule,
                              std::function<FloatingPanel* (int band)> createBandPanel,
                              std::function<FloatingPanel*()> createGlobalPanel);
    /** Deletes the panels and forgets the curve editor, before the subclass deletes that. */
    void releasePanelsAndCurveEditor() noexcept;

    /** The input meters and their marks at the left of the area, with its margins on both sides;
        the area keeps what is left. */
    void layoutInputMeters (juce::Rectangle<int>& area);

    /** The display, the button row of that width, the global panel of that size and the band
        panels, once the meters have taken their strips. */
    void layoutDisplay (juce::Rectangle<int> display, int buttonRowWidth, juce::Point<int> globalPanelSize, bool scopesAboveLabels);
    bool isReadyForLayout() const noexcept  { return curveEditorBase != nullptr && globalPanel != nullptr; }

    /** After the selection changed, before the panels are shown again. */
    virtual void selectedBandChanged (int) {}

    void valueChanged (juce::Value&) override;

    juce::Value analyserModeValue, selectedBand;
    bool globalPanelShown = false;
    FrequencyGainGrid curveGrid, spectrumScale;
    std::unique_ptr<Spectroscope> preScope, postScope;
    std::unique_ptr<ScopeContainer> scopes;
    juce::OwnedArray<GainMeter> inputGainMeters, outputGainMeters;
    juce::OwnedArray<GainMarks> gainMarks;
    std::unique_ptr<GlobalPanelButton> globalButton;
    juce::OwnedArray<BandButton> bandButtons;
    std::unique_ptr<FloatingPanel> globalPanel;
    juce::OwnedArray<FloatingPanel> bandPanels;

private:
    MultipleFilterEditor* curveEditorBase = nullptr;
    std::atomic<double> announcedRate { 0.0 };

    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandDisplayEditor)
};

//==============================================================================
/** The level of each of the first count meters, for a meter strip. */
template <typename LevelMeters>
juce::Array<std::function<float()>> getMeterLevels (LevelMeters& meters, int count)
{
    juce::Array<std::function<float()>> levels;

    for (int i = 0; i < count; ++i)
        levels.add ([&meters, i] { return meters[i].getLevel(); });

    return levels;
}

/** The curve editor's bands for a band effect, from its parameter layout (`numBands`,
    `bandParameterIndex` and the band roles) and its states (removed, on, off). */
template <typename BandProcessor>
juce::Array<MultipleFilterEditor::BandDescription> describeBands (BandProcessor& p, const juce::Array<int>& unityGainTypes,
                                                                  const juce::Array<int>& fillToBottomTypes = {})
{
    juce::Array<MultipleFilterEditor::BandDescription> bands;

    for (int b = 0; b < BandProcessor::numBands; ++b)
    {
        auto idOf = [&p, b] (int role) { return p.getParameterIDText (BandProcessor::bandParameterIndex (b, role)); };

        MultipleFilterEditor::BandDescription d;
        d.bandIndex = b;
        d.frequencyID = idOf (BandProcessor::frequencyRole);
        d.gainID = idOf (BandProcessor::gainRole);
        d.qID = idOf (BandProcessor::qRole);
        d.enabledID = idOf (BandProcessor::stateRole);
        d.typeID = idOf (BandProcessor::shapeRole);
        d.orderID = idOf (BandProcessor::slopeRole);

        for (auto& id : p.getBandParameterIDs (b))
            d.watchedIDs.add (id);

        d.unityGainTypes = unityGainTypes;
        d.fillToBottomTypes = fillToBottomTypes;
        d.offValue = bandRemoved;
        d.onValue = bandOn;
        d.thirdValue = bandOff;
        bands.add (d);
    }

    return bands;
}

//==============================================================================
/**
    A band's floating panel: Frequency, Gain and Q knobs, then the effect's own box. The editor
    lays the panels out again when one of the followed parameters moves (the handle moves).
    Message thread only; owned by the editor.
*/
class BandPanel  : public FloatingPanel,
                   protected juce::Value::Listener
{
public:
    BandPanel (BandDisplayEditor&, FervalineAudioProcessor&, int band, juce::Array<int> followedIndices,
               juce::Array<int> knobIndices);
    ~BandPanel() override;

    /** @internal */
    void resized() override;

protected:
    BandDisplayEditor& editor;
    juce::OwnedArray<juce::Value> followed;
    juce::Array<juce::Component*> controls;

    /** Adds the box (already a control of the editor) as the last column, under the label text. */
    void addBox (juce::ComboBox&, const juce::String& labelText);

    void valueChanged (juce::Value&) override   { editor.resized(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandPanel)
};

/** The global panel: a knob for each of its parameters and the Analyser Mode box. */
class BandGlobalPanel  : public FloatingPanel
{
public:
    BandGlobalPanel (BandDisplayEditor&, FervalineAudioProcessor&, juce::Array<int> knobIndices, int analyserModeIndex);

    /** @internal */
    void resized() override;

private:
    BandDisplayEditor& editor;
    juce::Array<juce::Component*> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandGlobalPanel)
};

} // namespace fervaline
