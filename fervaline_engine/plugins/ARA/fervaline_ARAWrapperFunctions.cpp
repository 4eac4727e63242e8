/*
 * Implements the callbacks through which an ARA plug-in reaches the host: archive bytes, audio
 * samples, tempo and signatures, change notices and transport requests. The plug-in gets static
 * tables of plain functions and passes back opaque refs, which are cast to the object behind them,
 * such as an Edit, an EditViewState, a stream or a reader. The cast must match the type the ref
 * was made from, since nothing checks it. Readers for audio and content are made with new, used
 * through their ref, and deleted when the plug-in calls the matching destroy function.
 */
#include "fervaline_ARAWrapperFunctions.h"
#include "../../audio_files/fervaline_AudioFileCache.h"
#include "../../audio_files/fervaline_AudioFileManager.h"
#include "../../model/clips/fervaline_AudioClipBase.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tempo/fervaline_TempoPosition.h"
#include "../../model/tempo/fervaline_TempoSequence.h"
#include "../../model/view/fervaline_EditViewState.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../utilities/fervaline_BlockingFunction.h"
#include "../../utilities/fervaline_ErrorLog.h"

#include <vector>

namespace fervaline_engine
{

using namespace ARA;

//==============================================================================
namespace
{
    ARASize getArchiveSize (ARAArchivingControllerHostRef, ARAArchiveReaderHostRef reader)
    {
        // The ref is the MemoryBlock that ARADocument keeps in restoreArchive, so it is valid only
        // until endRestoringState frees it.
        auto* block = reinterpret_cast<juce::MemoryBlock*> (reader);
        return block != nullptr ? block->getSize() : 0;
    }

    ARABool readBytesFromArchive (ARAArchivingControllerHostRef, ARAArchiveReaderHostRef reader,
                                  ARASize position, ARASize length, ARAByte* buffer)
    {
        // With 100 bytes, position 90 and length 20 fail because 20 is more than the 10 left,
        // while position 100 with length 0 passes. The position has to be tested before the
        // subtraction, which is unsigned and would wrap.
        auto* block = reinterpret_cast<juce::MemoryBlock*> (reader);

        // Written so that position + length cannot wrap past the size.
        if (block == nullptr || buffer == nullptr || position > block->getSize() || length > block->getSize() - position)
            return kARAFalse;

        block->copyTo (buffer, (int) position, length);
        return kARATrue;
    }

    // Writes at the position the plug-in names, which need not be the current end. With 10 bytes
    // in memory, position 4 and length 3 replace bytes 4 to 6, position 10 appends, and position
    // 11 is refused.
    ARABool writeBytesToArchive (ARAArchivingControllerHostRef, ARAArchiveWriterHostRef writer,
                                 ARASize position, ARASize length, const ARAByte* buffer)
    {
        auto* stream = reinterpret_cast<juce::OutputStream*> (writer);

        if (stream == nullptr || (length > 0 && buffer == nullptr))
            return kARAFalse;

        if (auto* memory = dynamic_cast<juce::MemoryOutputStream*> (stream))
        {
            // Only over or right after what is written: a gap would be bytes nobody wrote.
            if (position > memory->getDataSize() || ! memory->setPosition ((juce::int64) position))
                return kARAFalse;

            // A null buffer is allowed with length 0, so it must not get as far as write.
            if (length == 0)
                return kARATrue;

            return memory->write (buffer, length) ? kARATrue : kARAFalse;
        }

        // Any other kind of stream decides for itself whether it can move to the position; a
        // refusal fails the write.
        if (! stream->setPosition ((juce::int64) position))
            return kARAFalse;

        return stream->write (buffer, length) ? kARATrue : kARAFalse;
    }

    // Does nothing, but fills both progress slots of the table, for storing and for restoring.
    void notifyArchivingProgress (ARAArchivingControllerHostRef, float) {}

