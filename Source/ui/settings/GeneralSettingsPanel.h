#pragma once

#include "PropertySetSettingsPanel.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

//==============================================================================
/**
    The "General Behaviour" page of the settings screen: one scrolling grid of the program-wide
    preferences (user name, settings import and export, language, font and looks, saving, the
    temporary folder, the MP3 encoder, undo depth, the audio cache, import, tracks, meters, pan
    law, markers, freezing, cross-fades).

    Most rows store one user or engine setting; each change also reaches the running program at
    once (the interface refreshes, the side panels move, the Edits get their new undo depth, the
    audio cache resizes, the meters and the pan law switch). Choices stored as an index keep the
    position in the row's list, whatever the language.

    Owned by the SettingsPanel. Message thread only.
*/
class GeneralSettingsPanel  : public PropertySetSettingsPanel
{
public:
    GeneralSettingsPanel();
    ~GeneralSettingsPanel() override;

    static constexpr const char* pageName = "General Behaviour";

    /** "AutoTempoDetect": what importing an audio clip does about its tempo (0 ask, 1 always,
        2 never). */
    static inline const fervaline_engine::UserSetting autoTempoDetectSetting { "AutoTempoDetect", 0 };

    //==============================================================================
    // The value rules of the rows, on their own so that they can be checked.

    /** Letters, digits, "-", "_" and blanks only, trimmed, at most 32 characters. */
    static juce::String filterUserName (const juce::String&);

    /** What "Undo Levels" stores for an entered number: 0 the default 30, others 5 .. 500. */
    static int getUndoLevelsToStore (double entered);

    /** Gives an undo manager the depth of that many levels: at most levels x 1000 units and at
        least levels transactions. */
    static void applyUndoLevels (juce::UndoManager&, int levels);

    /** The choice shown for an auto-save interval in minutes (index into the six choices). */
    static int getAutoSaveChoiceIndex (double minutes);

    /** The meter decay speed (dB/s) for a "Meter Response" text, and the choice for a speed. */
    static float getDecaySpeedForChoice (const juce::String& choiceText);
    static int getMeterResponseIndex (float decaySpeed);

    /** The peak hold (ms; -1: never drop) for a "Peak Hold" text, and the choice for a hold. */
    static int getPeakHoldForChoice (const juce::String& choiceText);
    static int getPeakHoldIndex (int peakHoldMs);

    /** The font menu: 5001 the default font, 5002 the Unicode one, then the typefaces from 1. */
    static constexpr int defaultFontItemId = 5001, unicodeFontItemId = 5002;
    static juce::PopupMenu createFontMenu (const juce::String& unicodeFontName, const juce::StringArray& typefaces);

    /** The font a menu result stands for; false when it changes nothing (dismissed, or an id
        past the list). */
    static bool getFontForMenuResult (int result, const juce::String& unicodeFontName,
                                      const juce::StringArray& typefaces, juce::String& fontName);

    /** Makes the font the user's font when it differs from the stored one: stores it, hands it
        to the look-and-feels and refreshes the interface. */
    static void setUserFont (const juce::String& fontName);

    /** The checks and questions of a new temporary folder, then the move; false when the
        folder was refused or cannot be used (the user has been told why). */
    static bool useTempFolder (const juce::File& folder);

    /** Stores the MP3 encoder's location when it names an existing program; otherwise a
        warning names the path and nothing changes. */
    static bool setLameLocation (const juce::File& program);

    /** The chooser's pattern for the encoder (the program's name on this system). */
    static constexpr const char* lameFilePattern = "lame";

    //==============================================================================
    juce::String getHelpText() override;
    void createPropertySet (PropertyCompSet&) override;
    void setProperty (const juce::String& name, const juce::var& value) override;
    juce::var getProperty (const juce::String& name) override;

    const juce::String& getTempFolderPath() const noexcept      { return tempFolderPath; }
    juce::int64 getAudioCacheSamples() const noexcept           { return audioCacheSamples; }

private:
    //==============================================================================
    juce::StringArray launchChoices, savingChoices, autoSaveChoices, languageUpdateChoices, importChoices,
                      tempoDetectChoices, trackResizeChoices, sidePanelChoices, renameModeChoices, soloChoices,
                      markerChoices, freezePointChoices, freezeCreationChoices, xFadeChoices;

    juce::String tempFolderPath;
    juce::int64 audioCacheSamples = 0;

    void readTempFolderAndCache();
    void refreshRows();
    void browseForTempFolder();
    void browseForLame();
    void showFontMenu();
    void checkLanguageNow();
    void setUndoLevels (double entered);
    void setSidePanelPosition (int);
    void layOutWindowAgain();

    static juce::StringArray getLanguageChoices();
    static juce::StringArray getMeterResponseChoices();
    static juce::StringArray getPeakHoldChoices();
    static juce::StringArray getPanLawChoices();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralSettingsPanel)
};
