/*
 * Builds and runs the display shared by the band effects' editors: grid, spectra, meters, band
 * buttons and floating panels. The constructor makes what needs no curve editor; a subclass then
 * hands over its editor, adds meters and panels, and calls the layout methods, which use the curve
 * editor and global panel unchecked. Two pieces of state, selectedBand and globalPanelShown,
 * decide which panel is visible, and clicks and selection changes all end in
 * updatePanelVisibility. The panels call back into the editor to close themselves or to be placed
 * again.
 */
#include "fervaline_BandDisplayEditor.h"

namespace fervaline
{

BandDisplayEditor::BandDisplayEditor (FervalineAudioProcessor& p, BufferGenerator& pre, BufferGenerator& post, int analyserModeIndex)
    : FervalineAudioProcessorEditor (p)
{
    analyserModeValue.referTo (p.getParameterAsValue (analyserModeIndex));
    selectedBand = -1;
    createTitlebar();

    curveGrid.setFrequencyLines (makeStandardFrequencyLines());
    // In gain factors: 10^-1.5 is about 0.032 (-30 dB) and 10^1.5 about 31.6 (+30 dB).
    // setCurveEditor gives the curve editor's scale the same range, so curves and grid lines
    // agree.
    curveGrid.setGainRange (std::pow (10.0f, -1.5f), std::pow (10.0f, 1.5f));
    curveGrid.setLineThickness (0.5f);
    curveGrid.setInsets (juce::BorderSize<float> (0.0f, 0.0f, 20.0f, 0.0f));
    addAndMakeVisible (curveGrid);

    preScope = std::make_unique<Spectroscope> (pre);
    postScope = std::make_unique<Spectroscope> (post);
    preScope->setColour (Spectroscope::spectroscopeColourId, juce::Colour (0xff171a22).withBrightness (0.3f).withSaturation (0.15f));
    postScope->setColour (Spectroscope::spectroscopeColourId, juce::Colour (0xff171a22).withBrightness (0.5f).withSaturation (0.15f));
    // The container gets plain pointers, with pre at index 0 and post at index 1;
    // updateAnalyserDisplay relies on that order.
    scopes = std::make_unique<ScopeContainer> (juce::Array<Spectroscope*> { preScope.get(), postScope.get() });
    addAndMakeVisible (*scopes);
    scopes->setGainRange (0.001f, 1.0f);

    spectrumScale.setDrawLines (false);
    spectrumScale.setFrequencyLabelPosition (5);
    spectrumScale.setGainLabelPosition (1);
    spectrumScale.setGainRange (0.001f, 1.0f);

    analyserModeValue.addListener (this);
    selectedBand.addListener (this);
}

BandDisplayEditor::~BandDisplayEditor()
{
    // An update still queued would otherwise run handleAsyncUpdate on an object being destroyed.
    cancelPendingUpdate();
    analyserModeValue.removeListener (this);
    selectedBand.removeListener (this);
}

void BandDisplayEditor::setCurveEditor (MultipleFilterEditor& editor, juce::Value& editorsSelectedBand, double sampleRate)
{
    curveEditorBase = &editor;
    addAndMakeVisible (editor);
    editor.getScale().setGainRange ({ std::pow (10.0f, -1.5f), std::pow (10.0f, 1.5f) });
    editor.setSampleRate (sampleRate > 0.0 ? sampleRate : 44100.0);
    // Makes both values share one source, so picking a band in the curve editor arrives in
    // valueChanged here, and closePanels deselects it there too.
    editorsSelectedBand.referTo (selectedBand);
    addAndMakeVisible (spectrumScale);
}

void BandDisplayEditor::addMeters (const juce::Array<std::function<float()>>& inputs, const juce::Array<std::function<float()>>& outputs)
{
    for (auto& level : inputs)
        addAndMakeVisible (inputGainMeters.add (new GainMeter (level, -60.0f, 0.0f)));

    for (auto& level : outputs)
        addAndMakeVisible (outputGainMeters.add (new GainMeter (level, -60.0f, 0.0f)));
}

void BandDisplayEditor::addGainMarks (GainMeter& meter, juce::Array<float> marks)
{
    addAndMakeVisible (gainMarks.add (marks.isEmpty() ? new GainMarks (meter) : new GainMarks (meter, marks)));
}

void BandDisplayEditor::addButtonsAndPanels (const juce::StringArray& bandStateIDs, BandButton::StateRule rule,
                                             std::function<FloatingPanel* (int)> createBandPanel,
                                             std::function<FloatingPanel*()> createGlobalPanel)
{
    globalButton = std::make_unique<GlobalPanelButton>();
    globalButton->addListener (this);
    juce::OwnedArray<FloatingPanel> panels;

    for (int b = 0; b < bandStateIDs.size(); ++b)
    {
        // Bands count from 0 but the buttons are numbered from 1: b = 0 gives button 1.
        bandButtons.add (new BandButton (getProcessor(), bandStateIDs[b], b + 1, getBandColour (b, bandStateIDs.size()), selectedBand, rule));
        panels.add (createBandPanel (b));
    }

    globalPanel.reset (createGlobalPanel());

    addAndMakeVisible (*globalButton);
    addChildComponent (*globalPanel);

    for (auto* button : bandButtons)
        addAndMakeVisible (button);

    // removeAndReturn gives up ownership without deleting, and taking from the front keeps panel i
    // the panel of band i, as visibility and layout expect. The panels join hidden.
    while (! panels.isEmpty())
        addChildComponent (bandPanels.add (panels.removeAndReturn (0)));

    updateAnalyserDisplay();
    updatePanelVisibility();
}

// The curve editor is not owned here, so its pointer must be dropped before the subclass deletes
// it. Afterwards isReadyForLayout is false and a late rate update does nothing.
void BandDisplayEditor::releasePanelsAndCurveEditor() noexcept
{
    bandPanels.clear();
    globalPanel.reset();
    curveEditorBase = nullptr;
}

//==============================================================================
void BandDisplayEditor::sampleRateChanged (double rate)
{
    announcedRate = rate;
    triggerAsyncUpdate();
}

// Several announcements may collapse into one call, which reads only the latest rate. A rate of 0,
// as before any announcement, becomes 44100.
void BandDisplayEditor::handleAsyncUpdate()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (curveEditorBase == nullptr)
        return;

