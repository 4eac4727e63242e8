#pragma once

#include "fervaline_AudioFileManager.h"
#include "fervaline_FervalineThumbnail.h"

namespace fervaline_engine
{

class Edit;
class SmartThumbnail;

//==============================================================================
/**
    Stores finished thumbnail summaries as files, "thumbnail_<hash>.thumb", in the Edit's temporary
    folder for a smart thumbnail that knows its Edit and in the engine's "thumbnails" folder
    otherwise, and looks them up there. It keeps none in memory, so that a lookup always sees the
    file as it is on disk; a stored summary is stale (deleted, rebuilt) once the audio file is
    newer than it by more than 100 ms.

    One per process, owned by the AudioFileManager; its time-slice thread builds every summary.
    Saving runs on that thread, loading on the message thread (when a source is attached).
*/
class FervalineThumbnailCache  : public juce::AudioThumbnailCache,
                                 public AudioFileManager::Client
{
public:
    FervalineThumbnailCache();
    ~FervalineThumbnailCache() override;

    /** Where the summary of the file with that hash lives; a smart thumbnail gives its own folder. */
    juce::File getThumbnailFile (const SmartThumbnail*, juce::int64 hash) const;

    /** The folder of summaries for an Edit (its temporary folder, not created here), or of
        files that belong to none (null: the engine's "thumbnails" folder). */
    static juce::File getThumbnailFolder (const Edit*);

    /** How much newer than its stored summary an audio file may be and still count as unchanged. */
    static constexpr juce::int64 stalenessGraceMs = 100;

    //==============================================================================
    void saveNewlyFinishedThumbnail (const juce::AudioThumbnailBase&, juce::int64 hash) override;
    bool loadNewThumb (juce::AudioThumbnailBase&, juce::int64 hash) override;

    /** A changed file's summary of the engine's folder is deleted; the Edits' are found stale. */
    void fileChanged (juce::int64 hash) override;
    void releaseFile (juce::int64) override     {}
    void releaseAllFiles() override             {}

private:
    static juce::String getThumbnailFileName (juce::int64 hash);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineThumbnailCache)
};

} // namespace fervaline_engine
