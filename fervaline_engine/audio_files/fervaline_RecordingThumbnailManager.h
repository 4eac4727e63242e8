#pragma once

#include "fervaline_FervalineThumbnail.h"

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The live waveforms of files being recorded: one counted thumbnail per file, shared by the
    recording that feeds it and the components that draw it, kept while someone holds it.

    Created on first use, deleted at shut-down; thumbnails are got and let go on the message
    thread (a thumbnail may outlive the manager). A
    thumbnail is fed by its file's writer on the recording thread (never the audio thread: the
    summary grows and takes a lock) and drawn on the message thread.
*/
class RecordingThumbnailManager  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (RecordingThumbnailManager, SingletonPolicy::recreatable)
    ~RecordingThumbnailManager() override;

    //==============================================================================
    class Thumbnail  : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Thumbnail>;
        ~Thumbnail() override;

        /** Starts an empty summary of that shape; the writer then adds what it writes. */
        void reset (int numChannels, double sampleRate);

        const juce::File file;
        FervalineThumbnail thumbnail;

        /** Edit time in seconds of the file's first frame: the recording sets it when it starts
            (message thread), and again when a trigger level holds the start back (audio thread).
            Read on any thread. */
        std::atomic<double> startTime { 0.0 };

    private:
        friend class RecordingThumbnailManager;
        explicit Thumbnail (const juce::File&);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumbnail)
    };

    /** The thumbnail of the file (the same path, or one equal to it ignoring case), made when
        there is none. */
    Thumbnail::Ptr getThumbnailFor (const juce::File&);

private:
    RecordingThumbnailManager() = default;

    juce::Array<Thumbnail*> thumbnails;     // not owned: each removes itself when it goes
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingThumbnailManager)
};

} // namespace fervaline_engine
