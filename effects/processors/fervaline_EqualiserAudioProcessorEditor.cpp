/*
 * Builds the equaliser's window around a curve display that draws the bands and writes the user's
 * edits back to the parameters. A parameter change marks the solo region stale and posts an
 * update; that update refreshes the solo flag and repaints, and paint then reads the region again.
 * Menu choices go the other way, through parameter bindings into the parameter state. The curve
 * editor refers to the processor and to the filter collection of the outer editor, so both must
 * outlive it.
 */
#include "fervaline_EqualiserAudioProcessorEditor.h"

namespace fervaline
{

using EQ = EqualiserAudioProcessor;

namespace
{
    constexpr int soloUpdateId = 1;
}

//==============================================================================
EQMultipleFilterEditor::EQMultipleFilterEditor (EQ& p, FilterCollectionBase& c, const juce::Array<BandDescription>& bands)
    : MultipleFilterEditor (p, c, bands, true),
      equaliser (p),
      collection (c),
      solo (p.getParameterState(), "soloBand")
{
    // Gain and slope are not collected: the solo region follows from a band's frequency, Q and
    // shape alone.
    for (auto& d : bands)
    {
        stateIDs.add (d.enabledID);
        triggerIDs.addArray ({ d.typeID, d.frequencyID, d.qID });
    }

    triggerIDs.add (p.getParameterIDText (EQ::soloBandIndex));
    listenedIDs.addArray (stateIDs);
    listenedIDs.addArray (triggerIDs);
    // Leaves one entry per id, so each registration below is matched by one removal in the
    // destructor.
    listenedIDs.removeDuplicates (false);

    for (auto& id : listenedIDs)
        p.getParameterState().addParameterListener (id, this);

    // Read directly, because the update function runs only after a parameter has changed.
    soloActive = soloBand() != -1;

    // The stale flag is raised again here, so a paint that fell between the change and this call
    // cannot leave an old region on display.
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
    // The band number is held as a float, so it is rounded rather than truncated; -1 stands for no
    // solo.
    return (int) std::nearbyint (valueOf (solo));
}

void EQMultipleFilterEditor::parameterChanged (const juce::String& id, float)
{
    // Only an atomic flag and a posted call are used here, since a component must not be repainted
    // from an arbitrary thread.
    if (triggerIDs.contains (id))
    {
        soloRangeStale = true;
        asyncCaller.updateAsync (soloUpdateId);
    }
}

void EQMultipleFilterEditor::toggleSolo (int band)
{
    // One parameter holds the soloed band, so soloing band 2 while band 0 is soloed moves the
    // solo, and soloing band 2 again writes -1.
    solo.setValue (soloBand() == band ? -1.0f : (float) band);
}

juce::PopupMenu EQMultipleFilterEditor::createBandMenu (int band) const
{
    juce::PopupMenu menu;
    auto* b = getBand (band);

    if (b == nullptr)
        return menu;

    const auto shape = (int) std::nearbyint (valueOf (b->type));
    addBandStateItem (menu, *b);
    juce::PopupMenu shapes;

    // Shape i gets item id 5 + i, giving 5 to 11 for the seven shapes, clear of 4 for Solo. Peak
    // Notch is shape 2, so its id is 7, and handleBandMenuResult turns 7 back into 2. A new shape
    // needs the upper limit there raised too.
    for (int i = 0; i < getEqualiserShapeNames().size(); ++i)
        shapes.addItem (5 + i, juce::translate (getEqualiserShapeNames()[i]), true, shape == i);

    menu.addSubMenu (juce::translate ("Shape"), shapes);
    menu.addItem (4, juce::translate ("Solo"), true, soloBand() == band);
    addBandRemoveItem (menu);
    return menu;
}

void EQMultipleFilterEditor::handleBandMenuResult (int band, int result)
{
    auto* b = getBand (band);

    // The state and remove items are tried first; a result they accept goes no further. A result
    // of 0 matches neither branch below.
    if (b == nullptr || applyBandStateResult (*b, result))
        return;

    if (result == 4)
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
    // Brings the filters up to date before the curves are drawn from them.
    collection.updateFiltersIfNeeded();
    paintCurves (g);

    if (soloActive)
    {
        // The flag is cleared before the region is read, so a change arriving during the read sets
        // it again and is not lost.
        if (soloRangeStale.exchange (false))
            soloDisplayRange = equaliser.getSoloDisplayRange();

        auto [low, high] = soloDisplayRange;

        // Equal edges, such as the (0, 0) given without a solo, leave nothing to shade.
        if (low != high)
        {
            const auto x1 = getScale().frequencyToX (low), x2 = getScale().frequencyToX (high);
            const auto area = juce::Rectangle<float>::leftTopRightBottom (x1, 0.0f, x2, (float) getHeight())
                                  .getIntersection (getLocalBounds().toFloat());
            g.setColour (soloColour);
            g.fillRect (area);
            g.setColour (soloColour.withMultipliedAlpha (0.5f));
            // Each edge line is one pixel wide and centred on its frequency: an edge at x = 100
            // covers 99.5 to 100.5.
            g.fillRect (juce::Rectangle<float> (x1 - 0.5f, 0.0f, 1.0f, (float) getHeight()));
            g.fillRect (juce::Rectangle<float> (x2 - 0.5f, 0.0f, 1.0f, (float) getHeight()));
        }
    }

    paintHandles (g);   // above the shading
}

//==============================================================================
/** A band's floating panel, its box the band's shape. */
class EqualiserAudioProcessorEditor::BandsPopup  : public BandPanel
{
public:
    BandsPopup (EqualiserAudioProcessorEditor& e, EQ& p, int b)
        : BandPanel (e, p, b,
                     { EQ::bandParameterIndex (b, EQ::frequencyRole), EQ::bandParameterIndex (b, EQ::gainRole), EQ::bandParameterIndex (b, EQ::slopeRole) },
                     { EQ::bandParameterIndex (b, EQ::frequencyRole), EQ::bandParameterIndex (b, EQ::gainRole), EQ::bandParameterIndex (b, EQ::qRole) })
    {
        const auto shapeIndex = EQ::bandParameterIndex (b, EQ::shapeRole);
        auto attached = p.createAttachedComboBox (shapeIndex, getEqualiserShapeNames());
        // The pointer is taken before the move below, after which the pair may no longer hold the
        // box.
        auto* box = attached.first.get();
        e.addComboBoxControlTo (*this, shapeIndex, std::move (attached));
        addBox (*box, juce::translate ("Shape"));
    }
};

//==============================================================================
EqualiserAudioProcessorEditor::EqualiserAudioProcessorEditor (EQ& p)
    : BandDisplayEditor (p, p.preAnalyser, p.postAnalyser, EQ::analyserModeIndex),
      equaliser (p),
      filterCollection (p)
{
    curveEditor = std::make_unique<EQMultipleFilterEditor> (p, filterCollection,
                                                             describeBands (p, { lowPassShape, bandStopShape, highPassShape }));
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

    // There are two meters a side, so a wider bus shows its first two channels and a side without
    // channels shows none.
    addMeters (getMeterLevels (p.inputMeters, juce::jlimit (0, 2, p.getMainBusNumInputChannels())),
               getMeterLevels (p.outputMeters, juce::jlimit (0, 2, p.getMainBusNumOutputChannels())));

    // Marks go beside the last meter of a side that has one. Input comes first, which lets
    // resized() take gainMarks[1] as the output's.
    for (auto* meters : { &inputGainMeters, &outputGainMeters })
        if (auto* last = meters->getLast())
            addGainMarks (*last);

    p.addSampleRateListener (this);

    juce::StringArray stateIDs;

    for (int b = 0; b < EQ::numBands; ++b)
        stateIDs.add (p.getParameterIDText (EQ::bandParameterIndex (b, EQ::stateRole)));

    // A click brings a removed band back as on; a band that is on or off becomes removed.
    addButtonsAndPanels (stateIDs, [] (int state) { return state == bandRemoved ? bandOn : bandRemoved; },
                         [this, &p] (int b) { return new BandsPopup (*this, p, b); },
                         [this, &p] { return new GlobalPopup (*this, p, { EQ::outputGainIndex, EQ::soloGainIndex }, EQ::analyserModeIndex); });
    // Comes last because setting the size calls resized(), which places the meters and buttons
    // made above.
    setSize (700, 300);
}

EqualiserAudioProcessorEditor::~EqualiserAudioProcessorEditor()
{
    // Unregistered first, so a sample-rate change is not sent to an editor being torn down. The
    // curve editor goes last, while the filter collection it refers to still exists.
    equaliser.removeSampleRateListener (this);
    releasePanelsAndCurveEditor();
    curveEditor.reset();
}

void EqualiserAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (! isReadyForLayout())
        return;   // a layout while still being built (the title bar's)

    auto area = getContentArea();
    area.removeFromRight (5);

    // Slices are cut from the right, so counting down puts meter 0 to the left of meter 1. Each
    // slice is 14 wide and its meter 10, after 2 off either side.
    for (int i = outputGainMeters.size(); --i >= 0;)
        outputGainMeters[i]->setBounds (area.removeFromRight (14).reduced (2, 10));

    // With marks on one side only there is no second entry to place.
    if (gainMarks.size() == 2)
        gainMarks[1]->setBounds (area.removeFromRight (25));

    layoutInputMeters (area);
    // The display takes what the meters and marks have left, so it has to be laid out after them.
    layoutDisplay (area, 156, { 288, 90 }, true);
}

} // namespace fervaline
