/*
 * Reads an opened ReWire device's channel names and forwards panel and close requests to the
 * library. A return of 1 counts as success, and the open flag stops calls on a closed handle.
 */
#include "fervaline_ReWireDevice.h"
#include "fervaline_ReWireSystem.h"

namespace fervaline_engine
{

ReWireDevice::ReWireDevice (ReWireLibrary& lib, ReWireLibrary::Handle h, const juce::String& deviceName, int deviceIndex)
    : library (lib), handle (h), name (deviceName), index (deviceIndex)
{
    auto info = ReWireRecords::make<ReWireRecords::DeviceInfo>();

    if (auto code = library.getDeviceInfo (index, &info); code != 1)
    {
        ReWireSystem::logError (code);
        return;
    }

    // The reported count is clamped, so 300 reads 256 names and -1 reads none.
    for (int i = 0; i < juce::jlimit (0, 256, (int) info.channelCount); ++i)
        channelNames.add (ReWireRecords::readText (info.channelNames[i], sizeof (info.channelNames[i])));
}

ReWireDevice::~ReWireDevice() = default;

bool ReWireDevice::isPanelAppLaunched() const
{
    bool launched = false;
    return open && library.isPanelAppLaunched (handle, &launched) == 1 && launched;
}

void ReWireDevice::quitPanelApp()
{
    if (open)
        library.quitPanelApp (handle);
}

bool ReWireDevice::closeIfPossible()
{
    if (! open)
        return true;

    // The library is asked before closing. The open flag drops only once closeDevice() succeeds,
    // so a refused close can be tried again.
    bool ok = false;

    if (library.isCloseDeviceOK (handle, &ok) != 1 || ! ok)
        return false;

    if (library.closeDevice (handle) != 1)
        return false;

    open = false;
    return true;
}

} // namespace fervaline_engine
