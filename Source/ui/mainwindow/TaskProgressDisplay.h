#pragma once

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The strip's gauge of the running background jobs: a ring that fills with the jobs' overall
    progress (full, with "100", when none runs) and a click that lists the jobs in a call-out,
    each with its progress and, where the job allows it, a cancel button.

    Listens to the process's job manager; its 40 ms timer runs only while jobs run or the ring
    is still filling. Owned by its MainWindowContent. Message thread only.
*/
class TaskProgressDisplay  : public juce::Component,
                             public juce::TooltipClient,
                             private juce::Timer,
                             private fervaline_engine::BackgroundJobManager::Listener
{
public:
    TaskProgressDisplay();
    explicit TaskProgressDisplay (fervaline_engine::BackgroundJobManager&);
    ~TaskProgressDisplay() override;

    /** The progress the ring shows, 0 .. 1. */
    float getShownProgress() const noexcept         { return shownProgress; }

    /** Reads the manager's progress, runs or stops the timer and repaints, as each tick does. */
    void update();

    bool isTimerRunning() const noexcept            { return juce::Timer::isTimerRunning(); }

    //==============================================================================
    /** The call-out's list of the jobs, one row each, or "No current tasks!". */
    class JobsList  : public juce::Component,
                      private juce::ListBoxModel,
                      private juce::Timer,
                      private fervaline_engine::BackgroundJobManager::Listener
    {
    public:
        explicit JobsList (fervaline_engine::BackgroundJobManager&);
        ~JobsList() override;

        void update();

        juce::ListBox& getListBox() noexcept        { return listBox; }

        void paint (juce::Graphics&) override;
        void resized() override;

        class RowComponent;

    private:
        fervaline_engine::BackgroundJobManager& manager;
        juce::ListBox listBox;

        int getNumRows() override;
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;

        void timerCallback() override               { update(); }
        void backgroundJobsChanged() override       { update(); }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobsList)
    };

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    fervaline_engine::BackgroundJobManager& manager;
    float shownProgress = 1.0f;
    juce::Font font;

    void timerCallback() override                   { update(); }
    void backgroundJobsChanged() override           { update(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskProgressDisplay)
};

//==============================================================================
/** One job of the list: its name, a progress bar and a cancel cross when it may be cancelled;
    it copies the job's figures every 40 ms. */
class TaskProgressDisplay::JobsList::RowComponent  : public juce::Component,
                                                    private juce::Timer
{
public:
    explicit RowComponent (fervaline_engine::BackgroundJobManager&);
    ~RowComponent() override;

    /** Points the row at a job of the manager's list, by position. */
    void setRow (int index);

    const juce::String& getJobName() const noexcept         { return jobName; }
    bool isCancelShown() const noexcept                     { return cancelButton.isVisible(); }
    juce::Button& getCancelButton() noexcept                { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    fervaline_engine::BackgroundJobManager& manager;
    int rowIndex = -1, jobID = -1;
    juce::String jobName;
    float jobProgress = 0.0f;
    bool canCancel = false;
    double progressValue = 0.0;
    juce::ProgressBar progressBar { progressValue };
    juce::DrawableButton cancelButton { "Cancel", juce::DrawableButton::ImageOnButtonBackground };

    void readJob();
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowComponent)
};
