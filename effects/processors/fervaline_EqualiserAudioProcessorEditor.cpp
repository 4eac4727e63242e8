#include "fervaline_EqualiserAudioProcessorEditor.h"

namespace fervaline
{

using EQ = EqualiserAudioProcessor;

namespace
{
    constexpr int soloUpdateId = 1;

    juce::String idOf (EQ& p, int index)     { return p.getParameterIDText (index); }

    juce::Array<MultipleFilterEditor::BandDescription> equaliserBands (EQ& p)
    {
        juce::Array<MultipleFilterEditor::BandDescription> bands;

        for (int b = 0; b < EQ::numBands; ++b)
        {
            MultipleFilterEditor::BandDescription d;
            d.bandIndex = b;
            d.frequencyID = idOf (p, EQ::bandParameterIndex (b, EQ::frequencyRole));
            d.gainID = idOf (p, EQ::bandParameterIndex (b, EQ::gainRole));
            d.qID = idOf (p, EQ::bandParameterIndex (b, EQ::qRole));
            d.enabledID = idOf (p, EQ::bandParameterIndex (b, EQ::stateRole));
            d.typeID = idOf (p, EQ::bandParameterIndex (b, EQ::shapeRole));
            d.orderID = idOf (p, EQ::bandParameterIndex (b, EQ::slopeRole));

            for (auto& id : p.getBandParameterIDs (b))
                d.watchedIDs.add (id);

            d.unityGainTypes = { lowPassShape, bandStopShape, highPassShape };
            d.offValue = bandRemoved;
            d.onValue = bandOn;
            d.thirdValue = bandOff;
            bands.add (d);
        }

        return bands;
    }
}

//==============================================================================
EQMultipleFilterEditor::EQMultipleFilterEditor (EQ& p, FilterCollectionBase& c, const juce::Array<BandDescription>& bands)
    : MultipleFilterEditor (p, c, bands, true),
      equaliser (p),
      collection (c),
      solo (p.getParameterState(), "soloBand")
{
    for (auto& d : bands)
    {
        stateIDs.add (d.enabledID);
        triggerIDs.addArray ({ d.typeID, d.frequencyID, d.qID });
    }

    triggerIDs.add (p.getParameterIDText (EQ::soloBandIndex));
    listenedIDs.addArray (stateIDs);
    listenedIDs.addArray (triggerIDs);
    listenedIDs.removeDuplicates (false);

    for (auto& id : listenedIDs)
        p.getParameterState().addParameterListener (id, this);

    soloActive = soloBand() != -1;

    asyncCaller.addFunction (soloUpdateId, [this]
    {
        soloRangeStale = true;
        soloActive = soloBand() != -1;
        repaint();
    });

    soloColour = juce::Colours::white.withAlpha (0.2f).withSaturation (0.05f);
}

EQMultipleFilterEditor::~EQMultipleFilterEditor()
{
    for (auto& id : listenedIDs)
        equaliser.getParameterState().removeParameterListener (id, this);
}

int EQMultipleFilterEditor::soloBand() const
{
    return (int) std::nearbyint (valueOf (solo));
}

void EQMultipleFilterEditor::parameterChanged (const juce::String& id, float)
{
    if (triggerIDs.contains (id))
    {
        soloRangeStale = true;
        asyncCaller.updateAsync (soloUpdateId);
    }
}

void EQMultipleFilterEditor::toggleSolo (int band)
{
    solo.setValue (soloBand() == band ? -1.0f : (float) band);
}

juce::PopupMenu EQMultipleFilterEditor::createBandMenu (int band) const
{
    juce::PopupMenu menu;
    auto* b = getBand (band);

    if (b == nullptr)
        return menu;

    const auto state = (int) std::nearbyint (valueOf (b->enabled));
    const auto shape = (int) std::nearbyint (valueOf (b->type));

    if (state == bandOn)
        menu.addItem (2, juce::translate ("Disable"));
    else
        menu.addItem (1, juce::translate ("Enable"));

    juce::PopupMenu shapes;

    for (int i = 0; i < getEqualiserShapeNames().size(); ++i)
        shapes.addItem (5 + i, juce::translate (getEqualiserShapeNames()[i]), true, shape == i);

    menu.addSubMenu (juce::translate ("Shape"), shapes);
    menu.addItem (4, juce::translate ("Solo"), true, soloBand() == band);
    menu.addSeparator();
    menu.addItem (3, juce::translate ("Remove"));
    return menu;
}

void EQMultipleFilterEditor::handleBandMenuResult (int band, int result)
{
    auto* b = getBand (band);

    if (b == nullptr)
        return;

    if (result == 1)
        b->enabled.setValue (bandOn);
    else if (result == 2)
        b->enabled.setValue (bandOff);
    else if (result == 3)
        b->enabled.setValue (bandRemoved);
    else if (result == 4)
        toggleSolo (band);
    else if (result >= 5 && result <= 11)
        b->type.setValue ((float) (result - 5));
}

void EQMultipleFilterEditor::showBandMenu (int band)
{
    showBandPopupMenu (*this, createBandMenu (band), [this, band] (int result) { handleBandMenuResult (band, result); });
}

void EQMultipleFilterEditor::paint (juce::Graphics& g)
{
    collection.updateFiltersIfNeeded();
    paintCurves (g);

    if (soloActive)
    {
        if (soloRangeStale.exchange (false))
            soloDisplayRange = equaliser.getSoloDisplayRange();

        auto [low, high] = soloDisplayRange;

        if (low != high)
        {
            const auto x1 = getScale().frequencyToX (low), x2 = getScale().frequencyToX (high);
            const auto area = juce::Rectangle<float>::leftTopRightBottom (x1, 0.0f, x2, (float) getHeight())
                                  .getIntersection (getLocalBounds().toFloat());
            g.setColour (soloColour);
            g.fillRect (area);
            g.setColour (soloColour.withMultipliedAlpha (0.5f));
            g.fillRect (juce::Rectangle<float> (x1 - 0.5f, 0.0f, 1.0f, (float) getHeight()));
            g.fillRect (juce::Rectangle<float> (x2 - 0.5f, 0.0f, 1.0f, (float) getHeight()));
        }
    }

    paintHandles (g);   // above the shading
}

//==============================================================================
/** A band's floating panel: Frequency, Gain and Q knobs and the Shape box. */
class EqualiserAudioProcessorEditor::BandsPopup  : public FloatingPanel,
                                                   private juce::Value::Listener
{
public:
    BandsPopup (EqualiserAudioProcessorEditor& e, EQ& p, int b)
        : FloatingPanel (5.0f, [&e] { e.closePanels(); }, [&e] { e.resized(); }),
          editor (e)
    {
        for (auto role : { EQ::frequencyRole, EQ::gainRole, EQ::slopeRole })
        {
            auto* v = followed.add (new juce::Value (p.getParameterAsValue (EQ::bandParameterIndex (b, role))));
            v->addListener (this);
        }

        const char* words[] = { "Frequency", "Gain", "Q" };
        int i = 0;

        for (auto role : { EQ::frequencyRole, EQ::gainRole, EQ::qRole })
            controls.add (addPanelKnob (e, *this, EQ::bandParameterIndex (b, role), juce::translate (words[i++])));

        const auto shapeIndex = EQ::bandParameterIndex (b, EQ::shapeRole);
        auto attached = p.createAttachedComboBox (shapeIndex, getEqualiserShapeNames());
        auto* box = attached.first.get();
        e.addComboBoxControlTo (*this, shapeIndex, std::move (attached));

        if (auto* label = dynamic_cast<juce::Label*> (e.getLabelForControl (box)))
        {
            label->setText (juce::translate ("Shape"), juce::dontSendNotification);
            label->setJustificationType (juce::Justification::centred);
        }

        controls.add (box);
        addMouseListener (this, true);
        setName ("Band " + juce::String (b + 1) + " panel");
    }

    ~BandsPopup() override
    {
        for (auto* v : followed)
            v->removeListener (this);
    }

    void resized() override     { layoutColumns (editor, controls, 4); }

private:
    EqualiserAudioProcessorEditor& editor;
    juce::OwnedArray<juce::Value> followed;
    juce::Array<juce::Component*> controls;

    void valueChanged (juce::Value&) override   { editor.resized(); }
};

/** The global panel: Output Gain and Solo Gain knobs and the Analyser Mode box. */
class EqualiserAudioProcessorEditor::GlobalPopup  : public FloatingPanel
{
public:
    GlobalPopup (EqualiserAudioProcessorEditor& e, EQ& p)
        : FloatingPanel (7.0f, [&e] { e.closePanels(); }, [] {}),
          editor (e)
    {
        for (auto index : { (int) EQ::outputGainIndex, (int) EQ::soloGainIndex })
            controls.add (addPanelKnob (e, *this, index, juce::translate (p.getParameters()[index]->getName (1024))));

        auto attached = p.createAttachedComboBox (EQ::analyserModeIndex, { "Off", "Pre", "Post", "Pre & Post" });
        auto* box = attached.first.get();
        e.addComboBoxControlTo (*this, EQ::analyserModeIndex, std::move (attached));

        if (auto* label = dynamic_cast<juce::Label*> (e.getLabelForControl (box)))
            label->setJustificationType (juce::Justification::centred);

        controls.add (box);
        setName ("Global panel");
    }