    //==============================================================================
    /** One reader the plug-in asked for, of one source's file. */
    struct AudioReader
    {
        AudioFile file;
        // Null when the cache gave no reader; the plug-in still gets its ref then, and
        // readAudioSamples fails on it.
        AudioFileCache::Reader::Ptr reader;
        // Reused between reads and resized only when the block size or channel count changes.
        juce::AudioBuffer<float> scratch;
    };

    ARAAudioReaderHostRef createAudioReaderForSource (ARAAudioAccessControllerHostRef, ARAAudioSourceHostRef source, ARABool)
    {
        auto* wrapper = AudioSourceWrapper::fromHostRef (source);

        if (wrapper == nullptr)
            return nullptr;

        auto* made = new AudioReader { wrapper->getAudioFile(), nullptr, {} };

        // The plug-in may call from a thread of its own, while the cache reader is made on the
        // message thread. The call waits for the lambda, so made->reader can be used right after
        // it.
        callOnMessageThreadBlocking ([made]
        {
            made->reader = AudioFileManager::getInstance().getCache().createReader (made->file);
        });

        made->scratch.setSize (juce::jmax (1, made->reader != nullptr ? made->reader->getNumChannels() : 1), 8096);
        return reinterpret_cast<ARAAudioReaderHostRef> (made);
    }

    // Copies one block into the plug-in's buffers by way of scratch. The buffers array must hold a
    // pointer for each channel of the file, since the copy loop runs over the file's channels; a
    // null pointer skips that channel.
    ARABool readAudioSamples (ARAAudioAccessControllerHostRef, ARAAudioReaderHostRef readerRef,
                              ARASamplePosition position, ARASampleCount samplesPerChannel, void* const buffers[])
    {
        auto* r = reinterpret_cast<AudioReader*> (readerRef);

        // The count is 64 bits wide and narrowed to int below, so a larger one has to be refused
        // before it turns into a wrong length.
        if (r == nullptr || r->reader == nullptr || buffers == nullptr
             || samplesPerChannel < 0 || samplesPerChannel > std::numeric_limits<int>::max())
            return kARAFalse;

        const auto numSamples = (int) samplesPerChannel;
        const auto numChannels = juce::jmax (1, r->reader->getNumChannels());

        if (r->scratch.getNumSamples() != numSamples || r->scratch.getNumChannels() != numChannels)
            r->scratch.setSize (numChannels, numSamples);

        // scratch still holds the previous block when its size did not change.
        r->scratch.clear();
        r->reader->setReadPosition (position);

        // A read the cache did not serve is a failure, never silence handed over as the audio.
        if (! r->reader->readSamples (numSamples, r->scratch, 0, true, true, AudioSourceWrapper::readTimeoutMs))
            return kARAFalse;

        for (int channel = 0; channel < numChannels; ++channel)
            if (auto* dest = static_cast<float*> (buffers[channel]))
                juce::FloatVectorOperations::copy (dest, r->scratch.getReadPointer (channel), numSamples);

        return kARATrue;
    }

    void destroyAudioReader (ARAAudioAccessControllerHostRef, ARAAudioReaderHostRef readerRef)
    {
        delete reinterpret_cast<AudioReader*> (readerRef);
    }

    //==============================================================================
    /** A content reader: a list of fixed-size entries handed out by index. */
    struct TimeEventReaderBase
    {
        // Readers are deleted through this base, so the destructor has to be virtual.
        virtual ~TimeEventReaderBase() = default;
        virtual ARAInt32 getEventCount() const noexcept = 0;
        virtual const void* getDataForEvent (ARAInt32 index) const noexcept = 0;
    };

    // The entries are filled in before the ref is handed out and not changed afterwards, so
    // pointers from getDataForEvent stay valid until the reader is destroyed.
    template <typename EntryType>
    struct TimeEventReaderHelper  : public TimeEventReaderBase
    {
        ARAInt32 getEventCount() const noexcept override    { return (ARAInt32) entries.size(); }

