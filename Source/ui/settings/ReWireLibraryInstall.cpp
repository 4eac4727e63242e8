/*
 * Answers false at once, without trying or changing anything.
 */
#include "ReWireLibraryInstall.h"

bool installReWireLibrary()
{
    return false;
}
