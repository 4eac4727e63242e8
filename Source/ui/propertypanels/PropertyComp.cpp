#include "PropertyComp.h"
#include "PropertyRequests.h"
#include "SelectableClassWithPropertyPanel.h"

namespace
{
    SelectableClassWithPropertyPanel* findPanelClass (const fervaline_engine::SelectableList& selection)
    {
        if (selection.isEmpty() || selection.getFirst() == nullptr)
            return nullptr;

        return dynamic_cast<SelectableClassWithPropertyPanel*> (fervaline_engine::SelectableClass::findClassFor (selection.getFirst()));
    }

    /** The Edit of the row's surroundings; no Edit tab or details holder exists yet to give one. */
    PropertyContext findPropertyContext (juce::Component&)
    {
        return {};
    }
}

PropertyComp::PropertyComp (const PropertyId& newId, const juce::String& newTooltip,
                            const fervaline_engine::SelectableList& newSelection)
    : id (newId), tooltip (newTooltip), selection (newSelection)
{
    setName (id.getDisplayText());
    setVisible (true);

    for (auto* s : selection)
        if (s != nullptr)
            s->addSelectableListener (this);
}

PropertyComp::~PropertyComp()
{
    cancelPendingUpdate();

    // Objects that died have already left the selection.
    for (auto* s : selection)
        if (s != nullptr)
            s->removeSelectableListener (this);
}

juce::var PropertyComp::getValue()
{
    if (auto* panelClass = findPanelClass (selection))
        return panelClass->getProperty ({ selection, id, findPropertyContext (*this) });

    return {};
}

void PropertyComp::setValue (const juce::var& newValue)
{
    if (auto* panelClass = findPanelClass (selection))
        panelClass->setProperty ({ selection, id, newValue, findPropertyContext (*this) });
}

void PropertyComp::selectableObjectChanged (fervaline_engine::Selectable*)
{
    triggerAsyncUpdate();
}

void PropertyComp::selectableObjectAboutToBeDeleted (fervaline_engine::Selectable* s)
{
    selection.removeAllInstancesOf (s);
}

void PropertyComp::handleAsyncUpdate()
{
    refresh();
}
