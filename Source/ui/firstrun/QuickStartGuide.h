#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The quick-start guide: a PDF that the program carries in a zip archive, unpacked on demand
    and opened with the desktop's PDF viewer.

    It is unpacked under a name of this version ("Fervaline 7.2.1 Quick Start Guide.pdf") in the
    engine's temporary folder, written whole to a sibling and moved into place, so a copy the
    user keeps elsewhere (and a viewer reading an older copy) is never written over.

    Static functions; message thread.
*/
class QuickStartGuide
{
public:
    /** The name of the guide in its archive; an entry in a sub-folder that ends with it counts. */
    static constexpr const char* entryName = "Fervaline 7 Quick Start Guide.pdf";

    /** Unpacks the guide from the archive bytes into the folder: the file, or an empty file when
        the archive holds no such entry, the entry is empty or the file could not be written
        (logged). */
    static juce::File extract (const void* zipData, size_t zipSize, const juce::File& folder);

    /** The file name of this version's copy. */
    static juce::String getVersionedFileName();

    /** Unpacks the program's own guide into the temporary folder. */
    static juce::File getQuickStartGuideFile();

    /** Opens the guide with the desktop's viewer, or tells the user that it is missing. */
    static void show();
};