        const void* getDataForEvent (ARAInt32 index) const noexcept override
        {
            return index >= 0 && index < getEventCount() ? &entries[(size_t) index] : nullptr;
        }

        std::vector<EntryType> entries;
    };

    using TempoReader = TimeEventReaderHelper<ARAContentTempoEntry>;
    using TimeSigReader = TimeEventReaderHelper<ARAContentBarSignature>;
    using MidiNoteReader = TimeEventReaderHelper<ARAContentNote>;

    // The range is half open: start 2 and duration 3 take in 2, 3 and 4 but not 5, so adjoining
    // ranges share no event. A null range takes in everything.
    bool isInRange (const ARAContentTimeRange* range, double time) noexcept
    {
        return range == nullptr || (time >= range->start && time < range->start + range->duration);
    }

    Edit* toEdit (ARAMusicalContextHostRef ref) noexcept            { return reinterpret_cast<Edit*> (ref); }

    // Has to name the same types that createMusicalContextContentReader can build, or the plug-in
    // would be promised content and then get null.
    ARABool isMusicalContextContentAvailable (ARAContentAccessControllerHostRef, ARAMusicalContextHostRef, ARAContentType type)
    {
        return type == kARAContentTypeTempoEntries || type == kARAContentTypeBarSignatures ? kARATrue : kARAFalse;
    }

    // Approved is ARA's highest grade: it presents the Edit's tempo and signatures as settled
    // rather than detected.
    ARAContentGrade getContentGrade (ARAContentAccessControllerHostRef, ARAMusicalContextHostRef, ARAContentType)
    {
        return kARAContentGradeApproved;
    }

    ARAContentGrade getAudioSourceContentGrade (ARAContentAccessControllerHostRef, ARAAudioSourceHostRef, ARAContentType)
    {
        return kARAContentGradeApproved;
    }

    // Takes a snapshot of the Edit's tempo or signatures. Later changes do not reach a reader
    // already made; ARADocument::updateMusicalContext tells the plug-in that its copy may be out
    // of date.
    ARAContentReaderHostRef createMusicalContextContentReader (ARAContentAccessControllerHostRef, ARAMusicalContextHostRef context,
                                                               ARAContentType type, const ARAContentTimeRange* range)
    {
        auto* edit = toEdit (context);

        if (edit == nullptr)
            return nullptr;

        auto& tempo = edit->getTempoSequence();

        if (type == kARAContentTypeTempoEntries)
        {
            auto reader = std::make_unique<TempoReader>();
            TempoPosition position (tempo);
            // An Edit shorter than the minimum, even an empty one, still gets a tempo map of the
            // minimum length.
            const auto lastSecond = juce::jmax (MusicalContextWrapper::minimumTempoMapSeconds, edit->getLength());

            // Samples the tempo map at whole seconds, not at the tempo changes, so a change
            // between two seconds first shows in the next entry. At a steady 120 quarters a minute
            // the entries are (0, 0), (1, 2), (2, 4); with lastSecond at 10.5 the final one is at
            // 10.
            for (int t = 0; t <= lastSecond; ++t)
            {
                if (! isInRange (range, t))
                    continue;

                position.setTempoPositionTime (t);
                reader->entries.push_back ({ (double) t, position.getTempoPositionPpq() });
            }

            // The upcast comes before the reinterpret_cast because toReader turns the ref back
            // into a TimeEventReaderBase, not into the derived type. From here on the reader lives
            // until destroyContentReader.
            return reinterpret_cast<ARAContentReaderHostRef> (static_cast<TimeEventReaderBase*> (reader.release()));
        }

        if (type == kARAContentTypeBarSignatures)
        {
            auto reader = std::make_unique<TimeSigReader>();

            for (auto* sig : tempo.getTimeSigs())
                if (isInRange (range, sig->getStart()))
                    reader->entries.push_back ({ sig->getNumerator(), sig->getDenominator(), (double) sig->getStartBeat() });

            return reinterpret_cast<ARAContentReaderHostRef> (static_cast<TimeEventReaderBase*> (reader.release()));
        }

        return nullptr;
    }

