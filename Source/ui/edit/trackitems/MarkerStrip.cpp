/*
 * Shows a marker's number and name, and lets a small button switch its sync type. The strip's
 * width decides in resized whether the button shows; getTextX follows that and getTextLines places
 * the text by it, so painting relies on the layout being done first. The button finds its strip
 * through its parents, for the text colour when painting and for the view and selection it needs
 * on a click.
 */
#include "MarkerStrip.h"
#include "MarkerStripButtons.h"

#include "../../ColourVariables.h"
#include "../../PredefinedGraphics.h"
#include "../../RenderingHelpers.h"

#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

MarkerStrip::MarkerStrip (MarkerClip& m, SelectionManager& sm)
    : StripComponent (m, sm), marker (&m)
{
    toggleSyncButton = std::make_unique<ToggleSyncButton> (m);
    addAndMakeVisible (*toggleSyncButton);
}

MarkerStrip::~MarkerStrip()
{
    // StripComponent's destructor deletes the children it still has: the button goes first.
    toggleSyncButton = nullptr;
}

// Contrast is worked out against the marker's palette colour laid at 30% over the default track
// colour.
juce::Colour MarkerStrip::getTextColour() const
{
    auto background = defaultTrackColour.overlaidWith (quantiseToPaletteColour (marker->getColour()).withAlpha (0.3f));
    return contrastingTextColour (background, 0.8f);
}

// With the button at x 1 and 15 wide, the text starts at 20.
int MarkerStrip::getTextX() const
{
    return toggleSyncButton->isVisible() ? toggleSyncButton->getRight() + 4 : 4;
}

juce::String MarkerStrip::getTooltip()
{
    // The suffix stays outside TRANS, so it is the same in every language.
    return TRANS ("Click to select this marker; hold down shift/ctrl/alt to select multiple markers") + "$markerclip";
}

void MarkerStrip::showButtons()
{
    // A bar that already exists is kept, so repeated calls make no second one.
    if (getButtons() == nullptr)
        setButtons (new MarkerStripButtons (marker, this));
}

void MarkerStrip::resized()
{
    StripComponent::resized();

    if (auto* bar = getButtons())
        bar->setBounds (0, 0, getWidth(), juce::jmin (getHeight(), buttonBarHeight));

    toggleSyncButton->setVisible (getWidth() >= minWidthForSyncButton);
    toggleSyncButton->setBounds (1, 5, 15, 15);
}

void MarkerStrip::paint (juce::Graphics& g)
{
    TrackItemComponent::paint (g);

    g.setColour (getTextColour());
    g.setFont (g.getCurrentFont().withHeight (13.0f));

    for (auto& line : getTextLines())
        g.drawSingleLineText (line.text, line.x, line.baseline);
}

std::vector<MarkerStrip::TextLine> MarkerStrip::getTextLines() const
{
    const auto number = juce::String (marker->getMarkerID());

    // At a height of 60 the name sits at baseline 56, below the button, so it can start at x 4;
    // the number stays beside the button.
    if (getHeight() >= minHeightForTwoLines)
        return { { marker->getName(), 4, juce::jmax (getHeight() - 4, 11) }, { number, getTextX(), 32 } };

    return { { number + " " + marker->getName(), getTextX(), 32 } };
}

//==============================================================================
MarkerStrip::ToggleSyncButton::ToggleSyncButton (MarkerClip& m)
    : juce::Button ({}), marker (m)
{
    setWantsKeyboardFocus (false);
    setTooltip (TRANS ("Click to toggle this marker's type"));
}

void MarkerStrip::ToggleSyncButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    g.setColour (juce::Colours::white.withAlpha (isMouseOver ? 0.5f : 0.25f));
    g.fillRect (getLocalBounds());

    auto& graphics = PredefinedGraphics::getInstance();
    auto shape = marker.getSyncType() == Clip::syncBarsBeats ? graphics.syncType0Shape : graphics.syncShape;
    auto area = getLocalBounds().reduced (2).toFloat();

    // Outside a MarkerStrip the shape keeps the translucent white set above.
    if (auto* strip = findParentComponentOfClass<MarkerStrip>())
        g.setColour (strip->getTextColour().withAlpha (1.0f));

    g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
}

void MarkerStrip::ToggleSyncButton::clicked()
{
    auto* strip = findParentComponentOfClass<MarkerStrip>();
    auto* view = strip != nullptr ? strip->getEditViewState() : nullptr;

    // A null view also covers a missing strip, so strip can be used from here on.
    if (view == nullptr)
        return;

    marker.setSyncType (marker.getSyncType() == Clip::syncAbsolute ? Clip::syncBarsBeats : Clip::syncAbsolute, *view);
    strip->getSelectionManager().selectOnly (&marker);
}
