/*
 * Declares the binary contract between the host and an ARA plug-in, and the replaceable source of
 * plug-in instances and entry points. An entry point leads to a factory, the factory creates a
 * document controller from the host's tables, and binding an instance to that controller gives its
 * playback renderer. From then on each side calls the other through plain function pointers,
 * passing back the references it was given. Because both sides read these records by memory
 * layout, the order and types of the members are part of the contract.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/**
    The records and function tables through which the host and an ARA plug-in talk, in the
    shape of the published ARA 1 interface: every record starts with its size in bytes, every
    function takes the reference of its table first, and references are opaque pointers that
    only their maker reads. Sizes are those of this build (64-bit); nothing here asserts the
    32-bit sizes of other builds.

    No ARA library exists here: these are our own declarations, and a plug-in side is only ever
    a test's fake. AraApi (below) is the seam through which plug-in instances and their ARA
    entry points are obtained.
*/
namespace ARA
{
    using ARASize = std::size_t;
    using ARABool = std::uint8_t;
    using ARAByte = std::uint8_t;
    using ARAInt32 = std::int32_t;
    using ARAInt64 = std::int64_t;
    using ARASampleCount = std::int64_t;
    using ARASamplePosition = std::int64_t;
    using ARASampleRate = double;
    using ARAChannelCount = std::int32_t;
    using ARATimePosition = double;
    using ARATimeDuration = double;
    using ARAQuarterPosition = double;
    using ARAPitchNumber = std::int32_t;
    using ARAContentGrade = std::int32_t;
    using ARAContentType = std::int32_t;
    using ARAAPIGeneration = std::int32_t;
    using ARAAssertCategory = std::int32_t;
    using ARAPlaybackTransformationFlags = std::int32_t;
    using ARAContentUpdateFlags = std::int32_t;
    using ARAAnalysisProgressState = std::int32_t;
    using ARAUtf8String = const char*;
    using ARAPersistentID = const char*;

    // One-byte integers rather than bool, whose size C++ leaves to the implementation; the records
    // need a fixed layout.
    constexpr ARABool kARATrue = 1, kARAFalse = 0;

    // The content type decides what the untyped event pointer of a content reader points to:
    // ARAContentNote for notes, ARAContentTempoEntry for tempo entries, ARAContentBarSignature for
    // bar signatures. Casting to the record of another type reads garbage.
    constexpr ARAContentType kARAContentTypeNotes = 10;
    constexpr ARAContentType kARAContentTypeTempoEntries = 20;
    constexpr ARAContentType kARAContentTypeBarSignatures = 21;

    // Grades are ordered: a higher one means the content is more dependable.
    constexpr ARAContentGrade kARAContentGradeInitial = 0, kARAContentGradeApproved = 3;

    // These are bits to be combined, so a factory supporting both reports 3. A playback region may
    // only ask for transformations that its factory lists.
    constexpr ARAPlaybackTransformationFlags kARAPlaybackTransformationTimestretch = 1;
    constexpr ARAPlaybackTransformationFlags kARAPlaybackTransformationTimestretchReflectingTempo = 2;

    // Meant to be compared with the factory's lowest and highest generation, both inclusive: a
    // factory giving 1 to 2 accepts this one, a factory giving 3 to 4 does not.
    constexpr ARAAPIGeneration kARAAPIGeneration_1_0_Final = 2;

    constexpr ARAAssertCategory kARAAssertUnspecified = 0, kARAAssertInvalidArgument = -1,
                                kARAAssertInvalidState = -2, kARAAssertInvalidThread = -3;

    /** A note whose pitch is this is no note (the plug-in found no pitch for it). */
    constexpr ARAPitchNumber kARAInvalidPitchNumber = INT32_MIN;

    // Makes a separate pointer type for each reference from a struct that is declared but never
    // defined. Passing, say, an audio source reference where a playback region reference belongs
    // therefore fails to compile, and nobody can dereference one by accident. Its maker converts
    // it to and from its own object with reinterpret_cast.
    #define FERVALINE_ARA_REF(name)  struct name##MarkupType; using name = name##MarkupType*;

