/*
 * Presents the user's general preferences as rows of properties and applies each change at once.
 * createPropertySet lays out the rows and fills the lists of choices, getProperty turns stored
 * values into what a row shows, and setProperty turns an entered value back into a setting or an
 * action. Both find the row by comparing the name with the row ids, and both rely on the choice
 * lists already being filled. Most choice rows store the position in their list, so the order of
 * the texts is part of the stored data. Temporary folder and cache size are shown from copies that
 * refreshRows renews.
 */
#include "GeneralSettingsPanel.h"
#include "OnlineTranslationTools.h"
#include "../ColourScheme.h"
#include "../FervalineLookAndFeel.h"
#include "../LookAndFeelInstances.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/MainWindowHelpers.h"
#include "../mainwindow/ProjectTab.h"
#include "../mainwindow/WindowManager.h"
#include "../propertypanels/PropertyRequests.h"
#include "../propertypanels/UIPropertyPanel.h"
#include "../workspace/ProjectListComponent.h"
#include "../../misc/LanguageFileList.h"
#include "../../misc/Translations.h"
#include "../../misc/UserSettings.h"
#include "../../misc/WebAccess.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/formats/fervaline_LAMEInstaller.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_MeterSettings.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

using namespace fervaline_engine;

namespace
{
    // The rows, keyed by their English texts (the page compares their display texts).
    const PropertyId userNameRow ("Username"), importRow ("Import User Settings..."), exportRow ("Export User Settings..."),
                     languageRow ("Language"), moreLanguagesRow ("Get Additional Languages<p>"),
                     languageUpdateRow ("Check For Language Updates"), wikiRow ("Go to Language Wiki"),
                     fontRow ("Font"), lightSchemeRow ("Use Light Colour Scheme"), lowDetailRow ("Use Low Detail Interface"),
                     launchRow ("When Starting Fervaline"), savingRow ("Saving Edits"), autoSaveRow ("Auto-Save Edits"),
                     reloadRow ("Reload Edits Upon Launch"), previewsRow ("Generate Edit Previews"),
                     tempFolderRow ("Temporary Directory"), lameRow ("LAME Location"), undoRow ("Undo Levels"),
                     cacheRow ("Audio Cache Size"), importModeRow ("Audio Clip Import"), tempoDetectRow ("Auto-Detect Tempos"),
                     masteringRow ("Enable Online Mastering"), trackResizeRow ("Track Resizing"),
                     sidePanelRow ("Side Panel Position"), autoHideRow ("Automatically hide and show panels"),
                     renameClipRow ("Renaming a Clip in an Edit Also Renames its Source Item"), renameModeRow ("Rename Mode"),
                     meterRow ("Meter Response"), peakHoldRow ("Peak Hold"), soloRow ("Solo Behaviour"),
                     panLawRow ("Default Pan Law"), markerRow ("Default Marker Type"), freezePointRow ("Default Freeze Point"),
                     freezeCreationRow ("Freeze Point Creation"), xFadeRow ("Default Drag X-Fade"),
                     compFadeRow ("Comping X-Fade Time");

    // getProperty and setProperty both address the flag through this constant, so reading and
    // writing stay on the same one.
    constexpr int autoHideFlag = 12;
    // Converts between the seconds shown in the cache row and the samples the cache counts in: 10
    // seconds are 480000 samples. Reading divides by it and writing multiplies, so both have to
    // use the same rate.
    constexpr double cacheSampleRate = 48000.0;
    // Runs parallel to autoSaveChoices: index 3 is 5 minutes and "Auto-save every 5 minutes". The
    // values have to rise, because getAutoSaveChoiceIndex takes the first one that is long enough.
    constexpr int autoSaveMinutes[] = { 0, 1, 2, 5, 10, 20 };

    // Looks the English texts up in the language in use at the time of the call. A list that is
    // kept, such as the choice members, holds its old texts after a change of language until it is
    // built again.
    juce::StringArray translated (std::initializer_list<const char*> texts)
    {
        juce::StringArray result;

        for (auto* t : texts)
            result.add (juce::translate (t));

        return result;
    }

    juce::var user (const UserSetting& key)                         { return GlobalFunctions::getUserSetting (key); }
    void setUser (const UserSetting& key, const juce::var& value)   { GlobalFunctions::setUserSetting (key, value); }

    /** The stored index of a choice row as its text. */
    juce::String shownChoice (const juce::StringArray& choices, const UserSetting& key)
    {
        // StringArray gives an empty text for an index outside the list, so a stored -1 shows as a
        // blank choice.
        return choices[(int) user (key)];
    }

    /** Stores the chosen text's position (-1 for a text that is no choice). */
    void storeChoice (const juce::StringArray& choices, const UserSetting& key, const juce::var& value)
    {
        // The position is stored and not the text, so the setting outlives a change of language.
        // Reordering a list or inserting into its middle changes the meaning of values that users
        // have already stored; new choices belong at the end.
        setUser (key, choices.indexOf (value.toString()));
    }

    void warn (const juce::String& title, const juce::String& message)
    {
        ApplicationServices::get().showWarningMessage (title, message);
    }
}

//==============================================================================
GeneralSettingsPanel::GeneralSettingsPanel()
    : PropertySetSettingsPanel (pageName, true)
{
    // Called from this constructor's body, where virtual calls already reach this class; during
    // the base class's constructor they would not.
    rebuildPropertyPanel();
}

GeneralSettingsPanel::~GeneralSettingsPanel() = default;