    void resized() override     { layoutColumns (editor, controls, 3); }

private:
    EqualiserAudioProcessorEditor& editor;
    juce::Array<juce::Component*> controls;
};

//==============================================================================
EqualiserAudioProcessorEditor::EqualiserAudioProcessorEditor (EQ& p)
    : BandDisplayEditor (p, p.preAnalyser, p.postAnalyser, EQ::analyserModeIndex),
      equaliser (p),
      filterCollection (p)
{
    curveEditor = std::make_unique<EQMultipleFilterEditor> (p, filterCollection, equaliserBands (p));
    setCurveEditor (*curveEditor, curveEditor->selectedBand, p.getSampleRate());
    curveEditor->newBandType = (float) peakNotchShape;

    if (auto* total = curveEditor->getTotalCurve())
    {
        auto& s = total->style;
        s.activeStroke = juce::Colour::greyLevel (0.8f).withSaturation (0.05f);
        s.activeStrokeType = juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        s.inactiveStroke = juce::Colours::black.withAlpha (0.5f);
        s.inactiveStrokeType = juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        s.activeFill = s.activeStroke.withAlpha (0.6f);
        s.inactiveFill = juce::Colours::transparentBlack;
    }

    juce::Array<std::function<float()>> inputs, outputs;

    for (int i = 0; i < juce::jlimit (0, 2, p.getMainBusNumInputChannels()); ++i)
        inputs.add ([&p, i] { return p.inputMeters[i].getLevel(); });

    for (int i = 0; i < juce::jlimit (0, 2, p.getMainBusNumOutputChannels()); ++i)
        outputs.add ([&p, i] { return p.outputMeters[i].getLevel(); });

    addMeters (inputs, outputs);

    for (auto* meters : { &inputGainMeters, &outputGainMeters })
        if (auto* last = meters->getLast())
            addGainMarks (*last);

    p.addSampleRateListener (this);

    juce::OwnedArray<BandButton> buttons;
    juce::OwnedArray<FloatingPanel> panels;

    for (int b = 0; b < EQ::numBands; ++b)
    {
        buttons.add (new BandEnableButton (p, p.getParameterIDText (EQ::bandParameterIndex (b, EQ::stateRole)), b + 1,
                                           getBandColour (b, EQ::numBands), selectedBand,
                                           [] (int state) { return state == bandRemoved ? bandOn : bandRemoved; }));
        panels.add (new BandsPopup (*this, p, b));
    }

    addButtonsAndPanels (std::make_unique<GlobalPopup> (*this, p), buttons, panels);
    setSize (700, 300);
}

EqualiserAudioProcessorEditor::~EqualiserAudioProcessorEditor()
{
    equaliser.removeSampleRateListener (this);
    bandPanels.clear();
    globalPanel.reset();
    releaseCurveEditor();
    curveEditor.reset();
}

void EqualiserAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (! isReadyForLayout())
        return;   // a layout while still being built (the title bar's)

    auto area = getContentArea();
    area.removeFromRight (5);

    for (int i = outputGainMeters.size(); --i >= 0;)
        outputGainMeters[i]->setBounds (area.removeFromRight (14).reduced (2, 10));

    if (gainMarks.size() == 2)
        gainMarks[1]->setBounds (area.removeFromRight (25));

    area.removeFromRight (5);
    area.removeFromLeft (5);

    for (auto* m : inputGainMeters)
        m->setBounds (area.removeFromLeft (14).reduced (2, 10));

    if (gainMarks.size() > 0 && inputGainMeters.size() > 0)
        gainMarks[0]->setBounds (area.removeFromLeft (25));

    area.removeFromLeft (5);
    layoutDisplay (area, 156, { 288, 90 }, true);
}

} // namespace fervaline