    // References the host makes and the plug-in hands back.
    FERVALINE_ARA_REF (ARAArchivingControllerHostRef)
    FERVALINE_ARA_REF (ARAArchiveReaderHostRef)
    FERVALINE_ARA_REF (ARAArchiveWriterHostRef)
    FERVALINE_ARA_REF (ARAAudioAccessControllerHostRef)
    FERVALINE_ARA_REF (ARAAudioSourceHostRef)
    FERVALINE_ARA_REF (ARAAudioReaderHostRef)
    FERVALINE_ARA_REF (ARAContentAccessControllerHostRef)
    FERVALINE_ARA_REF (ARAMusicalContextHostRef)
    FERVALINE_ARA_REF (ARAContentReaderHostRef)
    FERVALINE_ARA_REF (ARAModelUpdateControllerHostRef)
    FERVALINE_ARA_REF (ARAAudioModificationHostRef)
    FERVALINE_ARA_REF (ARAPlaybackRegionHostRef)
    FERVALINE_ARA_REF (ARAPlaybackControllerHostRef)

    // References the plug-in makes and the host hands back.
    FERVALINE_ARA_REF (ARADocumentControllerRef)
    FERVALINE_ARA_REF (ARAMusicalContextRef)
    FERVALINE_ARA_REF (ARAAudioSourceRef)
    FERVALINE_ARA_REF (ARAAudioModificationRef)
    FERVALINE_ARA_REF (ARAPlaybackRegionRef)
    FERVALINE_ARA_REF (ARAContentReaderRef)
    FERVALINE_ARA_REF (ARAPlaybackRendererRef)

    #undef FERVALINE_ARA_REF

    //==============================================================================
    struct ARAContentTimeRange        { ARATimePosition start; ARATimeDuration duration; };
    // Ties a time in seconds to a position in quarter notes. Tempo is not stored but follows from
    // two neighbouring entries: (0 s, 0) and (1 s, 2) give 2 quarters per second, or 120 per
    // minute. A single entry therefore defines no tempo.
    struct ARAContentTempoEntry       { ARATimePosition timePosition; ARAQuarterPosition quarterPosition; };
    // The position is in quarter notes, not seconds, and the signature holds until the next entry.
    // A bar lasts numerator * 4 / denominator quarters, so 6/8 gives 3.
    struct ARAContentBarSignature     { ARAInt32 numerator; ARAInt32 denominator; ARAQuarterPosition position; };

    struct ARAContentNote
    {
        // In Hz, and independent of pitchNumber, which is the nearest semitone.
        float frequency;
        ARAPitchNumber pitchNumber;
        float volume;
        // Start in seconds; the three durations below all count from here, not from one another's
        // end.
        ARATimePosition startPosition;
        ARATimeDuration attackDuration;
        ARATimeDuration noteDuration;
        // How long the note can be heard, which may be longer than noteDuration when it rings on
        // after its musical end.
        ARATimeDuration signalDuration;
    };

    //==============================================================================
    // The host's tables (their functions are ARAWrapperFunctions').
    struct ARAArchivingControllerInterface
    {
        // Tells the other side how many bytes of the table are filled in, and so which trailing
        // functions exist. New functions can therefore only go at the end; moving one would make
        // the other side call the wrong address.
        ARASize structSize;
        ARASize (*getArchiveSize) (ARAArchivingControllerHostRef, ARAArchiveReaderHostRef);
        // The position comes with every call, so blocks may be read without relying on where the
        // last one ended. Position plus length must stay within getArchiveSize: in a 100-byte
        // archive, a read at 80 can ask for 20 bytes at most.
        ARABool (*readBytesFromArchive) (ARAArchivingControllerHostRef, ARAArchiveReaderHostRef,
                                         ARASize position, ARASize length, ARAByte* buffer);
        ARABool (*writeBytesToArchive) (ARAArchivingControllerHostRef, ARAArchiveWriterHostRef,
                                        ARASize position, ARASize length, const ARAByte* buffer);
        // Progress runs from 0 to 1, for display only.
        void (*notifyDocumentArchivingProgress) (ARAArchivingControllerHostRef, float value);
        void (*notifyDocumentUnarchivingProgress) (ARAArchivingControllerHostRef, float value);
    };

