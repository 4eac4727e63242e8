#pragma once

#include "WindowManager.h"
#include "../workspace/MarketplaceAppRequests.h"

//==============================================================================
/**
    Lives exactly as long as main windows may exist. Its destruction is the application's
    close-down: transports stop, the user settings and projects are saved ("Saving.."), the
    control surfaces close ("Closing controllers.."), then the devices and ReWire ("Closing
    devices.."); while ReWire refuses to close the user may try again or quit anyway. Nothing of
    that runs in a child process or a second instance, nor without an application object (the
    window managers of tests leave the process's managers alone).

    Holds the marketplace's shared request object for its whole life.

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
    juce::SharedResourcePointer<MarketplaceAppRequests> marketplaceRequests;

    static void closeReWire();

    JUCE_DECLARE_NON_COPYABLE (ScopedApplicationInitialiser)
};
