/*
 * Lays out the key list, a script editor below it, a script menu tree to its right and a row of
 * buttons, and carries out what the buttons ask. Which panes show and the script editor's share of
 * the height live in user settings: the setters store the value, update the components and call
 * resized(), which works out the layout afresh. A divider drag takes the same path through
 * dividerMoved. Loading, saving and the layouts are left to KeyMappingFiles, with errors logged
 * here. The key set itself belongs to the command manager, which is told to save it when the page
 * is destroyed.
 */
#include "KeySettingsPanel.h"
#include "ArrangeableTreeView.h"
#include "KeyMappingFiles.h"
#include "MacroKeyMappingEditorComponent.h"
#include "../ColourVariables.h"
#include "../StandardButton.h"
#include "../edit/Resizer.h"
#include "../macros/FervalineCommandManager.h"
#include "../macros/MacrosManager.h"
#include "../macros/ScriptEditor.h"
#include "../macros/ScriptTreeItem.h"
#include "../FramedComponent.h"
#include "../../misc/OpenWithSystemHandler.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace
{
    namespace GF = fervaline_engine::GlobalFunctions;

    // Loading and saving share this key, so each file chooser starts from the path last used by
    // either.
    constexpr const char* lastPathKind = "keymap";
    constexpr int margin = 6, buttonRowHeight = 30, buttonInset = 4, rowGap = 4, paneGap = 4, dividerHeight = 5;

    auto& services()    { return fervaline_engine::ApplicationServices::get(); }

    void showWarning (const juce::String& text)
    {
        fervaline_engine::ApplicationServices::Notice notice;
        notice.kind = fervaline_engine::ApplicationServices::Notice::Kind::warningBox;
        notice.title = TRANS ("Key Mappings");
        notice.text = text;
        notice.waitForUser = true;
        services().showNotice (notice);
    }

    // The tree's content and the open state of its items are stored under two separate settings.
    ArrangeableTreeView::Options createTreeOptions()
    {
        ArrangeableTreeView::Options options;
        options.title = TRANS ("Custom Script Menu Tree");
        options.message = TRANS ("Script List Empty") + "\r\n" + TRANS ("Drag scripts here to begin") + "...";
        options.settingName = KeySettingsPanel::customScriptTree.name;
        options.opennessSettingName = KeySettingsPanel::customScriptTreeOpenness.name;
        options.createRootItem = [] (const juce::ValueTree& root, juce::UndoManager& um)
        {
            return std::make_unique<ScriptTreeItem> (root, um);
        };
        return options;
    }
}

KeySettingsPanel::KeySettingsPanel (FervalineCommandManager& commandManager)
    : SettingsPanelComponent (pageName), commands (commandManager)
{
    // Has to exist before the script editor, which is built on a reference to it.
    keyEditor = std::make_unique<FervalineKeyMappingEditorComponent> (*commands.getKeyMappings());
    addAndMakeVisible (*keyEditor);

    // Added hidden, like the divider and the tree frame; the setters at the end of the constructor
    // decide what shows.
    scriptEditor = std::make_unique<ScriptEditor> (*keyEditor);
    addChildComponent (*scriptEditor);

    // The range is where the divider's top can go: one pixel above the editor's share.
    divider = std::make_unique<Resizer> (false, [this] (float p) { dividerMoved (p); },
                                         [this] { return juce::Range<int> (contentArea.getY() - 1, contentArea.getBottom() - 1); });
    addChildComponent (*divider);

    struct ButtonText { const char* text; const char* suffix; const char* tooltip; };
    // The order has to match the button indices, because buttonClicked and the setters find a
    // button by its position.
    const ButtonText buttonTexts[] = {
        { "Reset to Defaults",       "<p>", "Restores all the default key-mappings" },
        { "View as HTML",            "...", "Shows a HTML version of this list (for printing)" },
        { "Save Key-Mappings",       "...", "Saves the key-mappings to a file" },
        { "Load Key-Mappings",       "...", "Reloads some previously-saved key-mappings from a file" },
        { "Show Script Editor",      "",    "Shows or hides the macro script editor" },
        { "Show Script Tree Editor", "",    "Shows or hides the custom script menu editor" },
    };

    for (auto& b : buttonTexts)
    {
        // The suffix is joined on after translation, so the lookup uses the plain text: "Save
        // Key-Mappings" is translated, then "..." follows.
        auto* button = buttons.add (new StandardButton (TRANS (b.text) + b.suffix, StandardButton::glowButton,
                                                        TRANS (b.tooltip)));
        button->addListener (this);
        addAndMakeVisible (button);
    }

    treeView = std::make_unique<ArrangeableTreeView> (createTreeOptions());
    // A transparent colour keeps the tree from painting a background behind selected items.
    treeView->getTreeView().setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    treeFrame = std::make_unique<FramedComponent>();
    treeFrame->setContentComponent (treeView.get(), 6, false);
    addChildComponent (*treeFrame);

    // A ValueTree is a reference to shared data, so edits made in this tree are seen by the macro
    // manager without another call.
    juce::SharedResourcePointer<MacrosManager>()->setCustomMenuTree (treeView->getStateTree());

    // These come after all the components are made, since each setter ends in resized(), which
    // uses the key editor, the buttons, the divider and the tree frame.
    setScriptEditorShown (GF::getUserSetting (scriptEditorVisible));
    setScriptTreeEditorShown (GF::getUserSetting (scriptTreeEditorVisible));
    applyColours();
}