    struct ARAAudioAccessControllerInterface
    {
        ARASize structSize;
        // The sample format is fixed here for the life of the reader: kARATrue means doubles,
        // kARAFalse floats. readAudioSamples has no format argument, so both sides must remember
        // this choice.
        ARAAudioReaderHostRef (*createAudioReaderForSource) (ARAAudioAccessControllerHostRef, ARAAudioSourceHostRef,
                                                             ARABool use64BitSamples);
        // Takes one buffer per channel, each with room for samplesPerChannel samples. They are
        // void pointers because the element type depends on how the reader was created. Position
        // and count are in sample frames, not bytes.
        ARABool (*readAudioSamples) (ARAAudioAccessControllerHostRef, ARAAudioReaderHostRef,
                                     ARASamplePosition samplePosition, ARASampleCount samplesPerChannel,
                                     void* const buffers[]);
        void (*destroyAudioReader) (ARAAudioAccessControllerHostRef, ARAAudioReaderHostRef);
    };

    struct ARAContentAccessControllerInterface
    {
        // A reader is used in a fixed order: ask whether the content is available, create the
        // reader, get the event count, fetch events 0 to count - 1, destroy the reader.
        ARASize structSize;
        ARABool (*isMusicalContextContentAvailable) (ARAContentAccessControllerHostRef, ARAMusicalContextHostRef, ARAContentType);
        ARAContentGrade (*getMusicalContextContentGrade) (ARAContentAccessControllerHostRef, ARAMusicalContextHostRef, ARAContentType);
        // A null range asks for the content of the whole musical context.
        ARAContentReaderHostRef (*createMusicalContextContentReader) (ARAContentAccessControllerHostRef, ARAMusicalContextHostRef,
                                                                      ARAContentType, const ARAContentTimeRange* range);
        ARABool (*isAudioSourceContentAvailable) (ARAContentAccessControllerHostRef, ARAAudioSourceHostRef, ARAContentType);
        ARAContentGrade (*getAudioSourceContentGrade) (ARAContentAccessControllerHostRef, ARAAudioSourceHostRef, ARAContentType);
        ARAContentReaderHostRef (*createAudioSourceContentReader) (ARAContentAccessControllerHostRef, ARAAudioSourceHostRef,
                                                                   ARAContentType, const ARAContentTimeRange* range);
        ARAInt32 (*getContentReaderEventCount) (ARAContentAccessControllerHostRef, ARAContentReaderHostRef);
        // The returned record belongs to the reader and stays valid only until the next fetch from
        // the same reader or its destruction. Callers copy what they want to keep.
        const void* (*getContentReaderDataForEvent) (ARAContentAccessControllerHostRef, ARAContentReaderHostRef, ARAInt32 eventIndex);
        void (*destroyContentReader) (ARAContentAccessControllerHostRef, ARAContentReaderHostRef);
    };

    struct ARAModelUpdateControllerInterface
    {
        // In ARA the plug-in makes these calls from inside the host's notifyModelUpdates call, so
        // the host decides when they arrive. A null time range means that all of the object's
        // content may have changed.
        ARASize structSize;
        void (*notifyAudioSourceAnalysisProgress) (ARAModelUpdateControllerHostRef, ARAAudioSourceHostRef,
                                                   ARAAnalysisProgressState, float value);
        void (*notifyAudioSourceContentChanged) (ARAModelUpdateControllerHostRef, ARAAudioSourceHostRef,
                                                 const ARAContentTimeRange*, ARAContentUpdateFlags);
        void (*notifyAudioModificationContentChanged) (ARAModelUpdateControllerHostRef, ARAAudioModificationHostRef,
                                                       const ARAContentTimeRange*, ARAContentUpdateFlags);
    };

