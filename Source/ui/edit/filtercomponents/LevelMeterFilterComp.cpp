/*
 * Puts a level meter into a plug-in's block and joins the two menus. The meter sits in a frame
 * that resized() centres in the text area, after the base class has done its own layout. Most
 * overrides run the base version first and then do the meter's part; the two menu methods serve
 * the meter before the block.
 */
#include "LevelMeterFilterComp.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/BlockColours.h"

#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>

using namespace fervaline_engine;

LevelMeterFilterComp::LevelMeterFilterComp (LevelMeterFilter& f, SelectionManager& sm)
    : FilterComponent (f, sm, &levelMeterBlockColour, true),
      meter (f.getMeasurer(), TRANS ("Level Meter") + "$levelmeterplugin", true)
{
    meter.setBackgroundColour (meterBackground);
    // Presses on the frame and the meter in it fall through, so the block itself receives them.
    frame.setInterceptsMouseClicks (false, false);
    frame.setContentComponent (&meter, 2, true);
    addAndMakeVisible (frame);
}

LevelMeterFilterComp::~LevelMeterFilterComp() = default;

int LevelMeterFilterComp::meterWidthFor (int textAreaWidth)
{
    // A width of 50 gives 24, which the lowest bit makes 25; a width of 20 gives 18 and so 19.
    return juce::jmin (textAreaWidth - 2, 24) | 1;
}

void LevelMeterFilterComp::resized()
{
    FilterComponent::resized();
    auto text = getTextArea();
    const int n = meterWidthFor (text.getWidth());
    frame.setBounds (text.getX() + (text.getWidth() - n) / 2, text.getY(), n, text.getHeight());
}

void LevelMeterFilterComp::lookAndFeelChanged()
{
    FilterComponent::lookAndFeelChanged();
    meter.setBackgroundColour (meterBackground);
}

void LevelMeterFilterComp::objectChanged()
{
    FilterComponent::objectChanged();
    repaint();
}

void LevelMeterFilterComp::showContextMenu (juce::PopupMenu& menu)
{
    meter.addModeMenuItems (menu);
    addSeparatorIfNeeded (menu);
    FilterComponent::showContextMenu (menu);
}

void LevelMeterFilterComp::performMenuItem (int itemID)
{
    // The meter's ids lie apart from the block's; each takes only its own.
    meter.handleModeMenuResult (itemID);
    FilterComponent::performMenuItem (itemID);
}