    const auto rate = announcedRate.load();
    curveEditorBase->setSampleRate (rate > 0.0 ? rate : 44100.0);
    curveEditorBase->repaint();
}

void BandDisplayEditor::valueChanged (juce::Value& v)
{
    // Compared by source, not by address, because juce::Value passes its listeners a temporary
    // copy.
    if (v.refersToSameSourceAs (analyserModeValue))
    {
        updateAnalyserDisplay();
    }
    else if (v.refersToSameSourceAs (selectedBand))
    {
        const auto band = (int) selectedBand.getValue();
        selectedBandChanged (band);

        // Picking a band closes the global panel, but a deselection (-1) leaves it open.
        if (band != -1)
            globalPanelShown = false;

        updatePanelVisibility();
    }
}

void BandDisplayEditor::buttonClicked (juce::Button* b)
{
    if (b == globalButton.get())
    {
        // The band selection is kept: with band 2 selected, opening the global panel hides that
        // band's panel and closing it by the button shows it again.
        globalPanelShown = ! globalPanelShown;
        updatePanelVisibility();
    }
}

void BandDisplayEditor::closePanels()
{
    globalPanelShown = false;
    selectedBand = -1;
    // Called directly because no change callback comes when the selection already was -1, and the
    // global panel must still be hidden.
    updatePanelVisibility();
}

void BandDisplayEditor::updatePanelVisibility()
{
    if (globalPanel != nullptr)
        globalPanel->setVisible (globalPanelShown);

    const auto selected = (int) selectedBand.getValue();

    for (int i = 0; i < bandPanels.size(); ++i)
        bandPanels[i]->setVisible (selected == i && ! globalPanelShown);
}

void BandDisplayEditor::updateAnalyserDisplay()
{
    // Rounds first, since the parameter is a float: 2.9999 must select mode 3, where a plain cast
    // would give 2.
    switch ((int) std::nearbyint ((float) analyserModeValue.getValue()))
    {
        case 1:  scopes->setVisibleScopes ({ 0 }); break;
        case 2:  scopes->setVisibleScopes ({ 1 }); break;
        case 3:  scopes->setVisibleScopes ({ 0, 1 }); break;
        default: scopes->setVisibleScopes ({ -1 }); break;
    }
}

