/*
 * Draws the overall progress of the background jobs as a ring and, on a click, opens a list with
 * one row component per job. Manager notifications and the 40 ms timers lead into the same update
 * functions, which start a timer when there are jobs and stop it once there is nothing left to
 * follow. Each row has a timer of its own and looks its job up again by position, copying name,
 * progress and id. Painting a row uses those copies and never the job itself.
 */
#include "TaskProgressDisplay.h"
#include "StripGauge.h"

using namespace fervaline_engine;

namespace
{
    constexpr int tickMs = 40;
    const juce::Colour listTextColour (0xffd3d3d3);

    /** The job at that place of the list, copied under the manager's lock; an empty one (id -1)
        beyond the list. */
    BackgroundJobManager::JobInfo getJobAt (BackgroundJobManager& manager, int row)
    {
        const juce::ScopedLock sl (manager.getJobsLock());

        // A row can briefly outlive its place: with two jobs left, row 2 finds null here and gets
        // the empty entry below.
        if (auto* info = manager.getJobs()[row])
        {
            auto copy = *info;
            copy.job = nullptr;     // rows never hold on to the job itself
            return copy;
        }

        BackgroundJobManager::JobInfo none;
        none.index = -1;
        return none;
    }
}

//==============================================================================
TaskProgressDisplay::TaskProgressDisplay()  : TaskProgressDisplay (*BackgroundJobManager::getInstance()) {}

TaskProgressDisplay::TaskProgressDisplay (BackgroundJobManager& m)  : manager (m)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    manager.addListener (this);
    // The listener reports changes only, so jobs that were already running are picked up here.
    update();
}

TaskProgressDisplay::~TaskProgressDisplay()
{
    manager.removeListener (this);
}

void TaskProgressDisplay::update()
{
    shownProgress = manager.getTotalProgress();

    if (manager.getJobs().size() > 0)
    {
        // Starting a running timer again would reset its countdown, and frequent notifications
        // could then keep putting the tick off.
        if (! isTimerRunning())
            startTimer (tickMs);
    }
    else if (shownProgress >= 1.0f)
    {
        // An empty list alone does not stop the timer: at 0.7 it goes on ticking until the manager
        // reports 1, so the ring ends full.
        stopTimer();
    }

    repaint();
}

juce::String TaskProgressDisplay::getTooltip()
{
    return TRANS ("Shows the progress of any background tasks");
}

void TaskProgressDisplay::resized()
{
    // A gauge 26 pixels high gives (26 - 2) / 2.4 = 10, times the typeface scale.
    font = juce::Font (juce::Font::getDefaultSansSerifFontName(),
                       (float) getLocalBounds().reduced (1).getHeight() / 2.4f * StripGauge::getTypefaceScale(), juce::Font::bold);
}

void TaskProgressDisplay::paint (juce::Graphics& g)
{
    const auto square = StripGauge::getSquare (getLocalBounds());
    g.setColour (StripGauge::getDimColour());
    g.fillPath (StripGauge::makeSegment (square, StripGauge::startAngle, StripGauge::startAngle + StripGauge::span * shownProgress, 0.85f));

    g.setFont (font);
    // Rounded to the nearest whole number, so 0.996 already reads "100" while update() still
    // counts it as unfinished.
    g.drawText (juce::String (juce::roundToInt (shownProgress * 100.0f)), getLocalBounds().reduced (3), juce::Justification::centred, false);
}

void TaskProgressDisplay::mouseDown (const juce::MouseEvent&)
{
    auto list = std::make_unique<JobsList> (manager);
    // The size must be set before the launch, as the call-out box lays itself out around its
    // content. The box then owns the list. With no parent component it sits on the desktop, which
    // is why the target area is in screen coordinates.
    list->setSize (300, 300);
    list->update();
    juce::CallOutBox::launchAsynchronously (std::move (list), getScreenBounds(), nullptr);
}

//==============================================================================
TaskProgressDisplay::JobsList::JobsList (BackgroundJobManager& m)  : manager (m)
{
    listBox.setModel (this);
    // Fully transparent, so the "No current tasks!" text that this component paints behind the
    // list box shows through.
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00ffffff));
    listBox.setColour (juce::ListBox::textColourId, listTextColour);
    listBox.setRowHeight (18);
    listBox.getViewport()->setScrollBarThickness (8);
    addAndMakeVisible (listBox);
    manager.addListener (this);
}

