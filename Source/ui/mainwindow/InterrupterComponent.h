#pragma once

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>
#include "../StandardButton.h"

class MainWindowContent;

//==============================================================================
/**
    The overlay over a main window's content while a modal task runs: the job's name and
    progress on a panel, a Cancel button, the wait cursor, and no interest in dropped files. It
    reads the job's name and progress every 33 ms.

    Made, shown and removed by MainWindowContent::runTaskWithProgressBar. Message thread only.
*/
class InterrupterComponent  : public juce::Component,
                              public juce::FileDragAndDropTarget,
                              private juce::Timer,
                              private juce::Button::Listener
{
public:
    InterrupterComponent (fervaline_engine::ThreadPoolJobWithProgress&, MainWindowContent&);
    ~InterrupterComponent() override;

    /** How often the job is read. */
    static constexpr int refreshIntervalMs = 33;

    /** The job name last read (the one drawn). */
    const juce::String& getShownJobName() const noexcept    { return jobName; }

    juce::Button& getCancelButton() noexcept                { return cancelButton; }
    juce::Rectangle<int> getPanelArea() const noexcept      { return panelArea; }

    /** Nothing may be dropped on the window while a task runs. */
    bool isInterestedInFileDrag (const juce::StringArray&) override     { return false; }
    void filesDropped (const juce::StringArray&, int, int) override    {}

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void timerCallback() override;

private:
    fervaline_engine::ThreadPoolJobWithProgress& job;
    MainWindowContent& content;
    double progress = 0.0;
    juce::String jobName;
    StandardButton cancelButton { TRANS ("Cancel"), StandardButton::plainButton, {} };
    juce::ProgressBar progressBar { progress };
    juce::Rectangle<int> panelArea;

    void readJob();
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InterrupterComponent)
};
