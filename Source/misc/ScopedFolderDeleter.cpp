#include "ScopedFolderDeleter.h"

ScopedFolderDeleter::ScopedFolderDeleter (const juce::File& folderToDelete)
    : folder (folderToDelete)
{
    // The root of the file system is never anybody's scratch folder.
    jassert (folder.getParentDirectory() != folder);
}

ScopedFolderDeleter::~ScopedFolderDeleter()
{
    if (folder.isDirectory() && folder.getParentDirectory() != folder)
        folder.deleteRecursively();
}
