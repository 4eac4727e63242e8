/*
 * Handles the new-plug-in button from press to release. The base class's gesture is shaped by the
 * overrides here: isFarEnoughToDrag decides when a drag begins, createDragDescription supplies
 * what it carries, dragStarting and dragEnded look after the mixer area through the shared
 * shownMixerArea flag, and clickedWithoutDrag takes the remaining presses. No plug-in exists
 * during the drag; one is chosen when a drop target calls getFilter with allowCopy set.
 */
#include "NewFilterGenerator.h"
#include "StripWindow.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/ChoosePluginFromMenu.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_TempoRemapSettings.h>

#include <cmath>

NewFilterGenerator::NewFilterGenerator()
    : DragToCreateButton ("newPlugin",
                          TRANS ("Drag this onto the outputs of the track where you want to create a new plugin. Right click to show the plugin selector")
                            + "$newfiltergenerator",
                          TRANS ("To create a new filter, drag this button onto a track's outputs or an audio clip. Right click to show the plugin selector"))
{
}

NewFilterGenerator::~NewFilterGenerator() = default;

juce::var NewFilterGenerator::createDragDescription()
{
    // The var holds a counted reference, so the drag source lives as long as some copy of the
    // description does.
    return juce::var (new NewFilterDragSource());
}

bool NewFilterGenerator::isFarEnoughToDrag (const juce::MouseEvent& e) const
{
    const auto offset = e.getOffsetFromDragStart();
    // The straight-line distance is rounded before the test: an offset of (2, 2) is 2.83, rounds
    // to 3 and starts the drag, while (2, 1) is 2.24, rounds to 2 and does not.
    return juce::roundToInt (std::hypot ((double) offset.x, (double) offset.y)) >= pluginDragThreshold;
}

void NewFilterGenerator::dragStarting()
{
    // The connectors live in the mixer area, so it has to be on screen for the drop.
    if (auto* window = StripWindow::findFor (this))
    {
        auto& view = window->getEditViewState();

        if (! view.filtersVisible.get())
        {
            view.filtersVisible = true;
            shownMixerArea = true;
        }
    }
}

void NewFilterGenerator::dragEnded()
{
    if (shownMixerArea)
        if (auto* window = StripWindow::findFor (this))
            window->getEditViewState().filtersVisible = false;

    // Cleared even when no window was found, so the next drag does not hide an area it did not
    // show.
    shownMixerArea = false;
}

void NewFilterGenerator::clickedWithoutDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown())
    {
        if (auto* window = StripWindow::findFor (this))
            window->showPluginSelector (true);

        return;
    }

    DragToCreateButton::clickedWithoutDrag (e);
}

juce::MouseCursor NewFilterGenerator::getMouseCursor()
{
    return getDragCursor (*this);
}

juce::MouseCursor NewFilterGenerator::getDragCursor (juce::Component& c)
{
    // The description belongs to the container and not to c, so a copying drag begun by another
    // component in the same container also gives the copy cursor.
    if (c.isShowing())
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&c))
            if (auto* source = FilterDragSource::fromDescription (container->getCurrentDragDescription()))
                if (source->isCopying())
                    return juce::MouseCursor::CopyingCursor;

    return juce::MouseCursor::DraggingHandCursor;
}

void NewFilterGenerator::paint (juce::Graphics& g)
{
    // An empty plug-in block over a tinted ground, with the plus sign.
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (containerBackground.contrasting (0.1f));
    g.fillRoundedRectangle (area, 3.0f);

    auto block = getLocalBounds().toFloat().reduced (8.0f).withTrimmedRight (3.0f);

    // The insets take 19 pixels of width and 16 of height, so a button no larger than that in
    // either direction shows only its ground.
    if (block.isEmpty())
        return;

    g.setColour (textColour.withAlpha (0.35f));
    g.drawRoundedRectangle (block, 2.0f, 1.0f);

    auto plus = createPlusSign();
    g.setColour (textColour.withAlpha (0.6f));
    // The inset is 15% of the block's height on each side, 3 pixels for a height of 20, and the
    // plus keeps its proportions.
    g.fillPath (plus, plus.getTransformToScaleToFit (block.reduced (block.getHeight() * 0.15f), true));
}

//==============================================================================
fervaline_engine::AudioFilter::Ptr NewFilterGenerator::NewFilterDragSource::getFilter (fervaline_engine::Edit& edit, int kind, bool allowCopy)
{
    // Connectors call getFilter without allowCopy just to see what a drag carries, as
    // OutputConnectorComponent::isInterestedInDragSource does. Returning null here keeps the
    // chooser from opening while the drag is still moving.
    if (! allowCopy)
        return {};

    auto filter = choosePluginFromMenu (edit, kind);

    // The flag is only ever switched on here; with the option off, the plug-in keeps the value it
    // came with.
    if (filter != nullptr && fervaline_engine::getTempoRemapSettings().get (fervaline_engine::TempoRemapSettings::Option::pluginAutomation))
        filter->remapOnTempoChange = true;

    return filter;
}