KeySettingsPanel::~KeySettingsPanel()
{
    // Changes made through the list, a reset or a loaded file are handed over for saving here,
    // when the page closes.
    commands.saveKeyMappings();

    // The macro manager shares the state tree, so the script menu keeps it after the page goes.
    scriptEditor = nullptr;
    // The frame was given a plain pointer to the tree view, so it goes first; in the same way the
    // script editor went before the key editor it refers to.
    treeFrame = nullptr;
    treeView = nullptr;
    keyEditor = nullptr;
}

juce::String KeySettingsPanel::getHelpText()
{
    return getHelpHeading (getName()) + "\r\n" + TRANS ("This page lets you view and edit the shortcut key-mappings.");
}

juce::Component& KeySettingsPanel::getTreeFrame() noexcept     { return *treeFrame; }
juce::Component& KeySettingsPanel::getDivider() noexcept       { return *divider; }
// The index has to be that of an existing button, as OwnedArray returns null outside its range and
// the result is dereferenced.
juce::Button& KeySettingsPanel::getButton (ButtonIndex index) noexcept    { return *buttons[index]; }

//==============================================================================
bool KeySettingsPanel::resetKeys (ResetChoice choice)
{
    // The question covers every choice, and false means only that the user declined. A layout that
    // fails to apply is logged and still returns true.
    if (! services().showOkCancelBox (TRANS ("Set All Key Mappings"),
                                      TRANS ("This will overwrite all current key-mappings - are you sure you want to do this?"),
                                      TRANS ("Overwrite"), TRANS ("Cancel")))
        return false;

    auto& keys = *commands.getKeyMappings();

    switch (choice)
    {
        case restoreDefaults:   keys.resetToDefaultMappings(); break;
        case clearAll:          keys.clearAllKeyPresses(); break;
        case useLayout1:
        case useLayout2:
        case useLayout3:
            // The layout choices have to be consecutive for this sum: useLayout2 gives 1 + 1 = 2,
            // the number getLayoutText expects.
            if (auto result = KeyMappingFiles::applyLayout (commands, choice - useLayout1 + 1); result.failed())
                fervaline_engine::logError (result.getErrorMessage());
            break;
        default: break;
    }

    return true;
}

// The item ids are the ResetChoice values themselves, so a menu result can be cast straight back.
juce::PopupMenu KeySettingsPanel::createResetMenu()
{
    juce::PopupMenu menu;
    menu.addItem (restoreDefaults, TRANS ("Restore default Fervaline key mappings"));
    menu.addItem (clearAll, TRANS ("Clear all mappings"));
    menu.addItem (useLayout1, TRANS ("Use alternative Fervaline key-mappings"));
    menu.addItem (useLayout2, TRANS ("Alternative layout 2"));
    menu.addItem (useLayout3, TRANS ("Alternative layout 3"));
    return menu;
}

