#include "BridgeLibraryCheck.h"
#include <BinaryData.h>

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

using namespace fervaline_engine;

namespace
{
    constexpr const char* libraryFileName = "BridgeLibrary.so";

    /** Deletes the unpack folder whatever way the check leaves. */
    struct UnpackFolder
    {
        explicit UnpackFolder (const juce::File& f)  : folder (f)   { folder.deleteRecursively(); }
        ~UnpackFolder()                                             { folder.deleteRecursively(); }

        const juce::File folder;
    };

    bool unpack (const juce::MemoryBlock& archive, const juce::File& folder, juce::String& whyNot)
    {
        if (! folder.createDirectory())
        {
            whyNot = "can't create " + folder.getFullPathName();
            return false;
        }

        juce::MemoryInputStream stream (archive, false);
        juce::ZipFile zip (stream);

        if (zip.getNumEntries() == 0)
        {
            whyNot = "the packaged archive holds nothing";
            return false;
        }

        auto result = zip.uncompressTo (folder, true);

        if (result.failed())
        {
            whyNot = result.getErrorMessage();
            return false;
        }

        return true;
    }

    /** Copies the file to a staging name beside the target, then renames it over the target
        (an atomic replace): the target is either the old file or the new one, never gone. */
    bool replaceByRename (const juce::File& source, const juce::File& target)
    {
        auto staged = target.getSiblingFile (target.getFileName() + ".new");
        staged.deleteFile();

        if (source.copyFileTo (staged) && staged.replaceFileIn (target))
            return true;

        staged.deleteFile();
        return false;
    }

    bool install (const juce::File& packagedFile, const juce::File& installedFile)
    {
        if (! installedFile.getParentDirectory().createDirectory())
            return false;

        // The library first: a version file left behind stays old, so the next check retries.
        return replaceByRename (packagedFile, installedFile)
            && replaceByRename (getBridgeLibraryVersionFile (packagedFile), getBridgeLibraryVersionFile (installedFile));
    }

    void showInstallFailure (const juce::String& why)
    {
        logError ("Couldn't install the bridge library: " + why);
        ApplicationServices::get().showWarningMessage (TRANS ("Unable to Install the Bridge Library"),
                                                       TRANS ("The bridge library could not be installed.")
                                                         + "\n\n" + TRANS ("Check that its folder can be written to, then try again."));
    }
}

BridgeLibraryInstall BridgeLibraryInstall::getDefault()
{
    BridgeLibraryInstall locations;
    locations.installedFile = getInstalledBridgeLibraryFile();

    if (auto* temp = getTempFolderHolder())
        locations.unpackFolder = temp->getTempFile ("bridge");
    else
        locations.unpackFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline_bridge");

    locations.packagedArchive = juce::MemoryBlock (BinaryData::bridgelibrary_zip, (size_t) BinaryData::bridgelibrary_zipSize);
    return locations;
}

juce::File getInstalledBridgeLibraryFile()
{
    return GlobalFunctions::getAppDataFolder().getChildFile ("Common Files").getChildFile ("Bridge").getChildFile (libraryFileName);
}

juce::File getBridgeLibraryVersionFile (const juce::File& library)
{
    return library.withFileExtension ("version");
}

int getBridgeLibraryFileVersion (const juce::File& library)
{
    auto versionFile = getBridgeLibraryVersionFile (library);

    // A version text is a line; anything much longer is not one.
    if (! library.existsAsFile() || ! versionFile.existsAsFile() || versionFile.getSize() > 256)
        return 0;

    return getBridgeLibraryVersion (versionFile.loadFileAsString());
}

int getBridgeLibraryVersion (const juce::String& versionText)
{
    juce::StringArray tokens;
    tokens.addTokens (versionText, ",. \t\r\n", {});
    tokens.trim();
    tokens.removeEmptyStrings();
    tokens.removeString ("build", true);

    juce::uint32 packed = 0;

    for (int i = 0; i < 4; ++i)
        packed = (packed << 8) + (juce::uint32) tokens[i].getIntValue();

    return (int) packed;
}

bool ensureBridgeLibraryInstalled()
{
    return ensureBridgeLibraryInstalled (BridgeLibraryInstall::getDefault());
}

bool ensureBridgeLibraryInstalled (const BridgeLibraryInstall& locations)
{
    const auto& installedFile = locations.installedFile;
    const bool hasInstalled = installedFile.existsAsFile();
    const auto installedVersion = (juce::uint32) getBridgeLibraryFileVersion (installedFile);

    UnpackFolder unpacked (locations.unpackFolder);
    juce::String whyNot;

    if (! unpack (locations.packagedArchive, unpacked.folder, whyNot))
    {
        showInstallFailure (whyNot);
        return false;
    }

    const auto packagedFile = unpacked.folder.getChildFile (libraryFileName);

    if (! packagedFile.existsAsFile())
    {
        showInstallFailure ("the packaged archive holds no " + juce::String (libraryFileName));
        return false;
    }

    // Versions compare as the unsigned numbers they pack.
    if (hasInstalled && installedVersion >= (juce::uint32) getBridgeLibraryFileVersion (packagedFile))
        return true;

    if (hasInstalled
         && ! ApplicationServices::get().showOkCancelBox (TRANS ("Overwrite Old Bridge Library?"),
                                                          TRANS ("An older version of the bridge library was found that is not compatible with Fervaline. "
                                                                 "Do you want to replace it with this newer version? Existing applications should be compatible."),
                                                          TRANS ("OK"), TRANS ("Cancel")))
        return true;

    if (! install (packagedFile, installedFile))
    {
        showInstallFailure ("can't move it to " + installedFile.getFullPathName());
        return false;
    }

    return true;
}
