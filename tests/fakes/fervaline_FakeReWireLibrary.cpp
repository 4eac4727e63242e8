// A stand-in for the ReWire library, built as a shared object and loaded by the ReWire tests
// with dlopen. The tests script it through the FakeReWire* functions (found with dlsym on the
// same handle): the code its open answers, its devices with their raw 32-byte names and channel
// names, refusals to close, devices whose program still holds them, and a crash on open. Every
// entry point it is called through is appended to a call log ("name " per call).
//
// Driving: each drive keeps a copy of the input record and its events, fills every requested
// channel's buffer with (channel + 1) / 100 and marks it rendered (unless told to leave a
// channel silent), and hands back the events queued for it.

#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
    // The engine's 64-bit drive records, written out again here so that a layout change shows.
    #pragma pack (push, 1)
    struct Event        { uint16_t type; uint8_t bytes[22]; };
    struct EventList    { int32_t size, eventSize, count, capacity; Event* events; };
    struct DriveInput
    {
        int32_t size;
        EventList events;
        uint32_t requestedChannels[8];
        float* audioBuffers[256];
        int32_t playPosition, framesToRender, playMode, tempo, numerator, denominator, loopStart, loopEnd, loopOn;
    };
    struct DriveOutput  { int32_t size; EventList events; uint32_t renderedChannels[8]; };
    #pragma pack (pop)

    static_assert (sizeof (Event) == 24 && sizeof (DriveInput) == 2144 && sizeof (DriveOutput) == 60);

    struct Bus
    {
        char name[32] = {};
        std::vector<std::string> channels;     // 16 at most; an empty one is an unused channel
    };

    struct Device
    {
        char name[32];
        std::vector<std::string> channels;
        std::map<int, Bus> buses;
        bool programHolds = false, programRuns = false, open = false;
    };

    struct State
    {
        int openCode = 1, closeRefusals = 0, audioInfoCode = 1, launchCode = 1, silentChannel = -1;
        int32_t audioInfo[3] = {};
        bool isOpen = false, crashOnOpen = false;
        std::vector<Device> devices;
        std::map<int, std::string> noteNames;
        std::string calls;
        bool logCalls = true;

        int drives = 0;
        DriveInput lastInput {};
        std::vector<Event> lastEvents, queuedOutput;
    };

    State& state()
    {
        static State s;
        return s;
    }

    void record (const char* name)
    {
        if (state().logCalls)
        {
            state().calls += name;
            state().calls += ' ';
        }
    }

    Device* deviceFor (int32_t handle)
    {
        auto& d = state().devices;
        return handle >= 1 && (size_t) handle <= d.size() && d[(size_t) handle - 1].open ? &d[(size_t) handle - 1] : nullptr;
    }
}

//==============================================================================
FAKE_EXPORT void FakeReWireReset()                      { state() = State(); }
FAKE_EXPORT void FakeReWireSetOpenCode (int code)       { state().openCode = code; }
FAKE_EXPORT void FakeReWireSetCloseRefusals (int n)     { state().closeRefusals = n; }
FAKE_EXPORT void FakeReWireSetCrashOnOpen (int crash)   { state().crashOnOpen = crash != 0; }
FAKE_EXPORT const char* FakeReWireGetCalls()            { return state().calls.c_str(); }

/** name32 is copied as 32 raw bytes (so it may lack a terminating zero); channels is a list of
    zero-terminated names ending with an empty one. */
FAKE_EXPORT void FakeReWireAddDevice (const char* name32, const char* channels)
{
    Device d;
    std::memcpy (d.name, name32, 32);

    for (auto* c = channels; c != nullptr && *c != 0; c += std::strlen (c) + 1)
        d.channels.push_back (c);

    state().devices.push_back (d);
}

/** While held, the device's program runs and refuses to let it close; a quit request lets go. */
/** Off for runs whose growing call log would be counted as the caller's allocations. */
FAKE_EXPORT void FakeReWireSetCallLog (int on)          { state().logCalls = on != 0; }
FAKE_EXPORT void FakeReWireSetAudioInfoCode (int code)  { state().audioInfoCode = code; }
FAKE_EXPORT void FakeReWireSetLaunchCode (int code)     { state().launchCode = code; }
FAKE_EXPORT void FakeReWireSetSilentChannel (int c)     { state().silentChannel = c; }
FAKE_EXPORT const int32_t* FakeReWireGetAudioInfo()     { return state().audioInfo; }
FAKE_EXPORT int FakeReWireGetDriveCount()               { return state().drives; }
FAKE_EXPORT const void* FakeReWireGetLastDriveInput()   { return &state().lastInput; }

