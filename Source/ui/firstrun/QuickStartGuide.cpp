/*
 * Unpacks the guide from the archive built into the program and hands the file to the desktop.
 * show() calls getQuickStartGuideFile(), which picks the folder and calls extract(); a failure to
 * unpack comes back as an empty File, so show() has one case to report. Nothing is cached: each
 * show() unpacks again and replaces this version's copy.
 */
#include "QuickStartGuide.h"
#include "../../misc/OpenWithSystemHandler.h"

#include <BinaryData.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

juce::String QuickStartGuide::getVersionedFileName()
{
    return juce::String ("Fervaline ") + FERVALINE_VERSION_STRING + " Quick Start Guide.pdf";
}

juce::File QuickStartGuide::extract (const void* zipData, size_t zipSize, const juce::File& folder)
{
    if (zipData == nullptr || zipSize == 0)
        return {};

    // The stream reads the caller's bytes in place and the archive reads through the stream, so
    // the bytes and the stream must both outlive the archive.
    juce::MemoryInputStream archiveStream (zipData, zipSize, false);
    juce::ZipFile archive (archiveStream);

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        auto* entry = archive.getEntry (i);

        if (entry == nullptr || ! entry->filename.endsWithIgnoreCase (entryName))
            continue;

        juce::MemoryBlock bytes;

        if (std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (i)); in != nullptr)
            in->readIntoMemoryBlock (bytes);

        // The first matching entry decides: if it is empty or cannot be read, later entries are
        // not tried.
        if (bytes.isEmpty())
            return {};

        auto target = folder.getChildFile (getVersionedFileName());

        // The folder must exist before anything is written, since the temporary file is created
        // beside the target.
        if (! folder.createDirectory())
        {
            fervaline_engine::logError ("Couldn't create the folder for the quick start guide: " + folder.getFullPathName());
            return {};
        }

        // Its destructor deletes the temporary file if it is still there, so the early return
        // below leaves no partial copy behind.
        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

        if (! temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()) || ! temp.overwriteTargetFileWithTemporary())
        {
            fervaline_engine::logError ("Couldn't write the quick start guide: " + target.getFullPathName());
            return {};
        }

        return target;
    }

    return {};
}

juce::File QuickStartGuide::getQuickStartGuideFile()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // The engine's own folder takes precedence; the system's temporary folder serves when the
    // holder does not exist.
    if (auto* temp = fervaline_engine::TempFolderHolder::getInstance())
        folder = temp->getTempFolder();

    return extract (BinaryData::Fervaline_7_Quick_Start_Guide_zip, (size_t) BinaryData::Fervaline_7_Quick_Start_Guide_zipSize, folder);
}

void QuickStartGuide::show()
{
    auto guide = getQuickStartGuideFile();

    if (guide == juce::File() || ! guide.existsAsFile())
    {
        fervaline_engine::GlobalFunctions::showWarningMessage (TRANS ("Fervaline"), TRANS ("Can't find the help documentation!"));
        return;
    }

    openWithSystemHandler (guide);
}
