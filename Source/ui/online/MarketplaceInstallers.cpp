#include "MarketplaceInstallers.h"
#include "DownloadSignature.h"
#include "projects/LoopLibrary.h"
#include "projects/NotificationCentre.h"
#include "projects/PresetLibrary.h"
#include "ui/edit/sidebar/GlobalNotifications.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_MessageThreadCallback.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

using namespace fervaline_engine;

namespace MarketplaceInstallers
{

namespace
{
    using namespace MarketplaceAssetTypes;

    /** Runs a function on the message thread while the calling job waits; false when the job
        was told to stop before it ran. */
    class FunctionCallback  : public MessageThreadCallback
    {
    public:
        explicit FunctionCallback (std::function<void()> f) : function (std::move (f)) {}
        ~FunctionCallback() override        { cancelAndWaitForAction(); }

        void performAction() override       { function(); }

    private:
        std::function<void()> function;
    };

    bool runOnMessageThread (std::function<void()> function)
    {
        FunctionCallback callback (std::move (function));
        callback.triggerAndWaitForCallback();
        return callback.hasFinished();
    }

    ZipLimits zipLimits;
    juce::SpinLock zipLimitsLock;

    /** How deep the current thread is in nested archives. */
    thread_local int zipNesting = 0;

    struct ScopedNesting
    {
        ScopedNesting()     { ++zipNesting; }
        ~ScopedNesting()    { --zipNesting; }
    };

    /** A zip entry's name that stays inside the folder it is unpacked to. */
    bool isSafeEntryName (const juce::String& name)
    {
        if (name.isEmpty() || name.startsWithChar ('/') || name.containsChar ('\\') || name[1] == ':')
            return false;

        for (auto& part : juce::StringArray::fromTokens (name, "/", {}))
            if (part == "..")
                return false;

        return true;
    }

    juce::String quoted (const juce::String& s)     { return "\"" + s + "\""; }

    NotificationRecord makeRecord (const juce::String& name, const juce::String& message, const juce::String& file, int type)
    {
        NotificationRecord r;
        r.name = name;
        r.message = message;
        r.file = file;
        r.type = type;
        return r;
    }