juce::String GeneralSettingsPanel::getHelpText()
{
    return getHelpHeading (getName()) + "\r\n"
             + TRANS ("This section contains a range of options for user-interface behaviours and user settings.");
}

// Copies the two values that getProperty shows from members instead of asking for them itself.
// Without a holder the path keeps what it had before.
void GeneralSettingsPanel::readTempFolderAndCache()
{
    if (auto* holder = getTempFolderHolder())
        tempFolderPath = holder->getTempFolder().getFullPathName();

    audioCacheSamples = AudioFileManager::getInstance().getCache().getCacheSizeSamples();
}

void GeneralSettingsPanel::refreshRows()
{
    // The copies are renewed first, since the refreshed rows read them through getProperty.
    // Without a panel only the copies change.
    readTempFolderAndCache();

    if (auto* panel = getPropertyPanel())
        panel->refreshAllProperties();
}

//==============================================================================
void GeneralSettingsPanel::createPropertySet (PropertyCompSet& set)
{
    // The rows made below show these copies, so they have to be filled by the time the rows ask
    // for their values.
    readTempFolderAndCache();

    // The lists from here on are what getProperty and setProperty index into. Their order has to
    // match the meaning of the stored numbers, not just look right on the page.
    launchChoices = translated ({ "Go to the project page", "Go to the settings page" });
    // The asking choice has to stay first: getProperty and setProperty treat index 0 as "ask" and
    // the other as "save without asking".
    savingChoices = translated ({ "When an edit is about to be closed, always ask the user whether to save it",
                                  "When an edit is about to be closed, always save it without asking" });
    // Six texts for the six entries of autoSaveMinutes, in the same order; a text without its
    // minutes would make setProperty read past the end of that array.
    autoSaveChoices = translated ({ "Auto-saving disabled", "Auto-save every minute", "Auto-save every 2 minutes",
                                    "Auto-save every 5 minutes", "Auto-save every 10 minutes", "Auto-save every 20 minutes" });
    // "Now" has to stay at index 2, where setProperty takes it as a command and doesn't store it.
    languageUpdateChoices = translated ({ "Never", "At startup", "Now" });
    importChoices = translated ({ "Ask if file should be copied", "Always copy file", "Only copy file if on network" });
    tempoDetectChoices = translated ({ "Ask if tempo should be detected", "Always detect tempo", "Never detect tempo" });
    trackResizeChoices = translated ({ "Double-clicking a track toggles between small and medium height",
                                       "Double-clicking a track toggles between small and large height",
                                       "Double-clicking a track toggles between small, medium and large heights" });
    // The index is handed to UserSettings as the side panel's position, so this order is the order
    // of the stored positions.
    sidePanelChoices = translated ({ "Left", "Right", "Top" });
    renameModeChoices = translated ({ "Always rename source file", "Only rename source file if it is in the project folder",
                                      "Never rename source file" });
    soloChoices = translated ({ "Cumulative solo", "Exclusive solo" });
    markerChoices = translated ({ "Bars & Beats", "Absolute timecode", "Automatic" });
    freezePointChoices = translated ({ "Pre-filters", "Pre-fader", "Post-fader" });
    freezeCreationChoices = translated ({ "Manually freeze tracks", "Freeze track when a freeze point is created or copied" });
    xFadeChoices = translated ({ "Off by default", "On by default" });

    constexpr float labelWidth = 5.0f, toggleLabel = 0.4f;

    set.addStringProperty (userNameRow, TRANS ("Name of the current fervaline user - this is saved in edits and projects"),
                           0, 0, 12, 1, false, false, labelWidth);
    set.addButton (importRow, TRANS ("Loads new user settings from a .fvlnsettings file") + "$loadusersettings", 3, 12, 0, 6, 1);
    set.addButton (exportRow, TRANS ("Save the current user settings to a .fvlnsettings file") + "$saveusersettings", 3, 18, 0, 6, 1);

    // The language names are listed here, when the set is built, so a language file added later
    // appears only after the set is built again.
    set.addChoiceProperty (languageRow, getLanguageChoices(), TRANS ("Chooses the language for the user interface"), 0, 2, 12, 1, nullptr);
    set.addButton (moreLanguagesRow, TRANS ("Look online for additional translations"), 3, 12, 2, 12, 1);
    set.addChoiceProperty (languageUpdateRow, languageUpdateChoices, TRANS ("Choose when updates to the current language are checked for"),
                           0, 3, 12, 1, nullptr);
    set.addButton (wikiRow, TRANS ("Opens the translation Wiki so you can edit the language files"), 3, 12, 3, 12, 1);

    set.addFileProperty (fontRow, TRANS ("Sets the font for Fervaline to use"), 0, 4, 12, 1, false, labelWidth);
    set.addButtonPropertyWithTarget (lightSchemeRow, {}, 3, 0, 5, 12, 1, nullptr, toggleLabel, nullptr);
    set.addButtonPropertyWithTarget (lowDetailRow, TRANS ("Uses less detail when rendering the GUI such as colour gradients"),
                                     3, 12, 5, 12, 1, nullptr, toggleLabel, nullptr);

    set.addChoiceProperty (launchRow, launchChoices, TRANS ("The launch behaviour of Fervaline"), 0, 7, 24, 1, nullptr);
    set.addChoiceProperty (savingRow, savingChoices, TRANS ("Choose what to do when closing edits"), 0, 8, 24, 1, nullptr);
    set.addChoiceProperty (autoSaveRow, autoSaveChoices, TRANS ("Toggles auto-saving of edits"), 0, 9, 24, 1, nullptr);
    set.addButtonPropertyWithTarget (reloadRow, TRANS ("Whether Edits should be reloaded upon launch"), 3, 0, 10, 24, 1,
                                     nullptr, toggleLabel, nullptr);
    set.addButtonPropertyWithTarget (previewsRow, TRANS ("Whether audio previews should be created when closing Edits"),
                                     3, 0, 11, 24, 1, nullptr, toggleLabel, nullptr);

    set.addFileProperty (tempFolderRow, TRANS ("Working directory for thumbnails, frozen tracks, etc..."), 0, 13, 24, 1, false, labelWidth);
    set.addFileProperty (lameRow, TRANS ("Location of the LAME MP3 encoder"), 0, 14, 24, 1, false, labelWidth);
    set.addNumberProperty (undoRow, TRANS ("The number of actions that can be undone/redone$"), 0, 15, 24, 1, true, false, labelWidth,
                           false, nullptr, true, nullptr, 0, nullptr, 5.0, 1000.0, 5.0, 1.0);
    // The limits of 1 and 60 seconds are the ones setProperty clamps to; change them in both
    // places.
    set.addNumberProperty (cacheRow, TRANS ("Number of seconds of audio data per file which should be cached"), 0, 16, 24, 1, true, false,
                           labelWidth, false, nullptr, true, nullptr, 0, nullptr, 1.0, 60.0, 0.1, 1.0);
    set.addChoiceProperty (importModeRow, importChoices, TRANS ("Chooses default action when audio clips are imported"), 0, 17, 24, 1, nullptr);
    set.addChoiceProperty (tempoDetectRow, tempoDetectChoices, TRANS ("Chooses default tempo detect action when audio clips are imported"),
                           0, 18, 24, 1, nullptr);

    set.addButtonPropertyWithTarget (masteringRow, TRANS ("Enables mastering through the online mastering service"), 3, 0, 20, 24, 1,
                                     nullptr, toggleLabel, nullptr);
    set.addChoiceProperty (trackResizeRow, trackResizeChoices, TRANS ("The effect of double-clicking a track"), 0, 21, 24, 1, nullptr);
    set.addChoiceProperty (sidePanelRow, sidePanelChoices, TRANS ("The screen position of the side panel"), 0, 22, 24, 1, nullptr);
    set.addButtonPropertyWithTarget (autoHideRow, TRANS ("Automatically show panels when mouse hovers"), 3, 0, 23, 24, 1,
                                     nullptr, toggleLabel, nullptr);
    set.addButtonPropertyWithTarget (renameClipRow, TRANS ("Whether renaming a clip in the edit also renames the project item that it refers to"),
                                     3, 0, 24, 24, 1, nullptr, toggleLabel, nullptr);
    set.addChoiceProperty (renameModeRow, renameModeChoices, TRANS ("Whether renaming an item also renames its source file"), 0, 25, 24, 1, nullptr);
    // The meter, peak and pan law lists come from functions instead of members, because the
    // conversions between value and choice need the same texts.
    set.addChoiceProperty (meterRow, getMeterResponseChoices(), TRANS ("Chooses the speed at which level meters decay"), 0, 26, 24, 1, nullptr);
    set.addChoiceProperty (peakHoldRow, getPeakHoldChoices(), TRANS ("Chooses the time for which level meter peaks are shown"), 0, 27, 24, 1, nullptr);
    set.addChoiceProperty (soloRow, soloChoices, TRANS ("Chooses how multiple tracks are soloed"), 0, 28, 24, 1, nullptr);
    set.addChoiceProperty (panLawRow, getPanLawChoices(), TRANS ("Law for panormamic mixing of left and right audio channels"), 0, 29, 24, 1, nullptr);
    set.addChoiceProperty (markerRow, markerChoices, TRANS ("Chooses default marker type"), 0, 30, 24, 1, nullptr);
    set.addChoiceProperty (freezePointRow, freezePointChoices, TRANS ("Chooses default freeze point positioning"), 0, 31, 24, 1, nullptr);
    set.addChoiceProperty (freezeCreationRow, freezeCreationChoices, TRANS ("Enables default track freezing"), 0, 32, 24, 1, nullptr);
    set.addChoiceProperty (xFadeRow, xFadeChoices, TRANS ("Chooses default drag X-Fade setting fo audio clips"), 0, 33, 24, 1, nullptr);
    // The range of 0 to 500 ms is repeated by the clamp in setProperty.
    set.addNumberProperty (compFadeRow, TRANS ("Number of milliseconds to crossfade between comp sections"), 0, 34, 24, 1, true, false,
                           labelWidth, false, nullptr, true, nullptr, 0, nullptr, 0.0, 500.0, 1.0, 1.0);
}

