/*
 * Turns the address into text once, so that the string WebAccess vets is the very one passed to
 * the desktop's handler.
 */
#include "OpenWithSystemHandler.h"
#include "WebAccess.h"

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

bool openWithSystemHandler (const juce::URL& address)
{
    auto text = address.toString (true);
    auto vetted = WebAccess::vetURL (text);

    if (vetted.failed())
    {
        fervaline_engine::logError ("Not opening the web address " + text.quoted() + ": " + vetted.getErrorMessage());
        return false;
    }

    return fervaline_engine::startSystemHandler (text);
}
