/*
 * Keeps a component's waveform in step with its file, using a polling timer and the manager's
 * notices. Notices are moved to the message thread, where they either drop the reader or start
 * afresh. Each tick compares the file and its proxy job with the remembered state, opens a reader
 * when one is due and repaints when the progress moves. The stale flag links the two paths: while
 * it is set, ticks go on trying to open the file.
 */
#include "fervaline_SmartThumbnail.h"
#include "fervaline_AudioFileFormatManager.h"
#include "fervaline_AudioFileUtils.h"
#include "fervaline_FervalineThumbnailCache.h"

namespace fervaline_engine
{

SmartThumbnail::SmartThumbnail (const AudioFile& f, juce::Component& componentToRepaint, Edit* e)
    : FervalineThumbnail (AudioFileFormatManager::getInstance().getReadFormats(),
                          AudioFileManager::getInstance().getThumbnailCache()),
      file (f), edit (e), component (componentToRepaint),
      thumbnailFolder (FervalineThumbnailCache::getThumbnailFolder (e))
{
    // Made now, on the message thread: notices from other threads take weak references.
    masterReference.getSharedPointer (this);

    // Nothing is opened here; the first tick does that.
    startTimer (firstLookIntervalMs);
    AudioFileManager::getInstance().addClient (this);
}

SmartThumbnail::~SmartThumbnail()
{
    // Cleared first, so that notices still queued for the message thread find null instead of a
    // half-destroyed thumbnail.
    masterReference.clear();

    if (auto* manager = AudioFileManager::getInstanceWithoutCreating())
        manager->removeClient (this);

    clear();
    stopTimer();
}

//==============================================================================
void SmartThumbnail::setNewFile (const AudioFile& newFile)
{
    if (newFile == file)
        return;

    file = newFile;
    audioFileChanged();
    repaintComponent();
}

void SmartThumbnail::audioFileChanged()
{
    // Remembered so that the next tick reacts only if the proxy job has started or ended since.
    proxyWasBuilding = isGeneratingProxy();

    // A missing file is no error: the stale flag makes a later tick open it once it appears.
    if (fileExists())
        openThumbnailReader();
    else
        summaryStale = true;

    shownProgress = 0;
    repaintComponent();
    startTimer (pollIntervalMs);
}

void SmartThumbnail::openThumbnailReader()
{
    juce::AudioFormat* format = nullptr;
    auto* reader = AudioFileUtils::createReaderFor (file.getFile(), format);
    setReader (reader, file.getHash());

    // A file that exists but cannot be read yet (still being copied, say) is tried again on
    // the next tick rather than shown empty for good.
    summaryStale = reader == nullptr;
}

void SmartThumbnail::dropReader()
{
    clear();
    // With the flag set, the next tick, 400 ms on, reopens the file if it exists and no proxy is
    // being written, so a release is only a pause.
    summaryStale = true;
    startTimer (releasedPollIntervalMs);
}

float SmartThumbnail::getProportionComplete() const noexcept
{
    return fervaline_engine::getProportionComplete (*this);
}

//==============================================================================
void SmartThumbnail::timerCallback()
{
    // Runs at most once, because audioFileChanged switches to the slower interval; a file change
    // before the first tick has already done so.
    if (getTimerInterval() == firstLookIntervalMs)
        audioFileChanged();

    auto generating = isGeneratingProxy();

    // True when a proxy job starts or ends, and on every tick while an existing file still has no
    // reader.
    if (generating != proxyWasBuilding || (summaryStale && fileExists()))
    {
        proxyWasBuilding = generating;

        if (generating)
        {
            // No reader is opened on a file still being written; the flag leaves that to the tick
            // that finds the job gone.
            summaryStale = true;
        }
        else
        {
            AudioFileManager::getInstance().checkFileForChanges (file);
            openThumbnailReader();
        }

        repaintComponent();
    }

    float progress = 0;

    if (generating)
    {
        progress = AudioFileManager::getInstance().getAudioProxyGenerator().getJobProgressFor (file);
    }
    else
    {
        if (isFullyLoaded())
        {
            // Fully loaded but stale means that there is still a file to wait for, so the timer
            // runs on; otherwise this last repaint shows the finished waveform and polling ends.
            if (! summaryStale)
            {
                repaintComponent();
                stopTimer();
            }

            return;
        }

        progress = getProportionComplete();
    }

    // Spares the component a repaint on ticks where the figure has not moved.
    if (progress != shownProgress)
    {
        shownProgress = progress;
        repaintComponent();
    }
}

//==============================================================================
void SmartThumbnail::releaseFile (juce::int64 hash)
{
    if (hash == file.getHash())
        onMessageThread ([] (SmartThumbnail& t) { t.dropReader(); });
}

void SmartThumbnail::releaseAllFiles()
{
    onMessageThread ([] (SmartThumbnail& t) { t.dropReader(); });
}

void SmartThumbnail::fileChanged (juce::int64 hash)
{
    if (hash == file.getHash())
        onMessageThread ([] (SmartThumbnail& t) { t.audioFileChanged(); });
}

template <typename Fn>
void SmartThumbnail::onMessageThread (Fn&& fn)
{
    // The manager may announce from a render or recording thread; the thumbnail lives on the
    // message thread, and may be gone by the time the notice gets there.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Done before returning, so a caller on the message thread finds the reader already
        // dropped; for other threads it happens some time after the call.
        fn (*this);
        return;
    }

    // The queued call keeps its own copy of fn, which therefore must not refer to the caller's
    // locals.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<SmartThumbnail> (this), fn]
                                     {
                                         if (auto* t = weak.get())
                                             fn (*t);
                                     });
}

//==============================================================================
void SmartThumbnail::repaintComponent()
{
    component.repaint();
}

bool SmartThumbnail::fileExists() const
{
    return file.getFile() != juce::File() && file.getFile().existsAsFile();
}

bool SmartThumbnail::isGeneratingProxy() const
{
    return AudioFileManager::getInstance().getAudioProxyGenerator().hasActiveJobFor (file);
}

} // namespace fervaline_engine
