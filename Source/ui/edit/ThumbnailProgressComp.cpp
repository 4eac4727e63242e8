/*
 * Draws one of two sources in the same row: the job now writing the destination file, or the file
 * itself. refresh decides between them: a job found for the file is followed with a listener and a
 * timer that drives repaints; otherwise a thumbnail of the file is loaded, and its change messages
 * drive them. When the job ends, renderJobFinished lets go of it and asks for another refresh
 * asynchronously, which moves the row from the job to the file. Painting, label and progress all
 * depend on whether job and thumbnail are set.
 */
#include "ThumbnailProgressComp.h"
#include "../ColourVariables.h"
#include "../../misc/SpinningWaitComponent.h"

#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>

using namespace fervaline_engine;

namespace
{
    /** Loaded to the end, and something to show: an empty live waveform (the render has not
        written its first block yet) is not a finished one. */
    bool isComplete (const juce::AudioThumbnailBase& thumb)
    {
        return thumb.getTotalLength() > 0.0 && thumb.isFullyLoaded();
    }

    juce::Colour getDrawingColour()
    {
        return background.contrasting().withAlpha (0.8f).overlaidWith (light.withAlpha (0.12f));
    }
}

//==============================================================================
ThumbnailProgressComp::ThumbnailProgressComp (const PropertyId& id, const juce::String& tooltip, const SelectableList& selection)
    : PropertyComp (id, tooltip, selection)
{
    functionCaller.addFunction (refreshFunctionId, [this] { refresh(); });
}

ThumbnailProgressComp::~ThumbnailProgressComp()
{
    stopFollowingJob();

    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);
}

