/*
 * Builds and lays out one mixer strip on rows the holder has computed, so the holder's layout must
 * be current before resized runs here. updateMeter points both meters at the track's measurer, and
 * updateBigMeter calls it again after creating the large one. The name becomes glyphs in resized
 * and is only drawn in paint, which is why a new name needs a layout as well as a repaint.
 */
#include "FaderComponent.h"
#include "FaderComponentHolder.h"
#include "MixerViewState.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/RenderingHelpers.h"

#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>

using namespace fervaline_engine;

FaderComponent::FaderComponent (FaderComponentHolder& h, AudioTrack& t)
    : holder (h), viewState (h.getViewState()), track (&t), name (t.getName()),
      muteSolo (t), volPan (t)
{
    addAndMakeVisible (meterFrame);
    addAndMakeVisible (muteSolo);
    addAndMakeVisible (volPan);

    updateMeter();
    updateBigMeter();
}

FaderComponent::~FaderComponent()
{
    meterFrame.setContentComponent (nullptr, 4, true);
}

void FaderComponent::updateMeter()
{
    auto* levelMeter = track->getPluginList().getLevelMeterFilter();

    if (levelMeter == nullptr)
        return;

    auto& measurer = levelMeter->getMeasurer();

    // Comes before the early return below: a large meter just made needs the measurer even when
    // the small one is already on it.
    if (bigMeter != nullptr)
        bigMeter->setMeasurer (measurer);

    if (meter != nullptr && meter->getMeasurer() == &measurer)
        return;

    auto newMeter = std::make_unique<LevelMeterComponent> (measurer, juce::String(), true);
    newMeter->setBackgroundColour (meterBackground);
    // The frame gets the new meter while the old one still exists; the assignment below then
    // deletes the old one.
    meterFrame.setContentComponent (newMeter.get(), 4, true);
    meter = std::move (newMeter);
}

void FaderComponent::updatePlugins()
{
    updateMeter();
    volPan.update();
}

void FaderComponent::updateBigMeter()
{
    if (! viewState.areBigMetersVisible())
    {
        bigMeter = nullptr;
    }
    else if (bigMeter == nullptr)
    {
        bigMeter = std::make_unique<FaderBigMeter>();
        addAndMakeVisible (*bigMeter);
        updateMeter();
    }

    resized();
}

void FaderComponent::updateName()
{
    auto newName = track->getName();

    if (newName == name)
        return;

    // resized replaces nameArea, so the old one is kept to wipe the end of a longer previous name.
    const auto oldArea = nameArea;
    name = newName;
    resized();
    repaint (oldArea.getUnion (nameArea));
}

void FaderComponent::updateMuteSolo()
{
    muteSolo.updateMuteSoloState();
    muteSolo.repaint();
}

juce::Colour FaderComponent::getBackgroundColour()
{
    const auto trackColour = getTrackColourWithSurfaceHighlight (*track);

    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        return lookAndFeel->getFaderBackgroundColour (trackColour);

    return trackColour;
}

//==============================================================================
void FaderComponent::resized()
{
    const auto& layout = holder.getLayout();

    nameGlyphs.clear();
    nameArea = {};
    const auto nameBox = juce::Rectangle<int> (0, layout.nameRow.getStart(), getWidth(), layout.nameRow.getLength()).reduced (4);

    // A strip needs at least 29 pixels to show its name: 4 go at each side and more than 20 must
    // remain.
    if (nameBox.getWidth() > 20)
    {
        const juce::Font font (16.0f * LookAndFeelInstances::getBuiltInTypefaceScale());
        nameGlyphs.addFittedText (font, name, (float) nameBox.getX(), (float) nameBox.getY(),
                                  (float) nameBox.getWidth(), (float) nameBox.getHeight(),
                                  juce::Justification (9), 1, 0.0f);
        nameArea = nameGlyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer();
    }

    if (bigMeter != nullptr)
        bigMeter->setBounds (0, layout.bigMeterRow.getStart(), getWidth(), layout.bigMeterRow.getLength());

    auto r = getLocalBounds().withTrimmedTop (layout.bigMeterRow.getEnd());
    meterFrame.setBounds (r.removeFromLeft (r.getWidth() / 2).reduced (4));
    muteSolo.setBounds (r.removeFromTop (2 * r.getWidth()).withTrimmedRight (4).withTrimmedTop (4));

    auto volPanArea = r.reduced (4);
    // withLeft keeps the right edge, so the control grows 5 pixels leftwards: in a strip 80 wide
    // it spans 39 to 76, still clear of the meter frame, which ends at 36.
    volPan.setBounds (volPanArea.withLeft (volPanArea.getX() - 5));
}

void FaderComponent::paint (juce::Graphics& g)
{
    g.setColour (background);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (getBackgroundColour());
    g.fillRect (getLocalBounds().reduced (1));

    // nameArea is empty when the strip is too narrow for a name; the clip test skips the glyphs
    // when only other parts repaint.
    if (! nameArea.isEmpty() && g.clipRegionIntersects (nameArea))
    {
        g.setColour (textColour);
        nameGlyphs.draw (g);
    }
}

void FaderComponent::lookAndFeelChanged()
{
    // The large meter gets its colour in its own lookAndFeelChanged.
    if (meter != nullptr)
        meter->setBackgroundColour (meterBackground);
}