/** The events of the last drive: count of them, and a pointer to the first. */
FAKE_EXPORT const void* FakeReWireGetLastDriveEvents (int* count)
{
    *count = (int) state().lastEvents.size();
    return state().lastEvents.data();
}

/** A 24-byte event for the next drive's output. */
FAKE_EXPORT void FakeReWireQueueOutputEvent (const void* event)
{
    Event e;
    std::memcpy (&e, event, sizeof (e));
    state().queuedOutput.push_back (e);
}

/** A MIDI bus of the device: its raw 32-byte name and its channel names as zero-terminated
    names ending with an extra zero, an empty name for a channel not used. A null name removes it. */
FAKE_EXPORT void FakeReWireSetBus (int deviceIndex, int busIndex, const char* name32, const char* channels, int numChannels)
{
    auto& buses = state().devices.at ((size_t) deviceIndex).buses;

    if (name32 == nullptr)
    {
        buses.erase (busIndex);
        return;
    }

    Bus b;
    std::memcpy (b.name, name32, 32);

    for (int i = 0; i < numChannels; ++i, channels += std::strlen (channels) + 1)
        b.channels.push_back (channels);

    buses[busIndex] = b;
}

FAKE_EXPORT void FakeReWireSetNoteName (int note, const char* name) { state().noteNames[note] = name; }

FAKE_EXPORT void FakeReWireSetProgramHolds (int index, int holds)
{
    auto& d = state().devices.at ((size_t) index);
    d.programHolds = d.programRuns = holds != 0;
}

//==============================================================================
FAKE_EXPORT int RWM2OpenImp (int32_t version, void* rec)
{
    record ("Open");

    if (state().crashOnOpen)
        std::raise (SIGSEGV);

    if (version != 3000000 || rec == nullptr || *static_cast<int32_t*> (rec) != 16)
        return 3;

    if (state().openCode != 1)
        return state().openCode;

    state().isOpen = true;
    return 1;
}

FAKE_EXPORT int RWM2IsCloseOKImp (bool* ok)
{
    record ("IsCloseOK");
    *ok = state().closeRefusals-- <= 0;
    return 1;
}

FAKE_EXPORT int RWM2CloseImp()
{
    record ("Close");

    if (! state().isOpen)
        return 200;

    state().isOpen = false;
    return 1;
}

FAKE_EXPORT int RWM2GetDeviceCountImp (int32_t* count)
{
    record ("GetDeviceCount");
    *count = (int32_t) state().devices.size();
    return 1;
}

FAKE_EXPORT int RWM2GetDeviceInfoImp (int32_t index, void* info)
{
    record ("GetDeviceInfo");

    if (index < 0 || (size_t) index >= state().devices.size() || *static_cast<int32_t*> (info) != 8288)
        return 3;

    auto& d = state().devices[(size_t) index];
    auto* bytes = static_cast<char*> (info);
    std::memcpy (bytes + 4, d.name, 32);
    const auto count = (int32_t) d.channels.size();
    std::memcpy (bytes + 36, &count, 4);

    for (size_t i = 0; i < d.channels.size() && i < 256; ++i)
        std::strncpy (bytes + 40 + 32 * i, d.channels[i].c_str(), 32);

    return 1;
}

FAKE_EXPORT int RWM2GetDeviceInfoByHandleImp (int32_t, void*)     { record ("GetDeviceInfoByHandle"); return 1; }

FAKE_EXPORT int RWM2OpenDeviceImp (int32_t index, int32_t* handle)
{
    record ("OpenDevice");

    if (index < 0 || (size_t) index >= state().devices.size())
        return 3;

    auto& d = state().devices[(size_t) index];

    if (d.open)
        return 4;

    d.open = true;
    *handle = index + 1;
    return 1;
}

FAKE_EXPORT int RWM2IsCloseDeviceOKImp (int32_t handle, bool* ok)
{
    record ("IsCloseDeviceOK");
    auto* d = deviceFor (handle);
    *ok = d != nullptr && ! d->programHolds;
    return d != nullptr ? 1 : 202;
}

FAKE_EXPORT int RWM2CloseDeviceImp (int32_t handle)
{
    record ("CloseDevice");
    auto* d = deviceFor (handle);

    if (d == nullptr)
        return 202;

    d->open = false;
    return 1;
}

