/*
 * Frames a properties holder in a speech bubble with a close and a lock button laid over its top
 * right corner. The bubble and its outline are cached paths, rebuilt when the size or the arrow
 * tip changes, so painting just fills them. Key events are passed on to the key mappings instead
 * of being handled here.
 */
#include "DetailHolderWrapper.h"
#include "KeyMappingForwarding.h"
#include "ToggleShapeButton.h"
#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"
#include "ui/StandardButton.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

DetailHolderWrapper::DetailHolderWrapper (fervaline_engine::SelectionManager& selection)
    : holder (selection)
{
    addAndMakeVisible (holder);

    auto& graphics = PredefinedGraphics::getInstance();
    closeButton = std::make_unique<StandardButton> (TRANS ("Close"), new juce::Path (graphics.crossShape),
                                                    StandardButton::borderlessButton, TRANS ("Close this pane"), 0.8f);
    addAndMakeVisible (*closeButton);

    lockButton = std::make_unique<ToggleShapeButton> (graphics.propertiesUnlockedShape, graphics.propertiesLockedShape);
    lockButton->setTooltip (TRANS ("Stops the panel from closing automatically"));
    const bool locked = fervaline_engine::ApplicationServices::get().getUserSetting (lockSettingName, true);
    // Sets the starting state without telling listeners, as this is not a user's click.
    lockButton->setToggleState (locked, juce::dontSendNotification);
    addAndMakeVisible (*lockButton);

    // Takes the focus once shown, so that a click elsewhere moves it away (and closes the pane).
    setWantsKeyboardFocus (true);
    // Needs the lock button to exist, since it sets that button's colour.
    lookAndFeelChanged();
    rebuildBubble();
}

DetailHolderWrapper::~DetailHolderWrapper() = default;

void DetailHolderWrapper::lookAndFeelChanged()
{
    lockButton->setColour (EmptyShapeButton::shapeColourId, textColour);
}

void DetailHolderWrapper::resized()
{
    const auto area = border.subtractedFrom (getLocalBounds());
    holder.setBounds (area);

    // In a 300 x 400 pane the strip is 286 x 19 at (7, 7); the close button takes x 274 to 293,
    // and the lock, after a 4 pixel gap and its own inset, x 253 to 268.
    auto strip = area.withHeight (23).reduced (2);
    closeButton->setBounds (strip.removeFromRight (19));
    lockButton->setBounds (strip.withTrimmedRight (4).removeFromRight (19).reduced (2));

    rebuildBubble();
}

void DetailHolderWrapper::setArrowTip (float x, float y)
{
    const juce::Point<float> tip (x, y);

    if (tip == arrowTip)
        return;

    arrowTip = tip;
    rebuildBubble();
    repaint();
}

void DetailHolderWrapper::rebuildBubble()
{
    // The body stops 10 pixels above the bottom to leave room for the arrow. The holder's border
    // of 15 keeps the content 5 pixels inside that edge: at height 400 the body ends at 390 and
    // the holder at 385.
    const auto body = getLocalBounds().toFloat().withTrimmedBottom (10.0f);
    // Stretching the allowed area to include the tip lets the arrow reach a point outside the
    // body.
    const auto maximumArea = body.getUnion ({ arrowTip.x, arrowTip.y, 1.0f, 1.0f }).reduced (0.5f);

    bubble.clear();
    bubble.addBubble (body, maximumArea, arrowTip, 2.0f, 10.0f);

    outline.clear();
    juce::PathStrokeType (1.0f).createStrokedPath (outline, bubble);
}

void DetailHolderWrapper::paint (juce::Graphics& g)
{
    g.setColour (containerBackground.withAlpha (0.9f));
    g.fillPath (bubble);
    g.setColour (textColour.withAlpha (0.5f));
    g.fillPath (outline);
}

bool DetailHolderWrapper::keyPressed (const juce::KeyPress& key)
{
    return forwardKeyPressToMappings (key, this);
}

bool DetailHolderWrapper::keyStateChanged (bool isKeyDown)
{
    return forwardKeyStateToMappings (isKeyDown, this);
}
