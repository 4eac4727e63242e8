#include "RackFiles.h"
#include "projects/PresetLibrary.h"

#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

using namespace fervaline_engine;

namespace
{
    juce::String getPattern()     { return juce::String ("*.") + RackFiles::fileExtension; }

    juce::Result fail (const juce::String& message)
    {
        logError (message);
        return juce::Result::fail (message);
    }
}

juce::Result RackFiles::exportRack (RackFilterType& rack, const juce::File& chosen)
{
    const auto file = chosen.withFileExtension (fileExtension);
    auto xml = rack.createStateCopy().createXml();

    if (xml == nullptr)
        return fail (TRANS ("The rack could not be written to XYYX").replace ("XYYX", file.getFullPathName()));

    // replaceWithText goes through a temporary file beside the target, so a failed write keeps the old file.
    if (! file.replaceWithText (xml->toString(), false, false, "\n"))
        return fail (TRANS ("The rack could not be written to XYYX").replace ("XYYX", file.getFullPathName()));

    GlobalFunctions::setLastPath (file.getParentDirectory(), lastPathKind);
    return juce::Result::ok();
}

juce::Result RackFiles::importRack (RackFilterType& rack, const juce::File& file)
{
    const auto notARack = TRANS ("The file XYYX is not a rack file").replace ("XYYX", file.getFullPathName());

    if (! file.existsAsFile())
        return fail (TRANS ("The file XYYX could not be read").replace ("XYYX", file.getFullPathName()));

    if (file.getSize() > maxFileBytes)
        return fail (notARack + " (" + TRANS ("it is larger than 64 MB") + ")");

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return fail (TRANS ("The file XYYX could not be read").replace ("XYYX", file.getFullPathName()));

    juce::String error;
    auto tree = OutsideXml::parseTree (data.getData(), data.getSize(), error);

    if (! tree.isValid())
        return fail (notARack + (error.isNotEmpty() ? " (" + error + ")" : juce::String()));

    if (! tree.hasType (IDs::RACKFILTER))
        return fail (notARack + " (" + TRANS ("its root is XYYX").replace ("XYYX", tree.getType().toString()) + ")");

    rack.loadStateFrom (PresetLibrary::createPresetTree (tree));
    GlobalFunctions::setLastPath (file.getParentDirectory(), lastPathKind);
    return juce::Result::ok();
}

juce::File RackFiles::getProposedExportFile (RackFilterType& rack)
{
    auto folder = GlobalFunctions::getLastPath (lastPathKind);

    if (folder.existsAsFile())
        folder = folder.getParentDirectory();

    return folder.getChildFile (juce::File::createLegalFileName (rack.name.get())).withFileExtension (fileExtension);
}

bool RackFiles::importWithChooser (RackFilterType& rack)
{
    auto chosen = ApplicationServices::get().browseForFile (TRANS ("Select the file to load"),
                                                            GlobalFunctions::getLastPath (lastPathKind), getPattern(), false);

    if (chosen == juce::File())
        return true;

    auto result = importRack (rack, chosen);

    if (result.failed())
        ApplicationServices::get().showWarningMessage (TRANS ("Import rack"), result.getErrorMessage());

    return result.wasOk();
}

bool RackFiles::exportWithChooser (RackFilterType& rack)
{
    auto chosen = ApplicationServices::get().browseForFile (TRANS ("Select the file to save"),
                                                            getProposedExportFile (rack), getPattern(), true);

    if (chosen == juce::File())
        return true;

    auto result = exportRack (rack, chosen);

    if (result.failed())
        ApplicationServices::get().showWarningMessage (TRANS ("Export rack"), result.getErrorMessage());

    return result.wasOk();
}
