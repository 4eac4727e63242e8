#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SetupTaskManager;

//==============================================================================
/**
    One first-run task: its ID, name and description, what performing it does, and the controls
    it points the user at. Highlighting makes those controls catch the eye for five seconds, or
    until one is clicked: a StandardButton flashes, any other button blinks its toggle state.

    Owned by the SetupTaskManager; holds weak references to its controls, which may go away at
    any time. Message thread only.
*/
class SetupTask  : public juce::Button::Listener,
                   private juce::MultiTimer
{
public:
    explicit SetupTask (SetupTaskManager& owner);
    ~SetupTask() override;

    virtual int getID() const = 0;
    virtual juce::String getName() const = 0;
    virtual juce::String getDescription() const         { return {}; }
    virtual void perform()                              {}

    void addComponent (juce::Component*);
    void removeComponent (juce::Component*);
    /** The registered controls that still exist. */
    juce::Array<juce::Component*> getComponents() const;

    /** Makes the registered controls flash or blink for five seconds. */
    void highlightComponents();
    void stopHighlighting();
    bool isHighlighting() const noexcept                { return highlighting; }

    //==============================================================================
    /** A click on a highlighted control ends the highlighting. */
    void buttonClicked (juce::Button*) override;

    static constexpr int flashIntervalMs = 250;
    static constexpr int highlightLengthMs = 5000;

protected:
    SetupTaskManager& owner;

private:
    enum TimerIds { blinkTimer = 1, endTimer = 2 };

    juce::Array<juce::Component::SafePointer<juce::Component>> components;
    juce::Array<juce::Component::SafePointer<juce::Button>> blinkingButtons;
    bool highlighting = false;

    void timerCallback (int timerID) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupTask)
};