    // Has to agree with createAudioSourceContentReader, which makes a reader for notes only.
    ARABool isAudioSourceContentAvailable (ARAContentAccessControllerHostRef, ARAAudioSourceHostRef, ARAContentType type)
    {
        return type == kARAContentTypeNotes ? kARATrue : kARAFalse;
    }

    ARAContentReaderHostRef createAudioSourceContentReader (ARAContentAccessControllerHostRef, ARAAudioSourceHostRef source,
                                                            ARAContentType type, const ARAContentTimeRange*)
    {
        // The host has no notes of its own to offer: an empty list, so that asking is not an error.
        if (source == nullptr || type != kARAContentTypeNotes)
            return nullptr;

        return reinterpret_cast<ARAContentReaderHostRef> (static_cast<TimeEventReaderBase*> (new MidiNoteReader()));
    }

    TimeEventReaderBase* toReader (ARAContentReaderHostRef r) noexcept     { return reinterpret_cast<TimeEventReaderBase*> (r); }

    ARAInt32 getContentReaderEventCount (ARAContentAccessControllerHostRef, ARAContentReaderHostRef reader)
    {
        return reader != nullptr ? toReader (reader)->getEventCount() : 0;
    }

    const void* getContentReaderDataForEvent (ARAContentAccessControllerHostRef, ARAContentReaderHostRef reader, ARAInt32 index)
    {
        return reader != nullptr ? toReader (reader)->getDataForEvent (index) : nullptr;
    }

    void destroyContentReader (ARAContentAccessControllerHostRef, ARAContentReaderHostRef reader)
    {
        delete toReader (reader);
    }

    //==============================================================================
    void notifyAudioSourceAnalysisProgress (ARAModelUpdateControllerHostRef, ARAAudioSourceHostRef, ARAAnalysisProgressState, float) {}

    // Marks the whole Edit, whatever range or flags came with the notice. The plug-in keeps its
    // edits in its own document until the archive is stored, so nothing in the Edit's tree shows
    // by itself that there is something to save.
    void markEditChanged (ARAModelUpdateControllerHostRef ref)
    {
        if (auto* edit = reinterpret_cast<Edit*> (ref))
            edit->markAsChanged();
    }

    void notifyAudioSourceContentChanged (ARAModelUpdateControllerHostRef ref, ARAAudioSourceHostRef, const ARAContentTimeRange*, ARAContentUpdateFlags)
    {
        markEditChanged (ref);
    }

    void notifyAudioModificationContentChanged (ARAModelUpdateControllerHostRef ref, ARAAudioModificationHostRef, const ARAContentTimeRange*, ARAContentUpdateFlags)
    {
        markEditChanged (ref);
    }

    //==============================================================================
    EditViewState* toViewState (ARAPlaybackControllerHostRef ref) noexcept     { return reinterpret_cast<EditViewState*> (ref); }

    // In the playback requests the ref is the EditViewState given in createDocumentInternal, not
    // the Edit that the model update functions get.
    void requestStartPlayback (ARAPlaybackControllerHostRef ref)
    {
        if (auto* view = toViewState (ref))
            view->edit.getTransport().play (false);
    }

    void requestStopPlayback (ARAPlaybackControllerHostRef ref)
    {
        if (auto* view = toViewState (ref))
            view->edit.getTransport().stop (false, false, true, false);
    }

    void requestSetPlaybackPosition (ARAPlaybackControllerHostRef ref, ARATimePosition time)
    {
        if (auto* view = toViewState (ref))
            view->edit.getTransport().setCurrentPosition (time, false, false);
    }