    struct ARAPlaybackControllerInterface
    {
        // These are requests without a result: the plug-in learns nothing here about whether the
        // host followed them.
        ARASize structSize;
        void (*requestStartPlayback) (ARAPlaybackControllerHostRef);
        void (*requestStopPlayback) (ARAPlaybackControllerHostRef);
        void (*requestSetPlaybackPosition) (ARAPlaybackControllerHostRef, ARATimePosition timePosition);
        // The second value is a length, not an end: a loop from 4 s to 10 s is passed as 4 and 6.
        void (*requestSetCycleRange) (ARAPlaybackControllerHostRef, ARATimePosition startTime, ARATimeDuration duration);
        void (*requestEnableCycle) (ARAPlaybackControllerHostRef, ARABool enable);
    };

    using ARAAssertFunction = void (*) (ARAAssertCategory, const void* problematicArgument, const char* diagnosis);

    //==============================================================================
    // Records the host hands over.
    struct ARADocumentControllerHostInstance
    {
        // Each table stands beside the reference that must be passed as the first argument of its
        // functions; mixing up pairs hands a function an object of the wrong type. The tables are
        // held by pointer, so they and the referenced objects must outlive the document
        // controller.
        ARASize structSize;
        ARAAudioAccessControllerHostRef audioAccessControllerHostRef;
        const ARAAudioAccessControllerInterface* audioAccessControllerInterface;
        ARAArchivingControllerHostRef archivingControllerHostRef;
        const ARAArchivingControllerInterface* archivingControllerInterface;
        ARAContentAccessControllerHostRef contentAccessControllerHostRef;
        const ARAContentAccessControllerInterface* contentAccessControllerInterface;
        ARAModelUpdateControllerHostRef modelUpdateControllerHostRef;
        const ARAModelUpdateControllerInterface* modelUpdateControllerInterface;
        ARAPlaybackControllerHostRef playbackControllerHostRef;
        const ARAPlaybackControllerInterface* playbackControllerInterface;
    };

    // The strings in the property records are borrowed UTF-8 pointers that need to last only for
    // the call they are passed to; the receiver copies what it keeps.
    struct ARADocumentProperties            { ARASize structSize; ARAUtf8String name; };
    // Carries nothing but its size, since tempo and bar signatures are fetched through the content
    // access table.
    struct ARAMusicalContextProperties      { ARASize structSize; };

    struct ARAAudioSourceProperties
    {
        ARASize structSize;
        ARAUtf8String name;
        // Used to match saved state to its object when an archive is restored. It must be unique
        // within the document and the same from one session to the next, or the edits stored for
        // this source are not found again.
        ARAPersistentID persistentID;
        // Counted per channel, not over all channels: 441000 at a rate of 44100 is 10 s, whether
        // mono or stereo.
        ARASampleCount sampleCount;
        ARASampleRate sampleRate;
        ARAChannelCount channelCount;
        ARABool merits64BitSamples;
    };

    struct ARAAudioModificationProperties   { ARASize structSize; ARAUtf8String name; ARAPersistentID persistentID; };

    struct ARAPlaybackRegionProperties
    {
        // Maps a stretch of the audio modification onto the song's timeline, all in seconds. If
        // the two durations differ, the audio is time-stretched: 4 s of modification over 6 s of
        // playback runs at two thirds of its speed. Without a timestretch flag the durations must
        // be equal.
        ARASize structSize;
        ARAPlaybackTransformationFlags transformationFlags;
        ARATimePosition startInModificationTime;
        ARATimeDuration durationInModificationTime;
        ARATimePosition startInPlaybackTime;
        ARATimeDuration durationInPlaybackTime;
        ARAMusicalContextRef musicalContextRef;
    };

    struct ARAInterfaceConfiguration
    {
        ARASize structSize;
        // Must lie within the range of generations that the factory supports.
        ARAAPIGeneration desiredApiGeneration;
        // Points to a variable that holds the function, not to the function itself. That variable
        // must stay alive until uninitializeARA, so a local one would leave the plug-in with a
        // dangling pointer.
        ARAAssertFunction* assertFunctionAddress;
    };

