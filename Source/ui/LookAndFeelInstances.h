#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class FervalineLookAndFeel;

//==============================================================================
/**
    Owns every look-and-feel of the application: the dark and light look-and-feels and, over
    each, the adapters that change a drawing operation or two for one kind of component. Eleven
    role pointers name the current set, which follows the light/dark switch; its main
    look-and-feel is the desktop default. It also owns the typefaces made from the embedded fonts,
    chooses the typeface for the user's font or language, and keeps the list of live
    look-and-feels so that a font or colour change reaches them all.

    One instance, made on first use and deleted at shut-down. Message thread only, no lock.
*/
class LookAndFeelInstances  : private juce::DeletedAtShutdown
{
public:
    /** The holder, made on the first call. */
    static LookAndFeelInstances* getInstance();

    /** The holder, or null before the first getInstance and after shut-down. */
    static LookAndFeelInstances* getInstanceWithoutCreating() noexcept;

    ~LookAndFeelInstances() override;

    //==============================================================================
    /** The current set. A component that uses a role sets it when it is built and again when its
        look may have changed, only when it differs from the one it has. */
    struct Roles
    {
        FervalineLookAndFeel* lookAndFeel = nullptr;
        FervalineLookAndFeel* pluginWindowLookAndFeel = nullptr;
        FervalineLookAndFeel* filterMenuLookAndFeel = nullptr;
        FervalineLookAndFeel* tickAndIconLookAndFeel = nullptr;
        FervalineLookAndFeel* popupHelpLookAndFeel = nullptr;
        FervalineLookAndFeel* numberCompLookAndFeel = nullptr;
        FervalineLookAndFeel* noPlusMinusLookAndFeel = nullptr;
        FervalineLookAndFeel* newTabButtonLookAndFeel = nullptr;
        FervalineLookAndFeel* treeviewLookAndFeel = nullptr;
        FervalineLookAndFeel* tableListBoxHeaderLookAndFeel = nullptr;
        FervalineLookAndFeel* alertWindowLookAndFeel = nullptr;
    };

    const Roles& getRoles() const noexcept                  { return roles; }

    /** Makes the 20 look-and-feels (replacing any made before) and selects the current set.
        Start-up calls it once, right after the default colour scheme, before any window shows. */
    void createLookAndFeels();

    /** Points the roles at the light or the dark set, as the light switch says, and makes the
        main one the desktop default. Without look-and-feels the roles are null and the desktop
        default is the toolkit's own. */
    void selectLookAndFeelSet();

    /** The light switch: applies "Light Scheme" (on) or the default colours, refreshes the
        windows, stores the choice, selects the matching set and lets the property panels
        rebuild. */
    void setLightColourScheme (bool on);

    //==============================================================================
    /** Chooses the typeface for the default font again: the user's font when it is installed,
        else the one for the language in force, else the built-in Open Sans. */
    void updateTypeface();

    /** updateTypeface, then every live look-and-feel rewrites its colours, the last made first. */
    void updateFonts();

    /** The typeface the look-and-feels hand out for the default font. */
    juce::Typeface::Ptr getCurrentTypeface() const noexcept     { return currentTypeface; }

    /** True while the default font is the built-in Open Sans (texts are sized for it). */
    bool isUsingBuiltInTypeface() const noexcept                { return currentTypeface == openSansRegular; }

    /** How much larger texts are drawn with the built-in face, which runs small: 1.2 while the
        instances exist and use it, else 1. */
    static float getBuiltInTypefaceScale() noexcept;

    /** The typeface name from the user setting "userFont"; empty for the default choice. */
    const juce::String& getUserFont() const noexcept            { return userFont; }
    void setUserFont (const juce::String& name)                 { userFont = name; }

    /** The typeface names the choice may use; the installed ones unless a test set others. */
    juce::StringArray getInstalledTypefaceNames();
    void setInstalledTypefaceNames (const juce::StringArray& names);

    /** The typeface name for a choice: the user's font when it is installed, else for a
        translation in force "Meiryo" (East Asian countries, when installed), "Arial" (Arabic
        countries, or without Meiryo) or "Verdana"; empty for the built-in typeface. Names go
        through getInstalledFaceFor before they are looked for. */
    static juce::String chooseTypefaceName (const juce::String& userFont, const juce::StringArray& installedNames,
                                            const juce::LocalisedStrings* translation);

    /** The Debian face that stands for a Windows face ("Arial", "Verdana", "Meiryo"); any other
        name as it is. */
    static juce::String getInstalledFaceFor (const juce::String& faceName);

    //==============================================================================
    /** The typefaces made from the embedded fonts. */
    juce::Typeface::Ptr openSansRegular, openSansBold, robotoMonoRegular, robotoMonoMedium, rajdhaniSemiBold;

    /** The toolkit's own look, for the few components that must not take the application's. */
    juce::LookAndFeel_V3& getPlainLookAndFeel() noexcept        { return plainLookAndFeel; }

    //==============================================================================
    /** Every look-and-feel adds itself while it lives. */
    void registerLookAndFeel (FervalineLookAndFeel*);
    void unregisterLookAndFeel (FervalineLookAndFeel*);
    const juce::Array<FervalineLookAndFeel*>& getRegisteredLookAndFeels() const noexcept   { return registeredLookAndFeels; }

    /** The 20 owned look-and-feels: dark, light, the nine adapters over the dark one, then the
        nine over the light one. */
    const juce::OwnedArray<FervalineLookAndFeel>& getOwnedLookAndFeels() const noexcept     { return ownedLookAndFeels; }

private:
    LookAndFeelInstances();

    struct LookAndFeelSet;

    Roles roles;
    juce::String userFont;
    juce::Typeface::Ptr currentTypeface;
    juce::LookAndFeel_V3 plainLookAndFeel;
    juce::Array<FervalineLookAndFeel*> registeredLookAndFeels;
    juce::OwnedArray<FervalineLookAndFeel> ownedLookAndFeels;
    std::optional<juce::StringArray> installedTypefaceNames;

    static LookAndFeelInstances* instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelInstances)
};

//==============================================================================
/** A new alert window from the desktop default look-and-feel with the texts and icon and no
    buttons; the caller adds its buttons and controls, runs it and deletes it. */
juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                      juce::MessageBoxIconType, juce::Component* associatedComponent);

/** A new look-and-feel of the current scheme (light or dark), owned by the caller. */
std::unique_ptr<FervalineLookAndFeel> createLookAndFeelForCurrentScheme();

/** "Arial": the font the settings page offers as "Default Unicode". */
juce::String getDefaultUnicodeFontName();

/** Switches the low-detail drawing; a change is stored as "renderLowDetail" and refreshes the
    interface, the value in force does nothing. */
void setRenderLowDetail (bool);
