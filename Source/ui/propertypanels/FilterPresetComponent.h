#pragma once

#include "LabeledPropertyComp.h"

class PluginPresetFileList;
class PluginPresetTarget;
class PresetLibrary;
class StandardButton;

namespace fervaline_engine
{
    class AudioFilter;
    class RackFilterType;
    class VSTPlugin;
}

//==============================================================================
/**
    The "Preset" row of plug-in and rack panels: "Load", "Save" and "Del" menus over the shared
    preset library's presets of the selected plug-in or rack type (built-in ones load but are
    never changed or deleted); for VST and Audio Unit modules also their own preset files, and for
    racks the import and export of rack files (RackFiles).

    The row works on the first selected object: a rack type, else a plug-in. It holds counted
    references to them, and itself while a menu runs, so that a panel rebuilt meanwhile leaves
    nothing dangling. Menus, choosers and questions go through ApplicationServices. Message thread.
*/
class FilterPresetComponent  : public LabeledPropertyComp,
                               private juce::Button::Listener
{
public:
    FilterPresetComponent (const fervaline_engine::SelectableList& selection, const juce::String& title, bool showFileOptions);
    ~FilterPresetComponent() override;

    /** The menus' fixed item IDs; library presets take PresetLibrary::getMenuItemIDFor (their
        index in the library), module preset files PluginPresetFileList's range. */
    enum ItemID
    {
        noPresetsID = 1,
        createNewPresetID = 9999,
        bankFileID = 10000,         // Load: "Load from an fxb/fxp file"; Save: "Save a bank file"
        programFileID = 10001,
        rackFileID = 10002,         // Load: "Import"; Save: "Export"
        auPresetFileID = 10003
    };

    /** The library's key for the row's presets: a hosted plug-in's uid text, "rack", or the
        plug-in's type; empty without either. */
    juce::String getPresetTypeName() const;

    const juce::String& getTitle() const noexcept           { return title; }

    virtual void showLoadMenu();
    virtual void showSaveMenu();
    virtual void showDeleteMenu();

    /** The menus as the buttons show them; hasChoices is false when the row shows a bubble (Load)
        or creates a preset at once (Save) instead. The file list is made for the Load menu of a
        module with file options. */
    juce::PopupMenu createLoadMenu (std::unique_ptr<PluginPresetFileList>& files, bool& hasChoices) const;
    juce::PopupMenu createSaveMenu (bool& hasChoices) const;

    StandardButton& getLoadButton() const noexcept          { return *loadButton; }
    StandardButton& getSaveButton() const noexcept          { return *saveButton; }
    StandardButton& getDeleteButton() const noexcept        { return *deleteButton; }

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    //==============================================================================
    std::unique_ptr<StandardButton> loadButton, saveButton, deleteButton;
    juce::ReferenceCountedObjectPtr<fervaline_engine::AudioFilter> filter;
    juce::ReferenceCountedObjectPtr<fervaline_engine::RackFilterType> rackType;
    juce::String title;
    bool showFileOptions = false;

    void buttonClicked (juce::Button*) override;

    fervaline_engine::VSTPlugin* getHostedPlugin() const;
    std::unique_ptr<PluginPresetTarget> getFileTarget() const;
    void loadLibraryPreset (PresetLibrary&, int itemID);
    void createNewPreset (PresetLibrary&);
    void replacePreset (PresetLibrary&, int itemID);
    juce::ValueTree createPresetTree() const;
    void showBubble (const juce::String& text, juce::Component& button);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPresetComponent)
};
