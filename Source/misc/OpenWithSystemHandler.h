#pragma once

#include <fervaline_engine/utilities/fervaline_SystemHandler.h>

//==============================================================================
/*
    Opens files, folders and web addresses with the desktop's handler: the engine's
    openWithSystemHandler and revealWithSystemHandler (fervaline_SystemHandler.h), and web
    addresses once WebAccess has vetted them.
*/

using fervaline_engine::openWithSystemHandler;
using fervaline_engine::revealWithSystemHandler;

/** Opens a web address that WebAccess::vetURL accepts; false (logged) otherwise. */
bool openWithSystemHandler (const juce::URL& address);
