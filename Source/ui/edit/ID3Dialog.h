#pragma once

#include "../OkCancelDialogBox.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

//==============================================================================
/**
    "ID3/Vorbis info": edits the tags that an export writes into its file. It works on a copy
    and writes the caller's record only on "OK", where a year or track number without a
    leading number above 0 becomes empty. Genres are chosen by their shown (translated) name
    and stored by their English one.

    Made on the caller's stack and run modally; it neither deletes itself nor touches an Edit.
    Message thread only.
*/
class ID3Dialog  : public OkCancelDialogBox
{
public:
    explicit ID3Dialog (fervaline_engine::ID3VorbisMetadata* recordToEdit);

    /** The ID3v1 genres with their extensions (148), in English, sorted word by word without
        regard to case, a name that continues another with more words before it ("Acid Jazz"
        before "Acid"). */
    static const juce::StringArray& getGenreTable();

    /** Runs the dialog on the tags of the main window's current Edit and writes them back when
        confirmed; nothing without a main window or an Edit. */
    static void editTagsOfCurrentEdit();

    //==============================================================================
    juce::var getProperty (const juce::String& propertyName) override;
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    void okButtonPressed() override;
    void closeButtonPressed() override;

private:
    fervaline_engine::ID3VorbisMetadata* record;
    fervaline_engine::ID3VorbisMetadata working;
    juce::StringArray genreNames;

    juce::String* findField (const juce::String& propertyName);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ID3Dialog)
};
