/*
 * Runs the preset row: each button builds a popup menu, shows it and turns the returned item ID
 * into a load, save or delete. The constructor picks a rack type or a plugin from the selection
 * once, and the methods that act on the object try the rack first. Library presets are found by
 * the key from getPresetTypeName(), while file items depend on a target made afresh from the
 * hosted plugin at each use. Results are reported in bubbles beside the buttons.
 */
#include "FilterPresetComponent.h"
#include "PluginPresetFileList.h"
#include "PluginPresetFiles.h"
#include "RackFiles.h"
#include "projects/PresetLibrary.h"
#include "projects/TaggedLibrary.h"
#include "projects/TrackPresets.h"
#include "ui/ColourVariables.h"
#include "ui/RenderingHelpers.h"
#include "ui/StandardButton.h"

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace
{
    const juce::Identifier builtInProperty ("builtIn");

    // Leaves an empty menu alone and does not double a separator that already ends the menu. The
    // last item is found by walking the whole menu with the iterator.
    void addSeparatorUnlessAtEnd (juce::PopupMenu& menu)
    {
        if (menu.getNumItems() == 0)
            return;

        juce::PopupMenu::MenuItemIterator it (menu);
        const juce::PopupMenu::Item* last = nullptr;

        while (it.next())
            last = &it.getItem();

        if (last != nullptr && ! last->isSeparator)
            menu.addSeparator();
    }

    // Decides whether the Load menu offers files. createSaveMenu() compares the same two names
    // itself, so a new format has to be added in both places.
    bool isFileFormat (const juce::String& format)
    {
        return format == "VST" || format == "AudioUnit";
    }
}