FAKE_EXPORT int RWM2DriveAudioImp (int32_t handle, void* in, void* out)
{
    record ("DriveAudio");

    if (deviceFor (handle) == nullptr)
        return 202;

    auto& s = state();
    auto& input = *static_cast<DriveInput*> (in);
    auto& output = *static_cast<DriveOutput*> (out);

    if (input.size != (int32_t) sizeof (DriveInput) || output.size != (int32_t) sizeof (DriveOutput)
         || input.events.eventSize != 24 || input.events.count > input.events.capacity)
        return 3;

    ++s.drives;
    s.lastInput = input;
    s.lastEvents.assign (input.events.events, input.events.events + input.events.count);

    for (int c = 0; c < 256; ++c)
    {
        if ((input.requestedChannels[c / 32] & (1u << (c % 32))) == 0 || input.audioBuffers[c] == nullptr || c == s.silentChannel)
            continue;

        for (int i = 0; i < input.framesToRender; ++i)
            input.audioBuffers[c][i] = (float) (c + 1) / 100.0f;

        output.renderedChannels[c / 32] |= 1u << (c % 32);
    }

    int n = 0;

    for (auto& e : s.queuedOutput)
        if (n < output.events.capacity)
            output.events.events[n++] = e;

    output.events.count = n;
    s.queuedOutput.clear();
    return 1;
}

FAKE_EXPORT int RWM2IdleImp()                               { record ("Idle"); return 1; }

FAKE_EXPORT int RWM2LaunchPanelAppImp (int32_t handle)
{
    record ("LaunchPanelApp");

    if (state().launchCode != 1)
        return state().launchCode;

    if (auto* d = deviceFor (handle))
        d->programRuns = true;

    return 1;
}

FAKE_EXPORT int RWM2IsPanelAppLaunchedImp (int32_t handle, bool* launched)
{
    record ("IsPanelAppLaunched");
    auto* d = deviceFor (handle);
    *launched = d != nullptr && d->programRuns;
    return 1;
}

/** The program says it will quit, but keeps holding its device until the test lets it go. */
FAKE_EXPORT int RWM2QuitPanelAppImp (int32_t)               { record ("QuitPanelApp"); return 1; }

// Event info: size, then 256 bits of buses. Bus info: size, channel bits, name at 8.
// Channel info: size, 32 reserved bytes, name at 36. Note info: size, has-name byte, name at 6.
FAKE_EXPORT int RWM2GetEventInfoImp (int32_t handle, void* info)
{
    record ("GetEventInfo");
    auto* d = deviceFor (handle);

    if (d == nullptr)
        return 202;

    auto* bits = reinterpret_cast<uint32_t*> (static_cast<char*> (info) + 4);

    for (auto& [index, bus] : d->buses)
        bits[index / 32] |= 1u << (index % 32);

    return 1;
}

FAKE_EXPORT int RWM2GetEventBusInfoImp (int32_t handle, int32_t busIndex, void* info)
{
    record ("GetEventBusInfo");
    auto* d = deviceFor (handle);

    if (d == nullptr || d->buses.count (busIndex) == 0)
        return 3;

    auto& bus = d->buses[busIndex];
    uint32_t map = 0;

    for (size_t c = 0; c < bus.channels.size() && c < 16; ++c)
        if (! bus.channels[c].empty())
            map |= 1u << c;

    std::memcpy (static_cast<char*> (info) + 4, &map, 4);
    std::memcpy (static_cast<char*> (info) + 8, bus.name, 32);
    return 1;
}

FAKE_EXPORT int RWM2GetEventChannelInfoImp (int32_t handle, uint32_t busAndChannel, void* info)
{
    record ("GetEventChannelInfo");
    auto* d = deviceFor (handle);
    const int busIndex = (int) (busAndChannel & 0xffff), channel = (int) (busAndChannel >> 16);

    if (d == nullptr || d->buses.count (busIndex) == 0 || (size_t) channel >= d->buses[busIndex].channels.size())
        return 3;

    // A name "-" stands for an empty one.
    const auto& name = d->buses[busIndex].channels[(size_t) channel];
    std::strncpy (static_cast<char*> (info) + 36, name == "-" ? "" : name.c_str(), 32);
    return 1;
}

FAKE_EXPORT int RWM2GetControllerInfoImp (int32_t, uint32_t, int32_t, void*) { record ("GetControllerInfo"); return 1; }

FAKE_EXPORT int RWM2GetNoteInfoImp (int32_t handle, uint32_t, int32_t note, void* info)
{
    record ("GetNoteInfo");

    if (deviceFor (handle) == nullptr)
        return 202;

    auto found = state().noteNames.find (note);
    auto* bytes = static_cast<char*> (info);
    bytes[4] = found != state().noteNames.end() ? 1 : 0;

    if (found != state().noteNames.end())
        std::strncpy (bytes + 6, found->second.c_str(), 34);

    return 1;
}

FAKE_EXPORT int RWM2SetAudioInfoImp (void* info)
{
    record ("SetAudioInfo");
    std::memcpy (state().audioInfo, info, sizeof (state().audioInfo));
    return state().audioInfoCode;
}