    juce::OwnedArray<juce::PluginDescription> scanWithKnownPluginList (const juce::File& file)
    {
        juce::OwnedArray<juce::PluginDescription> found;

        if (auto* filters = FilterManager::getInstance())
            filters->getKnownPluginList().scanAndAddDragAndDroppedFiles (filters->getFormatManager(),
                                                                         juce::StringArray (file.getFullPathName()), found);
        return found;
    }
}

//==============================================================================
Seams& getSeams()
{
    // The notification singletons are made (and listen to each other) on the message thread,
    // so jobs hand their notices over there.
    static Seams seams { [] (const juce::File& f) { f.revealToUser(); },
                         scanWithKnownPluginList,
                         [] (const juce::ValueTree& n)
                         {
                             juce::MessageManager::callAsync ([n] { GlobalNotifications::getInstance()->addNotification (n); });
                         },
                         [] (const juce::ValueTree& n)
                         {
                             juce::MessageManager::callAsync ([n]
                             {
                                 if (auto* centre = NotificationCentre::getInstance())
                                     centre->addNotification (n);
                             });
                         } };
    return seams;
}

void setZipLimits (ZipLimits limits)
{
    const juce::SpinLock::ScopedLockType sl (zipLimitsLock);
    zipLimits = limits;
}

ZipLimits getZipLimits()
{
    const juce::SpinLock::ScopedLockType sl (zipLimitsLock);
    return zipLimits;
}

//==============================================================================
juce::Result installDownloadedItem (const juce::File& file, const juce::MemoryBlock* bytes,
                                    juce::ThreadPoolJob* job, Results& results, int type)
{
    if (job != nullptr && job->shouldExit())
        return juce::Result::fail (TRANS ("Download cancelled"));

    switch (type)
    {
        case zip:               return unzipAssets (file, bytes, job, results);
        case audioFile:         return importAudioFileToLoops (file, bytes, results);
        case preset:            return importPreset (file, bytes);
        case presetPack:        return copyPresetPackToDownloadsFolder (file, bytes, results);
        case plugin:            return installPlugin (file, bytes, results);
        case pluginInstaller:   return runPluginInstaller (file, results);
        case archive:           return installProjectArchive (file);
        default:                break;
    }

    return results.isEmpty() ? juce::Result::fail (TRANS ("No known file types in download")) : juce::Result::ok();
}

//==============================================================================
juce::File copyIntoFolder (const juce::File& folder, const juce::File& file, const juce::MemoryBlock* bytes)
{
    if (bytes == nullptr && file == juce::File())
        return {};

    if (folder == juce::File() || (! folder.isDirectory() && ! folder.createDirectory().wasOk()))
        return {};

    if (bytes == nullptr && file.getParentDirectory() == folder)
        return file;

    // The name comes from outside: one legal component, and the result must stay in the folder.
    const auto name = juce::File::createLegalFileName (file.getFileName());

    if (name.isEmpty() || name == "." || name == "..")
        return {};

    auto target = folder.getChildFile (name);

    if (! target.isAChildOf (folder))
        return {};

    if (target.exists())
    {
        int answer = 0;
        runOnMessageThread ([&]
        {
            answer = ApplicationServices::get().showYesNoCancelBox (TRANS ("File Already Exists"),
                TRANS ("The file being downloaded XYYX already exists. Do you want to delete the original or keep both?")
                    .replace ("XYYX", quoted (target.getFullPathName())),
                TRANS ("Delete"), TRANS ("Keep Both"), TRANS ("Cancel"));
        });

        if (answer == 0)
            return {};

        if (answer == 1)
        {
            if (! target.deleteRecursively())
            {
                ApplicationServices::get().showWarningMessage (TRANS ("Unable to Delete File"),
                    TRANS ("The existing file XYYX was unable to be deleted. Try deleting the file manually and downloading again.")
                        .replace ("XYYX", quoted (target.getFileName())));
                return {};
            }
        }
        else
        {
            target = folder.getNonexistentChildFile (target.getFileNameWithoutExtension(), target.getFileExtension(), true);
        }
    }

    if (bytes != nullptr)
    {
        juce::FileOutputStream out (target, 16384);

        if (! out.openedOk() || ! out.write (bytes->getData(), bytes->getSize()))
            return {};

        out.flush();
        return out.getStatus().wasOk() ? target : juce::File();
    }

    if (target.isDirectory())
        target.deleteRecursively();

    return file.copyFileTo (target) ? target : juce::File();
}

//==============================================================================
juce::Result unzipAssets (const juce::File& file, const juce::MemoryBlock* bytes, juce::ThreadPoolJob* job, Results& results)
{
    const auto limits = getZipLimits();

    if (zipNesting >= limits.maxNesting)
    {
        juce::Logger::writeToLog ("*** ERROR: Marketplace archive nested too deeply, left packed: " + file.getFullPathName());
        return juce::Result::fail (TRANS ("Failed to unzip assets"));
    }

    const ScopedNesting nesting;
    const auto base = file != juce::File() ? file : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("download");
    const auto tempDir = base.getSiblingFile ("tempAssetDir").getNonexistentSibling (false);

    if (! tempDir.createDirectory().wasOk())
        return juce::Result::fail (TRANS ("Failed to unzip assets"));

    {
        std::unique_ptr<juce::ZipFile> zipFile;

        if (bytes != nullptr)
            zipFile = std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (*bytes, false), true);
        else
            zipFile = std::make_unique<juce::ZipFile> (file);

        juce::int64 total = 0;
        const int numEntries = juce::jmin (zipFile->getNumEntries(), limits.maxEntries);

        if (zipFile->getNumEntries() > limits.maxEntries)
            juce::Logger::writeToLog ("*** ERROR: Marketplace archive holds more than " + juce::String (limits.maxEntries) + " entries; the rest are left out");

        for (int i = 0; i < numEntries; ++i)
        {
            const auto* entry = zipFile->getEntry (i);

            if (entry == nullptr || entry->isSymbolicLink || ! isSafeEntryName (entry->filename)
                 || ! tempDir.getChildFile (entry->filename).isAChildOf (tempDir))
            {
                juce::Logger::writeToLog ("Marketplace archive entry left out: " + (entry != nullptr ? entry->filename : juce::String()));
                continue;
            }

            if (total + entry->uncompressedSize > limits.maxTotalBytes)
            {
                juce::Logger::writeToLog ("*** ERROR: Marketplace archive unpacks to more than the limit; the rest are left out");
                break;
            }

            zipFile->uncompressEntry (i, tempDir, juce::ZipFile::OverwriteFiles::yes, juce::ZipFile::FollowSymlinks::no);

            // The sizes in an archive are its own claim: what was written is counted.
            total += juce::jmax (entry->uncompressedSize, tempDir.getChildFile (entry->filename).getSize());
        }
    }

    tempDir.getChildFile ("__MACOSX").deleteRecursively();

