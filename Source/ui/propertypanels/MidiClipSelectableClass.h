#pragma once

#include "ClipSelectableClass.h"

namespace fervaline_engine
{
    class MidiClip;
}

//==============================================================================
/**
    The panel class of MIDI clips: the common clip rows, then the clip's MIDI channel, its output
    velocity scaling, quantisation and groove, multi-channel mode, looping, note automation, and
    the menus that insert program changes and delete parts of the clip's content. Rows it does
    not know go to ClipSelectableClass.

    Keeps no state; message thread.
*/
class MidiClipSelectableClass  : public ClipSelectableClass
{
public:
    /** Enters this class for every MidiClip (before the clip class that stands for the rest). */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    //==============================================================================
    /** The velocity row's percentage for a level: the fader position relative to 0 dB's. */
    static float decibelsToVelocityPercent (float decibels);

    /** The level for a percentage (clamped to 0 .. 100): -100 dB at 0. */
    static float velocityPercentToDecibels (float percent);

    /** "Single channel mode", "1 channel", "2 channels" .. "16 channels": an entry's index is
        the clip's maxNumChannels. */
    static juce::StringArray getChannelModes();

    //==============================================================================
    /** "Delete MIDI Content<p>": ids 1 .. 3 trim the content beyond the start (bit 0) and/or the
        end (bit 1), 4 removes the notes, 5 the controllers (and centres the pitch wheel of the
        track's 16 channels), 6 the SysEx messages. */
    static juce::PopupMenu createDeleteContentMenu();
    static void applyDeleteContentChoice (int itemID, const juce::Array<fervaline_engine::MidiClip*>&);

    /** The banks the program menu offers: the engine setting, clamped to 1 .. 16. */
    static int getNumberOfBanksShown();

    /** "Insert Program Change<p>" for a clip and the cursor time: per bank the 128 programs for
        the whole clip (ids 131072 + 256 bank + program) and, when the cursor lies in the clip,
        at the cursor (ids 65536 + ...); the number of banks shown (ids 50 .. 65), removing all
        program changes (id 2147483647) and the bank-change switch (id 2147483646). */
    static juce::PopupMenu createProgramMenu (fervaline_engine::MidiClip&, double cursorTime);
    static void applyProgramMenuChoice (int itemID, fervaline_engine::MidiClip&, double cursorTime);

    static constexpr int removeProgramChangesId = 2147483647;
    static constexpr int toggleBankChangesId    = 2147483646;
    static constexpr int wholeClipProgramBaseId = 131072;
    static constexpr int cursorProgramBaseId    = 65536;

    //==============================================================================
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};
