#include "FilterComponent.h"
#include "VSTFilterComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

//==============================================================================
FilterComponent::FilterComponent (AudioFilter& f, SelectionManager& sm)
    : SelectableComponent (&f, sm), AudioFilterComponent (&f), filter (&f)
{
    shownName = filter->getName();
    setName (shownName);
    drawnDisabled = ! filter->isEnabled();
}

FilterComponent::~FilterComponent() = default;

juce::Rectangle<int> FilterComponent::getNameArea() const
{
    const int y = juce::roundToInt (getHeight() * 0.05) + 2;
    return { 9, y, getWidth() - 18, getHeight() - 2 * y };
}

void FilterComponent::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    shapePath.clear();
    shapePath.startNewSubPath (w - 5.0f, h / 2.0f);
    shapePath.lineTo (w - 8.0f, 2.0f);
    shapePath.lineTo (2.0f, 2.0f);
    shapePath.lineTo (5.0f, h / 2.0f);
    shapePath.lineTo (2.0f, h - 2.0f);
    shapePath.lineTo (w - 8.0f, h - 2.0f);
    shapePath.closeSubPath();

    outlinePath.clear();
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outlinePath, shapePath);

    auto mark = getNameArea().toFloat().reduced (2.0f).translated (-2.0f, 0.0f);
    juce::Path cross;
    cross.addLineSegment ({ mark.getTopLeft(), mark.getBottomRight() }, 0.0f);
    cross.addLineSegment ({ mark.getBottomLeft(), mark.getTopRight() }, 0.0f);
    disabledMarkPath.clear();
    juce::PathStrokeType (3.0f).createStrokedPath (disabledMarkPath, cross);
}

void FilterComponent::paint (juce::Graphics& g)
{
    if (filter == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    drawnDisabled = ! filter->isEnabled();

    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawRaisedShape (g, shapePath, outlinePath, filterSlotBackground);
    else
    {
        g.setColour (filterSlotBackground);
        g.fillPath (shapePath);
    }

    if (getHeight() >= 16)
    {
        g.setColour (textColour.withMultipliedAlpha (drawnDisabled ? 0.5f : 1.0f));
        g.setFont (juce::Font (12.0f));
        g.drawFittedText (shownName, getNameArea(), juce::Justification::centred,
                          juce::jmax (1, getNameArea().getHeight() / 12), 0.8f);
    }

    if (drawnDisabled)
    {
        g.setColour (muteButton.withAlpha (0.6f));
        g.fillPath (disabledMarkPath);
    }

    if (isShownSelected())
    {
        g.setColour (red);
        g.strokePath (shapePath, juce::PathStrokeType (2.0f));
    }
}

bool FilterComponent::hitTest (int x, int y)
{
    // Corners outside the arrow reach the component behind; a frozen plug-in takes no clicks.
    return filter != nullptr && ! filter->isFrozen()
        && shapePath.contains ((float) x, (float) y, 1.0f);
}

juce::MouseCursor FilterComponent::getMouseCursor()
{
    return juce::MouseCursor::DraggingHandCursor;
}

juce::String FilterComponent::getTooltip()
{
    return filter != nullptr ? filter->getHelpTextKey() : juce::String();
}

void FilterComponent::changeToSelectable()
{
    if (filter == nullptr)
        return;

    auto name = filter->getName();

    if (name != shownName || drawnDisabled == filter->isEnabled())
    {
        shownName = name;
        setName (name);
        repaint();
    }
}

//==============================================================================
void FilterComponent::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
}

void FilterComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || dragStarted || filter == nullptr)
        return;

    juce::Thread::yield();

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr || container->isDragAndDropActive()
         || e.getDistanceFromDragStart() < dragThreshold || ! filter->isMovable())
        return;

    dragStarted = true;
    juce::ReferenceCountedObjectPtr<DragSource> source (new DragSource (*this));
    source->startDragging (this);
}

void FilterComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    if (! e.mouseWasDraggedSinceMouseDown() && ! dragStarted)
        userPressedMouse (e);

    dragStarted = false;
}

//==============================================================================
FilterComponent::DragSource::DragSource (FilterComponent& b)
    : block (&b), filter (b.getFilter())
{
    if (filter != nullptr)
        filter->flushStateToValueTree();
}

bool FilterComponent::DragSource::isCopying()
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
}

AudioFilter::Ptr FilterComponent::DragSource::getFilter (Edit& edit, int, bool allowCopy)
{
    // A plug-in deleted since the drag began is not brought back by its drop.
    if (filter == nullptr || ! filter->state.getParent().isValid())
        return {};

    if (! allowCopy || ! isCopying())
        return filter;

    auto copy = filter->state.createCopy();
    FilterManager::assignNewIDsToFilterTree (copy, nullptr);
    return edit.getPluginCache().getOrCreateFilterFor (copy);
}

//==============================================================================
std::unique_ptr<FilterComponent> createFilterComponent (AudioFilter& filter, SelectionManager& selectionManager)
{
    if (auto* hosted = dynamic_cast<VSTPlugin*> (&filter))
        return std::make_unique<VSTFilterComponent> (*hosted, selectionManager);

    return std::make_unique<FilterComponent> (filter, selectionManager);
}
