#pragma once

#include "SettingsPanelComponent.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

class ArrangeableTreeView;
class FervalineCommandManager;
class FervalineKeyMappingEditorComponent;
class FramedComponent;
class Resizer;
class ScriptEditor;
class StandardButton;

//==============================================================================
/**
    The settings page "Keyboard Shortcuts": the key-mapping editor of the command manager's key
    set, with the script editor below it and the custom script menu tree at its right, each
    shown on demand. Its buttons reset the keys (to the defaults, to nothing or to a built-in
    layout, after a question), save and load ".fervalinekeys" files (KeyMappingFiles) and show
    the keys as an HTML list.

    The custom script menu tree is the macro manager's custom menu while the page lives. When
    the page goes, the command manager stores the key changes.

    Owned by the SettingsPanel. Message thread only.
*/
class KeySettingsPanel  : public SettingsPanelComponent,
                          private juce::Button::Listener
{
public:
    explicit KeySettingsPanel (FervalineCommandManager&);
    ~KeySettingsPanel() override;

    static constexpr const char* pageName = "Keyboard Shortcuts";

    /** The page's user settings. */
    static inline const fervaline_engine::UserSetting scriptEditorVisible { "scriptEditorVisible", false };
    static inline const fervaline_engine::UserSetting scriptTreeEditorVisible { "scriptTreeEditorVisible", false };
    static inline const fervaline_engine::UserSetting scriptEditorHeight { "scriptEditorHeight", 0.2 };
    static inline const fervaline_engine::UserSetting customScriptTree { "customScriptTree", juce::var() };
    static inline const fervaline_engine::UserSetting customScriptTreeOpenness { "customScriptTreeOpenness", juce::var() };

    /** The reset menu's items, in their order (1 to 5). */
    enum ResetChoice
    {
        restoreDefaults = 1,
        clearAll,
        useLayout1,
        useLayout2,
        useLayout3
    };

    static constexpr float minScriptEditorHeight = 0.1f, maxScriptEditorHeight = 0.8f;
    static constexpr int contentWidth = 800, contentWidthWithTree = 1100, treeWidth = 300;

    //==============================================================================
    juce::String getHelpText() override;

    /** Asks, then resets the keys as the reset menu's item says; false when cancelled. */
    bool resetKeys (ResetChoice);

    /** The reset menu's five items, with the ResetChoice numbers as item IDs. */
    static juce::PopupMenu createResetMenu();

    /** Shows the reset menu; the chosen item is carried out after the question. */
    void showResetMenu();

    /** Asks for a file and writes the keys to it (every key when everyKey, else the
        differences); asks before overwriting. */
    void saveKeyMappings (bool everyKey);
    void loadKeyMappings();
    void viewAsHtml();

    void setScriptEditorShown (bool);
    void setScriptTreeEditorShown (bool);
    bool isScriptEditorShown() const;
    bool isScriptTreeEditorShown() const;

    /** The script editor's share of the content height, as stored and kept in range. */
    static float getScriptEditorProportion();

    //==============================================================================
    FervalineKeyMappingEditorComponent& getKeyEditor() noexcept     { return *keyEditor; }
    ScriptEditor& getScriptEditor() noexcept                        { return *scriptEditor; }
    ArrangeableTreeView& getTreeView() noexcept                     { return *treeView; }
    juce::Component& getTreeFrame() noexcept;
    juce::Component& getDivider() noexcept;

    enum ButtonIndex { resetButtonIndex, htmlButtonIndex, saveButtonIndex, loadButtonIndex,
                       scriptEditorButtonIndex, treeEditorButtonIndex, numButtons };
    juce::Button& getButton (ButtonIndex) noexcept;

    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    //==============================================================================
    FervalineCommandManager& commands;
    std::unique_ptr<FervalineKeyMappingEditorComponent> keyEditor;
    std::unique_ptr<ScriptEditor> scriptEditor;
    std::unique_ptr<Resizer> divider;
    juce::OwnedArray<StandardButton> buttons;
    std::unique_ptr<ArrangeableTreeView> treeView;
    std::unique_ptr<FramedComponent> treeFrame;
    juce::Rectangle<int> contentArea;

    void buttonClicked (juce::Button*) override;
    void dividerMoved (float proportion);
    void applyColours();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeySettingsPanel)
};