//==============================================================================
juce::var GeneralSettingsPanel::getProperty (const juce::String& name)
{
    // The tests run from top to bottom and the first matching row answers. A new row needs a
    // branch here as well as in setProperty, or it shows nothing and ignores what is entered.
    if (isRow (name, userNameRow))         return GlobalFunctions::getUserName();
    // Button rows have no value of their own and answer with their caption, as do the other
    // buttons below.
    if (isRow (name, importRow))           return importRow.getDisplayText();
    if (isRow (name, exportRow))           return exportRow.getDisplayText();
    if (isRow (name, languageRow))         return getUserLanguage();
    if (isRow (name, moreLanguagesRow))    return moreLanguagesRow.getDisplayText();
    if (isRow (name, languageUpdateRow))   return shownChoice (languageUpdateChoices, SettingKeys::languageUpdate);
    if (isRow (name, wikiRow))             return wikiRow.getDisplayText();

    if (isRow (name, fontRow))
    {
        // The font in use is preferred to the stored one, which only serves while no look-and-feel
        // instances exist. An empty name stands for the default font.
        auto* lookAndFeels = LookAndFeelInstances::getInstanceWithoutCreating();
        auto font = lookAndFeels != nullptr ? lookAndFeels->getUserFont() : user (SettingKeys::userFont).toString();
        return font.isNotEmpty() ? font : TRANS ("Default");
    }

    if (isRow (name, lightSchemeRow))      return isLightColourSchemeOn();
    // Read from the look-and-feel's own flag and not from a user setting, so the row shows what is
    // being drawn with.
    if (isRow (name, lowDetailRow))        return FervalineLookAndFeel::renderLowDetail;
    if (isRow (name, launchRow))           return shownChoice (launchChoices, SettingKeys::appLaunchMode);
    // The flag and the index run opposite ways: true, meaning ask, is index 0.
    if (isRow (name, savingRow))           return savingChoices[getAskBeforeSaving() ? 0 : 1];
    // The setting holds minutes and not an index, so it has to be matched to a choice first.
    if (isRow (name, autoSaveRow))         return autoSaveChoices[getAutoSaveChoiceIndex ((double) user (SettingKeys::autoSaveInterval))];
    if (isRow (name, reloadRow))           return (bool) user (SettingKeys::reloadEdits);
    if (isRow (name, previewsRow))         return (bool) user (SettingKeys::renderEditPreviews);
    if (isRow (name, tempFolderRow))       return tempFolderPath;
    if (isRow (name, lameRow))             return LAMEInstaller::getLameEncoderLocation().getFullPathName();

    if (isRow (name, undoRow))
        return juce::jlimit (5, 1000, (int) GlobalFunctions::getSettingValue (SettingKeys::maxUndoLevels));

    if (isRow (name, cacheRow))
    {
        // The copied sample count becomes seconds again: 120000 samples are 2.5. The row gets both
        // a text with one decimal and the plain number.
        auto seconds = (double) audioCacheSamples / cacheSampleRate;
        return makeQuotedTextAndValueVar (juce::String (seconds, 1) + TRANS ("seconds per file"), (float) seconds);
    }

    if (isRow (name, importModeRow))       return shownChoice (importChoices, SettingKeys::projectImportMode);
    if (isRow (name, tempoDetectRow))      return shownChoice (tempoDetectChoices, autoTempoDetectSetting);
    if (isRow (name, masteringRow))        return (bool) user (SettingKeys::cloudBounceEnabled);
    if (isRow (name, trackResizeRow))      return shownChoice (trackResizeChoices, SettingKeys::trackExpansionMode);

    // The position comes from UserSettings and serves directly as the index into the choices.
    if (isRow (name, sidePanelRow))
        return sidePanelChoices[UserSettings::getInstance()->getSidePanelPosition()];

    if (isRow (name, autoHideRow))         return UserSettings::getInstance()->getFlagByte (autoHideFlag);
    if (isRow (name, renameClipRow))       return (bool) user (SettingKeys::renameClipRenamesSource);
    if (isRow (name, renameModeRow))       return shownChoice (renameModeChoices, SettingKeys::renameMode);
    // The settings hold a speed and a time, not an index, so the two meter rows go through
    // functions that sort the value into one of three choices.
    if (isRow (name, meterRow))            return getMeterResponseChoices()[getMeterResponseIndex (getMeterSettings().getMeterDecaySpeed())];
    if (isRow (name, peakHoldRow))         return getPeakHoldChoices()[getPeakHoldIndex (getMeterSettings().getPeakHoldMs())];
    if (isRow (name, soloRow))             return shownChoice (soloChoices, SettingKeys::soloBehavior);
    // Shows the pan law the engine is using; setProperty sets that together with the stored
    // setting.
    if (isRow (name, panLawRow))           return getPanLawChoices()[getDefaultPanLaw()];
    if (isRow (name, markerRow))           return shownChoice (markerChoices, SettingKeys::newMarker);
    if (isRow (name, freezePointRow))      return shownChoice (freezePointChoices, SettingKeys::freezePoint);
    if (isRow (name, freezeCreationRow))   return shownChoice (freezeCreationChoices, SettingKeys::autoFreeze);
    if (isRow (name, xFadeRow))            return shownChoice (xFadeChoices, SettingKeys::xFade);

    if (isRow (name, compFadeRow))
    {
        // Rounding affects the text only: 12.4 is shown as "12 ms" while the value handed over
        // stays 12.4.
        auto ms = (double) user (SettingKeys::compCrossfadeMs);
        return makeQuotedTextAndValueVar (juce::String (juce::roundToInt (ms)) + " ms", (float) ms);
    }

    // A name that belongs to no row gives a void var.
    return {};
}

