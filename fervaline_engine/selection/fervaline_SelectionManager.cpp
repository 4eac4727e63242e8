/*
 * Keeps an ordered list of selected objects per manager, and passes commands such as copy, delete
 * and paste to the class of the first one. A manager listens to the objects it selects, so that a
 * dying object drops out of its list. List changes are made under the manager's lock, which the
 * same thread may take again in nested calls. The static functions work across a shared list of
 * managers.
 */
#include "fervaline_SelectionManager.h"
#include "fervaline_SelectableClass.h"
#include "fervaline_engine/utilities/fervaline_CrashTracer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{

namespace
{
    /** Every manager in construction order; message thread only. */
    juce::Array<SelectionManager*>& getAllManagers()
    {
        static juce::Array<SelectionManager*> managers;
        return managers;
    }

    // Not owned here, and null until setClipboard() is called, so copySelected() tests it before
    // each use.
    SelectionManager::ClipboardAccess* installedClipboard = nullptr;
}

//==============================================================================
SelectionManager::SelectionManager()
{
    getAllManagers().add (this);
}

SelectionManager::~SelectionManager()
{
    {
        const juce::ScopedLock sl (lock);

        // Objects that outlive the manager must forget it, or their next notice would go to a
        // destroyed listener. They get no selectedStateChanged (false) here.
        for (auto* s : selected)
            if (Selectable::isSelectableValid (s))
                s->removeSelectableListener (this);

        selected.clear();
    }

    auto& managers = getAllManagers();

    for (int i = managers.size(); --i >= 0;)
        if (managers.getUnchecked (i) == this)
            managers.remove (i);
}

void SelectionManager::sendChange()
{
    // Counted before the message goes out, so whoever receives it already sees the new number.
    ++changeCount;
    sendChangeMessage();
}

void SelectionManager::changed()
{
    sendChange();
}

//==============================================================================
void SelectionManager::select (Selectable* object, bool addToCurrentSelection)
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);

    if (object == nullptr)
        return;

    // An invalid pointer is only compared by address and taken off the list; nothing is called on
    // it.
    if (! Selectable::isSelectableValid (object))
    {
        selected.removeAllInstancesOf (object);
        return;
    }

    if (! selected.contains (object))
    {
        // An object that cannot join replaces the selection instead of being refused: with A
        // selected, adding an incompatible B leaves just B.
        if (! addToCurrentSelection || ! canSelectTogether (object))
            deselectAll();

        selected.add (object);
        object->selectedStateChanged (true);
        sendChange();
        object->addSelectableListener (this);
        return;
    }

    // The object is already selected, so it gets no second callback and only the others go. From
    // A, B, C, selecting B removes C and then A, walking backwards because deselect() shrinks the
    // list.
    if (! addToCurrentSelection)
        for (int i = selected.size(); --i >= 0;)
            if (auto* other = selected[i]; other != object)
                deselect (other);
}

bool SelectionManager::canSelectTogether (Selectable* newObject) const
{
    auto* newClass = SelectableClass::findClassFor (newObject);

    // Each selected object's class is asked about the newcomer, not the other way round. Selected
    // objects without a class have no say, but a newcomer without one is turned away as soon as a
    // selected object has a class. An empty selection accepts anything.
    for (auto* s : selected)
    {
        if (s == nullptr)
            continue;

        if (auto* c = SelectableClass::findClassFor (s))
        {
            if (newClass == nullptr || ! c->isCompatibleWith (*newClass) || ! c->canBeSelectedTogether (s, newObject))
                return false;
        }
    }

    return true;
}

void SelectionManager::selectItems (const SelectableList& items)
{
    const juce::ScopedLock sl (lock);

    // Order counts as well as content: A, B against B, A is a different selection and is rebuilt.
    // Comparing the sizes first keeps the unchecked reads in range, and an identical selection
    // returns without any callbacks or change message.
    auto same = items.size() == selected.size();

    for (int i = items.size(); same && --i >= 0;)
        same = items.getUnchecked (i) == selected.getUnchecked (i);

    if (same)
        return;

    deselectAll();

    for (auto* s : items)
        addToSelection (s);
}

void SelectionManager::deselect (Selectable* object)
{
    const juce::ScopedLock sl (lock);

    if (object == nullptr || ! selected.contains (object))
        return;

    // A dying object (already invalid) is only taken off the list.
    auto isValid = Selectable::isSelectableValid (object);

    if (isValid)
        object->removeSelectableListener (this);

    // Taken off before the callback, so that isSelected() already answers false inside
    // selectedStateChanged(). deselectAll() differs: there the list is still full during the
    // callbacks.
    selected.removeAllInstancesOf (object);

    if (isValid)
        object->selectedStateChanged (false);

    sendChange();
}

