/*
 * Keeps a time field and its row in step. refresh() copies the row's value into the field without
 * notifying, and timeChanged() sends the field's time back. A listener on the surrounding panel
 * lays the field out again when the panel changes size.
 */
#include "DurationComp.h"
#include "PropertyComp.h"
#include "UIPropertyPanel.h"

DurationComp::DurationComp (fervaline_engine::Edit& edit, bool isRelative, fervaline_engine::TimeDisplayFormat format)
    : TimeCodeComponent ("Duration", edit, isRelative, false, false, format)
{
}

DurationComp::~DurationComp()
{
    // The safe pointer reads null if the panel was deleted first, so only a living panel is asked
    // to drop the listener.
    if (panel != nullptr)
        panel->removeComponentListener (this);
}

void DurationComp::refresh()
{
    if (auto* row = dynamic_cast<PropertyComp*> (getParentComponent()))
        setTime ((double) row->getValue(), false);
}

void DurationComp::beginChange()
{
    PropertyComp::startUndoTimerForUserChange (*this);
}

void DurationComp::endChange()
{
    PropertyComp::startUndoTimerForUserChange (*this);
}

void DurationComp::timeChanged()
{
    juce::Component::SafePointer<DurationComp> self (this);

    if (auto* row = dynamic_cast<PropertyComp*> (getParentComponent()))
        if ((double) row->getValue() != getTime())
            row->setValue (getTime());

    // Setting the value may have rebuilt the panel and deleted this entry.
    if (self != nullptr)
        TimeCodeComponent::timeChanged();
}

void DurationComp::parentHierarchyChanged()
{
    auto* newPanel = findParentComponentOfClass<UIPropertyPanel>();

    // Most moves in the hierarchy keep the same panel, and then the registration stands.
    if (newPanel == panel.getComponent())
        return;

    if (panel != nullptr)
        panel->removeComponentListener (this);

    panel = newPanel;

    if (panel != nullptr)
        panel->addComponentListener (this);
}

void DurationComp::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        resized();
}
