#pragma once

#include "../SimpleDialogBox.h"

//==============================================================================
/**
    "Click Track Settings": the MIDI notes that MIDI outputs play for the loud and the quiet
    click, and the audio files that wave outputs play (blank for the built-in sounds). Every
    change is stored at once through the click functions, which rebuild the Edits' playback.

    Made and shown by launch(); it deletes itself when closed. Message thread only.
*/
class ClickDialog  : public SimpleDialogBox
{
public:
    ClickDialog();

    /** Opens a new dialog, modal until "Done". */
    static void launch();

    /** A note row's value: the number, then for 35 .. 81 the quoted "n (General MIDI name)". */
    static juce::String getNoteValue (int note);

    /** Stores a file as the loud or quiet click when it reads as audio; otherwise warns
        "This wasn't a valid wave file" and keeps what was stored. True when stored. */
    static bool setClickFile (bool loud, const juce::File&);

    /** The click-sound chooser for one row, then the rows shown again. */
    void chooseClickFile (bool loud);

    //==============================================================================
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    juce::var getProperty (const juce::String& propertyName) override;
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickDialog)
};