void SelectionManager::deselectAll()
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);

    if (selected.isEmpty())
        return;

    // The callbacks may alter the selection or delete objects, so both loops walk a copy and test
    // each pointer again just before using it. A single change message covers the whole list.
    auto copy = selected;

    for (auto* s : copy)
        if (Selectable::isSelectableValid (s))
            s->selectedStateChanged (false);

    for (auto* s : copy)
        if (Selectable::isSelectableValid (s))
            s->removeSelectableListener (this);

    selected.clear();
    selected.minimiseStorageOverheads();
    sendChange();
}

bool SelectionManager::isSelected (Selectable* object) const
{
    if (object == nullptr)
        return false;

    const juce::ScopedLock sl (lock);
    return selected.contains (object);
}

int SelectionManager::getNumObjectsSelected() const
{
    const juce::ScopedLock sl (lock);
    return selected.size();
}

Selectable* SelectionManager::getSelectedObject (int index) const
{
    const juce::ScopedLock sl (lock);
    // An index out of range gives null, because the array's operator[] checks its bounds.
    return selected[index];
}

SelectableClass* SelectionManager::getFirstClass() const
{
    // Takes no lock itself, so callers hold it already. Null when nothing is selected or the first
    // object's type is unregistered, which the command methods treat as nothing to do.
    return SelectableClass::findClassFor (selected.isEmpty() ? nullptr : selected.getFirst());
}

SelectableClass* SelectionManager::getClassForSelection() const
{
    const juce::ScopedLock sl (lock);
    return getFirstClass();
}

//==============================================================================
SelectionManager::ScopedSelectionState::ScopedSelectionState (SelectionManager& m)
    : manager (m)
{
    const juce::ScopedLock sl (manager.lock);

    // Each pointer is stored with its generation, so an object that dies meanwhile is not confused
    // with a new one at the same address.
    for (auto* s : manager.selected)
        items.add (SafeSelectable<Selectable> (s));
}

SelectionManager::ScopedSelectionState::~ScopedSelectionState()
{
    SelectableList stillAlive;

    for (auto& item : items)
        if (auto* s = item.get())
            stillAlive.add (s);

    // Survivors come back in their old order. If the selection still matches them, selectItems()
    // does nothing; if none survived, the selection is emptied. The manager must outlive this
    // object, which holds only a reference to it.
    manager.selectItems (stillAlive);
}

//==============================================================================
void SelectionManager::setEditViewState (EditViewState* viewState, Edit* editShown) noexcept
{
    editViewState = viewState;
    // An edit is kept only together with a view state, so clearing the view state also ends any
    // match in isForEdit().
    edit = viewState != nullptr ? editShown : nullptr;
}

bool SelectionManager::isForEdit (Edit* e) const noexcept
{
    return editViewState != nullptr && e != nullptr && edit == e;
}

//==============================================================================
void SelectionManager::revealSelection()
{
    const juce::ScopedLock sl (lock);

    if (auto* c = getFirstClass())
        c->keepSelectedObjectOnScreen (selected);
}

void SelectionManager::setClipboard (ClipboardAccess* clipboard) noexcept
{
    installedClipboard = clipboard;
}

bool SelectionManager::copySelected()
{
    FERVALINE_CRASH_TRACER
    const juce::ScopedLock sl (lock);

    auto* c = getFirstClass();

    if (c == nullptr)
        return false;

    // Runs before the class is asked for entries, so a class that adds none has still caused the
    // clear, and the result is false.
    if (installedClipboard != nullptr)
        installedClipboard->clear();

    SelectableClass::AddClipboardEntryParams params;
    params.items = selected;
    params.edit = edit;
    params.editViewState = editViewState;
    c->addClipboardEntriesFor (params);

    if (installedClipboard != nullptr)
        for (auto* element : params.list)
            if (element != nullptr)
                installedClipboard->addItem (*element);

    return ! params.list.isEmpty();
}

bool SelectionManager::cutSelected()
{
    const juce::ScopedLock sl (lock);

    auto* c = getFirstClass();

    // The order matters: deletion comes only after the class has allowed the cut and the copy has
    // produced entries.
    if (c != nullptr && c->canCutSelected (selected) && copySelected())
    {
        // A copy is passed because each deleted object takes itself off the member list while the
        // class is still walking its own.
        c->deleteSelected (SelectableList (selected), true);
        return true;
    }

    return false;
}

