/*
 * Implements a gap that lets the mouse through except during a plug-in drag. hitTest decides
 * whether the component is found at all; itemDragEnter then asks the subclass and keeps the answer
 * in isDragOver, which controls the painting and whether itemDropped does anything. The drop only
 * fetches the plug-in or preset; changing the chain is left to the subclass's insertFilter.
 */
#include "FilterConnectorComponent.h"
#include "FilterDropTarget.h"
#include "sidebar/PresetDrags.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/FilterDragSource.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

FilterConnectorComponent::FilterConnectorComponent (Edit& e, Track* t)
    : track (t), edit (e)
{
    setVisible (true);
}

FilterConnectorComponent::~FilterConnectorComponent() = default;

bool FilterConnectorComponent::isPluginDragUnderWay (const juce::Component& c)
{
    if (! ApplicationServices::get().isMouseButtonDown())
        return false;

    // The lookup takes a non-const pointer but only walks up the parents, so the cast modifies
    // nothing.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (const_cast<juce::Component*> (&c));

    if (container == nullptr || ! container->isDragAndDropActive())
        return false;

    // A preset of plug-ins (a Search page row) lands where a plug-in would.
    const auto description = container->getCurrentDragDescription();
    return FilterDragSource::fromDescription (description) != nullptr || isPresetDragOfKind (description, PresetKind::plugins);
}

bool FilterConnectorComponent::hitTest (int, int)
{
    // The flag keeps the connector hittable until its own exit or drop clears it, even once the
    // mouse button is up.
    return isDragOver || isPluginDragUnderWay (*this);
}

void FilterConnectorComponent::paint (juce::Graphics& g)
{
    if (! isDragOver)
        return;

    const auto w = (float) getWidth();
    juce::ColourGradient gradient (juce::Colours::transparentBlack, 0.1f * w, 0.0f,
                                   juce::Colours::transparentBlack, 0.9f * w, 0.0f, false);
    // The 0.5 is a share of the gradient line, not a pixel: at a width of 60 the colour starts at
    // x = 6, peaks at 30 and is gone at 54.
    gradient.addColour (0.5, warning.withAlpha (0.7f));
    g.setGradientFill (gradient);
    g.fillAll();
}

bool FilterConnectorComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return FilterDragSource::fromDescription (details.description) != nullptr
        || isPresetDragOfKind (details.description, PresetKind::plugins);
}

void FilterConnectorComponent::itemDragEnter (const SourceDetails& details)
{
    AudioFilter::Ptr carried;

    if (auto* source = FilterDragSource::fromDescription (details.description))
        carried = source->getFilter (edit, 0, false);

    // A preset has no single plug-in to ask about, so carried stays null and the gap lights up
    // without canAcceptFilter.
    isDragOver = carried == nullptr || canAcceptFilter (carried.get());
    repaint();
}

void FilterConnectorComponent::itemDragExit (const SourceDetails&)
{
    isDragOver = false;
    repaint();
}

void FilterConnectorComponent::itemDropped (const SourceDetails& details)
{
    // JUCE delivers the drop even if canAcceptFilter refused on entry, as isInterestedInDragSource
    // doesn't ask it; the unset flag is what turns it down.
    if (! isDragOver)
        return;

    edit.startUndoTransactionTimer();
    isDragOver = false;
    repaint();

    if (auto* source = FilterDragSource::fromDescription (details.description))
    {
        juce::ReferenceCountedObjectPtr<FilterDragSource> keep (source);

        FilterDragSource::runDrop (*this, *source, [this, keep]
        {
            // A null answer ends the drop with the chain untouched.
            if (auto filter = keep->getFilter (edit, 0, true))
                insertFilter (filter, true);
        });
    }
    else if (auto preset = getPresetFromDrag (details.description); preset.isValid())
    {
        FilterDropTarget target (edit);
        target.setOtherHolder (this);
        target.presetDropped (preset);
    }
}
