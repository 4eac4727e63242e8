/*
 * Builds the application's look-and-feels and typefaces and keeps one matching set in force. The
 * constructor makes the embedded typefaces, picks the current one and applies the stored colour
 * scheme; the look-and-feels themselves wait for createLookAndFeels. From then on a light/dark
 * switch goes through setLightColourScheme, which has selectLookAndFeelSet point the roles into
 * one half of the owned list. A font change goes through updateFonts, which picks a typeface and
 * then has the registered look-and-feels rewrite their colours. Free functions at the end hand out
 * alert windows and separate look-and-feels and switch low-detail drawing.
 */
#include "LookAndFeelInstances.h"
#include "ColourScheme.h"
#include "DarkLookAndFeel.h"
#include "LightLookAndFeel.h"
#include "PluginWindowLookAndFeel.h"
#include "FilterMenuLookAndFeel.h"
#include "TickAndIconLAF.h"
#include "NumberCompLookAndFeel.h"
#include "NoPlusMinusLookAndFeel.h"
#include "NewTabButtonLookAndFeel.h"
#include "TreeviewLookAndFeel.h"
#include "TableListBoxHeaderLookAndFeel.h"
#include "AlertWindowLookAndFeel.h"
#include "mainwindow/MainWindowHelpers.h"

#include <BinaryData.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    juce::Typeface::Ptr createEmbeddedTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    /** The Windows faces the typeface choice names, and the Debian faces that stand for them
        (fonts-liberation2, fonts-dejavu-core, fonts-noto-cjk). */
    struct FaceStandIn { const char* windowsFace; const char* installedFace; };

    const FaceStandIn faceStandIns[] =
    {
        { "Arial",   "Liberation Sans" },
        { "Verdana", "DejaVu Sans" },
        { "Meiryo",  "Noto Sans CJK JP" }
    };

    // Codes are compared case-sensitively, so a translation has to give its country in lower case
    // to match either list.
    const juce::StringArray eastAsianCountries { "cn", "jp", "kp", "kr", "mn", "tw" };
    const juce::StringArray arabicCountries { "ae", "dj", "dz", "eg", "er", "jo", "iq", "km", "ps", "sa", "td", "tn", "qa" };

    /** Where each look-and-feel sits in the owned list. */
    enum OwnedIndex
    {
        darkIndex = 0,
        lightIndex = 1,
        firstDarkAdapter = 2,
        // Has to equal the number of add calls in addAdapters. With 9, the dark adapters take
        // indices 2 to 10 and the light ones 11 to 19; a tenth adapter without a new count would
        // make the first light role land on a dark adapter.
        numAdapters = 9,
        firstLightAdapter = firstDarkAdapter + numAdapters
    };

    // Appends one adapter of each kind over Base. Position matters, because selectLookAndFeelSet
    // finds an adapter by its offset within the group.
    template <class Base>
    void addAdapters (juce::OwnedArray<FervalineLookAndFeel>& owned)
    {
        // In the order of LookAndFeelSet's adapters.
        owned.add (new PluginWindowLookAndFeel<Base>());
        owned.add (new FilterMenuLookAndFeel<Base>());
        owned.add (new TickAndIconLAF<Base>());
        owned.add (new NumberCompLookAndFeel<Base>());
        owned.add (new NoPlusMinusLookAndFeel<Base>());
        owned.add (new NewTabButtonLookAndFeel<Base>());
        owned.add (new TreeviewLookAndFeel<Base>());
        owned.add (new TableListBoxHeaderLookAndFeel<Base>());
        owned.add (new AlertWindowLookAndFeel<Base>());
    }
}

LookAndFeelInstances* LookAndFeelInstances::instance = nullptr;

//==============================================================================
LookAndFeelInstances* LookAndFeelInstances::getInstance()
{
    if (instance == nullptr)
    {
        // The desktop first: shut-down deletes in reverse order, and this destructor still asks
        // the desktop for its default look-and-feel, which must not make a new desktop.
        juce::Desktop::getInstance();
        new LookAndFeelInstances();     // sets instance itself, before the light switch runs
    }

    return instance;
}

LookAndFeelInstances* LookAndFeelInstances::getInstanceWithoutCreating() noexcept
{
    return instance;
}

float LookAndFeelInstances::getBuiltInTypefaceScale() noexcept
{
    // Asking for the scale does not bring the holder into being; before the first getInstance and
    // after shut-down the answer is 1.0.
    auto* instances = getInstanceWithoutCreating();
    return instances != nullptr && instances->isUsingBuiltInTypeface() ? 1.2f : 1.0f;
}

