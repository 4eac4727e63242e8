#pragma once

#include <fervaline_engine/utilities/fervaline_CountdownTimer.h>

#include <juce_gui_basics/juce_gui_basics.h>

class StandardButton;

//==============================================================================
/**
    The first-run panel that slides in at the left of the tabs: a progress ring titled "Setup
    Progress", one row per first-run task (a click performs it), a label that describes the task
    under the mouse, and a close button. It follows the SetupTaskManager's completions and hides
    itself 2.5 seconds after a completion brings the progress to 100 % (a panel built complete
    stays up).

    Hiding clears the user-settings flag "firstRunVisible" through the active main window's
    content. Owned by its MainWindowContent. Message thread only.
*/
class FirstRunComponent  : public juce::Component,
                           private juce::ChangeListener,
                           private fervaline_engine::CountdownTimer
{
public:
    FirstRunComponent();
    ~FirstRunComponent() override;

    class ProgressComponent;
    class TaskComponent;

    ProgressComponent& getProgressRing() noexcept       { return *progressRing; }
    TaskComponent* getTaskRow (int taskID) const;
    juce::Label& getDescriptionLabel() noexcept         { return descriptionLabel; }
    juce::Button& getCloseButton() noexcept;

    /** Whether the panel is about to hide itself (all tasks were just completed). */
    bool isAboutToHide() const                          { return isCountingDown(); }

    /** The delay between reaching 100 % and hiding. */
    static constexpr int hideDelayMs = 2500;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;

private:
    std::unique_ptr<ProgressComponent> progressRing;
    juce::OwnedArray<TaskComponent> taskRows;
    TaskComponent* hoveredTask = nullptr;
    juce::Label descriptionLabel;
    std::unique_ptr<StandardButton> closeButton;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void countdownEnded() override;
    void updateFromTasks();
    void setHoveredTask (TaskComponent*);
    static void hidePanel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirstRunComponent)
};

//==============================================================================
/** The ring: the share of tasks done as an arc from twelve o'clock, the percentage and the title. */
class FirstRunComponent::ProgressComponent  : public juce::Component
{
public:
    float progress = 0.0f;

    /** The circle's box in a ring of that size. */
    static juce::Rectangle<float> getCircleArea (int width, int height);

    void paint (juce::Graphics&) override;
};

//==============================================================================
/** One task's row: a round icon (a tick once done) and the task's name; a click performs it. */
class FirstRunComponent::TaskComponent  : public juce::Component
{
public:
    TaskComponent (int taskID, const juce::String& name);

    const int taskID;
    const juce::String name;
    bool completed = false;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override      { repaint(); }
    void mouseExit (const juce::MouseEvent&) override       { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Path tickIcon, openIcon;
};
