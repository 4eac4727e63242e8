#include "fervaline_FervalineThumbnailCache.h"
#include "fervaline_SmartThumbnail.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

#include <sys/stat.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

namespace fervaline_engine
{

namespace
{
    /** The toolkit gives whole seconds here, too coarse for a 100 ms grace. */
    juce::int64 getModificationTimeMs (const juce::File& f)
    {
        struct stat info;

        if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return 0;

        return (juce::int64) info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000;
    }
}

// The toolkit's cache wants room for at least one summary; the one it keeps is dropped as soon
// as it has been written to its file.
FervalineThumbnailCache::FervalineThumbnailCache()
    : juce::AudioThumbnailCache (1)
{
}

FervalineThumbnailCache::~FervalineThumbnailCache() = default;

juce::String FervalineThumbnailCache::getThumbnailFileName (juce::int64 hash)
{
    return "thumbnail_" + juce::String (hash) + ".thumb";
}

juce::File FervalineThumbnailCache::getThumbnailFolder (const Edit* edit)
{
    if (edit != nullptr)
        return edit->getTempDirectory (false);

    if (auto* holder = getTempFolderHolder())
        return holder->getThumbnailsFolder();

    return {};
}

juce::File FervalineThumbnailCache::getThumbnailFile (const SmartThumbnail* smart, juce::int64 hash) const
{
    auto folder = smart != nullptr ? smart->getThumbnailFolder() : getThumbnailFolder (nullptr);

    if (folder == juce::File())
        return {};

    return folder.getChildFile (getThumbnailFileName (hash));
}

//==============================================================================
void FervalineThumbnailCache::saveNewlyFinishedThumbnail (const juce::AudioThumbnailBase& thumb, juce::int64 hash)
{
    // The base kept a copy in memory just now; none is kept, so that lookups go to the file.
    removeThumb (hash);

    auto file = getThumbnailFile (dynamic_cast<const SmartThumbnail*> (&thumb), hash);

    if (file == juce::File() || ! file.deleteFile())
        return;

    if (! file.getParentDirectory().createDirectory())
        return;

    juce::FileOutputStream out (file, 16384);

    if (out.openedOk())
        thumb.saveTo (out);
}

bool FervalineThumbnailCache::loadNewThumb (juce::AudioThumbnailBase& thumb, juce::int64 hash)
{
    auto* smart = dynamic_cast<SmartThumbnail*> (&thumb);
    auto file = getThumbnailFile (smart, hash);

    if (file == juce::File() || ! file.existsAsFile())
        return false;

    if (smart != nullptr
         && getModificationTimeMs (smart->getAudioFile().getFile()) > getModificationTimeMs (file) + stalenessGraceMs)
    {
        file.deleteFile();
        return false;
    }

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    if (thumb.loadFrom (in))
        return true;

    logError ("Unreadable thumbnail file, building it again: " + file.getFullPathName());
    return false;
}

void FervalineThumbnailCache::fileChanged (juce::int64 hash)
{
    removeThumb (hash);
    getThumbnailFile (nullptr, hash).deleteFile();
}

} // namespace fervaline_engine