// The kind of value depends on the row: a text for choices and files, a bool for switches, a
// number for number rows. Branches that may store something other than what was entered, or that
// carry out an action, finish with refreshRows so the page shows the actual state.
void GeneralSettingsPanel::setProperty (const juce::String& name, const juce::var& value)
{
    if (isRow (name, userNameRow))
    {
        // The name is filtered before it is stored, and the refresh then replaces the typed text
        // with what was kept.
        setUser (SettingKeys::userName, filterUserName (value.toString()));
        refreshRows();
    }
    else if (isRow (name, importRow))
    {
        UserSettings::getInstance()->importFromFile();
        // An import can change the value behind many rows at once, so the whole page is read
        // again.
        refreshRows();
    }
    else if (isRow (name, exportRow))
    {
        UserSettings::getInstance()->exportToFile();
    }
    else if (isRow (name, languageRow))
    {
        // An empty text or the language already in use is ignored, which avoids switching the
        // interface for nothing.
        if (auto language = value.toString(); language.isNotEmpty() && language != getUserLanguage())
            setLanguage (language);
    }
    else if (isRow (name, moreLanguagesRow))
    {
        OnlineTranslationTools::showTranslationsMenu();
    }
    else if (isRow (name, languageUpdateRow))
    {
        // The positions come from the list built in createPropertySet, where 0 and 1 are settings
        // and 2 is the command.
        auto index = languageUpdateChoices.indexOf (value.toString());

        // "Now" is an action, not a setting: the row shows the stored choice again.
        if (index == 2)
            checkLanguageNow();
        else
            setUser (SettingKeys::languageUpdate, index);

        refreshRows();
    }
    else if (isRow (name, wikiRow))
    {
        OnlineTranslationTools::showTranslationsWebsite();
    }
    else if (isRow (name, fontRow))
    {
        // "$browse" is a request for the menu, not the name of a font. Other values are ignored,
        // so the font changes only through the menu.
        if (value.toString() == "$browse")
            showFontMenu();
    }
    else if (isRow (name, lightSchemeRow))
    {
        // The scheme is set only when it differs from the current one, so repeating the same value
        // doesn't switch it again.
        if ((bool) value != isLightColourSchemeOn())
            LookAndFeelInstances::getInstance()->setLightColourScheme ((bool) value);
    }
    else if (isRow (name, lowDetailRow))
    {
        setRenderLowDetail ((bool) value);
    }
    else if (isRow (name, launchRow))
    {
        storeChoice (launchChoices, SettingKeys::appLaunchMode, value);
    }
    else if (isRow (name, savingRow))
    {
        // Here the index becomes a bool: the first text turns asking on, the second turns it off,
        // and an unknown text changes nothing.
        if (auto index = savingChoices.indexOf (value.toString()); index >= 0)
            setAskBeforeSaving (index == 0);
    }
    else if (isRow (name, autoSaveRow))
    {
        // Only the six choices have minutes; any other text changes nothing.
        if (auto index = autoSaveChoices.indexOf (value.toString()); index >= 0)
            setUser (SettingKeys::autoSaveInterval, (double) autoSaveMinutes[index]);
    }
    else if (isRow (name, reloadRow))          { setUser (SettingKeys::reloadEdits, (bool) value); }
    else if (isRow (name, previewsRow))        { setUser (SettingKeys::renderEditPreviews, (bool) value); }
    else if (isRow (name, tempFolderRow))
    {
        // As with the font, only the browse request counts. A folder is thus taken only by way of
        // useTempFolder and its checks.
        if (value.toString() == "$browse")
            browseForTempFolder();
    }
    else if (isRow (name, lameRow))
    {
        // Unlike the font and folder rows, this one also accepts a typed path.
        // createFileWithoutCheckingPath takes a relative or incomplete path without the assertion
        // of the File constructor, and setLameLocation then decides on it.
        if (value.toString() == "$browse")
            browseForLame();
        else
            setLameLocation (juce::File::createFileWithoutCheckingPath (value.toString().trim()));

        // Also needed after a refusal, so that the row returns to the location still stored.
        refreshRows();
    }
    else if (isRow (name, undoRow))
    {
        setUndoLevels ((double) value);
        refreshRows();
    }
    else if (isRow (name, cacheRow))
    {
        auto& cache = AudioFileManager::getInstance().getCache();
        // The entry is held between 1 and 60 seconds and then turned into samples: 2.5 gives
        // 120000, and 100 is held at 60, which gives 2880000. Rounding keeps a product that lands
        // just below a whole number from losing a sample.
        cache.setCacheSizeSamples ((juce::int64) std::llround (juce::jlimit (1.0, 60.0, (double) value) * cacheSampleRate));
        refreshRows();
    }
    else if (isRow (name, importModeRow))
    {
        // An unknown text leaves the setting as it was, whereas storeChoice would write -1.
        if (auto index = importChoices.indexOf (value.toString()); index >= 0)
            setUser (SettingKeys::projectImportMode, index);
    }
    else if (isRow (name, tempoDetectRow))
    {
        if (auto index = tempoDetectChoices.indexOf (value.toString()); index >= 0)
            setUser (autoTempoDetectSetting, index);
    }
    else if (isRow (name, masteringRow))
    {
        // Compared first, because a change makes the project lists in the open windows show their
        // selection again.
        if ((bool) value != (bool) user (SettingKeys::cloudBounceEnabled))
        {
            // Stored before the lists are refreshed, so that they find the new value if they look
            // it up. A window may lack any of the parts on the way to its list, hence the null
            // test at each step.
            setUser (SettingKeys::cloudBounceEnabled, (bool) value);

            // The mastering entries of the project items come or go.
            if (auto* windows = WindowManager::getInstance())
                for (auto* window : windows->getWindows())
                    if (auto* content = window->getContent())
                        if (auto* tab = content->getProjectTab())
                            if (auto* list = tab->getProjectList())
                                list->showSelectedProjectInMediaList();
        }
    }
    else if (isRow (name, trackResizeRow))     { storeChoice (trackResizeChoices, SettingKeys::trackExpansionMode, value); }
    else if (isRow (name, sidePanelRow))
    {
        // An unknown text must not reach setSidePanelPosition, which stores its argument unchecked
        // and lays out the window.
        if (auto index = sidePanelChoices.indexOf (value.toString()); index >= 0)
            setSidePanelPosition (index);
    }
    else if (isRow (name, autoHideRow))        { UserSettings::getInstance()->setFlagByte (autoHideFlag, (bool) value); }
    else if (isRow (name, renameClipRow))      { setUser (SettingKeys::renameClipRenamesSource, (bool) value); }
    else if (isRow (name, renameModeRow))      { storeChoice (renameModeChoices, SettingKeys::renameMode, value); }
    else if (isRow (name, meterRow))
    {
        // The new speed is set first and saved afterwards, so that the save includes it. The peak
        // hold row below works in the same order.
        getMeterSettings().setMeterDecaySpeed (getDecaySpeedForChoice (value.toString()));
        saveMeterSettings();
    }
    else if (isRow (name, peakHoldRow))
    {
        getMeterSettings().setPeakHoldMs (getPeakHoldForChoice (value.toString()));
        saveMeterSettings();
    }
    else if (isRow (name, soloRow))            { storeChoice (soloChoices, SettingKeys::soloBehavior, value); }
    else if (isRow (name, panLawRow))
    {
        // An unknown text falls back to the first pan law instead of passing -1 to the engine.
        auto index = juce::jmax (0, getPanLawChoices().indexOf (value.toString()));
        setUser (SettingKeys::panLaw, index);
        // Storing alone isn't enough: getProperty reads the law back through getDefaultPanLaw, so
        // without this call the row would go on showing the old one.
        setDefaultPanLaw (index);
    }
    else if (isRow (name, markerRow))          { storeChoice (markerChoices, SettingKeys::newMarker, value); }
    else if (isRow (name, freezePointRow))     { storeChoice (freezePointChoices, SettingKeys::freezePoint, value); }
    else if (isRow (name, freezeCreationRow))  { storeChoice (freezeCreationChoices, SettingKeys::autoFreeze, value); }
    else if (isRow (name, xFadeRow))           { storeChoice (xFadeChoices, SettingKeys::xFade, value); }
    else if (isRow (name, compFadeRow))
    {
        // Held to the range of the row: 750 is stored as 500, and a negative entry as 0.
        setUser (SettingKeys::compCrossfadeMs, juce::jlimit (0.0, 500.0, (double) value));
    }
}