    //==============================================================================
    // The plug-in's tables.
    struct ARADocumentControllerInterface
    {
        // Objects build on one another: a musical context and an audio source first, then a
        // modification of the source, then a playback region of the modification. They are
        // destroyed in the reverse order, so that nothing refers to an object already gone.
        ARASize structSize;
        void (*destroyDocumentController) (ARADocumentControllerRef);
        // Creating, updating and destroying model objects belongs between beginEditing and
        // endEditing, which lets the plug-in take a group of changes as one.
        void (*beginEditing) (ARADocumentControllerRef);
        void (*endEditing) (ARADocumentControllerRef);
        void (*notifyModelUpdates) (ARADocumentControllerRef);
        // Between the begin and end calls the host creates the document's objects again with the
        // persistent IDs they were stored under, and the plug-in attaches the archived state to
        // them. The reader has to stay valid until the end call.
        ARABool (*beginRestoringDocumentFromArchive) (ARADocumentControllerRef, ARAArchiveReaderHostRef);
        ARABool (*endRestoringDocumentFromArchive) (ARADocumentControllerRef, ARAArchiveReaderHostRef);
        ARABool (*storeDocumentToArchive) (ARADocumentControllerRef, ARAArchiveWriterHostRef);
        ARAMusicalContextRef (*createMusicalContext) (ARADocumentControllerRef, ARAMusicalContextHostRef,
                                                      const ARAMusicalContextProperties*);
        void (*updateMusicalContextContent) (ARADocumentControllerRef, ARAMusicalContextRef,
                                             const ARAContentTimeRange*, ARAContentUpdateFlags);
        void (*destroyMusicalContext) (ARADocumentControllerRef, ARAMusicalContextRef);
        ARAAudioSourceRef (*createAudioSource) (ARADocumentControllerRef, ARAAudioSourceHostRef, const ARAAudioSourceProperties*);
        // The plug-in may read the source's samples only while this is on. Turn it off before the
        // source is destroyed or its audio becomes unavailable, as reads can come from the
        // plug-in's own threads.
        void (*enableAudioSourceSamplesAccess) (ARADocumentControllerRef, ARAAudioSourceRef, ARABool enable);
        void (*destroyAudioSource) (ARADocumentControllerRef, ARAAudioSourceRef);
        ARAAudioModificationRef (*createAudioModification) (ARADocumentControllerRef, ARAAudioSourceRef,
                                                            ARAAudioModificationHostRef, const ARAAudioModificationProperties*);
        void (*destroyAudioModification) (ARADocumentControllerRef, ARAAudioModificationRef);
        ARAPlaybackRegionRef (*createPlaybackRegion) (ARADocumentControllerRef, ARAAudioModificationRef,
                                                      ARAPlaybackRegionHostRef, const ARAPlaybackRegionProperties*);
        void (*updatePlaybackRegionProperties) (ARADocumentControllerRef, ARAPlaybackRegionRef, const ARAPlaybackRegionProperties*);
        void (*destroyPlaybackRegion) (ARADocumentControllerRef, ARAPlaybackRegionRef);
        ARABool (*isAudioSourceContentAvailable) (ARADocumentControllerRef, ARAAudioSourceRef, ARAContentType);
        // While this is true, notes read from the source may be missing or still change, so a
        // caller wanting final results waits for false before creating a reader.
        ARABool (*isAudioSourceContentAnalysisIncomplete) (ARADocumentControllerRef, ARAAudioSourceRef, ARAContentType);
        ARAContentReaderRef (*createAudioSourceContentReader) (ARADocumentControllerRef, ARAAudioSourceRef,
                                                               ARAContentType, const ARAContentTimeRange*);
        ARAInt32 (*getContentReaderEventCount) (ARADocumentControllerRef, ARAContentReaderRef);
        const void* (*getContentReaderDataForEvent) (ARADocumentControllerRef, ARAContentReaderRef, ARAInt32 eventIndex);
        void (*destroyContentReader) (ARADocumentControllerRef, ARAContentReaderRef);
    };