void KeySettingsPanel::showResetMenu()
{
    // The range check drops a result that is no choice, such as the 0 a dismissed JUCE menu gives,
    // before the cast.
    if (auto chosen = services().showMenu (createResetMenu()); chosen >= restoreDefaults && chosen <= useLayout3)
        resetKeys ((ResetChoice) chosen);
}

void KeySettingsPanel::viewAsHtml()
{
    auto file = commands.exportShortcutList();

    if (file.existsAsFile())
        openWithSystemHandler (file);
}

void KeySettingsPanel::saveKeyMappings (bool everyKey)
{
    auto chosen = services().browseForFile (TRANS ("Select a key-mappings file to save") + "...",
                                            GF::getLastPath (lastPathKind), "*" + juce::String (KeyMappingFiles::fileExtension), true);

    if (chosen == juce::File())
        return;

    // The extension is settled before the overwrite question, so the question is about the file
    // really written: "mine.xml" becomes "mine.fervalinekeys".
    auto file = chosen.withFileExtension (KeyMappingFiles::fileExtension);
    // Stored before the question, so the path is remembered even when the user then declines to
    // overwrite.
    GF::setLastPath (file, lastPathKind);

    // The box appears only for an existing file, because && stops at the first false operand.
    if (file.exists()
         && ! services().showOkCancelBox (TRANS ("Key Mappings"),
                                          TRANS ("The file you've chosen already exists - are you sure you want to overwrite it?"),
                                          TRANS ("Overwrite"), TRANS ("Cancel")))
        return;

    // The log gets the path and the exact reason, the user a general message.
    if (auto result = KeyMappingFiles::save (commands, file, everyKey); result.failed())
    {
        fervaline_engine::logError ("Couldn't write the key mappings to " + file.getFullPathName() + ": " + result.getErrorMessage());
        showWarning (TRANS ("There was an error trying to write to this file.."));
    }
}

void KeySettingsPanel::loadKeyMappings()
{
    auto file = services().browseForFile (TRANS ("Select a key mappings file to load") + "...",
                                          GF::getLastPath (lastPathKind), "*" + juce::String (KeyMappingFiles::fileExtension), false);

    if (file == juce::File())
        return;

    // Remembered before loading, so a file that turns out unreadable still sets where the next
    // chooser starts.
    GF::setLastPath (file, lastPathKind);

    if (auto result = KeyMappingFiles::load (commands, file); result.failed())
    {
        fervaline_engine::logError ("Couldn't load key mappings: " + result.getErrorMessage());
        showWarning (TRANS ("There was an error trying to load this file.."));
    }
}

//==============================================================================
bool KeySettingsPanel::isScriptEditorShown() const        { return scriptEditor->isVisible(); }
// Visibility is the only record of the pane's state while the page is open; the setting is read
// just once, in the constructor.
bool KeySettingsPanel::isScriptTreeEditorShown() const    { return treeFrame->isVisible(); }

// Also run by the constructor with the stored value, so it has to work when nothing changes.
void KeySettingsPanel::setScriptEditorShown (bool shouldBeShown)
{
    GF::setUserSetting (scriptEditorVisible, shouldBeShown);
    scriptEditor->setVisible (shouldBeShown);
    divider->setVisible (shouldBeShown);
    // A notification would count as a click, and buttonClicked would then switch the pane back.
    buttons[scriptEditorButtonIndex]->setToggleState (shouldBeShown, juce::dontSendNotification);
    buttons[scriptEditorButtonIndex]->setHighlighted (shouldBeShown);
    resized();
}

// The final resized() is needed because the tree changes the width of the whole page, not just its
// own pane.
void KeySettingsPanel::setScriptTreeEditorShown (bool shouldBeShown)
{
    GF::setUserSetting (scriptTreeEditorVisible, shouldBeShown);
    treeFrame->setVisible (shouldBeShown);
    buttons[treeEditorButtonIndex]->setToggleState (shouldBeShown, juce::dontSendNotification);
    buttons[treeEditorButtonIndex]->setHighlighted (shouldBeShown);
    resized();
}

