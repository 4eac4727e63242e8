#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Holds a folder and deletes it, with everything in it, when it goes out of scope: for folders
    that a piece of work makes for itself (an unpacked download, a scratch render).
*/
class ScopedFolderDeleter
{
public:
    explicit ScopedFolderDeleter (const juce::File& folderToDelete);
    ~ScopedFolderDeleter();

    const juce::File folder;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedFolderDeleter)
};
