/*
 * Edits the click track's loud and quiet sounds, as MIDI notes and as audio files, through rows
 * matched by name. Nothing is kept in the dialog: getProperty reads the current values from
 * ClickNode and setProperty writes each edit straight back. A file picked in the chooser passes
 * through setClickFile, which stores it only if it opens as audio.
 */
#include "ClickDialog.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/midi/fervaline_MidiProgramManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_ClickNode.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // Plain texts: a PropertyId made during static initialisation would use the toolkit too early.
    const char* const midiHeading = "MIDI note numbers to use for MIDI devices";
    const char* const loudNote = "Note (loud)";
    const char* const quietNote = "Note (quiet)";
    const char* const audioHeading = "Audio files to use for audio devices (leave these blank for default sounds)";
    const char* const loudFile = "File (loud)";
    const char* const quietFile = "File (quiet)";
}

ClickDialog::ClickDialog()
    : SimpleDialogBox (TRANS ("Click Track Settings"), TRANS ("Done"), 12, 8)
{
    auto& set = getPropertySet();
    // A heading is a text row without a setting behind it. Its name matches none of the rows in
    // getProperty, which then returns the name itself as the value.
    set.addStringProperty (PropertyId (midiHeading).getDisplayText() + ":", {}, 0, 0, 12, 1, false, true, 0.0f);
    set.addNumberProperty (loudNote, TRANS ("The MIDI note number to use when playing a loud click on a MIDI device"),
                           0, 1, 12, 1, true, false, 4.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 127.0, 1.0, 1.0);
    set.addNumberProperty (quietNote, TRANS ("The MIDI note number to use when playing a quiet click on a MIDI device"),
                           0, 2, 12, 1, true, false, 4.0f, false, nullptr, true, nullptr, 0, nullptr, 0.0, 127.0, 1.0, 1.0);
    set.addStringProperty (PropertyId (audioHeading).getDisplayText() + ":", {}, 0, 4, 12, 1, false, true, 0.0f);
    set.addFileProperty (loudFile, TRANS ("The wave audio file to use when playing a loud click on a wave output device"),
                         0, 5, 12, 1, false, 4.0f);
    set.addFileProperty (quietFile, TRANS ("The wave audio file to use when playing a quiet click on a wave output device"),
                         0, 6, 12, 1, false, 4.0f);
    // Comes last because the content is made from the rows added above.
    createContent();
}

void ClickDialog::launch()
{
    (new ClickDialog())->StandardDialogueBox::launch();
}

juce::String ClickDialog::getNoteValue (int note)
{
    juce::String value (note);

    // Notes 35 to 81 are the General MIDI percussion range, the only ones with a drum name to add.
    // Note 20 gives just "20", while 36 gives the number followed by a quoted text with 36 and its
    // name in brackets.
    if (note >= 35 && note <= 81)
        value << "\"" << note << " (" << MidiProgramManager::getGeneralMidiPercussionName (note) << ")\"";

    return value;
}

bool ClickDialog::setClickFile (bool loud, const juce::File& file)
{
    // An empty path skips the audio check and ends in the same warning as an unreadable file. In
    // both cases the stored click file is left as it was.
    if (file.getFullPathName().isNotEmpty())
    {
        AudioFile audio (file);

        // The sample rate is tested as well, so a file that opens without a usable rate is also
        // refused.
        if (audio.isValid() && audio.getSampleRate() > 0.0)
        {
            ClickNode::setClickTrackSampleFile (loud, file.getFullPathName());
            return true;
        }
    }

    GlobalFunctions::showWarningMessage (TRANS ("Error"), TRANS ("This wasn't a valid wave file"));
    return false;
}

void ClickDialog::chooseClickFile (bool loud)
{
    auto file = ApplicationServices::get().browseForFile (TRANS ("Choose a new click sound"),
                                                          GlobalFunctions::getLastPath ("click"),
                                                          "*.wav;*.aiff;*.aif;*.ogg;*.mp3;*.flac;*.au;*.voc;*.caf;*.w64;*.rx2;*.rcy;*.rex",
                                                          false);

    // A cancelled chooser gives an empty File, which leaves both the remembered folder and the
    // setting alone.
    if (file != juce::File())
    {
        // The folder is remembered before the file is checked, so after a refused file the next
        // chooser still opens in the same place.
        GlobalFunctions::setLastPath (file.getParentDirectory(), "click");
        setClickFile (loud, file);
    }

    // Runs after a cancel or a refusal too, so the row goes back to showing the path that is
    // really stored.
    refreshContent();
}

void ClickDialog::setProperty (const juce::String& name, const juce::var& value)
{
    // False for the quiet rows and also for unknown names, which is harmless because the value is
    // used only inside the two branches below.
    const bool loud = isRow (name, loudNote) || isRow (name, loudFile);

    if (isRow (name, loudNote) || isRow (name, quietNote))
    {
        ClickNode::setClickTrackMidiNote (loud, juce::roundToInt ((double) value));
    }
    else if (isRow (name, loudFile) || isRow (name, quietFile))
    {
        auto text = value.toString();

        // A '$' in the value is the request to open the chooser. Other text is stored as the path;
        // empty text selects the default sound, as the heading row tells the user.
        if (text.containsChar ('$'))
            chooseClickFile (loud);
        else
            ClickNode::setClickTrackSampleFile (loud, text);
    }
}

juce::var ClickDialog::getProperty (const juce::String& name)
{
    // The inner isRow picks the loud or quiet setting, as the outer test has already narrowed the
    // name to these two rows.
    if (isRow (name, loudNote) || isRow (name, quietNote))
        return getNoteValue (ClickNode::getClickTrackMidiNote (isRow (name, loudNote)));

    if (isRow (name, loudFile) || isRow (name, quietFile))
        return ClickNode::getClickTrackSampleFile (isRow (name, loudFile));

    return name;
}

void ClickDialog::closeButtonPressed()
{
    // Edits were stored as they were made, so closing has nothing left to save.
    closeAndDeleteSoon();
}
