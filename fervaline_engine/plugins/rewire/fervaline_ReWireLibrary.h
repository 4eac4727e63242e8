#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace fervaline_engine
{

//==============================================================================
/** The records passed to the ReWire library. Packed, each starting with its own size; the
    pointer-free ones keep the library's byte offsets. */
namespace ReWireRecords
{
    #pragma pack (push, 1)

    struct Open             { int32_t size, value12, sampleRate, value6400; };
    struct AudioInfo        { int32_t size, sampleRate, maxBlockSize; };
    struct EventInfo        { int32_t size; uint32_t busMap[8]; };
    struct BusInfo          { int32_t size; uint32_t channelMap; char name[32]; };
    struct BusAndChannel    { uint16_t bus, channel; };
    struct ChannelInfo      { int32_t size; char reserved[32]; char name[32]; };
    struct NoteInfo         { int32_t size; uint8_t hasName, reserved; char name[34]; };

    struct DeviceInfo
    {
        int32_t size;
        char name[32];
        int32_t channelCount;
        char channelNames[256][32];
        char reserved[48];
        int32_t maxEventsPerDrive;
        char reservedEnd[4];
    };

    #pragma pack (pop)

    static_assert (sizeof (Open) == 16 && sizeof (AudioInfo) == 12 && sizeof (EventInfo) == 36);
    static_assert (sizeof (BusInfo) == 40 && sizeof (BusAndChannel) == 4 && sizeof (ChannelInfo) == 68);
    static_assert (sizeof (NoteInfo) == 40 && sizeof (DeviceInfo) == 8288);
    static_assert (offsetof (DeviceInfo, channelCount) == 36 && offsetof (DeviceInfo, channelNames) == 40
                    && offsetof (DeviceInfo, maxEventsPerDrive) == 8280 && offsetof (ChannelInfo, name) == 36);

    /** A zeroed record with its size set. */
    template <typename Record>
    Record make() noexcept
    {
        Record r {};
        std::memset (&r, 0, sizeof (r));
        r.size = (int32_t) sizeof (Record);
        return r;
    }

    /** A text field from the library: read within the field, up to the first zero or the
        field's end; bytes that are not UTF-8 are taken as Latin-1. */
    juce::String readText (const char* field, size_t fieldSize);
}

//==============================================================================
/**
    The ReWire library, seen through our own C interface: a shared object exporting the twenty
    "RWM2...Imp" entry points with the signatures below (handles and counts 32-bit, our own
    64-bit layouts). No such library exists for this platform; the engine loads one only from
    the absolute path in the engine setting "reWireLibrary", and tests load a fake.

    Every entry point returns 1 for success or one of the library's error codes.
    Owned by the ReWireSystem; message thread, apart from driveAudio.
*/
class ReWireLibrary
{
public:
    ~ReWireLibrary();

    using Handle = int32_t;

    int (*open) (int32_t version, ReWireRecords::Open*) = nullptr;
    int (*isCloseOK) (bool*) = nullptr;
    int (*close)() = nullptr;
    int (*getDeviceCount) (int32_t*) = nullptr;
    int (*getDeviceInfo) (int32_t index, ReWireRecords::DeviceInfo*) = nullptr;
    int (*getDeviceInfoByHandle) (Handle, ReWireRecords::DeviceInfo*) = nullptr;
    int (*openDevice) (int32_t index, Handle*) = nullptr;
    int (*isCloseDeviceOK) (Handle, bool*) = nullptr;
    int (*closeDevice) (Handle) = nullptr;
    int (*driveAudio) (Handle, void* driveInput, void* driveOutput) = nullptr;
    int (*idle)() = nullptr;
    int (*launchPanelApp) (Handle) = nullptr;
    int (*isPanelAppLaunched) (Handle, bool*) = nullptr;
    int (*quitPanelApp) (Handle) = nullptr;
    int (*getEventInfo) (Handle, ReWireRecords::EventInfo*) = nullptr;
    int (*getEventBusInfo) (Handle, int32_t bus, ReWireRecords::BusInfo*) = nullptr;
    int (*getEventChannelInfo) (Handle, ReWireRecords::BusAndChannel, ReWireRecords::ChannelInfo*) = nullptr;
    int (*getControllerInfo) (Handle, ReWireRecords::BusAndChannel, int32_t controller, void*) = nullptr;
    int (*getNoteInfo) (Handle, ReWireRecords::BusAndChannel, int32_t note, ReWireRecords::NoteInfo*) = nullptr;
    int (*setAudioInfo) (ReWireRecords::AudioInfo*) = nullptr;

    //==============================================================================
    /** The library's codes that the loader gives itself. */
    static constexpr int noError = 1, unableToLoad = 9, notFound = 100, tooOld = 101;

    /** Loads the library at the path and resolves its entry points, or gives null with the
        reason: 100 for an empty, relative or missing path, a directory or a file that others may
        write; 9 when dlopen fails; 101 when an entry point is missing. Does not open it. */
    static std::unique_ptr<ReWireLibrary> load (const juce::String& path, int& resultCode);

    /** The version number handed to open. */
    static constexpr int32_t version = 3000000;

private:
    ReWireLibrary() = default;

    juce::DynamicLibrary library;

    JUCE_DECLARE_NON_COPYABLE (ReWireLibrary)
};

} // namespace fervaline_engine