    for (auto& entry : tempDir.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*",
                                               juce::File::FollowSymlinks::no))
    {
        if (entry.isSymbolicLink() || ! entry.isAChildOf (tempDir))
            continue;

        const auto type = getAssetTypeForFile (entry);

        if (type != unknown)
            installDownloadedItem (entry, nullptr, job, results, type);
    }

    tempDir.deleteRecursively();
    return juce::Result::ok();
}

//==============================================================================
juce::Result importAudioFileToLoops (const juce::File& file, const juce::MemoryBlock* bytes, Results& results)
{
    const auto folder = getUserLoopPaths (true);
    const auto copied = copyIntoFolder (folder, file, bytes);

    if (copied == juce::File() || ! copied.existsAsFile())
        return juce::Result::fail (TRANS ("Failed to copy file to loops folder"));

    const bool readable = [&]
    {
        auto reader = LoopLibrary::createReaderForFile (copied);
        return reader != nullptr && reader->sampleRate > 0;
    }();

    if (readable && runOnMessageThread ([&]
                                        {
                                            // A replaced file must not keep the information of the one before.
                                            if (auto* files = AudioFileManager::getInstanceWithoutCreating())
                                                files->forceFileUpdate (AudioFile (copied));

                                            juce::SharedResourcePointer<LoopLibrary>()->addLoop (copied);
                                        }))
    {
        results.add (makeRecord (copied.getFileName(), TRANS ("Can now be found in your loops library"), copied.getFullPathName(), audioFile));
        return juce::Result::ok();
    }

    // What came as audio but is none is no loop: it goes again rather than lie in the folder.
    if (! readable)
        copied.deleteFile();

    return juce::Result::fail (TRANS ("Failed to import file to loops database"));
}

//==============================================================================
juce::Result importPreset (const juce::File& file, const juce::MemoryBlock* bytes)
{
    juce::String error;
    std::unique_ptr<juce::XmlElement> xml;

    if (bytes != nullptr)
        xml = OutsideXml::parseXml (bytes->getData(), bytes->getSize(), error);
    else if (file.existsAsFile() && file.getSize() <= PresetLibrary::maxFileBytes)
        xml = OutsideXml::parseXml (file.loadFileAsString(), error);

    if (xml == nullptr)
        return juce::Result::fail (TRANS ("Failed to import preset"));

    auto tree = OutsideXml::treeFromElement (*xml);

    if (tree.hasType (IDs::RACKFILTER))
    {
        auto name = tree[IDs::name].toString();

        if (name.isEmpty())
            name = TRANS ("Downloaded Rack");

        juce::ValueTree wrapped (IDs::PRESET);
        wrapped.setProperty (IDs::name, name, nullptr);
        wrapped.setProperty (IDs::tags, "Rack", nullptr);
        wrapped.addChild (tree, -1, nullptr);
        tree = wrapped;
    }

    if (runOnMessageThread ([&] { juce::SharedResourcePointer<PresetLibrary>()->addPreset (tree); }))
        return juce::Result::ok();

    return juce::Result::fail (TRANS ("Failed to import preset"));
}

//==============================================================================
namespace
{
    juce::Result copyToDownloads (const juce::File& file, const juce::MemoryBlock* bytes, Results& results,
                                  int recordType, const juce::String& failure)
    {
        const auto folder = getDownloadsFolder();
        const auto copied = file.getParentDirectory() != folder || bytes != nullptr ? copyIntoFolder (folder, file, bytes) : file;

        if (copied == juce::File() || ! copied.existsAsFile())
            return juce::Result::fail (failure);

        results.add (makeRecord (copied.getFileName(), TRANS ("Can now be found in your downloads folder"), copied.getFullPathName(), recordType));
        return juce::Result::ok();
    }
}

juce::Result copyPresetPackToDownloadsFolder (const juce::File& file, const juce::MemoryBlock* bytes, Results& results)
{
    return copyToDownloads (file, bytes, results, presetPack, TRANS ("Failed to copy preset pack to downloads folder"));
}

juce::Result copyDownloadToDownloadsFolder (const juce::File& file, const juce::MemoryBlock* bytes, Results& results)
{
    return copyToDownloads (file, bytes, results, unknown, TRANS ("Failed to copy Marketplace download to downloads folder"));
}