void BandDisplayEditor::layoutDisplay (juce::Rectangle<int> d, int buttonRowWidth, juce::Point<int> globalPanelSize, bool scopesAboveLabels)
{
    curveGrid.setBounds (d);
    scopes->setBounds (scopesAboveLabels ? d.withTrimmedBottom (20) : d);
    curveEditorBase->setBounds (d);
    spectrumScale.setBounds (d.withLeft (d.getRight() - 40).reduced (0, 2));

    // The row is centred and each button takes 26 pixels, the global one first, so six bands need
    // a width of 7 * 26 = 182.
    auto row = d.withHeight (26).translated (0, 1).withSizeKeepingCentre (buttonRowWidth, 26);
    globalButton->setBounds (row.removeFromLeft (26));

    for (auto* b : bandButtons)
        b->setBounds (row.removeFromLeft (26));

    const auto e = curveEditorBase->getBounds();
    globalPanel->setBounds (juce::Rectangle<int> (globalPanelSize.x, globalPanelSize.y).withCentre ({ d.getCentreX(), e.getBottom() - 70 }));

    for (int i = 0; i < bandPanels.size(); ++i)
    {
        auto* band = curveEditorBase->getBand (i);

        // A followed parameter's change triggers a new layout, which would pull a panel out from
        // under the mouse during a drag.
        if (bandPanels[i]->isBeingDragged() || band == nullptr)
            continue;

        // The handle position is relative to the curve editor, so its origin is added: a handle at
        // (100, 50) in an editor at (30, 40) gives (130, 90).
        bandPanels[i]->setBounds (placeBandPanel (curveEditorBase->getHandlePosition (*band) + e.getPosition().toFloat(), e));
    }

    // The buttons and panels float above the display, in the order they were made.
    globalButton->toFront (false);

    for (auto* b : bandButtons)
        b->toFront (false);

    globalPanel->toFront (false);

    for (auto* panel : bandPanels)
        panel->toFront (false);
}

void BandDisplayEditor::layoutInputMeters (juce::Rectangle<int>& area)
{
    area.removeFromRight (5);
    area.removeFromLeft (5);

    for (auto* m : inputGainMeters)
        m->setBounds (area.removeFromLeft (14).reduced (2, 10));

    // Only the first marks are placed here, so a subclass must add those of the input side first.
    if (! inputGainMeters.isEmpty() && ! gainMarks.isEmpty())
        gainMarks[0]->setBounds (area.removeFromLeft (25));

    area.removeFromLeft (5);
}

//==============================================================================
BandPanel::BandPanel (BandDisplayEditor& e, FervalineAudioProcessor& p, int band, juce::Array<int> followedIndices,
                      juce::Array<int> knobIndices)
    : FloatingPanel (5.0f, [&e] { e.closePanels(); }, [&e] { e.resized(); }),
      editor (e)
{
    // Each value shares its parameter's source; a change calls valueChanged, which lays out the
    // whole editor so that the panel follows its handle.
    for (auto index : followedIndices)
        followed.add (new juce::Value (p.getParameterAsValue (index)))->addListener (this);

    const char* words[] = { "Frequency", "Gain", "Q" };
    // The indices must come in the order of the words, which are matched by position.
    jassert (knobIndices.size() == 3);

    for (int i = 0; i < knobIndices.size(); ++i)
        controls.add (addPanelKnob (e, *this, knobIndices[i], juce::translate (words[i])));

    // With true, mouse events on the nested knobs and box reach the panel's mouse callbacks too.
    addMouseListener (this, true);
    setName ("Band " + juce::String (band + 1) + " panel");
}

BandPanel::~BandPanel()
{
    for (auto* v : followed)
        v->removeListener (this);
}

void BandPanel::addBox (juce::ComboBox& box, const juce::String& labelText)
{
    centreLabelOf (editor, box, labelText);
    controls.add (&box);
}

void BandPanel::resized()
{
    // Four columns: the three knobs and the box from addBox.
    layoutColumns (editor, controls, 4);
}

//==============================================================================
BandGlobalPanel::BandGlobalPanel (BandDisplayEditor& e, FervalineAudioProcessor& p, juce::Array<int> knobIndices, int analyserModeIndex)
    : FloatingPanel (7.0f, [&e] { e.closePanels(); }, [] {}),
      editor (e)
{
    for (auto index : knobIndices)
        controls.add (addPanelKnob (e, *this, index, juce::translate (p.getParameters()[index]->getName (1024))));

    auto attached = p.createAttachedComboBox (analyserModeIndex, { "Off", "Pre", "Post", "Pre & Post" });
    // Fetched before the move below, which leaves the pair's pointer empty; the box itself stays
    // at the same address.
    auto* box = attached.first.get();
    e.addComboBoxControlTo (*this, analyserModeIndex, std::move (attached));
    centreLabelOf (e, *box);
    controls.add (box);
    setName ("Global panel");
}

void BandGlobalPanel::resized()
{
    layoutColumns (editor, controls, controls.size());
}

} // namespace fervaline