void GeneralSettingsPanel::checkLanguageNow()
{
    // English is built in and has no language file to update, so there is nothing to check.
    if (getUserLanguage() == "English")
        return;

    // Without the requests server the check cannot run: say so rather than fail in the log.
    juce::URL requests;

    // Only the result matters here; the address itself isn't used again in this function. On
    // failure its message goes to the user and the check isn't started.
    if (auto found = WebAccess::getAppRequestsURL (requests); found.failed())
    {
        GlobalFunctions::showBubbleMessage (found.getErrorMessage());
        return;
    }

    OnlineTranslationTools::checkTranslationStatus();
}

//==============================================================================
juce::String GeneralSettingsPanel::filterUserName (const juce::String& name)
{
    // Characters outside the set are dropped, not replaced: "studio_2 (main)" becomes "studio_2
    // main". Trimming comes after the filter, as dropping characters can leave spaces at the ends,
    // and the result is cut to 32 characters.
    return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_ ")
               .trim()
               .substring (0, 32);
}

int GeneralSettingsPanel::getUndoLevelsToStore (double entered)
{
    // Rounded before the test, so 0.4 counts as 0. Zero stands for the default of 30, while other
    // small or negative entries are raised to 5: 3 gives 5.
    auto levels = juce::roundToInt (entered);
    return levels == 0 ? 30 : juce::jlimit (5, 500, levels);
}

