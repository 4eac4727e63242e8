#pragma once

#include "WindowManager.h"
#include "../online/Dozazo.h"

#include <optional>

//==============================================================================
/**
    Lives exactly as long as main windows may exist. Its destruction is the application's
    close-down: transports stop, the user settings and projects are saved ("Saving.."), the
    control surfaces close ("Closing controllers.."), then the devices and ReWire ("Closing
    devices.."); while ReWire refuses to close the user may try again or quit anyway. Nothing of
    that runs in a child process or a second instance, nor without an application object (the
    window managers of tests leave the process's managers alone).

    Holds the marketplace's shared request object (Dozazo) for its whole life while the
    marketplace is on; with it off nothing is asked of the maker's service.

    Owned by the WindowManager. Message thread only.
*/
class WindowManager::ScopedApplicationInitialiser
{
public:
    ScopedApplicationInitialiser();
    ~ScopedApplicationInitialiser();

    /** The close-down itself. */
    static void closeDown();

private:
    std::optional<juce::SharedResourcePointer<Dozazo>> marketplaceRequests;

    static void closeReWire();

    JUCE_DECLARE_NON_COPYABLE (ScopedApplicationInitialiser)
};
