#pragma once

//==============================================================================
/** Installs the ReWire shared library on the system; true when it is in place. No ReWire
    library exists on this platform, so it installs nothing and answers false (the callers then
    warn). Message thread. */
bool installReWireLibrary();