void GeneralSettingsPanel::setUndoLevels (double entered)
{
    // The same limited number is stored and applied, so the open edits agree with the setting.
    auto levels = getUndoLevelsToStore (entered);
    GlobalFunctions::setSettingValue (SettingKeys::maxUndoLevels, levels);

    // Brings the current edit of each window into line at once. Without a window manager only the
    // setting changes.
    if (auto* windows = WindowManager::getInstance())
        for (auto* window : windows->getWindows())
            if (auto* content = window->getContent())
                if (auto* edit = content->getCurrentEdit())
                    applyUndoLevels (edit->getUndoManager(), levels);
}

void GeneralSettingsPanel::applyUndoLevels (juce::UndoManager& undoManager, int levels)
{
    // JUCE takes the most units to store and the fewest transactions to keep, even if those exceed
    // the units. 30 levels give 30000 units and 30 transactions, so the second number is what
    // upholds the promised undo steps when single actions are large. Both are kept at 1 or more,
    // even for a level count of 0.
    undoManager.setMaxNumberOfStoredUnits (juce::jmax (1, levels * 1000), juce::jmax (1, levels));
}

int GeneralSettingsPanel::getAutoSaveChoiceIndex (double minutes)
{
    // Picks the first choice at least as long as the stored time: 5 minutes give index 3, and so
    // do 3 minutes, which have no choice of their own. The 0.001 absorbs small errors in the
    // stored double, so 2.0005 still counts as 2 minutes.
    for (int i = 0; i < (int) std::size (autoSaveMinutes); ++i)
        if (autoSaveMinutes[i] >= minutes - 0.001)
            return i;

    return 0;
}

