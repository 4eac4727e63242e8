#pragma once

#include "fervaline_AraApi.h"
#include "../../audio_files/fervaline_AudioFile.h"

namespace fervaline_engine
{

class AudioClipBase;
class Edit;
class EditViewState;

//==============================================================================
/**
    The archive functions an ARA plug-in stores and restores its document through. A reader
    is the document's restore archive (a juce::MemoryBlock); a writer is the stream given to
    the store call (a juce::MemoryOutputStream here, any juce::OutputStream accepted).

    Called by the plug-in inside the store and restore calls, on the message thread.
*/
struct ArchivingFunctions
{
    static const ARA::ARAArchivingControllerInterface& getInterface() noexcept;

    static ARA::ARAArchiveReaderHostRef toReaderRef (juce::MemoryBlock* b) noexcept     { return reinterpret_cast<ARA::ARAArchiveReaderHostRef> (b); }
    static ARA::ARAArchiveWriterHostRef toWriterRef (juce::OutputStream* s) noexcept    { return reinterpret_cast<ARA::ARAArchiveWriterHostRef> (s); }
};

//==============================================================================
/**
    What the plug-in knows of one clip's audio: the host reference of its audio source, through
    which the plug-in reads the clip's file (the audio-access functions, getInterface).

    Owned by the clip's ARA player. Its audio file is fixed at construction.
*/
class AudioSourceWrapper
{
public:
    explicit AudioSourceWrapper (AudioClipBase&);
    ~AudioSourceWrapper();

    AudioClipBase& getClip() const noexcept                 { return clip; }
    const AudioFile& getAudioFile() const noexcept          { return audioFile; }

    ARA::ARAAudioSourceHostRef getHostRef() noexcept        { return reinterpret_cast<ARA::ARAAudioSourceHostRef> (this); }
    static AudioSourceWrapper* fromHostRef (ARA::ARAAudioSourceHostRef r) noexcept  { return reinterpret_cast<AudioSourceWrapper*> (r); }

    /** The audio-access table: readers of the source's file that hand out 32-bit floats. The
        plug-in may call it from its own threads; a reader is made on the message thread. */
    static const ARA::ARAAudioAccessControllerInterface& getInterface() noexcept;

    /** How long a read waits for the file cache before it fails. */
    static constexpr int readTimeoutMs = 5000;

private:
    AudioClipBase& clip;
    const AudioFile audioFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSourceWrapper)
};

//==============================================================================
/**
    The musical-context side of the content-access table: the Edit's tempo as one entry per
    second (0 .. the larger of 30 s and the Edit's length) and its time signatures; notes of an
    audio source are asked through the same table and always come back empty. Both the
    controller and the musical context have the Edit as host reference.

    The plug-in may call it from its own threads; it only reads the tempo sequence.
*/
struct MusicalContextWrapper
{
    static const ARA::ARAContentAccessControllerInterface& getInterface() noexcept;

    static ARA::ARAContentAccessControllerHostRef toControllerRef (Edit& e) noexcept    { return reinterpret_cast<ARA::ARAContentAccessControllerHostRef> (&e); }
    static ARA::ARAMusicalContextHostRef toContextRef (Edit& e) noexcept               { return reinterpret_cast<ARA::ARAMusicalContextHostRef> (&e); }

    /** The tempo entries always cover at least this much. */
    static constexpr double minimumTempoMapSeconds = 30.0;
};

//==============================================================================
/**
    The model-update table: a plug-in that tells of changed content marks the Edit as changed
    since it was saved, so that closing it asks to save; nothing is rebuilt.
    Message thread.
*/
struct ModelUpdateFunctions
{
    static const ARA::ARAModelUpdateControllerInterface& getInterface() noexcept;
    static ARA::ARAModelUpdateControllerHostRef toHostRef (Edit& e) noexcept   { return reinterpret_cast<ARA::ARAModelUpdateControllerHostRef> (&e); }
};

//==============================================================================
/**
    The playback table: the plug-in's editor asking the Edit's transport to play, stop or move,
    and the view to set or switch its loop. The host reference is the Edit's view state.
    Message thread.
*/
struct EditProxyFunctions
{
    static const ARA::ARAPlaybackControllerInterface& getInterface() noexcept;
    static ARA::ARAPlaybackControllerHostRef toHostRef (EditViewState& v) noexcept     { return reinterpret_cast<ARA::ARAPlaybackControllerHostRef> (&v); }
};

//==============================================================================
/** The assert function given at ARA's initialisation: an error line naming the category. */
void araAssertFunction (ARA::ARAAssertCategory, const void* problematicArgument, const char* diagnosis);

/** The category's text in that line ("Invalid Argument" ...; "(Unknown)" for others). */
juce::String getAraAssertCategoryName (ARA::ARAAssertCategory);

} // namespace fervaline_engine
