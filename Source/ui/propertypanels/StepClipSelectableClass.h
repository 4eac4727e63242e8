#pragma once

#include "ClipSelectableClass.h"

namespace fervaline_engine
{
    class StepClip;
}

class PresetLibrary;

//==============================================================================
/**
    The panel class of step clips: the clip's name and times, its speed ratio, the velocity
    scale of the notes it plays, mute, clearing and pruning its patterns, repeating the whole
    sequence, adding a channel, rendering to MIDI clips and saving the clip as a preset. Rows it
    does not know go to ClipSelectableClass.

    Keeps no state; message thread.
*/
class StepClipSelectableClass  : public ClipSelectableClass
{
public:
    /** Enters this class for every StepClip (before the clip class that stands for the rest). */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    //==============================================================================
    static constexpr int excludePatternsId = 1, includePatternsId = 2;

    /** "Exclude patterns" / "Include patterns", then saves the clip through the shared library. */
    static void showCreatePresetMenu (fervaline_engine::StepClip&);

    /** A choice of the preset menu for the clip: nothing for 0 or a clip that has gone. */
    static void presetMenuCallback (int result, fervaline_engine::StepClip*, PresetLibrary&);

    /** The PRESET holding a CLIP of type "sequencer" whose "state" is the memory-block text of
        the clip tree's binary form, without "offset" (and without the sections and patterns
        unless they are included); invalid when the clip tree writes no bytes. */
    static juce::ValueTree createPresetTree (fervaline_engine::StepClip&, bool includePatterns);

    /** Each clip's notes as a new MIDI clip on its track at the view's insertion point, with
        the step clip's start and length; the new clips end up selected. */
    static juce::Array<fervaline_engine::Clip*> renderToMidiClips (const juce::Array<fervaline_engine::StepClip*>&,
                                                                   fervaline_engine::EditViewState*,
                                                                   fervaline_engine::SelectionManager*);

    //==============================================================================
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};