    // ARA gives a start and a length where the view takes two marks: start 4 and duration 2.5 set
    // them to 4 and 6.5.
    void requestSetCycleRange (ARAPlaybackControllerHostRef ref, ARATimePosition start, ARATimeDuration duration)
    {
        // The view clamps both marks into 0 .. the Edit's length + 36 hours.
        if (auto* view = toViewState (ref))
            view->setMarkInAndOut (start, start + duration);
    }

    void requestEnableCycle (ARAPlaybackControllerHostRef ref, ARABool enable)
    {
        // ARABool is an integer, so any value but 0 counts as on.
        if (auto* view = toViewState (ref))
            view->setLoopPlayback (enable != 0);
    }
}

//==============================================================================
const ARAArchivingControllerInterface& ArchivingFunctions::getInterface() noexcept
{
    // Static, so the address stays valid for as long as a controller holds it. Entries are matched
    // to ARA's struct by position, and swapping two functions with the same signature would still
    // compile.
    static const ARAArchivingControllerInterface table { sizeof (ARAArchivingControllerInterface),
                                                         getArchiveSize, readBytesFromArchive, writeBytesToArchive,
                                                         notifyArchivingProgress, notifyArchivingProgress };
    return table;
}

AudioSourceWrapper::AudioSourceWrapper (AudioClipBase& c)
    : clip (c), audioFile (c.getAudioFile())
{
}

AudioSourceWrapper::~AudioSourceWrapper() = default;

const ARAAudioAccessControllerInterface& AudioSourceWrapper::getInterface() noexcept
{
    static const ARAAudioAccessControllerInterface table { sizeof (ARAAudioAccessControllerInterface),
                                                           createAudioReaderForSource, readAudioSamples, destroyAudioReader };
    return table;
}

const ARAContentAccessControllerInterface& MusicalContextWrapper::getInterface() noexcept
{
    // The order of the slots is ARA's: first the musical context functions, then those for audio
    // sources, then the three that serve readers of both kinds.
    static const ARAContentAccessControllerInterface table { sizeof (ARAContentAccessControllerInterface),
                                                             isMusicalContextContentAvailable, getContentGrade,
                                                             createMusicalContextContentReader,
                                                             isAudioSourceContentAvailable, getAudioSourceContentGrade,
                                                             createAudioSourceContentReader,
                                                             getContentReaderEventCount, getContentReaderDataForEvent,
                                                             destroyContentReader };
    return table;
}

const ARAModelUpdateControllerInterface& ModelUpdateFunctions::getInterface() noexcept
{
    static const ARAModelUpdateControllerInterface table { sizeof (ARAModelUpdateControllerInterface),
                                                           notifyAudioSourceAnalysisProgress, notifyAudioSourceContentChanged,
                                                           notifyAudioModificationContentChanged };
    return table;
}

const ARAPlaybackControllerInterface& EditProxyFunctions::getInterface() noexcept
{
    static const ARAPlaybackControllerInterface table { sizeof (ARAPlaybackControllerInterface),
                                                        requestStartPlayback, requestStopPlayback, requestSetPlaybackPosition,
                                                        requestSetCycleRange, requestEnableCycle };
    return table;
}

//==============================================================================
juce::String getAraAssertCategoryName (ARAAssertCategory category)
{
    // The default keeps the log line complete for a category value that is not listed here.
    switch (category)
    {
        case kARAAssertUnspecified:         return "Unspecified";
        case kARAAssertInvalidArgument:     return "Invalid Argument";
        case kARAAssertInvalidState:        return "Invalid State";
        case kARAAssertInvalidThread:       return "Invalid Thread";
        default:                            return "(Unknown)";
    }
}

// Logs and returns, so a failed assertion does not itself stop the host. The pointer to the data
// concerned is ignored, and a null diagnosis is logged as empty text.
void araAssertFunction (ARAAssertCategory category, const void*, const char* diagnosis)
{
    logError ("ARA assertion -> \"" + getAraAssertCategoryName (category) + "\": "
                + juce::String::fromUTF8 (diagnosis != nullptr ? diagnosis : ""));
}

} // namespace fervaline_engine