LookAndFeelInstances::LookAndFeelInstances()
{
    // Comes first so that a getInstance call made from anything below finds this object; with the
    // pointer still null, such a call would start constructing a second holder.
    instance = this;

    openSansRegular   = createEmbeddedTypeface (BinaryData::OpenSansRegular_ttf, BinaryData::OpenSansRegular_ttfSize);
    openSansBold      = createEmbeddedTypeface (BinaryData::OpenSansBold_ttf, BinaryData::OpenSansBold_ttfSize);
    robotoMonoRegular = createEmbeddedTypeface (BinaryData::RobotoMonoRegular_ttf, BinaryData::RobotoMonoRegular_ttfSize);
    robotoMonoMedium  = createEmbeddedTypeface (BinaryData::RobotoMonoMedium_ttf, BinaryData::RobotoMonoMedium_ttfSize);
    rajdhaniSemiBold  = createEmbeddedTypeface (BinaryData::RajdhaniSemiBold_ttf, BinaryData::RajdhaniSemiBold_ttfSize);

    // Read before updateTypeface, which takes the user's choice from this member and not from the
    // settings. The embedded faces must exist by then too, as Open Sans is its fallback.
    userFont = fervaline_engine::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::userFont).toString();
    updateTypeface();

    // No look-and-feels exist yet, so this restores the stored scheme and leaves the roles null;
    // createLookAndFeels fills them.
    setLightColourScheme (isLightColourSchemeOn());
}

LookAndFeelInstances::~LookAndFeelInstances()
{
    // The desktop holds its default weakly, and the toolkit asserts when a look-and-feel in use goes.
    if (ownedLookAndFeels.contains (dynamic_cast<FervalineLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel())))
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // The roles point into the owned list, so they are cleared before their targets are deleted.
    // The registry and the instance pointer outlast that deletion, because look-and-feels stay
    // registered for as long as they live.
    roles = {};
    ownedLookAndFeels.clear();
    registeredLookAndFeels.clear();
    currentTypeface = nullptr;

    if (instance == this)
        instance = nullptr;
}

//==============================================================================
void LookAndFeelInstances::createLookAndFeels()
{
    // A default that is not one of the application's casts to null, which the owned list does not
    // hold, so it is left in place.
    if (ownedLookAndFeels.contains (dynamic_cast<FervalineLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel())))
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    roles = {};
    ownedLookAndFeels.clear();

    // The order of these four steps is the layout OwnedIndex describes: dark, light, dark
    // adapters, light adapters.
    ownedLookAndFeels.add (new DarkLookAndFeel());
    ownedLookAndFeels.add (new LightLookAndFeel());
    addAdapters<DarkLookAndFeel> (ownedLookAndFeels);
    addAdapters<LightLookAndFeel> (ownedLookAndFeels);

    selectLookAndFeelSet();
}

void LookAndFeelInstances::selectLookAndFeelSet()
{
    // This is the path taken during construction, when the scheme is restored before
    // createLookAndFeels has run.
    if (ownedLookAndFeels.isEmpty())
    {
        roles = {};
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        return;
    }

    const bool light = isLightColourSchemeOn();
    auto* main = ownedLookAndFeels[light ? lightIndex : darkIndex];
    // The same offset gives the same kind of adapter in both halves: adapter (3) is index 5 in the
    // dark set and 14 in the light one, both a NumberCompLookAndFeel.
    auto adapter = [&] (int i) { return ownedLookAndFeels[(light ? firstLightAdapter : firstDarkAdapter) + i]; };

    roles.lookAndFeel                   = main;
    roles.pluginWindowLookAndFeel       = adapter (0);
    // Popup help shares the plugin window adapter, which is how eleven roles are served by one
    // main look-and-feel and nine adapters.
    roles.popupHelpLookAndFeel          = adapter (0);
    roles.filterMenuLookAndFeel         = adapter (1);
    roles.tickAndIconLookAndFeel        = adapter (2);
    roles.numberCompLookAndFeel         = adapter (3);
    roles.noPlusMinusLookAndFeel        = adapter (4);
    roles.newTabButtonLookAndFeel       = adapter (5);
    roles.treeviewLookAndFeel           = adapter (6);
    roles.tableListBoxHeaderLookAndFeel = adapter (7);
    roles.alertWindowLookAndFeel        = adapter (8);

    juce::LookAndFeel::setDefaultLookAndFeel (main);
}

void LookAndFeelInstances::setLightColourScheme (bool on)
{
    // The position in the list of names is used as an index into the built-in schemes, so the two
    // lists must agree in order. A name that is not found gives -1, and that, like an index past
    // the built-in schemes, falls back to a default-constructed ColourScheme.
    auto index = getColourSchemeNames().indexOf (on ? "Light Scheme" : juce::translate ("Default"));
    auto schemes = getBuiltInColourSchemes();

    applyColourScheme (juce::isPositiveAndBelow (index, schemes.size()) ? schemes.getReference (index) : ColourScheme());
    refreshAllTopLevelWindows();
    fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::lowContrastUI, on);
    // Takes no argument but asks isLightColourSchemeOn again, so the colours and the stored
    // setting are both in place before it runs. The selection managers are refreshed last, when
    // the roles already name the new set.
    selectLookAndFeelSet();
    fervaline_engine::SelectionManager::refreshAllSelectionManagers();
}