//==============================================================================
juce::Result installPlugin (const juce::File& file, const juce::MemoryBlock* bytes, Results& results)
{
    // Scanning loads the plug-in's code: nothing unsigned gets as far as the plug-in folder.
    if (bytes != nullptr || ! file.existsAsFile())
        return juce::Result::fail (TRANS ("The plugin was not installed: it cannot be checked"));

    if (auto trusted = DownloadSignature::verify (file); trusted.failed())
        return juce::Result::fail (TRANS ("The plugin was not installed") + ": " + trusted.getErrorMessage());

    const auto format = getPluginFormatForFile (file);
    auto folder = getMarketplacePluginFolder (format);

    if (folder == juce::File())
        folder = getDefaultMarketplacePluginFolder (format);

    const auto copied = copyIntoFolder (folder, file, nullptr);

    if (copied == juce::File() || ! copied.existsAsFile())
        return juce::Result::fail (TRANS ("Failed to copy file to plugins folder"));

    // The copy is what gets loaded: it is checked again, with its signature beside it.
    const auto signature = DownloadSignature::getSignatureFile (copied);

    if (signature != DownloadSignature::getSignatureFile (file))
        DownloadSignature::getSignatureFile (file).copyFileTo (signature);

    if (auto trusted = DownloadSignature::verify (copied); trusted.failed())
    {
        copied.deleteFile();
        return juce::Result::fail (TRANS ("The plugin was not installed") + ": " + trusted.getErrorMessage());
    }

    juce::OwnedArray<juce::PluginDescription> found;
    runOnMessageThread ([&] { found = getSeams().scanPlugin (copied); });

    for (auto* description : found)
        results.add (makeRecord (description->name, description->manufacturerName, description->createIdentifierString(), plugin));

    return juce::Result::ok();
}

//==============================================================================
juce::Result runPluginInstaller (const juce::File& file, Results& results)
{
    // An installer is a program for another system: it is never started here, only kept where
    // the user finds it.
    const auto folder = getDownloadsFolder();

    if (! file.existsAsFile() || (! folder.isDirectory() && ! folder.createDirectory().wasOk()))
        return juce::Result::fail (TRANS ("Failed to copy Marketplace download to downloads folder"));

    auto target = file;

    if (file.getParentDirectory() != folder)
    {
        target = folder.getNonexistentChildFile (juce::File::createLegalFileName (file.getFileNameWithoutExtension()),
                                                 file.getFileExtension(), true);

        if (! target.isAChildOf (folder) || ! file.copyFileTo (target))
            return juce::Result::fail (TRANS ("Failed to copy Marketplace download to downloads folder"));
    }

    runOnMessageThread ([&] { getSeams().revealFile (target); });

    ApplicationServices::Notice notice;
    notice.kind = ApplicationServices::Notice::Kind::infoBox;
    notice.title = TRANS ("Plugin Requires Installation");
    notice.text = TRANS ("This plugin comes with an installer, which Fervaline does not run. It has been saved to your Downloads folder: install it yourself if you trust it, then perform a plugin scan from the Fervaline plugins page.");
    ApplicationServices::get().showNotice (notice);

    results.add (makeRecord (target.getFileName(), {}, target.getFullPathName(), pluginInstaller));
    return juce::Result::ok();
}

//==============================================================================
juce::Result installProjectArchive (const juce::File& file)
{
    runOnMessageThread ([&]
    {
        if (auto* projects = ProjectManager::getInstance())
            projects->unpackArchiveFile (file, projects->getActiveProjectsFolder());
    });

    return juce::Result::ok();
}

//==============================================================================
bool hasInstalledItems (const Results& results)
{
    for (auto& r : results)
        if (r.type != zip && r.type != presetPack && r.type != unknown)
            return true;

    return false;
}

void showDownloadSummary (int type, const juce::String& displayName, const Results& results)
{
    juce::String where;

    switch (type)
    {
        case audioFile:         where = TRANS ("loop library"); break;
        case preset:            where = TRANS ("preset library"); break;
        case plugin:
        case pluginInstaller:   where = TRANS ("plugin list"); break;
        case archive:           where = TRANS ("projects list"); break;
        default:                break;
    }

    if ((type == zip || type == presetPack) && ! results.isEmpty() && ! hasInstalledItems (results))
    {
        const juce::File first (results.getReference (0).file);

        runOnMessageThread ([&]
        {
            if (ApplicationServices::get().showOkCancelBox (TRANS ("Marketplace Item Downloaded"),
                    TRANS ("The following item has been downloaded to your Downloads folder. Unzip the download for installation instructions.")
                        + "\r\n\r\n" + first.getFullPathName(),
                    TRANS ("Show Download"), TRANS ("Close")))
                getSeams().revealFile (first);
        });

        return;
    }

    const auto description = TRANS ("Download Complete") + "\n"
                               + (where.isEmpty() ? TRANS ("All assets imported")
                                                  : TRANS ("You can now find XYYX in your").replace ("XYYX", quoted (displayName)) + " " + where);

    getSeams().showNotification (createNotification (displayName, description, {}, {}));
}

} // namespace MarketplaceInstallers
