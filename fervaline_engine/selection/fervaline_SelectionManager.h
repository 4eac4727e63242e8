#pragma once

#include <juce_events/juce_events.h>

#include "fervaline_Selectable.h"

namespace juce { class Component; class XmlElement; }

namespace fervaline_engine
{

class Edit;
class EditViewState;
class SelectableClass;

//==============================================================================
/**
    Holds one current selection: an ordered list of Selectables. Every area with a selection of
    its own (an Edit tab, the project tab, a settings panel) owns one; all managers sit in one
    process-wide list, so that a dying object leaves every selection.

    A change message (juce::ChangeBroadcaster, so coalesced) follows every change of the
    selection. What can be done with the selection is delegated to the SelectableClass of its
    first object.

    Owned by its area; constructed, used and destroyed on the message thread. The lock guards
    the list against readers on other threads.
*/
class SelectionManager  : public juce::ChangeBroadcaster,
                          public SelectableListener
{
public:
    SelectionManager();
    ~SelectionManager() override;

    //==============================================================================
    /** Selects an object, replacing the selection or adding to it. A stale pointer is only
        taken off the list. */
    void select (Selectable*, bool addToCurrentSelection);
    void selectOnly (Selectable* s)        { select (s, false); }
    void addToSelection (Selectable* s)    { select (s, true); }

    /** Replaces the selection with the list unless it already equals it. */
    void selectItems (const SelectableList&);

    void deselect (Selectable*);
    void deselectAll();

    bool isSelected (Selectable*) const;
    int getNumObjectsSelected() const;

    /** The object at the index, or null when out of range. */
    Selectable* getSelectedObject (int index) const;

    const SelectableList& getSelectedObjects() const noexcept   { return selected; }

    /** The class of the first selected object (or of null when nothing is selected). */
    SelectableClass* getClassForSelection() const;

    template <typename T>
    juce::Array<T*> getSelectedObjectsOf() const
    {
        const juce::ScopedLock sl (lock);
        return getSelectablesOfType<T> (selected);
    }

    template <typename T>
    T* getFirstItemOfType() const
    {
        const juce::ScopedLock sl (lock);
        return getFirstSelectableOfType<T> (selected);
    }

    /** Held while the selection is read or changed. */
    const juce::CriticalSection& getLock() const noexcept     { return lock; }

    /** Counts every change of the selection. */
    int getChangeCount() const noexcept   { return changeCount.load(); }

    /** Sends a change message without touching the selection (forces panels to refresh). */
    void changed();

    //==============================================================================
    /** Saves a manager's selection and restores it when it goes out of scope. Objects that
        died meanwhile are left out (also when another object took their address). */
    struct ScopedSelectionState
    {
        explicit ScopedSelectionState (SelectionManager&);
        ~ScopedSelectionState();

        SelectionManager& manager;
        juce::Array<SafeSelectable<Selectable>> items;

        JUCE_DECLARE_NON_COPYABLE (ScopedSelectionState)
    };

    //==============================================================================
    /** The view state and Edit this manager's area shows; set by the Edit tab, null elsewhere. */
    void setEditViewState (EditViewState* viewState, Edit* editShown) noexcept;
    EditViewState* getEditViewState() const noexcept   { return editViewState; }
    Edit* getEdit() const noexcept                     { return edit; }
    bool isForEdit (Edit*) const noexcept;

    //==============================================================================
    /** Delegations to the class of the first selected object; each does nothing (false) without one. */
    void revealSelection();
    bool copySelected();
    bool cutSelected();
    void deleteSelected();
    bool pasteSelected();
    void selectOtherObjects (int relationship, bool moveFocus);

    //==============================================================================
    /** The clipboard that copySelected() fills; installed by the clipboard's owner at start-up. */
    struct ClipboardAccess
    {
        virtual ~ClipboardAccess() = default;
        virtual void clear() = 0;
        virtual void addItem (const juce::XmlElement&) = 0;
    };

    static void setClipboard (ClipboardAccess*) noexcept;

    //==============================================================================
    static SelectionManager* findManagerForEdit (EditViewState*);
    static SelectionManager* findManagerHolding (Selectable*);
    static void deselectFromAllManagers (Selectable*);
    static void deselectAllFromAllManagers();

    /** Clears the selection of every manager that works on the Edit. */
    static void deselectAllInManagersOf (const Edit&);

    /** Re-selects the selection of every manager that holds the object, so that every listener rebuilds. */
    static void refreshManagersShowing (Selectable*);
    static void refreshAllSelectionManagers();

    /** The manager of the nearest parent that implements ComponentWithSelectionManager. */
    static SelectionManager* findSelectionManager (juce::Component*);

    /** Implemented by the components that own a manager (tabs, settings panels). */
    struct ComponentWithSelectionManager
    {
        virtual ~ComponentWithSelectionManager() = default;
        virtual SelectionManager* getSelectionManager() = 0;
    };

    /** Walks the process-wide list of managers: starts before the first. */
    struct Iterator
    {
        bool next();
        SelectionManager* get() const;

    private:
        int index = -1;
    };

    //==============================================================================
    /** @internal */
    void selectableObjectChanged (Selectable*) override;
    /** @internal */
    void selectableObjectAboutToBeDeleted (Selectable*) override;

private:
    //==============================================================================
    std::atomic<int> changeCount { 0 };         // counted by the message thread, read anywhere
    EditViewState* editViewState = nullptr;
    Edit* edit = nullptr;
    SelectableList selected;
    juce::CriticalSection lock;

    void sendChange();
    bool canSelectTogether (Selectable*) const;
    SelectableClass* getFirstClass() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SelectionManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectionManager)
};

} // namespace fervaline_engine