//==============================================================================
void LookAndFeelInstances::updateTypeface()
{
    // Drops the faces the toolkit has cached, so that fonts are resolved afresh and not with the
    // previous choice.
    juce::Typeface::clearTypefaceCache();

    auto name = chooseTypefaceName (userFont, getInstalledTypefaceNames(), juce::LocalisedStrings::getCurrentMappings());

    // The fallback is the openSansRegular pointer itself, because isUsingBuiltInTypeface compares
    // pointers. A chosen name is still the Windows one and is mapped again here: "Verdana" is
    // opened as "DejaVu Sans".
    currentTypeface = name.isEmpty() ? openSansRegular
                                     : juce::Typeface::createSystemTypefaceFor (juce::Font (getInstalledFaceFor (name),
                                                                                            15.0f, juce::Font::plain));
}

void LookAndFeelInstances::updateFonts()
{
    // The typeface is settled first, so a look-and-feel that asks for it while rewriting its
    // colours gets the new one.
    updateTypeface();

    for (int i = registeredLookAndFeels.size(); --i >= 0;)
        registeredLookAndFeels.getUnchecked (i)->updateColours();
}

juce::StringArray LookAndFeelInstances::getInstalledTypefaceNames()
{
    // The system is asked once and the answer kept, so fonts installed later go unnoticed. The
    // optional tells "not asked yet" from a list that was set and is empty.
    if (! installedTypefaceNames.has_value())
        installedTypefaceNames = juce::Font::findAllTypefaceNames();

    return *installedTypefaceNames;
}

void LookAndFeelInstances::setInstalledTypefaceNames (const juce::StringArray& names)
{
    installedTypefaceNames = names;
}

juce::String LookAndFeelInstances::chooseTypefaceName (const juce::String& chosenFont, const juce::StringArray& installedNames,
                                                       const juce::LocalisedStrings* translation)
{
    auto isInstalled = [&] (const juce::String& face, bool ignoreCase)
    {
        return installedNames.contains (getInstalledFaceFor (face), ignoreCase);
    };

    // The user's font must match an installed name in exact case, whereas Meiryo below is matched
    // in any case. With "Liberation Sans" installed, "Arial" passes and is returned under its
    // Windows name.
    if (chosenFont.isNotEmpty() && isInstalled (chosenFont, false))
        return chosenFont;

    if (translation == nullptr)
        return {};

    // Only the first country decides. Without any country codes this is an empty string, which is
    // in neither list.
    auto firstCountry = translation->getCountryCodes()[0];

    // The missing Meiryo outweighs the country: "jp" without "Noto Sans CJK JP" gives "Arial".
    // With it, "jp" gives "Meiryo", "eg" gives "Arial" and "fr" gives "Verdana".
    if (! isInstalled ("Meiryo", true) || arabicCountries.contains (firstCountry))
        return "Arial";

    return eastAsianCountries.contains (firstCountry) ? "Meiryo" : "Verdana";
}

juce::String LookAndFeelInstances::getInstalledFaceFor (const juce::String& faceName)
{
    // An exact, case-sensitive match, so "arial" comes back unchanged.
    for (auto& standIn : faceStandIns)
        if (faceName == standIn.windowsFace)
            return standIn.installedFace;

    return faceName;
}

//==============================================================================
void LookAndFeelInstances::registerLookAndFeel (FervalineLookAndFeel* lookAndFeel)
{
    // The list does not own its entries, so each pointer has to be unregistered before its object
    // goes, or updateFonts would call into a deleted one.
    registeredLookAndFeels.add (lookAndFeel);
}

void LookAndFeelInstances::unregisterLookAndFeel (FervalineLookAndFeel* lookAndFeel)
{
    registeredLookAndFeels.removeAllInstancesOf (lookAndFeel);
}

//==============================================================================
juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                      juce::MessageBoxIconType iconType, juce::Component* associatedComponent)
{
    auto* lookAndFeel = FervalineLookAndFeel::getFor (nullptr);

    // Start-up makes one of ours the default before any alert can show.
    jassert (lookAndFeel != nullptr);

    auto& toolkitLookAndFeel = lookAndFeel != nullptr ? static_cast<juce::LookAndFeel&> (*lookAndFeel)
                                                      : juce::LookAndFeel::getDefaultLookAndFeel();

    // The three empty strings are the button texts, and the 0 is the button count.
    return toolkitLookAndFeel.createAlertWindow (title, message, {}, {}, {}, iconType, 0, associatedComponent);
}

std::unique_ptr<FervalineLookAndFeel> createLookAndFeelForCurrentScheme()
{
    if (isLightColourSchemeOn())
        return std::make_unique<LightLookAndFeel>();

    return std::make_unique<DarkLookAndFeel>();
}

juce::String getDefaultUnicodeFontName()
{
    return "Arial";
}

void setRenderLowDetail (bool shouldRenderLowDetail)
{
    // Without this check, setting the same value again would write the setting and refresh the
    // whole interface.
    if (shouldRenderLowDetail == FervalineLookAndFeel::renderLowDetail)
        return;

    // The flag changes before the refresh so that the redraw already uses the new value.
    FervalineLookAndFeel::renderLowDetail = shouldRenderLowDetail;
    fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::renderLowDetail, shouldRenderLowDetail);
    refreshUserInterface();
}