float GeneralSettingsPanel::getDecaySpeedForChoice (const juce::String& text)
{
    // Both the current translation and an English key word are accepted, so "Level meters decay
    // slowly" is recognised in another language too. A text matching neither test keeps 128, the
    // speed of the "instantly" choice.
    auto choices = getMeterResponseChoices();
    float speed = 128.0f;

    if (text.equalsIgnoreCase (choices[0]) || text.containsIgnoreCase ("slow"))
        speed = 24.0f;

    // Tested after the slow case and without an else, so a text that fits both ends up at 48.
    if (text.equalsIgnoreCase (choices[1]) || text.containsIgnoreCase ("quick"))
        speed = 48.0f;

    return speed;
}

int GeneralSettingsPanel::getMeterResponseIndex (float decaySpeed)
{
    // The reverse of getDecaySpeedForChoice: 24 gives 0, 48 gives 1 and 128 gives 2. The limits
    // lie slightly above the speeds, so a small float error doesn't move a value to the next
    // choice. New speeds need new limits here.
    return decaySpeed < 24.1f ? 0 : (decaySpeed < 48.1f ? 1 : 2);
}

int GeneralSettingsPanel::getPeakHoldForChoice (const juce::String& text)
{
    // The time is read from the digits in the text: "Level meter peaks drop after 10 seconds"
    // leaves "10" and gives 10000 ms. A text without digits reads as 0 and gives -1, which means
    // never drop. This works in other languages only if the translation keeps the 2 and the 10 as
    // digits.
    auto n = text.retainCharacters ("0123456789.").getIntValue();
    return n == 2 ? 2000 : (n == 10 ? 10000 : -1);
}

int GeneralSettingsPanel::getPeakHoldIndex (int peakHoldMs)
{
    // Negative values, such as the -1 of getPeakHoldForChoice, mean never; so do times of 100000
    // ms and more.
    if (peakHoldMs < 0 || peakHoldMs >= 100000)
        return 2;

    // The limit of 3000 lies between the two times on offer, so 2000 gives index 0 and 10000 gives
    // index 1.
    return peakHoldMs >= 3000 ? 1 : 0;
}

juce::StringArray GeneralSettingsPanel::getLanguageChoices()
{
    // English is built in and has no file; it stays on offer so that the user can go back.
    juce::StringArray names ("English");

    // A file that is itself called "English" or repeats a name adds no second entry.
    for (auto* language : getLanguageFileList().getLanguageFiles())
        names.addIfNotAlreadyThere (language->languageName);

    return names;
}

juce::StringArray GeneralSettingsPanel::getMeterResponseChoices()
{
    // Slow, quick, instant is the order that getMeterResponseIndex returns and that
    // getDecaySpeedForChoice tests by position. Building the list at each call keeps it in the
    // current language.
    return translated ({ "Level meters decay slowly", "Level meters decay quickly", "Level meters decay instantly" });
}

juce::StringArray GeneralSettingsPanel::getPeakHoldChoices()
{
    // The order matches getPeakHoldIndex, and the numbers in the texts are what
    // getPeakHoldForChoice reads, so changing a time means changing all three functions.
    return translated ({ "Level meter peaks drop after 2 seconds", "Level meter peaks drop after 10 seconds",
                         "Level meter peaks never drop" });
}

juce::StringArray GeneralSettingsPanel::getPanLawChoices()
{
    // The namespace has to be written out: inside this class the plain name finds this member
    // function, which hides the engine's function of the same name.
    return fervaline_engine::getPanLawChoices (false);
}

//==============================================================================
juce::PopupMenu GeneralSettingsPanel::createFontMenu (const juce::String& unicodeFontName, const juce::StringArray& typefaces)
{
    juce::PopupMenu menu;
    // The ids of the two fixed entries have to lie outside the range used for the typefaces,
    // because getFontForMenuResult tests them first.
    menu.addItem (defaultFontItemId, TRANS ("Default"));
    menu.addItem (unicodeFontItemId, TRANS ("Default Unicode") + " (" + unicodeFontName + ")");
    menu.addSeparator();

    // Ids start at 1, since a PopupMenu returns 0 when it is dismissed without a choice.
    for (int i = 0; i < typefaces.size(); ++i)
        menu.addItem (i + 1, typefaces[i]);

    return menu;
}

// The return value tells a choice from a dismissal. "Default" is a choice with an empty name and
// returns true; a dismissed menu returns false and leaves fontName untouched. The typefaces have
// to be the same list the menu was made from.
bool GeneralSettingsPanel::getFontForMenuResult (int result, const juce::String& unicodeFontName,
                                                 const juce::StringArray& typefaces, juce::String& fontName)
{
    if (result == defaultFontItemId)    { fontName = {}; return true; }
    if (result == unicodeFontItemId)    { fontName = unicodeFontName; return true; }

    if (result >= 1 && result <= typefaces.size())
    {
        // Undoes the offset of createFontMenu: result 3 is typefaces[2].
        fontName = typefaces[result - 1];
        return true;
    }

    return false;
}

void GeneralSettingsPanel::setUserFont (const juce::String& fontName)
{
    // Choosing the font already stored does nothing, which spares a refresh of the whole
    // interface.
    if (fontName == user (SettingKeys::userFont).toString())
        return;

    setUser (SettingKeys::userFont, fontName);
    // The look-and-feel gets the font before the interface is refreshed; the other way round the
    // refresh would still use the old one.
    LookAndFeelInstances::getInstance()->setUserFont (fontName);
    refreshUserInterface();
}

