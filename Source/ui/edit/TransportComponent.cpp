/*
 * Builds the panel's children and places them on a grid computed from the panel's own size.
 * resized hands each existing child its cell, and a child can ask getTransportGridCell for cells
 * of the same grid to place its own children. The level meter depends on a playback context, so it
 * can be made or replaced after construction, while the other optional children are decided once,
 * in the constructor.
 */
#include "TransportComponent.h"
#include "CurrentTimeDisplay.h"
#include "MasterFilterChainComponent.h"
#include "MasterLevelMeter.h"
#include "MasterVolumeHolder.h"
#include "ModeButtons.h"
#include "TempoReadout.h"
#include "TransportButtons.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/FramedComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

TransportComponent::TransportComponent (fervaline_engine::EditViewState& vs, fervaline_engine::TransportControl& tc,
                                        fervaline_engine::SelectionManager* sm, bool withTransportControls)
    : viewState (vs), transport (tc), selection (sm)
{
    timeDisplay = std::make_unique<CurrentTimeDisplay> (viewState, transport);
    addAndMakeVisible (timeDisplay.get());

    masterVolume = std::make_unique<MasterVolumeHolder> (viewState.edit);
    addAndMakeVisible (masterVolume.get());

    meterFrame = std::make_unique<FramedComponent>();
    addAndMakeVisible (meterFrame.get());

    if (withTransportControls)
    {
        transportButtons = std::make_unique<TransportButtons> (viewState.edit, transport);
        modeButtons = std::make_unique<ModeButtons> (viewState, transport, ModeButtons::ButtonCreator());
        tempoReadout = std::make_unique<TempoReadout> (viewState);
        addAndMakeVisible (transportButtons.get());
        addAndMakeVisible (modeButtons.get());
        addAndMakeVisible (tempoReadout.get());
    }

    // Without a selection manager (a panel shown alone) there is no chain to select in.
    if (selection != nullptr)
    {
        auto chain = std::make_unique<MasterFilterChainComponent> (viewState.edit, *selection);
        chain->rebuild();
        addAndMakeVisible (*chain);
        // Kept through its base class, so rebuildMasterChain has to cast; the first rebuild needs
        // the concrete type and therefore comes before the move.
        masterChain = std::move (chain);
    }

    // Comes last because it needs meterFrame and ends by laying out the children made above.
    // Without a playback context the frame stays empty.
    createMasterLevelMeter();
}

void TransportComponent::rebuildMasterChain()
{
    // The cast also gives null when there is no chain, and then nothing happens.
    if (auto* chain = dynamic_cast<MasterFilterChainComponent*> (masterChain.get()))
        chain->rebuild();
}

TransportComponent::~TransportComponent()
{
    // A repaint still pending could otherwise reach handleAsyncUpdate when masterVolume is already
    // gone.
    cancelPendingUpdate();
}

//==============================================================================
void TransportComponent::showFormat (CurrentTimeDisplay& display, int format)
{
    if ((int) display.getTimeFormat() == format)
        return;

    display.setTimeFormat ((fervaline_engine::TimeDisplayFormat) format);
    display.resized();
    display.repaint();
}

void TransportComponent::updateTimecodeFormat()
{
    showFormat (*timeDisplay, (int) viewState.edit.getTimecodeFormat());
}

void TransportComponent::createMasterLevelMeter()
{
    auto* context = transport.getCurrentPlaybackContext();

    if (context == nullptr)
        return;

    // The frame has to let go of the old meter before the assignment below deletes it.
    meterFrame->setContentComponent (nullptr);
    levelMeter = std::make_unique<MasterLevelMeter> (context->getLevelMeasurer());
    meterFrame->setContentComponent (levelMeter.get(), 2);
    resized();
}

void TransportComponent::selectMasterVolume()
{
    if (auto* manager = fervaline_engine::SelectionManager::findSelectionManager (this))
        manager->selectOnly (masterVolume.get());
}

void TransportComponent::handleAsyncUpdate()
{
    masterVolume->getControl().repaint();
}

//==============================================================================
juce::Rectangle<int> TransportComponent::getTransportGridCell (juce::Component& parent, int column, int row,
                                                               int numColumns, int numRows, int gridColumns,
                                                               int gap, int topTrim, int bottomTrim)
{
    // parent itself is tried first, since the search below begins one level above it.
    auto* owner = dynamic_cast<TransportComponent*> (&parent);

    if (owner == nullptr)
        owner = parent.findParentComponentOfClass<TransportComponent>();

    if (owner == nullptr || gridColumns <= 0)
        return {};

    // Half the gap is taken off the side margin because each cell gives up that half again below:
    // with a gap of 4 the area is inset by 4 and the cell by 2, so the outer margin stays 6.
    const auto area = owner->getLocalBounds().reduced (6 - gap / 2, 6);
    const auto rowHeight = (float) area.getHeight() / 9.0f;
    const auto columnWidth = (float) area.getWidth() / (float) gridColumns;

    // Rounds the edges, not the sizes, so that neighbours meet exactly: in an area 100 high a row
    // is 11.1, row 4 runs from 44 to 56 and row 5 starts at 56.
    const auto top = juce::roundToInt ((float) row * rowHeight);
    const auto bottom = juce::roundToInt ((float) (row + numRows) * rowHeight);
    const auto left = juce::roundToInt ((float) column * columnWidth);
    const auto right = juce::roundToInt ((float) (column + numColumns) * columnWidth);

    juce::Rectangle<int> cell (area.getX() + left, area.getY() + top, right - left, bottom - top);
    cell.removeFromTop (topTrim);
    cell.removeFromBottom (bottomTrim);
    cell.removeFromLeft (gap / 2);
    cell.removeFromRight (gap / 2);

    // Up to here the cell is in the panel's coordinates. The conversion uses parent's current
    // position, so parent has to be placed before it lays out its own children.
    if (owner != &parent)
        cell = parent.getLocalArea (owner, cell);

    return cell;
}

//==============================================================================
void TransportComponent::paint (juce::Graphics& g)
{
    // Without a matching look-and-feel no box is drawn.
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawPanelBox (g, getLocalBounds());
}

void TransportComponent::resized()
{
    struct Cell { juce::Component* child; int gridColumns, column, row, columns, rows, gap, topTrim, bottomTrim; };

    // The top three rows use 6 columns, the rest 13. Below them the chain takes columns 0-10 of
    // rows 3-4, the mode buttons 0-7 and the master volume 8-10 of rows 5-8, and the meter 11-12
    // of rows 3-8.
    const Cell cells[] = { { tempoReadout.get(),     6,  0, 0, 3,  1, 0, 0, 0 },
                           { timeDisplay.get(),      6,  3, 0, 3,  1, 0, 0, 0 },
                           { transportButtons.get(), 6,  0, 1, 6,  2, 0, 0, 0 },
                           { masterChain.get(),      13, 0, 3, 11, 2, 4, 2, 2 },
                           { modeButtons.get(),      13, 0, 5, 8,  4, 0, 0, 0 },
                           { meterFrame.get(),       13, 11, 3, 2, 6, 4, 2, 0 },
                           { masterVolume.get(),     13, 8, 5, 3,  4, 4, 0, 0 } };

    for (auto& c : cells)
        if (c.child != nullptr)
            c.child->setBounds (getTransportGridCell (*this, c.column, c.row, c.columns, c.rows,
                                                      c.gridColumns, c.gap, c.topTrim, c.bottomTrim));

}