//==============================================================================
void ThumbnailProgressComp::refresh()
{
    const auto path = getValue().toString();
    const AudioFile newFile (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    RenderManager::JobPtr running;

    if (! newFile.isNull())
        if (auto* manager = RenderManager::getInstance())
            running = manager->findJobForFile (newFile);

    if (running != nullptr)
    {
        followJob (running);
        repaint();
        return;
    }

    // Nothing to do for a file already on show. If a job is still held here, the manager no longer
    // found it for this file, so that case goes on to stopFollowingJob.
    if (newFile == file && thumbnail != nullptr && job == nullptr)
        return;

    file = newFile;
    stopFollowingJob();

    // A file that isn't valid or has no sample rate gets no thumbnail; without a job
    // getThumbnailToDraw then returns null and showsBar decides what is drawn.
    if (file.isValid() && file.getSampleRate() > 0.0)
    {
        if (thumbnail == nullptr)
        {
            thumbnail = std::make_unique<SmartThumbnail> (file, *this, nullptr);
            thumbnail->addChangeListener (this);
        }
        else
        {
            // changeListenerCallback takes the listener off once a waveform is complete, so a
            // reused thumbnail needs it again. It is added before setNewFile so that no change
            // message of the new load is missed.
            thumbnail->addChangeListener (this);
            thumbnail->setNewFile (file);
        }
    }
    else
    {
        thumbnail = nullptr;
    }

    repaint();
}

void ThumbnailProgressComp::followJob (RenderManager::JobPtr newJob)
{
    // refresh may find the same job many times; this keeps it from being dropped and joined anew.
    // Past this point newJob must not be null, as it is used without a check.
    if (newJob == job)
        return;

    stopFollowingJob();
    job = std::move (newJob);
    job->addListener (this);
    startTimer (jobRepaintIntervalMs);
}

void ThumbnailProgressComp::stopFollowingJob()
{
    // The listener comes off while job still holds the object, since clearing the pointer may give
    // up the last reference.
    if (job != nullptr)
        job->removeListener (this);

    job = nullptr;
    stopTimer();
}

//==============================================================================
juce::AudioThumbnailBase* ThumbnailProgressComp::getThumbnailToDraw() const
{
    // With no job the cast gives null and the file's own thumbnail is used. For a MIDI render the
    // null returned here makes paint and getLabel fall back to the bar.
    if (auto* editJob = dynamic_cast<EditRenderJob*> (job.get()))
        return editJob->getParameters().writeMidiFile ? nullptr : &editJob->getLiveThumbnail();

    return thumbnail.get();
}

bool ThumbnailProgressComp::showsBar() const
{
    return job != nullptr || file.getFile().hasFileExtension (".mid");
}

float ThumbnailProgressComp::getProgress() const
{
    if (job != nullptr)
        return job->getProgress();

    if (thumbnail != nullptr)
        return thumbnail->getProportionComplete();

    return file.getFile().hasFileExtension (".mid") ? 1.0f : -1.0f;
}

juce::String ThumbnailProgressComp::getStatusText() const
{
    // The cast drops the fraction, so 0.985 still reads 98% while 0.995 becomes 99 and reads as
    // completing, as does a progress of -1.
    const auto percent = (int) (getProgress() * 100.0f);

    if (percent >= 0 && percent <= 98)
        return TRANS ("Exporting") + ": " + juce::String (percent) + "%";

    return TRANS ("Completing Export") + "...";
}

juce::String ThumbnailProgressComp::getLabel() const
{
    auto label = job != nullptr ? getStatusText() : juce::String();

    if (auto* thumb = getThumbnailToDraw())
    {
        if (isComplete (*thumb))
            label = TRANS ("Export Complete");
    }
    else if (showsBar())
    {
        if ((job != nullptr ? job->getProgress() : 1.0f) == 1.0f)
            label = TRANS ("Export Complete");
    }

    return label;
}

void ThumbnailProgressComp::updateSpinner()
{
    // Runs on each timer tick. The spinner is made on the first tick that finds 99 per cent or
    // more, or a negative progress, and is only switched on here; renderJobFinished hides it.
    const auto percent = job != nullptr ? (int) (job->getProgress() * 100.0f) : 0;
    const bool completing = job != nullptr && (percent >= 99 || percent < 0);

    if (completing && spinner == nullptr)
    {
        spinner = std::make_unique<SpinningWaitComponent>();
        addAndMakeVisible (*spinner);
    }

    if (completing && spinner != nullptr)
        spinner->setVisible (true);
}

//==============================================================================
void ThumbnailProgressComp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto h = bounds.getHeight();

    g.setColour (light.withAlpha (0.48f));
    g.fillRect (bounds);

    g.setColour (getDrawingColour());

    if (auto* thumb = getThumbnailToDraw())
    {
        thumb->drawChannels (g, bounds.reduced (3), 0.0, thumb->getTotalLength(), 1.0f);
    }
    else if (showsBar())
    {
        auto bar = bounds.reduced (3, juce::roundToInt (0.25 * h));
        // Progress can be negative, so it is limited before it scales the bar: of 200 pixels, 0.25
        // fills 50 and -1 fills none.
        const auto progress = job != nullptr ? juce::jlimit (0.0f, 1.0f, job->getProgress()) : 1.0f;
        g.fillRect (bar.withWidth (juce::roundToInt ((float) bar.getWidth() * progress)));
    }

    const auto label = getLabel();

    if (label.isNotEmpty())
    {
        const bool withSpinner = spinner != nullptr && spinner->isVisible();
        const auto textWidth = (int) std::ceil (labelFont.getStringWidthFloat (label));
        const juce::Rectangle<int> box (5, h - 18, textWidth + (withSpinner ? 20 : 4), 14);

        g.setColour (light.withAlpha (0.8f));
        g.fillRect (box);
        g.setColour (dark);
        g.setFont (labelFont);
        g.drawSingleLineText (label, 7, h - 7);

        // The spinner's place depends on the label's width, so it is set here, over the last 20
        // pixels of the box: an 80 wide text gives a box from 5 to 105 and a spinner from 85.
        if (withSpinner)
            spinner->setBounds (box.withLeft (box.getRight() - 20));
    }

    g.setColour (light.withAlpha (0.48f * 0.35f));
    g.drawRect (bounds, 1);
}

//==============================================================================
void ThumbnailProgressComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (thumbnail != nullptr && isComplete (*thumbnail))
        thumbnail->removeChangeListener (this);

    repaint();
}

void ThumbnailProgressComp::renderJobStarted (RenderManager::Job& started)
{
    if (&started == job.get())
        startTimer (jobRepaintIntervalMs);
}

void ThumbnailProgressComp::renderJobFinished (RenderManager::Job& finished, bool)
{
    finished.removeListener (this);

    if (&finished != job.get())
        return;

    // finished isn't used after this line, as clearing job may release it.
    job = nullptr;
    stopTimer();

    // The spinner marks the last per cent of a running render only.
    if (spinner != nullptr)
        spinner->setVisible (false);

    // The finished file's waveform is loaded afterwards, on the message thread.
    functionCaller.updateAsync (refreshFunctionId);
    repaint();
}

void ThumbnailProgressComp::timerCallback()
{
    updateSpinner();
    repaint();
}
