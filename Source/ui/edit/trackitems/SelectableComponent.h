#pragma once

#include <juce_events/juce_events.h>

#include <fervaline_engine/selection/fervaline_Selectable.h>

namespace fervaline_engine { class SelectionManager; }

namespace juce { class MouseEvent; }

//==============================================================================
/**
    Mixed into a component that shows one selectable object: it follows whether the object is
    selected in one selection manager and applies the click rules (a plain click replaces the
    selection, Shift adds, Ctrl toggles). It forgets the object when the object announces its
    deletion, so that a dead object is never touched.

    Not a component itself. Message thread only; the manager must outlive it.
*/
class SelectableComponent  : public juce::ChangeListener,
                             public fervaline_engine::SelectableListener
{
public:
    SelectableComponent (fervaline_engine::Selectable*, fervaline_engine::SelectionManager&);
    ~SelectableComponent() override;

    fervaline_engine::Selectable* getSelectable() const noexcept           { return selectable; }
    fervaline_engine::SelectionManager& getSelectionManager() const noexcept { return selectionManager; }
    bool isShownSelected() const noexcept                                   { return isSelected; }

    /** The selection rule of a click, from the event's modifier keys. */
    virtual void userPressedMouse (const juce::MouseEvent&);

    /** The object became selected or deselected in the manager. */
    virtual void selectionStatusChanged() = 0;

    /** The object changed. */
    virtual void objectChanged() = 0;

    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void selectableObjectChanged (fervaline_engine::Selectable*) override;
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;

protected:
    bool isSelectedInManager() const;

    fervaline_engine::Selectable* selectable;
    fervaline_engine::SelectionManager& selectionManager;
    bool isSelected = false, wasSelected = false;

private:
    JUCE_DECLARE_NON_COPYABLE (SelectableComponent)
};
