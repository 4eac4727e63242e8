#include "PropertyComp.h"
#include "DetailComponentHolder.h"
#include "SelectableClassWithPropertyPanel.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

namespace
{
    SelectableClassWithPropertyPanel* findPanelClass (const fervaline_engine::SelectableList& selection)
    {
        if (selection.isEmpty() || selection.getFirst() == nullptr)
            return nullptr;

        return dynamic_cast<SelectableClassWithPropertyPanel*> (fervaline_engine::SelectableClass::findClassFor (selection.getFirst()));
    }

    PropertyContext contextOf (fervaline_engine::SelectionManager* manager)
    {
        if (manager != nullptr)
            if (auto* viewState = manager->getEditViewState())
                return { manager->getEdit(), viewState };

        return {};
    }
}

PropertyContext PropertyComp::findPropertyContext (juce::Component& c)
{
    if (auto* tab = c.findParentComponentOfClass<EditTab>())
        return { tab->getEdit(), tab->getEditViewState() };

    auto* holder = dynamic_cast<DetailComponentHolder*> (&c);

    if (holder == nullptr)
        holder = c.findParentComponentOfClass<DetailComponentHolder>();

    if (holder != nullptr)
        if (auto context = contextOf (&holder->getSelectionManager()); context.viewState != nullptr)
            return context;

    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* withManager = dynamic_cast<fervaline_engine::SelectionManager::ComponentWithSelectionManager*> (p))
            if (auto* manager = withManager->getSelectionManager())
                return contextOf (manager);

    return {};
}

void PropertyComp::startUndoTimerForUserChange (juce::Component& c)
{
    fervaline_engine::Edit* edit = nullptr;

    if (auto* window = MainWindow::findMainWindowOf (&c))
        if (auto* content = window->getContent())
            edit = content->getCurrentEdit();

    if (edit == nullptr)
        edit = fervaline_engine::ApplicationServices::get().getActiveEdit();

    if (edit != nullptr)
        edit->startUndoTransactionTimer();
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