void SelectionManager::deleteSelected()
{
    const juce::ScopedLock sl (lock);

    if (auto* c = getFirstClass())
        c->deleteSelected (SelectableList (selected), false);
}

bool SelectionManager::pasteSelected()
{
    const juce::ScopedLock sl (lock);

    // Pasting also depends on the first selected object's class, so with nothing selected the
    // answer is false.
    if (auto* c = getFirstClass())
        return c->pasteClipboard (SelectableList (selected), editViewState);

    return false;
}

void SelectionManager::selectOtherObjects (int relationship, bool moveFocus)
{
    const juce::ScopedLock sl (lock);

    if (auto* c = getFirstClass())
    {
        SelectableClass::SelectOtherObjectsParams params;
        params.selectionManager = this;
        params.items = selected;
        params.relationship = relationship;
        // The moveFocus argument reaches the class under the name addToSelection.
        params.addToSelection = moveFocus;
        params.editViewState = editViewState;
        c->selectOtherObjects (params);
    }
}

//==============================================================================
void SelectionManager::selectableObjectChanged (Selectable*) {}

void SelectionManager::selectableObjectAboutToBeDeleted (Selectable* object)
{
    const juce::ScopedLock sl (lock);

    // The object is dying, so it is only looked up by address and gets no selectedStateChanged().
    // The deselectFromAllManagers() call that follows in its destruction then finds it gone from
    // here and sends no second change.
    if (selected.contains (object))
    {
        selected.removeAllInstancesOf (object);
        sendChange();
    }
}

//==============================================================================
SelectionManager* SelectionManager::findManagerForEdit (EditViewState* viewState)
{
    // The earliest constructed match wins, and a null view state matches the first manager that
    // has none.
    for (auto* m : getAllManagers())
        if (m->editViewState == viewState)
            return m;

    return nullptr;
}

SelectionManager* SelectionManager::findManagerHolding (Selectable* object)
{
    if (object != nullptr)
        for (auto* m : getAllManagers())
            if (m->isSelected (object))
                return m;

    return nullptr;
}

void SelectionManager::deselectFromAllManagers (Selectable* object)
{
    // A deselect may lead to a manager being deleted: walk a copy and re-check.
    auto managers = getAllManagers();

    for (auto* m : managers)
        if (getAllManagers().contains (m))
            m->deselect (object);
}

void SelectionManager::deselectAllFromAllManagers()
{
    auto managers = getAllManagers();

    for (auto* m : managers)
        if (getAllManagers().contains (m))
            m->deselectAll();
}

void SelectionManager::deselectAllInManagersOf (const Edit& e)
{
    auto managers = getAllManagers();

    // The registry test must come first: an earlier deselectAll() may have led to this manager's
    // deletion, and getEdit() would then read a dead object.
    for (auto* m : managers)
        if (getAllManagers().contains (m) && m->getEdit() == &e)
            m->deselectAll();
}

void SelectionManager::refreshManagersShowing (Selectable* object)
{
    if (object == nullptr)
        return;

    auto managers = getAllManagers();

    for (auto* m : managers)
    {
        if (! getAllManagers().contains (m) || ! m->isSelected (object))
            continue;

        const juce::ScopedLock sl (m->lock);
        // Copied before deselectAll() empties the list, then added back in the same order, so the
        // objects go through a full deselect and select.
        auto copy = m->selected;
        m->deselectAll();

        for (auto* s : copy)
            m->addToSelection (s);
    }
}

void SelectionManager::refreshAllSelectionManagers()
{
    // Sends only the change message; unlike refreshManagersShowing(), it leaves the selections and
    // the objects' selected state untouched.
    for (auto* m : getAllManagers())
        m->sendChange();
}

SelectionManager* SelectionManager::findSelectionManager (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    // The search starts at the component's parent, so the component itself is not considered; the
    // nearest owner decides, even if it returns null.
    if (auto* owner = component->findParentComponentOfClass<ComponentWithSelectionManager>())
        return owner->getSelectionManager();

    return nullptr;
}

bool SelectionManager::Iterator::next()
{
    ++index;
    // Steps first and then compares with the current size, so a manager added during the walk is
    // still reached.
    return index < getAllManagers().size();
}

SelectionManager* SelectionManager::Iterator::get() const
{
    // Null when the index is outside the list, for instance after next() has returned false.
    return getAllManagers()[index];
}

} // namespace fervaline_engine
