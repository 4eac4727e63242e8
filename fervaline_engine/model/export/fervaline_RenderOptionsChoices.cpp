// The render dialogue's side of RenderOptions: the lists of choices, the conversions between
// shown names and stored values, and the destination chosen through the browse menu.

#include "fervaline_RenderOptions.h"
#include "../../utilities/fervaline_MenuModel.h"

#include <fervaline_engine/audio_files/fervaline_AudioFile.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/formats/fervaline_LAMEInstaller.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/project/fervaline_DesktopTrash.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // Neither name can be asked of a format object: the MP3 encoder may not be installed yet, and
    // MIDI has no audio format here. The list and the reverse lookup share these constants, so a
    // changed wording stays matched.
    const char* const mp3DisplayName = "MP3 file";
    const char* const midiDisplayName = "MIDI file";

    juce::String nameOf (const juce::AudioFormat* format)
    {
        return format != nullptr ? format->getFormatName() : juce::String();
    }

    // The setting holds one path per line, newest first, since setDestinationPath inserts at the
    // front. Blank lines don't count towards the limit, and paths past maxRecentFiles are dropped,
    // so it is the oldest that get lost.
    juce::StringArray readRecentFiles()
    {
        juce::StringArray recent;

        for (auto& line : juce::StringArray::fromLines (GlobalFunctions::getSettingValue (SettingKeys::renderRecentFilesList).toString()))
            if (line.isNotEmpty() && recent.size() < RenderOptions::maxRecentFiles)
                recent.add (line);

        return recent;
    }

    /** Asks before a render replaces the file. On OK the old file goes to the trash (after
        everything let go of it), so that a render that fails or is cancelled later loses the
        user nothing. */
    void offerToRemoveExistingFile (const juce::File& file)
    {
        auto message = TRANS ("The file you have chosen already exists, do you want to delete it?")
                        + "\r\n\r\n"
                        + TRANS ("If you choose to cancel, a non existent file name will be chosen automatically.")
                        + "\r\n(" + TRANS ("This operation can't be undone") + ")";

        if (! ApplicationServices::get().showOkCancelBox (TRANS ("File Already Exists"), message,
                                                          TRANS ("OK"), TRANS ("Cancel")))
            return;

        AudioFileManager::getInstance().releaseFile (AudioFile (file));

        // A failed move is only logged. The function returns nothing, so setDestinationPath
        // carries on the same way after OK, Cancel or a failure.
        if (! DesktopTrash::moveToTrash (file))
            logError ("Couldn't move the file to the trash: " + file.getFullPathName());
    }

    juce::File fileForPath (const juce::String& path)
    {
        // An empty path must stay an empty File, which is tested for later as no destination;
        // resolved as a child it would name the working directory itself.
        if (path.isEmpty())
            return {};

        return juce::File::isAbsolutePath (path) ? juce::File (path)
                                                 : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}

//==============================================================================
juce::StringArray RenderOptions::getFormatDisplayNames() const
{
    auto& formats = AudioFileFormatManager::getInstance();
    juce::StringArray names { nameOf (formats.getWavFormat()), nameOf (formats.getAiffFormat()) };

    // Renders to tracks or clips are offered only WAV and AIFF; the other four are added for the
    // remaining kinds of render.
    if (! rendersToTracksOrClips())
        names.addArray ({ nameOf (formats.getFlacFormat()), nameOf (formats.getOggFormat()),
                          mp3DisplayName, midiDisplayName });

    return names;
}

juce::String RenderOptions::getFormatDisplayName (TargetFileFormat format)
{
    auto& formats = AudioFileFormatManager::getInstance();

    switch (format)
    {
        case wavFormat:     return nameOf (formats.getWavFormat());
        case aiffFormat:    return nameOf (formats.getAiffFormat());
        case flacFormat:    return nameOf (formats.getFlacFormat());
        case oggFormat:     return nameOf (formats.getOggFormat());
        case mp3Format:     return nameOf (formats.getLameFormat());
        case midiFormat:    return midiDisplayName;
        default:            return {};
    }
}

// A name that fits none of the comparisons leaves the WAV default. The result comes from setFormat
// and can differ from the name picked, so a caller should go by the returned format.
RenderOptions::TargetFileFormat RenderOptions::setFormatByDisplayName (const juce::String& name)
{
    auto& formats = AudioFileFormatManager::getInstance();
    auto format = wavFormat;

    if (name == nameOf (formats.getAiffFormat()))       format = aiffFormat;
    else if (name == nameOf (formats.getFlacFormat()))  format = flacFormat;
    else if (name == nameOf (formats.getOggFormat()))   format = oggFormat;
    else if (name == mp3DisplayName)                    format = mp3Format;
    else if (name == midiDisplayName)                   format = midiFormat;

    return setFormat (format);
}

