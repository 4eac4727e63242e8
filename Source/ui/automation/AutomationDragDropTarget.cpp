/*
 * Follows one drag over the control: entering and leaving set the hover flag, and a drop clears
 * it, then hands the chosen parameter to the source.
 */
#include "AutomationDragDropTarget.h"

bool AutomationDragDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == dragDescription;
}

void AutomationDragDropTarget::itemDragEnter (const SourceDetails&)
{
    isAutoParamCurrentlyOver = hasAnAutomatableParameter();
    repaintTarget();
}

void AutomationDragDropTarget::itemDragExit (const SourceDetails&)
{
    isAutoParamCurrentlyOver = false;
    repaintTarget();
}

void AutomationDragDropTarget::itemDropped (const SourceDetails& details)
{
    // Cleared before the parameter is chosen, so the highlight doesn't linger while a menu is
    // open.
    isAutoParamCurrentlyOver = false;
    repaintTarget();

    if (auto* source = dynamic_cast<ParameterisableDragDropSource*> (details.sourceComponent.get()))
    {
        startParameterDrop (*source);
        source->draggedOntoTarget();

        // Null means nothing was chosen, and the source stays unlinked though it was told of the
        // drop.
        if (auto parameter = getDropParameter())
            source->setParameter (*parameter);
    }
}

void AutomationDragDropTarget::repaintTarget()
{
    // The target is mixed into its control.
    if (auto* c = dynamic_cast<juce::Component*> (this))
        c->repaint();
}
