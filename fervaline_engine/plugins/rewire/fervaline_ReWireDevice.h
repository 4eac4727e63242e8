#pragma once

#include "fervaline_ReWireLibrary.h"

namespace fervaline_engine
{

//==============================================================================
/**
    One opened ReWire device (another program's panel), shared by every ReWire plug-in that
    names it; they count themselves in its user count. Made by the ReWireSystem on the first
    request for its name, closed and deleted with the system at shut-down.

    Message thread.
*/
class ReWireDevice
{
public:
    /** Reads the device's channel names; a failed read is logged and leaves them empty. */
    ReWireDevice (ReWireLibrary&, ReWireLibrary::Handle, const juce::String& name, int index);
    ~ReWireDevice();

    const juce::String& getName() const noexcept                { return name; }
    int getIndex() const noexcept                               { return index; }
    const juce::StringArray& getChannelNames() const noexcept   { return channelNames; }

    int getUserCount() const noexcept                           { return userCount; }
    void addUser() noexcept                                     { ++userCount; }
    void removeUser() noexcept                                  { userCount = juce::jmax (0, userCount - 1); }

    /** True when the device's program says it runs. */
    bool isPanelAppLaunched() const;
    void quitPanelApp();

    /** Closes the device when its program lets it go; true when closed (or never open). */
    bool closeIfPossible();

private:
    ReWireLibrary& library;
    ReWireLibrary::Handle handle;
    bool open = true;
    const juce::String name;
    const int index;
    juce::StringArray channelNames;
    int userCount = 0;

    JUCE_DECLARE_NON_COPYABLE (ReWireDevice)
};

} // namespace fervaline_engine
