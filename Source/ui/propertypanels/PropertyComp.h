#pragma once

#include "PropertyId.h"
#include "PropertyRequests.h"

#include <fervaline_engine/selection/fervaline_Selectable.h>
#include <fervaline_engine/selection/fervaline_SelectableListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The base of every property row: a grid-placed component with a key, a help text and the
    selection it edits. It never keeps the value it shows: getValue and setValue go to the panel
    class of the selection (SelectableClassWithPropertyPanel), looked up anew on every call.

    It listens to the selected objects and refreshes (coalesced, asynchronously) when one
    changes; an object that dies leaves the selection, and the row stays. Counted: the property
    sets and the panel that show it hold references. Message thread.
*/
class PropertyComp  : public juce::Component,
                      public juce::ReferenceCountedObject,
                      public juce::TooltipClient,
                      public fervaline_engine::SelectableListener,
                      public juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PropertyComp>;

    /** Names the component after the key's display text and listens to every selected object. */
    PropertyComp (const PropertyId& id, const juce::String& tooltip, const fervaline_engine::SelectableList& selection);
    ~PropertyComp() override;

    //==============================================================================
    /** Re-reads the value and shows it; nothing in the base. */
    virtual void refresh() {}

    /** Whether the row's editor takes the keyboard when its section is shown. */
    virtual bool wantsFocus()                                   { return false; }

    /** The value the panel class gives for this row's key; void without a selection or a class. */
    juce::var getValue();

    /** Hands a new value to the panel class; nothing without a selection or a class. */
    void setValue (const juce::var& newValue);

    const PropertyId& getPropertyId() const noexcept            { return id; }

    /** The Edit and view state a row inside this component works on: those of the nearest
        Edit tab, else of the nearest details holder whose selection manager shows an Edit,
        else of the nearest component with a selection manager that shows one; else none. */
    static PropertyContext findPropertyContext (juce::Component&);

    /** Restarts the undo-transaction timer of the Edit the user works on, so that the change
        about to be made becomes an undo step of its own: the current Edit of the main window
        holding the component, else the application's active Edit. Editors call it before
        sending a change the user made. */
    static void startUndoTimerForUserChange (juce::Component&);
    const fervaline_engine::SelectableList& getSelection() const noexcept   { return selection; }

    juce::String getTooltip() override                          { return tooltip; }

    //==============================================================================
    /** The row's cell on the panel's grid and its section (tab). */
    int gridX = 0, gridY = 0, gridWidth = 8, gridHeight = 1, section = 0;

    //==============================================================================
    /** @internal */
    void selectableObjectChanged (fervaline_engine::Selectable*) override;
    /** @internal */
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;
    /** @internal */
    void handleAsyncUpdate() override;

private:
    PropertyId id;
    juce::String tooltip;
    fervaline_engine::SelectableList selection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertyComp)
};
