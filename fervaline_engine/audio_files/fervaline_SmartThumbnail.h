#pragma once

#include "fervaline_AudioFile.h"
#include "fervaline_AudioFileManager.h"
#include "fervaline_FervalineThumbnail.h"

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    The waveform that a component holds for one audio file. It follows the file: opens it once it
    exists, shows the progress of a proxy being written for it, drops its reader when the file is
    released and rebuilds when the file changes, and repaints the component whenever there is
    something new to show. It polls every 10 ms until its first look, then every 200 ms (400 ms
    after a release), and stops once the summary is complete.

    Registered with the AudioFileManager as a Client while it lives. Message thread only
    (notices from other threads are passed on to it); the summary is built on the thumbnail
    cache's thread.
*/
class SmartThumbnail  : public FervalineThumbnail,
                        public AudioFileManager::Client,
                        private juce::Timer
{
public:
    /** The Edit, when given, keeps the stored summary in its temporary folder; it must outlive
        the thumbnail. */
    SmartThumbnail (const AudioFile&, juce::Component& componentToRepaint, Edit* edit);
    ~SmartThumbnail() override;

    /** Shows another file; nothing at all for the same file. */
    void setNewFile (const AudioFile&);

    /** Looks at the file again (it changed, or this is the first look) and restarts the polling. */
    void audioFileChanged();

    const AudioFile& getAudioFile() const noexcept      { return file; }
    juce::File getThumbnailFolder() const               { return thumbnailFolder; }

    /** What the component draws over the waveform: the progress of a proxy being written or of
        the summary being built, and whether the waveform does not show the file yet. */
    float getShownProgress() const noexcept             { return shownProgress; }
    bool isSummaryStale() const noexcept                { return summaryStale; }
    float getProportionComplete() const noexcept;

    /** Whether the polling timer runs, and how often (for tests and the component). */
    int getPollingInterval() const noexcept             { return isTimerRunning() ? getTimerInterval() : 0; }

    //==============================================================================
    /** The manager's notices for this file: drop the reader, or rebuild. */
    void releaseFile (juce::int64 hash) override;
    void releaseAllFiles() override;
    void fileChanged (juce::int64 hash) override;

private:
    //==============================================================================
    void timerCallback() override;
    void openThumbnailReader();
    void dropReader();
    void repaintComponent();
    bool fileExists() const;
    bool isGeneratingProxy() const;
    template <typename Fn> void onMessageThread (Fn&&);

    AudioFile file;
    Edit* const edit;
    juce::Component& component;
    juce::File thumbnailFolder;     // decided on the message thread, read by the cache's thread
    bool proxyWasBuilding = false;
    bool summaryStale = true;
    float shownProgress = 0;

    static constexpr int firstLookIntervalMs = 10;
    static constexpr int pollIntervalMs = 200;
    static constexpr int releasedPollIntervalMs = 400;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SmartThumbnail)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmartThumbnail)
};

} // namespace fervaline_engine