// Limited on reading as well as on storing, so a value from the settings that is out of range
// cannot squeeze out either pane.
float KeySettingsPanel::getScriptEditorProportion()
{
    return juce::jlimit (minScriptEditorHeight, maxScriptEditorHeight,
                         (float) (double) GF::getUserSetting (scriptEditorHeight));
}

// The divider is not moved here: resized() reads the stored share back and places it, so it stops
// at the limits even if the mouse goes on.
void KeySettingsPanel::dividerMoved (float proportion)
{
    GF::setUserSetting (scriptEditorHeight, juce::jlimit (minScriptEditorHeight, maxScriptEditorHeight, proportion));
    resized();
}

//==============================================================================
void KeySettingsPanel::resized()
{
    auto area = getLocalBounds().reduced (margin);
    // The page keeps to the left and stops growing at a fixed width, a different one while the
    // tree shows.
    area = area.removeFromLeft (juce::jmin (area.getWidth(), isScriptTreeEditorShown() ? contentWidthWithTree : contentWidth));

    auto row = area.removeFromBottom (buttonRowHeight).reduced (0, buttonInset);
    area.removeFromBottom (rowGap);

    // Six equal buttons of at most 150 pixels: with 600 to share each gets 100, and from 900 on
    // each gets 150. The division drops any remainder, leaving it free at the right.
    const int buttonWidth = juce::jmin (150, juce::jmin (row.getWidth(), contentWidth) / 6);

    for (auto* button : buttons)
        button->setBounds (row.removeFromLeft (buttonWidth));

    // The gap comes out of the tree's own width, so the key list loses exactly treeWidth.
    if (isScriptTreeEditorShown())
        treeFrame->setBounds (area.removeFromRight (treeWidth).withTrimmedLeft (paneGap));

    // Kept before the script editor takes its part, because the divider's range has to span the
    // full height shared by list and editor.
    contentArea = area;

    if (isScriptEditorShown())
    {
        // With a share of 0.5 and an area from 0 to 400, the editor's part starts at 200 and the
        // editor, below the gap, at 204. The divider then covers 199 to 204, one pixel above the
        // part, which is why its range is shifted by -1.
        auto editorArea = area.removeFromBottom (juce::roundToInt (getScriptEditorProportion() * (float) area.getHeight()));
        scriptEditor->setBounds (editorArea.withTrimmedTop (paneGap));
        divider->setBounds (area.getX(), scriptEditor->getY() - dividerHeight, area.getWidth(), dividerHeight);
        // Moves the list's bottom from 200 to 199 in that example, so that it does not run under
        // the divider.
        area.setBottom (divider->getY());
    }

    keyEditor->setBounds (area);
}

// The colours are set on the components explicitly, so a new look reaches them only by setting
// them again.
void KeySettingsPanel::lookAndFeelChanged()
{
    applyColours();
}

void KeySettingsPanel::applyColours()
{
    // The background is set twice, on the key editor and on the tree view inside it, so that both
    // match.
    keyEditor->setColour (juce::TreeView::backgroundColourId, containerBackground);
    keyEditor->getTreeView().setColour (juce::TreeView::backgroundColourId, containerBackground);
    keyEditor->setColour (juce::Label::textColourId, textColour);
    repaint();
}

void KeySettingsPanel::buttonClicked (juce::Button* button)
{
    // A button that is not a StandardButton casts to null, which is not in the array, so indexOf
    // gives -1 and the default case ignores it.
    switch (buttons.indexOf (dynamic_cast<StandardButton*> (button)))
    {
        case resetButtonIndex:          showResetMenu(); break;
        case htmlButtonIndex:           viewAsHtml(); break;
        // Shift is read at the moment of the click: held down, the file gets every key, otherwise
        // only the differences from the defaults.
        case saveButtonIndex:           saveKeyMappings (juce::ModifierKeys::getCurrentModifiers().isShiftDown()); break;
        case loadButtonIndex:           loadKeyMappings(); break;
        // Switches on what is visible now, not on the button's toggle state, which the setter
        // brings into line afterwards.
        case scriptEditorButtonIndex:   setScriptEditorShown (! isScriptEditorShown()); break;
        case treeEditorButtonIndex:     setScriptTreeEditorShown (! isScriptTreeEditorShown()); break;
        default:                        break;
    }
}