void GeneralSettingsPanel::showFontMenu()
{
    // The name and the typefaces are fetched once and used for both the menu and its result,
    // because the result is only a position in this very list.
    auto unicodeName = getDefaultUnicodeFontName();
    auto typefaces = LookAndFeelInstances::getInstance()->getInstalledTypefaceNames();
    auto result = ApplicationServices::get().showMenu (createFontMenu (unicodeName, typefaces));

    if (juce::String fontName; getFontForMenuResult (result, unicodeName, typefaces, fontName))
        setUserFont (fontName);

    // Runs after a dismissal too, so the row shows the font in use again and not the browse
    // request.
    refreshRows();
}

//==============================================================================
void GeneralSettingsPanel::browseForTempFolder()
{
    // The holder only supplies the folder where browsing starts; without one an empty File is
    // passed.
    auto* holder = getTempFolderHolder();
    auto start = holder != nullptr ? holder->getTempFolder() : juce::File();
    auto chosen = ApplicationServices::get().browseForFolder (TRANS ("Select the temporary directory to use..."), start);

    // An empty File means that the user cancelled.
    if (chosen != juce::File())
        useTempFolder (chosen);

    // The path is read again whatever happened, so a cancelled or refused folder leaves the one in
    // use on show.
    refreshRows();
}

// Returns true only if the holder has taken the folder. The plain refusals come first, so the user
// is asked about the contents only for a folder that could be used. The steps that refuse by
// themselves show a warning, while Cancel ends it quietly.
bool GeneralSettingsPanel::useTempFolder (const juce::File& folder)
{
    const auto title = TRANS ("Temporary Directory");

    // Also refuses a path that doesn't exist and one that names a file.
    if (! folder.isDirectory())
    {
        warn (title, TRANS ("This isn't a valid directory"));
        return false;
    }

    // In JUCE the parent of a root directory is that directory itself, which is how a root is
    // recognised here.
    if (folder.getParentDirectory() == folder)
    {
        warn (title, TRANS ("You can't use a root directory as a temp directory!") + "\n\n"
                       + TRANS ("Create a dedicated subfolder and use that instead."));
        return false;
    }

    // A folder that holds anything is taken only once the user agrees; the holder then never
    // marks it as its own, so its clean-up deletes nothing of the user's in there.
    if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") > 0)
    {
        auto question = TRANS ("This folder isn't empty - note that ALL files and subdirectories inside it will be considered temporary, "
                               "and ANY files in this folder MAY BE AUTOMATICALLY DELETED to free up space.")
                          + "\n\n" + TRANS ("So please make sure there's nothing important in there!");

        if (! ApplicationServices::get().showOkCancelBox (title, question, TRANS ("OK"), TRANS ("Cancel")))
            return false;
    }

    // A missing holder and a folder it won't accept end in the same warning, since in both cases
    // the choice has no effect.
    auto* holder = getTempFolderHolder();

    if (holder == nullptr || ! holder->setTempFolder (folder))
    {
        // XZZX is replaced after translation, so the text to be looked up doesn't depend on the
        // path.
        warn (title, TRANS ("Can't create the fervaline temp directory (XZZX). Make sure you select a suitable temporary folder using the settings screen ASAP!")
                       .replace ("XZZX", folder.getFullPathName()));
        return false;
    }

    return true;
}

//==============================================================================
void GeneralSettingsPanel::browseForLame()
{
    // Browsing starts at the present encoder if there is one, and otherwise in the usual directory
    // for programs on Linux.
    auto current = LAMEInstaller::getLameEncoderLocation();
    auto chosen = ApplicationServices::get().browseForFile (TRANS ("MP3 Encoder"),
                                                            current != juce::File() ? current : juce::File ("/usr/bin"),
                                                            lameFilePattern, false);

    // A cancelled dialog gives an empty File. It is stopped here, so the user gets no warning
    // about a program that wasn't chosen.
    if (chosen != juce::File())
        setLameLocation (chosen);
}

// Typed paths and browsed files both come through here. A refused program leaves the stored
// location as it was, and the return value says whether the new one was taken.
bool GeneralSettingsPanel::setLameLocation (const juce::File& program)
{
    // The export runs whatever is stored here: only an existing program is taken.
    if (! LAMEInstaller::canRunProgram (program))
    {
        warn (TRANS ("MP3 Encoder"), TRANS ("This isn't a program that can be run:") + "\n" + program.getFullPathName());
        return false;
    }

    LAMEInstaller::setLameEncoderLocation (program);
    return true;
}

//==============================================================================
void GeneralSettingsPanel::setSidePanelPosition (int position)
{
    // Stored first, because the layout that follows reads the position from the settings.
    UserSettings::getInstance()->setSidePanelPosition (position);
    layOutWindowAgain();
}

// Calls resized by hand throughout the window, because JUCE calls it by itself only when a
// component's size changes, and a new panel position leaves the window's size as it is.
void GeneralSettingsPanel::layOutWindowAgain()
{
    // Every side panel reads the position when it lays itself out.
    std::function<void (juce::Component&)> layOut = [&layOut] (juce::Component& c)
    {
        // The parent goes first, so that its children have their new bounds by the time they
        // arrange their own contents.
        c.resized();

        for (auto* child : c.getChildren())
            layOut (*child);
    };

    // A component without a parent is its own top level, so a page that isn't in a window yet has
    // nothing to lay out.
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        layOut (*window);
}
