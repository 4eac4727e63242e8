#pragma once

#include "AudioClipBaseSelectableClass.h"

namespace fervaline_engine
{
    class EditClip;
    class Project;
    class XmlEdit;
}

//==============================================================================
/**
    The panel class of clips that play another Edit: the audio clip panel, and for one such clip
    a tab "Edit Properties" that chooses the source Edit (never one that would end up playing the
    clip's own Edit), takes the clip's loop from the source's marks or markers, and switches the
    render on and off. Rows it does not know go to AudioClipBaseSelectableClass.

    Keeps no state; message thread.
*/
class EditClipSelectableClass  : public AudioClipBaseSelectableClass
{
public:
    /** Enters this class for every EditClip (before the clip class that stands for the rest). */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    //==============================================================================
    /** "Clip Loop Points<p>": 1 the whole source, 2 its marked region (when it has one), 4096 + n
        its marker n (submenu "Markers List"); without a readable source the single item
        "Invalid source Edit set". */
    static juce::PopupMenu createLoopPointsMenu (const fervaline_engine::XmlEdit* source);
    static void applyLoopPointsChoice (int itemID, fervaline_engine::EditClip&);

    static constexpr int firstMarkerItem = 4096;

    /** "Source Edit": the project's other Edits (id: item index + 1, the source ticked), then
        "None", "Show Edit" and "Create new Edit". */
    static juce::PopupMenu createSourceEditMenu (fervaline_engine::EditClip&, fervaline_engine::Project&);

    /** Points the clip at the choice; a source that plays the clip's own Edit, directly or
        further down, is refused with a message. */
    static void applySourceEditChoice (int itemID, fervaline_engine::EditClip&, fervaline_engine::Project&);

    enum SourceEditItem
    {
        noSourceItem = 10001,
        showSourceItem = 10002,
        createSourceItem = 10003
    };

    //==============================================================================
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};