TaskProgressDisplay::JobsList::~JobsList()
{
    manager.removeListener (this);
    // The list box is a member and is destroyed after this body, so it lets go of its model first.
    listBox.setModel (nullptr);
}

void TaskProgressDisplay::JobsList::update()
{
    if (manager.getJobs().size() > 0)
    {
        if (! isTimerRunning())
            startTimer (tickMs);
    }
    else
    {
        // Unlike the ring, the list has no overall progress to finish, so it stops as soon as no
        // job is left.
        stopTimer();
    }

    repaint();
    // Makes the list box ask for the row count again and refresh its row components, which adds
    // and removes rows as jobs come and go.
    listBox.updateContent();
}

void TaskProgressDisplay::JobsList::resized()
{
    listBox.setBounds (getLocalBounds());
}

void TaskProgressDisplay::JobsList::paint (juce::Graphics& g)
{
    if (getNumRows() == 0)
    {
        g.setColour (juce::Colours::white);
        g.drawText (TRANS ("No current tasks!"), getLocalBounds().reduced (10), juce::Justification::centred, true);
    }
}

int TaskProgressDisplay::JobsList::getNumRows()
{
    const juce::ScopedLock sl (manager.getJobsLock());
    return manager.getJobs().size();
}

// The list box hands over ownership of the existing component: it must be either returned or
// deleted here, or it leaks. Rows are reused, so one component may show different jobs over time.
juce::Component* TaskProgressDisplay::JobsList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    auto* rowComponent = dynamic_cast<RowComponent*> (existing);

    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new RowComponent (manager);
    }

    // Needed for a reused row too, since the list box may now want it at another position.
    rowComponent->setRow (row);
    return rowComponent;
}

//==============================================================================
TaskProgressDisplay::JobsList::RowComponent::RowComponent (BackgroundJobManager& m)  : manager (m)
{
    progressBar.setColour (juce::ProgressBar::foregroundColourId, listTextColour);
    addAndMakeVisible (progressBar);

    juce::Path cross;
    cross.addLineSegment ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0.15f);
    cross.addLineSegment ({ 0.75f, 0.25f, 0.25f, 0.75f }, 0.15f);
    juce::DrawablePath image;
    image.setPath (cross);
    image.setFill (listTextColour);
    // The button keeps its own copy of the drawable, so the local image may go out of scope.
    cancelButton.setImages (&image);
    cancelButton.setColour (juce::TextButton::textColourOffId, listTextColour);
    cancelButton.onClick = [this]
    {
        // Stops the job by the id from the last readJob(), not by position, as positions shift
        // when an earlier job leaves the list.
        if (canCancel)
            manager.stopJob (jobID);
    };

    // Stays hidden until setRow() finds a job that can be cancelled.
    addChildComponent (cancelButton);
    startTimer (tickMs);
}

TaskProgressDisplay::JobsList::RowComponent::~RowComponent()
{
    stopTimer();
}

void TaskProgressDisplay::JobsList::RowComponent::readJob()
{
    const auto info = getJobAt (manager, rowIndex);
    jobName = info.name;
    jobProgress = info.progress;
    jobID = info.index;
    // The empty entry has index -1, so a row without a job never offers the cross.
    canCancel = info.canCancel && info.index >= 0;
}

void TaskProgressDisplay::JobsList::RowComponent::setRow (int index)
{
    rowIndex = index;
    readJob();
    progressValue = jobProgress;
    cancelButton.setVisible (canCancel);
    repaint();
}

void TaskProgressDisplay::JobsList::RowComponent::timerCallback()
{
    readJob();
    // The progress bar holds a reference to progressValue and polls it, so writing the value is
    // enough to move the bar.
    progressValue = jobProgress;
    cancelButton.setVisible (canCancel);
}

void TaskProgressDisplay::JobsList::RowComponent::resized()
{
    auto area = getLocalBounds();
    const auto h = area.getHeight();
    // In a row 18 pixels high the button gets a 16 x 16 square, and the bar 52 x 10 out of the
    // next 54 pixels.
    cancelButton.setBounds (area.removeFromRight (h).reduced (1));
    progressBar.setBounds (area.removeFromRight (h * 3).reduced (1, h / 4));
}

void TaskProgressDisplay::JobsList::RowComponent::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    // The four heights that resized() gives to the button (one) and the bar (three); the name must
    // not run under them.
    area.removeFromRight (area.getHeight() * 4);
    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (g.getCurrentFont().withHeight ((float) getHeight() * 0.8f));
    g.drawText (jobName, area.reduced (1), juce::Justification::centredLeft, true);
}