    struct ARADocumentControllerInstance
    {
        // Made and owned by the plug-in, and valid until destroyDocumentController is called with
        // the reference it holds.
        ARASize structSize;
        ARADocumentControllerRef documentControllerRef;
        const ARADocumentControllerInterface* documentControllerInterface;
    };

    struct ARAPlaybackRendererInterface
    {
        // Regions are assigned to renderers explicitly: an instance plays those added to its own
        // renderer. A region is removed from it before it is destroyed.
        ARASize structSize;
        void (*addPlaybackRegion) (ARAPlaybackRendererRef, ARAPlaybackRegionRef);
        void (*removePlaybackRegion) (ARAPlaybackRendererRef, ARAPlaybackRegionRef);
    };

    /** What binding an instance to a document controller gives: its playback renderer. */
    struct ARAPlugInExtensionInstance
    {
        ARASize structSize;
        ARAPlaybackRendererRef playbackRendererRef;
        const ARAPlaybackRendererInterface* playbackRendererInterface;
    };

    struct ARAFactory
    {
        // initializeARAWithConfiguration comes before any document controller is made, and
        // uninitializeARA after the last one is destroyed.
        ARASize structSize;
        ARAAPIGeneration lowestSupportedApiGeneration;
        ARAAPIGeneration highestSupportedApiGeneration;
        ARAPersistentID factoryID;
        void (*initializeARAWithConfiguration) (const ARAInterfaceConfiguration*);
        void (*uninitializeARA)();
        ARAUtf8String plugInName;
        ARAUtf8String manufacturerName;
        ARAUtf8String version;
        // The way into a document: takes the host's tables and gives back the controller through
        // which the model is built.
        const ARADocumentControllerInstance* (*createDocumentControllerWithDocument) (const ARADocumentControllerHostInstance*,
                                                                                      const ARADocumentProperties*);
        ARAPlaybackTransformationFlags supportedPlaybackTransformationFlags;
    };

    //==============================================================================
    /** The interface a VST3 component answers for ARA's entry point
        ("{12814E54-A1CE-4076-82B9-681316950BD6}"); counted, released by whoever queried it. */
    struct ARAPlugInEntryPoint
    {
        virtual ~ARAPlugInEntryPoint() = default;
        virtual const ARAFactory* getFactory() = 0;
        // Binding happens once per plug-in instance and lasts for its lifetime; there is no call
        // to undo it.
        virtual const ARAPlugInExtensionInstance* bindToDocumentController (ARADocumentControllerRef) = 0;
        virtual void release() = 0;
    };

    constexpr const char* entryPointInterfaceID = "{12814E54-A1CE-4076-82B9-681316950BD6}";

    /** A queried entry point, released when this goes. */
    struct EntryPointHolder
    {
        // Releasing gives up one count instead of deleting the object, which others may still
        // hold. The null check matters only when this is called directly, as unique_ptr does not
        // call its deleter for null.
        void operator() (ARAPlugInEntryPoint* p) const noexcept     { if (p != nullptr) p->release(); }
    };

    using EntryPointPtr = std::unique_ptr<ARAPlugInEntryPoint, EntryPointHolder>;
} // namespace ARA

//==============================================================================
/**
    Where ARA plug-in instances and their entry points come from. The program's own (the
    default) makes instances through the plug-in manager's formats and finds no entry point in
    any of them, as no ARA library exists here: every document request then ends without a
    factory. Tests install a fake plug-in side with setInstance.

    Process-wide; used on the message thread.
*/
class AraApi
{
public:
    virtual ~AraApi() = default;

    /** The installed interface, the program's own while none is. */
    static AraApi& get();

    /** Installs another (tests); null puts the program's own back. Returns the previous one. */
    static AraApi* setInstance (AraApi*) noexcept;

    /** A new instance of the description, or null with the reason in error. */
    virtual std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription&,
                                                                       double sampleRate, int blockSize,
                                                                       juce::String& error);

    /** The instance's ARA entry point (its VST3 component asked for entryPointInterfaceID), or null. */
    virtual ARA::EntryPointPtr queryEntryPoint (juce::AudioPluginInstance&);
};

} // namespace fervaline_engine
