// A stand-in for the ReWire library, built as a shared object and loaded by the ReWire tests
// with dlopen. The tests script it through the FakeReWire* functions (found with dlsym on the
// same handle): the code its open answers, its devices with their raw 32-byte names and channel
// names, refusals to close, devices whose program still holds them, and a crash on open. Every
// entry point it is called through is appended to a call log ("name " per call).

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace
{
    struct Device
    {
        char name[32];
        std::vector<std::string> channels;
        bool programHolds = false, programRuns = false, open = false;
    };

    struct State
    {
        int openCode = 1, closeRefusals = 0;
        bool isOpen = false, crashOnOpen = false;
        std::vector<Device> devices;
        std::string calls;
    };

    State& state()
    {
        static State s;
        return s;
    }

    void record (const char* name)      { state().calls += name; state().calls += ' '; }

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

FAKE_EXPORT int RWM2DriveAudioImp (int32_t, void*, void*)   { record ("DriveAudio"); return 1; }
FAKE_EXPORT int RWM2IdleImp()                               { record ("Idle"); return 1; }
FAKE_EXPORT int RWM2LaunchPanelAppImp (int32_t)             { record ("LaunchPanelApp"); return 1; }

FAKE_EXPORT int RWM2IsPanelAppLaunchedImp (int32_t handle, bool* launched)
{
    record ("IsPanelAppLaunched");
    auto* d = deviceFor (handle);
    *launched = d != nullptr && d->programRuns;
    return 1;
}

/** The program says it will quit, but keeps holding its device until the test lets it go. */
FAKE_EXPORT int RWM2QuitPanelAppImp (int32_t)               { record ("QuitPanelApp"); return 1; }

FAKE_EXPORT int RWM2GetEventInfoImp (int32_t, void*)                        { record ("GetEventInfo"); return 1; }
FAKE_EXPORT int RWM2GetEventBusInfoImp (int32_t, int32_t, void*)            { record ("GetEventBusInfo"); return 1; }
FAKE_EXPORT int RWM2GetEventChannelInfoImp (int32_t, uint32_t, void*)       { record ("GetEventChannelInfo"); return 1; }
FAKE_EXPORT int RWM2GetControllerInfoImp (int32_t, uint32_t, int32_t, void*) { record ("GetControllerInfo"); return 1; }
FAKE_EXPORT int RWM2GetNoteInfoImp (int32_t, uint32_t, int32_t, void*)      { record ("GetNoteInfo"); return 1; }
FAKE_EXPORT int RWM2SetAudioInfoImp (void*)                                 { record ("SetAudioInfo"); return 1; }
