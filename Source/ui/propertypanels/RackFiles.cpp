/*
 * Saves a rack type's state as an XML file and loads such a file back, for a given file or through
 * a file chooser. The chooser versions wrap the plain ones: they obtain a file, call exportRack or
 * importRack, and show the message of a failed result. Both directions share one remembered
 * folder, which is updated after a success, so a failed attempt leaves it as it was.
 */
#include "RackFiles.h"
#include "projects/PresetLibrary.h"

#include <fervaline_engine/plugins/racks/fervaline_RackFileReader.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    juce::String getPattern()     { return juce::String ("*.") + RackFiles::fileExtension; }

    // Logs the message and also returns it in the result, so a caller that shows no box still
    // leaves a trace in the log.
    juce::Result fail (const juce::String& message)
    {
        logError (message);
        return juce::Result::fail (message);
    }
}

juce::Result RackFiles::exportRack (RackFilterType& rack, const juce::File& chosen)
{
    // Replaces an extension the user typed as well as adding a missing one: "Lead" and "Lead.xml"
    // both become "Lead.fvlnrack". The error texts below name this final file, not the chosen one.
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
    juce::ValueTree tree;
    auto read = RackFileReader::read (file, tree);

    if (read.failed())
        return fail (read.getErrorMessage());

    // Reached after a successful read, so a refused file never touches the rack. The tree passes
    // through createPresetTree first and is not loaded as it was read.
    rack.loadStateFrom (PresetLibrary::createPresetTree (tree));
    GlobalFunctions::setLastPath (file.getParentDirectory(), lastPathKind);
    return juce::Result::ok();
}

juce::File RackFiles::getProposedExportFile (RackFilterType& rack)
{
    auto folder = GlobalFunctions::getLastPath (lastPathKind);

    // The remembered path may name a file; a child of a file would be no usable target, so its
    // folder is taken.
    if (folder.existsAsFile())
        folder = folder.getParentDirectory();

    // Characters that file names can't hold are dropped: a rack called "Drums/Bus" is proposed as
    // "DrumsBus.fvlnrack".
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
