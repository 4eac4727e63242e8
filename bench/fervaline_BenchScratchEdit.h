#pragma once

// An Edit of a bench's own in a scratch folder (the app-data folder points there too, so a bench
// never touches the user's folders), deleted with the folder when the bench ends.

#include <fervaline_engine/model/edit/fervaline_Edit.h>

#include <cstdlib>
#include <memory>

namespace fervaline_bench
{

struct ScratchEdit
{
    ScratchEdit (const juce::String& name, const juce::String& editXml)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {})),
          file (folder.getChildFile (name + ".fervalineedit"))
    {
        folder.createDirectory();
        ::setenv ("FERVALINE_APPDATA", folder.getFullPathName().toRawUTF8(), 1);
        file.replaceWithText (editXml);
        edit = std::make_unique<fervaline_engine::Edit> (fervaline_engine::Edit::noPlayback, nullptr, 1,
                                                         fervaline_engine::ProjectItemID (77, 0x1234), file);
    }

    ~ScratchEdit()
    {
        edit.reset();
        folder.deleteRecursively();
    }

    const juce::File folder, file;
    std::unique_ptr<fervaline_engine::Edit> edit;
};

} // namespace fervaline_bench