// Stores the format, makes sure MP3 has an encoder, then adjusts the extension and the other
// settings. The return value is what was kept in the end: asking for MP3 gives WAV when no encoder
// turns up.
RenderOptions::TargetFileFormat RenderOptions::setFormat (TargetFileFormat format)
{
    if (renderFormat.get() != (int) format)
        renderFormat = (int) format;

    if (format == mp3Format && AudioFileFormatManager::getInstance().getLameFormat() == nullptr)
    {
        LAMEInstaller::ensureLameEncoder();

        // The encoder is looked up a second time because the installer step may end without one.
        // rebuildNeeded then records that the stored format is no longer the one asked for.
        if (AudioFileFormatManager::getInstance().getLameFormat() == nullptr)
        {
            renderFormat = (int) wavFormat;
            rebuildNeeded = true;
        }
    }

    // These two run after the fallback, so the extension and settings follow the format that was
    // kept, WAV rather than MP3 if the encoder is missing.
    applyFormatExtension();
    fitSettingsToFormat();
    return (TargetFileFormat) renderFormat.get();
}

juce::StringArray RenderOptions::getQualityChoices()
{
    auto& formats = AudioFileFormatManager::getInstance();
    juce::AudioFormat* format = nullptr;

    switch (renderFormat.get())
    {
        case flacFormat:    format = formats.getFlacFormat(); break;
        case oggFormat:     format = formats.getOggFormat(); break;
        case mp3Format:     format = formats.getLameFormat(); break;
        default:            break;
    }

    return format != nullptr ? format->getQualityOptions() : juce::StringArray();
}

void RenderOptions::setSampleRate (int rate)
{
    auto* format = getAudioFormat();

    if (format == nullptr)
        return;

    auto rates = format->getPossibleSampleRates();

    if (! rates.contains (rate))
    {
        // An unsupported rate becomes 44100 if the format has it, else the middle entry. With
        // 8000, 16000 and 32000 on offer, asking for 48000 gives index floor (1.5) = 1, so 16000;
        // an empty list gives 0.
        if (rates.contains (44100))
            rate = 44100;
        else
            rate = rates.isEmpty() ? 0 : rates[(int) std::floor (rates.size() * 0.5)];
    }

    if (renderSampleRate.get() != (double) rate)
        renderSampleRate = (double) rate;
}

juce::StringArray RenderOptions::getAddOptionDisplayNames() const
{
    juce::StringArray names { TRANS ("Add Rendered Tracks"), TRANS ("Replace Rendered Tracks") };

    // The first two choices keep positions 0 and 1 for each render type; the other four are
    // appended only when this isn't a track render.
    if (renderType.get() != trackRender)
        names.addArray ({ TRANS ("Insert Into Next Track"), TRANS ("Insert Into This Track"),
                          TRANS ("Replace Clips"), TRANS ("None") });

    return names;
}

//==============================================================================
void RenderOptions::setDestinationPath (const juce::String& text)
{
    auto recent = readRecentFiles();
    juce::String newPath;

    // Text starting with $browse, in upper or lower case, is a command to open the menu; other
    // text is taken as a path, and empty text means no file.
    if (! text.startsWithIgnoreCase ("$browse"))
    {
        newPath = text;
    }
    else
    {
        MenuModel menu;
        menu.addItem (1, TRANS ("Browse") + "...");
        menu.addItem (2, TRANS ("Set to project default"));

        if (! recent.isEmpty())
        {
            MenuModel recentMenu;

            // Ids 1 and 2 are taken and 0 means the menu was dismissed, so recent files start at
            // 3: id 5 is recent[2]. The lookup below subtracts the same 3.
            for (int i = 0; i < recent.size(); ++i)
                recentMenu.addItem (i + 3, recent[i]);

            menu.addSubMenu (TRANS ("Recent"), recentMenu);
        }

        auto& services = ApplicationServices::get();
        auto choice = services.runMenu (menu);

        if (choice == 0)
            return;

        if (choice == 1)
        {
            auto chosen = services.browseForFile (TRANS ("Select the file to use"), destinationFile,
                                                  "*" + getFileExtension(), true);

            if (chosen == juce::File())
                return;

            newPath = chosen.getFullPathName();
        }
        else if (choice >= 3)
        {
            if (! juce::isPositiveAndBelow (choice - 3, recent.size()))
                return;

            newPath = recent[choice - 3];
        }
    }

    // Choice 2 sets no path, so newPath is still empty here and destinationFile is cleared before
    // chooseDefaultDestination runs.
    auto newFile = fileForPath (newPath);

    if (newFile.existsAsFile())
        offerToRemoveExistingFile (newFile);

    destinationFile = newFile;
    chooseDefaultDestination (nullptr);

    // destinationFile is read again instead of newFile, because chooseDefaultDestination may have
    // changed it.
    if (destinationFile != juce::File())
    {
        auto oldText = recent.joinIntoString ("\n");
        // Removing the path before inserting it moves a known file to the front without a
        // duplicate: A, B, C with C chosen becomes C, A, B. Choosing the newest entry again leaves
        // the text equal, and the setting isn't written.
        recent.removeString (destinationFile.getFullPathName());
        recent.insert (0, destinationFile.getFullPathName());

        while (recent.size() > maxRecentFiles)
            recent.remove (recent.size() - 1);

        if (auto newText = recent.joinIntoString ("\n"); newText != oldText)
            GlobalFunctions::setSettingValue (SettingKeys::renderRecentFilesList, newText);
    }
}

} // namespace fervaline_engine