//==============================================================================
FilterPresetComponent::FilterPresetComponent (const SelectableList& selection, const juce::String& newTitle, bool fileOptions)
    : LabeledPropertyComp (PropertyId (TRANS ("Preset")), {}, selection, 4.0f),
      title (newTitle),
      showFileOptions (fileOptions)
{
    loadButton = std::make_unique<StandardButton> (TRANS ("Load"), 1, TRANS ("Restores the plugin to one of the preset states") + "$restorepluginpresetbutton");
    saveButton = std::make_unique<StandardButton> (TRANS ("Save"), 1, TRANS ("Takes the current plugin settings, and stores them as a preset") + "$addpluginpresetbutton");
    deleteButton = std::make_unique<StandardButton> (TRANS ("Del"), 2, TRANS ("Deletes an existing preset") + "$deletepluginpresetbutton");

    for (auto* b : { loadButton.get(), saveButton.get(), deleteButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    // An object of neither kind, or an empty selection, leaves both pointers null. The preset key
    // is then empty: Load and Del answer with a bubble, and Save ends in createNewPreset() without
    // saving.
    if (auto* first = selection.getFirst())
    {
        if (auto* rack = dynamic_cast<RackFilterType*> (first))
            rackType = rack;
        else if (auto* f = dynamic_cast<AudioFilter*> (first))
            filter = f;
    }
}

FilterPresetComponent::~FilterPresetComponent()
{
    for (auto* b : { loadButton.get(), saveButton.get(), deleteButton.get() })
        b->removeListener (this);
}

//==============================================================================
VSTPlugin* FilterPresetComponent::getHostedPlugin() const
{
    // The cast gives null for a null filter as well as for a plugin of another class, so callers
    // need just one test.
    return dynamic_cast<VSTPlugin*> (filter.get());
}

// Null for a rack, for a plugin that is not hosted, and when the file options are off. Callers
// take null to mean that there are no module files to offer.
std::unique_ptr<PluginPresetTarget> FilterPresetComponent::getFileTarget() const
{
    if (auto* vst = getHostedPlugin(); vst != nullptr && showFileOptions)
        return PluginPresetTarget::forPlugin (*vst);

    return {};
}

juce::String FilterPresetComponent::getPresetTypeName() const
{
    if (rackType != nullptr)
        return "rack";

    // The hosted plug-in's uid in the text its FILTER stores, which is what a preset's "uid" holds.
    if (auto* vst = getHostedPlugin())
        return vst->getUidText();

    return filter != nullptr ? filter->getPluginType() : juce::String();
}

//==============================================================================
juce::PopupMenu FilterPresetComponent::createLoadMenu (std::unique_ptr<PluginPresetFileList>& files, bool& hasChoices) const
{
    juce::PopupMenu menu;
    juce::SharedResourcePointer<PresetLibrary> library;
    const auto key = getPresetTypeName();
    const auto numPresets = key.isNotEmpty() ? library->addPresetsToMenu (menu, key, true) : 0;

    // The note is added disabled, so noPresetsID cannot come back as a choice and the handlers
    // have no branch for it.
    if (numPresets == 0)
        menu.addItem (noPresetsID, TRANS ("No presets"), false);

    bool addedFileItems = false;

    if (auto target = getFileTarget(); target != nullptr && isFileFormat (target->getFormatName()))
    {
        menu.addSeparator();
        // The list is handed out through the reference because showLoadMenu() needs it after the
        // menu closes, to turn the chosen ID back into a file.
        files = std::make_unique<PluginPresetFileList> (*target);
        files->addToMenu (menu);

        if (target->getFormatName() == "VST")
            menu.addItem (bankFileID, TRANS ("Load from an fxb/fxp file") + "...");
        else
            menu.addItem (auPresetFileID, TRANS ("Load from an aupreset file") + "...");

        addedFileItems = true;
    }
    else if (rackType != nullptr)
    {
        addSeparatorUnlessAtEnd (menu);
        menu.addItem (rackFileID, TRANS ("Import") + "...");
        addedFileItems = true;      // a rack's import is reachable without library presets
    }

    // A VST without library presets still gives true through its file items. A plugin with neither
    // gives false, and the caller shows a bubble instead of a menu holding just the disabled note.
    hasChoices = numPresets > 0 || addedFileItems;
    return menu;
}

juce::PopupMenu FilterPresetComponent::createSaveMenu (bool& hasChoices) const
{
    juce::PopupMenu menu;
    juce::SharedResourcePointer<PresetLibrary> library;
    const auto key = getPresetTypeName();
    const auto numPresets = key.isNotEmpty() ? library->addPresetsToMenu (menu, key, false) : 0;

    if (numPresets == 0)
        menu.addItem (noPresetsID, TRANS ("No presets"), false);

    addSeparatorUnlessAtEnd (menu);
    menu.addItem (createNewPresetID, TRANS ("Create new preset") + "...");

    bool offersFiles = false;

    if (auto target = getFileTarget())
    {
        // Set for any target, whatever its format. A hosted plugin of another format with no
        // presets therefore still gets a menu with "Create new preset", while a plugin without a
        // target goes straight to saving.
        offersFiles = true;
        const auto format = target->getFormatName();

        // Other formats have no file items, and no separator before nothing.
        if (format == "VST")
        {
            menu.addSeparator();
            menu.addItem (bankFileID, TRANS ("Save a bank file") + " (fxb)...");
            menu.addItem (programFileID, TRANS ("Save a preset file") + " (fxp)...");
        }
        else if (format == "AudioUnit")
        {
            menu.addSeparator();
            menu.addItem (auPresetFileID, TRANS ("Save an aupreset file") + "...");
        }
    }
    else if (rackType != nullptr)
    {
        menu.addItem (rackFileID, TRANS ("Export") + "...");
        offersFiles = true;         // a rack's export is reachable without user presets
    }

    hasChoices = numPresets > 0 || offersFiles;
    return menu;
}

//==============================================================================
void FilterPresetComponent::showLoadMenu()
{
    // Declared first and so released last, after the other locals. The code below goes on using
    // members once the menu has returned, by which time the panel may have dropped this row.
    Ptr keepAlive (this);
    std::unique_ptr<PluginPresetFileList> files;
    bool hasChoices = false;
    auto menu = createLoadMenu (files, hasChoices);

    if (! hasChoices)
    {
        showBubble (TRANS ("There aren't any presets defined for this plugin type"), *loadButton);
        return;
    }

    const auto result = ApplicationServices::get().showMenu (menu);
    juce::SharedResourcePointer<PresetLibrary> library;

    // Item IDs start at 1, so a lower result means that nothing was chosen.
    if (result < 1)
        return;

    // The fixed IDs and the library's range must be tested before the file list's, because that
    // last test has no upper limit and would also accept larger IDs belonging to others.
    if (result == bankFileID || result == auPresetFileID)
    {
        if (auto target = getFileTarget())
            loadPluginPresetFile (*target);
    }
    else if (result == rackFileID)
    {
        if (rackType != nullptr)
            RackFiles::importWithChooser (*rackType);
    }
    else if (PresetLibrary::isPresetMenuItem (result))
    {
        loadLibraryPreset (*library, result);
    }
    else if (result >= PluginPresetFileList::firstItemID)
    {
        // Both the target and the list are needed here, and an empty File from getFile() ends the
        // matter without loading anything.
        if (auto target = getFileTarget(); target != nullptr && files != nullptr)
            if (auto file = files->getFile (result); file != juce::File())
                loadChosenPluginPresetFile (*target, file);
    }
}

void FilterPresetComponent::showSaveMenu()
{
    Ptr keepAlive (this);
    juce::SharedResourcePointer<PresetLibrary> library;
    bool hasChoices = false;
    auto menu = createSaveMenu (hasChoices);

    // The menu built above is dropped unseen in this case, since creating a preset is the one
    // thing it could offer.
    if (! hasChoices)
    {
        createNewPreset (*library);
        return;
    }

    const auto result = ApplicationServices::get().showMenu (menu);

    if (result < 1)
        return;

    if (result == createNewPresetID)
    {
        createNewPreset (*library);
    }
    else if (result == bankFileID || result == programFileID || result == auPresetFileID)
    {
        // The item picks the file pattern: bankFileID gives "*.fxb", programFileID gives "*.fxp",
        // and the one ID left, auPresetFileID, gives "*.aupreset".
        if (auto target = getFileTarget())
            savePluginPresetFile (*target, result == bankFileID ? "*.fxb" : result == programFileID ? "*.fxp" : "*.aupreset");
    }
    else if (result == rackFileID)
    {
        if (rackType != nullptr)
            RackFiles::exportWithChooser (*rackType);
    }
    else if (PresetLibrary::isPresetMenuItem (result))
    {
        replacePreset (*library, result);
    }
}

void FilterPresetComponent::showDeleteMenu()
{
    Ptr keepAlive (this);
    juce::SharedResourcePointer<PresetLibrary> library;
    const auto key = getPresetTypeName();
    juce::PopupMenu menu;

    // The call that counts the presets also fills the menu, so it must run before showMenu(). An
    // empty key skips it and leads straight to the bubble.
    if (key.isEmpty() || library->addPresetsToMenu (menu, key, false) == 0)
    {
        showBubble (TRANS ("There aren't any presets defined for this plugin type"), *deleteButton);
        return;
    }

    const auto result = ApplicationServices::get().showMenu (menu);

    if (result < 1)
        return;

    // The index counts through the whole library, not just the presets of this type. getChild()
    // returns an invalid tree for an index out of range, which the next test catches.
    auto preset = library->getState().getChild (PresetLibrary::getIndexForMenuItem (result));

    if (! preset.isValid())
        return;

    // A preset without this property reads as a void value, which converts to false, so only those
    // marked as built in are refused.
    if ((bool) preset[builtInProperty])
    {
        showBubble (TRANS ("Can not delete built in presets"), *deleteButton);
        return;
    }

    library->removeItems ({ preset });
    showBubble (TRANS ("Deleted"), *deleteButton);
}

//==============================================================================
void FilterPresetComponent::loadLibraryPreset (PresetLibrary& library, int itemID)
{
    auto preset = library.getPresetForMenuItem (getPresetTypeName(), itemID);

    if (! preset.isValid())
        return;

    if (rackType != nullptr)
        rackType->loadStateFrom (preset);
    else if (filter != nullptr)
        filter->restorePluginStateFromValueTree (preset);
}

// Takes the same rack-then-plugin order as loading, so a replaced preset holds the kind of state
// that loadLibraryPreset() hands back. With neither object the tree is invalid, and
// replacePreset() reports a problem.
juce::ValueTree FilterPresetComponent::createPresetTree() const
{
    if (rackType != nullptr)
        return TrackPresets::createPresetTreeForRack (rackType.get());

    if (filter != nullptr)
        return TrackPresets::createPluginsPreset ({ filter.get() }).preset;

    return {};
}

void FilterPresetComponent::createNewPreset (PresetLibrary& library)
{
    // Stays false when there is no object or the helper reports no save, and then no bubble
    // appears.
    bool saved = false;

    if (rackType != nullptr)
        saved = TrackPresets::saveRackAsPreset (library, rackType.get(), rackType->name.get());
    else if (filter != nullptr)
        saved = TrackPresets::savePluginsAsPreset (library, { filter.get() });

    if (saved)
        showBubble (TRANS ("New preset added"), *saveButton);
}

void FilterPresetComponent::replacePreset (PresetLibrary& library, int itemID)
{
    if (! ApplicationServices::get().showOkCancelBox (TRANS ("Are you sure you want to modify this preset?"),
                                                      TRANS ("Once applied, this change can not be undone"),
                                                      TRANS ("OK"), TRANS ("Cancel")))
        return;

    auto existing = library.getState().getChild (PresetLibrary::getIndexForMenuItem (itemID));
    auto replacement = createPresetTree();

    // Reading a property of an invalid tree also gives false, so an index without a preset passes
    // this test and is caught by isValid() below.
    if ((bool) existing[builtInProperty])
    {
        showBubble (TRANS ("Can not change built in presets"), *saveButton);
    }
    else if (existing.isValid() && replacement.isValid())
    {
        // A ValueTree is a handle to shared data, so changing the existing preset through it needs
        // no step to put it back in the library. Saving is a separate step that has to follow the
        // change.
        PresetLibrary::replacePresetContent (existing, replacement);
        library.saveLibrary();
        showBubble (TRANS ("Existing preset changed"), *saveButton);
    }
    else
    {
        showBubble (TRANS ("There was a problem changing the existing preset"), *saveButton);
    }
}

void FilterPresetComponent::showBubble (const juce::String& text, juce::Component& button)
{
    ApplicationServices::get().showBubbleMessageAt (text, &button, {}, 0);
}

//==============================================================================
void FilterPresetComponent::buttonClicked (juce::Button* b)
{
    if (b == loadButton.get())          showLoadMenu();
    else if (b == saveButton.get())     showSaveMenu();
    else if (b == deleteButton.get())   showDeleteMenu();
}

void FilterPresetComponent::paint (juce::Graphics& g)
{
    // The label gets what lies left of the Load button, so its width follows from the positions
    // set in resized().
    const auto labelArea = getLocalBounds().withRight (loadButton->getX());
    g.setColour (textColour);
    g.setFont (getFontForRowHeight (getHeight()));
    g.drawFittedText (TRANS ("Preset"), labelArea.withTrimmedLeft (6), juce::Justification::centredLeft, 1);
}

void FilterPresetComponent::resized()
{
    // Buttons are placed from the right edge leftwards. At a width of 300 each is 69 wide, as
    // 69.99 is rounded down; Del starts at 229, Save at 160 and Load at 91, which leaves 91 pixels
    // for the label.
    const auto buttonWidth = (int) std::floor (getWidth() * 0.23333333);
    const auto buttonHeight = juce::jmax (0, getHeight() - 4);
    auto x = getWidth() - 2;

    for (auto* b : { deleteButton.get(), saveButton.get(), loadButton.get() })
    {
        x -= buttonWidth;
        b->setBounds (x, 2, buttonWidth, buttonHeight);
    }
}
