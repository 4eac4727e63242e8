#pragma once

#include "ui/MidiLearnControl.h"

#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MidiLearnOverlay;

//==============================================================================
/**
    While MIDI learn is on, frames the learnable control under the mouse with corner brackets,
    names it above and lists below it, per learnable action, the MIDI mappings the custom
    control surfaces and the parameter mappings hold. A click on the frame starts an assignment,
    a click (Shift-click while the overlay moves with the mouse) on a box removes that mapping.

    Process-wide: the window manager makes it at start-up (getInstance), it is deleted at
    shut-down. It owns the overlay, which lives in the content of a main window and moves with
    the keyboard focus between them. Message thread only.
*/
class ControlSurfaceMidiLearnManager  : private juce::DeletedAtShutdown,
                                        private fervaline_engine::MidiLearn::Listener,
                                        private juce::Timer,
                                        private juce::FocusChangeListener
{
public:
    ~ControlSurfaceMidiLearnManager() override;

    FERVALINE_DECLARE_SINGLETON (ControlSurfaceMidiLearnManager, fervaline_engine::SingletonPolicy::recreatable)

    class OverlayComponent;

    /** The overlay, or null once a window deleted it. */
    OverlayComponent* getOverlay() const noexcept       { return overlayRef.getComponent(); }

    /** The component the overlay frames now, or null. */
    juce::Component* getTarget() const noexcept         { return target.getComponent(); }

    /** True while the search looks through the overlay at the controls below. */
    bool isSearching() const noexcept                   { return searching; }

    /** The poll's period. */
    static constexpr int pollIntervalMs = 123;

    //==============================================================================
    /** The component itself when it is a learnable control, else its nearest learnable parent;
        null when that control is not learnable now. */
    static juce::Component* findLearnableComponent (juce::Component*);

    /** The target's bounds (or its preferred overlay size at its top left) in the coordinates
        of the component the overlay lives in; empty without one. */
    juce::Rectangle<int> getTargetArea (juce::Component* target) const;

    /** One step of the poll with the mouse at this screen position: nothing while Shift, Ctrl
        or Alt is held (the overlay stays on its control while the mouse moves onto it), else
        the learnable control there becomes the target (the overlay hides when there is none). */
    void poll (juce::ModifierKeys, juce::Point<int> screenPosition);

    /** Where the overlay lives for a component: the content of the main window holding it (of
        the active main window for null); null outside main windows. Tests put their own in. */
    using HostFinder = std::function<juce::Component* (juce::Component*)>;
    void setHostFinder (HostFinder f)                   { hostFinder = std::move (f); }
    juce::Component* findHost (juce::Component*) const;

private:
    ControlSurfaceMidiLearnManager();

    std::unique_ptr<OverlayComponent> overlay;
    juce::Component::SafePointer<juce::Component> target;
    bool searching = false;
    juce::Component::SafePointer<OverlayComponent> overlayRef;
    HostFinder hostFinder;

    void hideOverlay();

    void midiLearnStatusChanged (bool isActive) override;
    void midiLearnAssignmentChanged (int) override;
    void timerCallback() override;
    void globalFocusChanged (juce::Component*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlSurfaceMidiLearnManager)
};

//==============================================================================
/**
    The floating frame, title and assignment list of the MIDI-learn overlay. Owned by the
    manager; a child of a main window's content while it shows. Message thread only.
*/
class ControlSurfaceMidiLearnManager::OverlayComponent  : public juce::Component,
                                                          public juce::TooltipClient
{
public:
    explicit OverlayComponent (ControlSurfaceMidiLearnManager&);
    ~OverlayComponent() override;

    void setTarget (juce::Component*);
    juce::Component* getTarget() const noexcept     { return target.getComponent(); }

    /** Lists the target's learnable actions and their mappings anew and lays the overlay out. */
    void rebuild();

    /** The learnable control of the target, or null. */
    MidiLearnOverlay* getTargetOverlay() const;

    class TargetComp;
    class AssignmentsComp;

    juce::Label& getTitle() noexcept                    { return title; }
    TargetComp& getTargetComp() noexcept                { return *targetComp; }
    AssignmentsComp& getAssignments() noexcept          { return *assignments; }

    //==============================================================================
    juce::String getTooltip() override;
    bool hitTest (int x, int y) override;
    void resized() override;

private:
    ControlSurfaceMidiLearnManager& manager;
    juce::Component::SafePointer<juce::Component> target;
    juce::Label title;
    std::unique_ptr<TargetComp> targetComp;
    std::unique_ptr<AssignmentsComp> assignments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayComponent)
};

//==============================================================================
/** The corner brackets around the target; a mouse-down starts an assignment. */
class ControlSurfaceMidiLearnManager::OverlayComponent::TargetComp  : public juce::Component
{
public:
    explicit TargetComp (OverlayComponent& o)  : owner (o) {}

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The bracket frame for these bounds: a one-pixel ring between the bounds reduced by 2 and
        by 3, of which only the 12-pixel corner arms are left. */
    static juce::Path createFrame (juce::Rectangle<int> bounds);

private:
    OverlayComponent& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TargetComp)
};

//==============================================================================
/** One label and one row of mapping boxes per learnable action of the target. */
class ControlSurfaceMidiLearnManager::OverlayComponent::AssignmentsComp  : public juce::Component
{
public:
    explicit AssignmentsComp (OverlayComponent& o)  : owner (o) {}

    class ControlComp;

    void clearItems();
    void addLabel (const juce::String&);
    void addControl (int actionId);

    /** The widest label text in the labels' font, rounded up; 0 while the labels are not shown. */
    int getMaxLabelWidth() const;

    /** The height the labels and rows need: the labels count from two on. */
    int getNeededHeight() const;

    int getNumLabels() const noexcept                   { return labels.size(); }
    juce::Label* getLabel (int i) const noexcept        { return labels[i]; }
    int getNumRows() const noexcept                     { return rows.size(); }
    ControlComp* getRow (int i) const noexcept          { return rows[i]; }

    static constexpr int rowHeight = 16;

    //==============================================================================
    bool hitTest (int x, int y) override;
    void resized() override;

private:
    OverlayComponent& owner;
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<ControlComp> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssignmentsComp)
};

//==============================================================================
/** The mapping boxes of one action; a mouse-down on a box removes that mapping. */
class ControlSurfaceMidiLearnManager::OverlayComponent::AssignmentsComp::ControlComp  : public juce::Component,
                                                                                       public MidiLearnControl
{
public:
    explicit ControlComp (OverlayComponent&);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    OverlayComponent& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlComp)
};
