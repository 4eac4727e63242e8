#include "MacroKeyMappingEditorComponent.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"
#include "../LookAndFeelInstances.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

//==============================================================================
class MacroKeyMappingEditorComponent::ChangeKeyButton  : public juce::Button
{
public:
    ChangeKeyButton (MacroKeyMappingEditorComponent& e, juce::CommandID id, const juce::String& keyName, int index)
        : juce::Button (keyName), owner (e), commandID (id), keyIndex (index)
    {
        setWantsKeyboardFocus (false);
        setTriggeredOnMouseDown (keyIndex >= 0);
        setTooltip (keyIndex < 0 ? TRANS ("Adds a new key-mapping") : TRANS ("Click to change this key-mapping"));
    }

    /** The width for a row's button height: square for the add button, else fitted to the key. */
    int getWidthForHeight (int h) const
    {
        if (keyIndex < 0)
            return h;

        juce::Font font ((float) h * 0.6f);
        return juce::jlimit (h * 4, h * 8, 6 + font.getStringWidth (getName()));
    }

    void paintButton (juce::Graphics& g, bool over, bool down) override
    {
        getLookAndFeel().drawKeymapChangeButton (g, getWidth(), getHeight(), *this,
                                                 keyIndex >= 0 ? getName() : juce::String());
        juce::ignoreUnused (over, down);
    }

    void clicked() override
    {
        if (keyIndex < 0)
        {
            startKeyEntry();
            return;
        }

        juce::PopupMenu menu;
        menu.addItem (1, TRANS ("Change this key-mapping"));
        menu.addSeparator();
        menu.addItem (2, TRANS ("Remove this key-mapping"));

        const int choice = fervaline_engine::ApplicationServices::get().showMenu (menu);

        if (choice == 1)
            startKeyEntry();
        else if (choice == 2)
            owner.mappings.removeKeyPress (commandID, keyIndex);
    }

    /** Opens the window that waits for the new key. */
    void startKeyEntry();

    class KeyEntryWindow;

    MacroKeyMappingEditorComponent& owner;
    const juce::CommandID commandID;
    const int keyIndex;
    std::unique_ptr<KeyEntryWindow> keyEntryWindow;
};

//==============================================================================
class MacroKeyMappingEditorComponent::ChangeKeyButton::KeyEntryWindow  : public juce::AlertWindow
{
public:
    explicit KeyEntryWindow (MacroKeyMappingEditorComponent& e, juce::CommandID id)
        : juce::AlertWindow (TRANS ("New key-mapping"), TRANS ("Please press a key combination now..."),
                             juce::MessageBoxIconType::NoIcon),
          owner (e), commandID (id)
    {
        addButton (TRANS ("OK"), 1);
        addButton (TRANS ("Cancel"), 0);

        for (auto* child : getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child))
                b->setWantsKeyboardFocus (false);

        setWantsKeyboardFocus (true);
        grabKeyboardFocus();
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        lastPress = key;
        setMessage (owner.getKeyEntryMessage (commandID, key));
        return true;
    }

    bool keyStateChanged (bool) override    { return true; }

    MacroKeyMappingEditorComponent& owner;
    const juce::CommandID commandID;
    juce::KeyPress lastPress;
};

void MacroKeyMappingEditorComponent::ChangeKeyButton::startKeyEntry()
{
    keyEntryWindow = std::make_unique<KeyEntryWindow> (owner, commandID);

    juce::Component::SafePointer<ChangeKeyButton> self (this);
    keyEntryWindow->enterModalState (true, juce::ModalCallbackFunction::create ([self] (int result)
    {
        if (self == nullptr || self->keyEntryWindow == nullptr)
            return;

        const auto key = self->keyEntryWindow->lastPress;
        self->keyEntryWindow->setVisible (false);

        if (result != 0)
            self->owner.setNewKey (self->commandID, self->keyIndex, key);

        // The row may already be rebuilt away: the window goes on a later turn.
        std::shared_ptr<KeyEntryWindow> window (std::move (self->keyEntryWindow));
        juce::MessageManager::callAsync ([window] {});
    }), false);
}

//==============================================================================
/** A command row: its name, a button for each of its first three keys and one to add a key. */
class MacroKeyMappingEditorComponent::ItemComponent  : public juce::Component
{
public:
    ItemComponent (MacroKeyMappingEditorComponent& e, juce::TreeViewItem& row, juce::CommandID id)
        : owner (e), item (row), commandID (id)
    {
        setName (owner.getCommandName (commandID));     // names the row for accessibility and tests
        setInterceptsMouseClicks (false, true);
        const bool readOnly = owner.isCommandReadOnly (commandID);
        const auto keys = owner.mappings.getKeyPressesAssignedToCommand (commandID);

        for (int i = 0; i < juce::jmin (maxKeys, keys.size()); ++i)
            addKeyButton (owner.getDescriptionForKeyPress (keys.getReference (i)), i, readOnly);

        addKeyButton ({}, -1, readOnly);
        buttons.getLast()->setVisible (keys.size() < maxKeys);
    }

    static constexpr int maxKeys = 3;

    void paint (juce::Graphics& g) override
    {
        if (item.isSelected())
            g.fillAll (mediaListHighlight);

        const int right = buttons.isEmpty() ? getWidth() : firstButtonX();
        g.setColour (textColour);
        g.setFont ((float) getHeight() * 0.7f * getFontScale());
        g.drawFittedText (owner.getCommandName (commandID), 4, 0, juce::jmax (40, right - 5), getHeight(),
                          juce::Justification::centredLeft, 1);
    }

    void resized() override
    {
        int x = getWidth() - 4;
        const int h = getHeight() - 2;

        for (int i = buttons.size(); --i >= 0;)
        {
            auto* b = buttons.getUnchecked (i);

            if (! b->isVisible())
                continue;

            const int w = b->getWidthForHeight (h);
            b->setBounds (x - w, 1, w, h);
            x -= w + 5;
        }
    }

    juce::OwnedArray<ChangeKeyButton> buttons;

private:
    MacroKeyMappingEditorComponent& owner;
    juce::TreeViewItem& item;
    const juce::CommandID commandID;

    void addKeyButton (const juce::String& name, int index, bool readOnly)
    {
        auto* b = buttons.add (new ChangeKeyButton (owner, commandID, name, index));
        b->setEnabled (! readOnly);
        addAndMakeVisible (b);
    }

    int firstButtonX() const
    {
        int x = getWidth();

        for (auto* b : buttons)
            if (b->isVisible())
                x = juce::jmin (x, b->getX());

        return x;
    }

    static float getFontScale()     { return LookAndFeelInstances::getBuiltInTypefaceScale(); }
};

//==============================================================================
class MacroKeyMappingEditorComponent::MappingItem  : public juce::TreeViewItem
{
public:
    MappingItem (MacroKeyMappingEditorComponent& e, juce::CommandID id)  : owner (e), commandID (id) {}

    juce::String getUniqueName() const override             { return juce::String (commandID) + "_id"; }
    bool mightContainSubItems() override                    { return false; }
    int getItemHeight() const override                      { return 20; }
    void itemSelectionChanged (bool) override               { owner.sendChangeMessage(); }

    std::unique_ptr<juce::Component> createItemComponent() override
    {
        return std::make_unique<ItemComponent> (owner, *this, commandID);
    }

    juce::var getDragSourceDescription() override
    {
        auto list = new CommandIDDragList();
        list->commandIDs.add (commandID);
        return juce::var (list);
    }

    MacroKeyMappingEditorComponent& owner;
    const juce::CommandID commandID;
};

//==============================================================================
class MacroKeyMappingEditorComponent::CategoryItem  : public juce::TreeViewItem
{
public:
    CategoryItem (MacroKeyMappingEditorComponent& e, const juce::String& name)  : owner (e), categoryName (name) {}

    juce::String getUniqueName() const override             { return categoryName + "_cat"; }
    bool mightContainSubItems() override                    { return true; }
    int getItemHeight() const override                      { return 22; }
    void itemSelectionChanged (bool) override               { owner.sendChangeMessage(); }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        if (isSelected())
            g.fillAll (mediaListHighlight);

        g.setColour (textColour);
        g.setFont (juce::Font ((float) height * 0.7f * LookAndFeelInstances::getBuiltInTypefaceScale(), juce::Font::bold));
        g.drawText (TRANS (categoryName), 2, 0, width - 2, height, juce::Justification::centredLeft, true);
    }

    void itemOpennessChanged (bool isNowOpen) override
    {
        if (isNowOpen)
        {
            if (getNumSubItems() == 0)
                for (auto id : owner.mappings.getCommandManager().getCommandsInCategory (categoryName))
                    if (owner.shouldCommandBeIncluded (id))
                        addSubItem (new MappingItem (owner, id));
        }
        else
        {
            clearSubItems();
        }
    }

    MacroKeyMappingEditorComponent& owner;
    const juce::String categoryName;
};

//==============================================================================
class MacroKeyMappingEditorComponent::TopLevelItem  : public juce::TreeViewItem,
                                                      private juce::ChangeListener
{
public:
    explicit TopLevelItem (MacroKeyMappingEditorComponent& e)  : owner (e)
    {
        setLinesDrawnForSubItems (false);
        owner.mappings.addChangeListener (this);
    }

    ~TopLevelItem() override
    {
        owner.mappings.removeChangeListener (this);
    }

    juce::String getUniqueName() const override             { return "keys"; }
    bool mightContainSubItems() override                    { return true; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override     { rebuild(); }

    void rebuild()
    {
        const auto openness = owner.tree.getOpennessState (true);
        clearSubItems();

        auto& commands = owner.mappings.getCommandManager();

        for (auto& category : commands.getCommandCategories())
        {
            int count = 0;

            for (auto id : commands.getCommandsInCategory (category))
                count += owner.shouldCommandBeIncluded (id) ? 1 : 0;

            if (count > 0)
                addSubItem (new CategoryItem (owner, category));
        }

        if (openness != nullptr)
            owner.tree.restoreOpennessState (*openness, true);
    }

private:
    MacroKeyMappingEditorComponent& owner;
};

//==============================================================================
MacroKeyMappingEditorComponent::MacroKeyMappingEditorComponent (juce::KeyPressMappingSet& set)
    : mappings (set),
      resetButton (TRANS ("reset to defaults"))
{
    addChildComponent (resetButton);     // the keys page has a reset of its own

    root = std::make_unique<TopLevelItem> (*this);

    tree.setColour (juce::TreeView::backgroundColourId, containerBackground);
    tree.setColour (juce::TreeView::linesColourId, textColourDim);
    tree.setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    tree.setRootItemVisible (false);
    tree.setDefaultOpenness (true);
    tree.setRootItem (root.get());
    tree.setIndentSize (12);
    addAndMakeVisible (tree);

    root->rebuild();
}

MacroKeyMappingEditorComponent::~MacroKeyMappingEditorComponent()
{
    tree.setRootItem (nullptr);
}

bool MacroKeyMappingEditorComponent::shouldCommandBeIncluded (juce::CommandID id)
{
    auto* info = mappings.getCommandManager().getCommandForID (id);
    return info != nullptr && (info->flags & juce::ApplicationCommandInfo::hiddenFromKeyEditor) == 0;
}

bool MacroKeyMappingEditorComponent::isCommandReadOnly (juce::CommandID id)
{
    auto* info = mappings.getCommandManager().getCommandForID (id);
    return info != nullptr && (info->flags & juce::ApplicationCommandInfo::readOnlyInKeyEditor) != 0;
}

juce::String MacroKeyMappingEditorComponent::getDescriptionForKeyPress (const juce::KeyPress& key)
{
    return key.getTextDescription();
}

int MacroKeyMappingEditorComponent::getSelectedCommandID() const
{
    if (auto* item = dynamic_cast<MappingItem*> (tree.getSelectedItem (0)))
        return item->commandID;

    return -1;
}

juce::TreeViewItem* MacroKeyMappingEditorComponent::findMappingItem (juce::TreeViewItem* item, juce::CommandID id)
{
    if (item == nullptr)
        return nullptr;

    if (auto* mapping = dynamic_cast<MappingItem*> (item); mapping != nullptr && mapping->commandID == id)
        return item;

    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto* found = findMappingItem (item->getSubItem (i), id))
            return found;

    return nullptr;
}

void MacroKeyMappingEditorComponent::resized()
{
    if (resetButton.isVisible())
    {
        resetButton.changeWidthToFitText (20);
        resetButton.setTopRightPosition (getWidth() - 8, getHeight() - 22);
        tree.setBounds (0, 0, getWidth(), getHeight() - 28);
    }
    else
    {
        tree.setBounds (getLocalBounds());
    }
}

void MacroKeyMappingEditorComponent::parentHierarchyChanged()
{
    root->rebuild();
}

void MacroKeyMappingEditorComponent::rebuild()
{
    root->rebuild();
}

juce::String MacroKeyMappingEditorComponent::getCommandName (juce::CommandID id) const
{
    return TRANS (mappings.getCommandManager().getNameOfCommand (id));
}

juce::String MacroKeyMappingEditorComponent::getKeyEntryMessage (juce::CommandID id, const juce::KeyPress& key)
{
    auto message = TRANS ("Key") + ": " + getDescriptionForKeyPress (key);

    if (auto other = findOtherCommandUsingKey (id, key); other != 0)
        message << "\n\n(" << TRANS ("Currently assigned to \"CMDN\"").replace ("CMDN", getCommandName (other)) << ")";

    return message;
}

juce::CommandID MacroKeyMappingEditorComponent::findOtherCommandUsingKey (juce::CommandID id, const juce::KeyPress& key) const
{
    const auto other = mappings.findCommandForKeyPress (key);
    return other != id ? other : 0;
}

void MacroKeyMappingEditorComponent::setNewKey (juce::CommandID id, int keyIndex, const juce::KeyPress& key)
{
    if (! key.isValid())
        return;

    const auto other = findOtherCommandUsingKey (id, key);

    if (other == 0)
    {
        assignKey (id, keyIndex, key);
        return;
    }

    const auto message = TRANS ("This key is already assigned to the command \"CMDN\"").replace ("CMDN", getCommandName (other))
                           + "\n\n" + TRANS ("Do you want to re-assign it to this new command instead?");

    // Asked on a later turn: the key entry window closes first.
    juce::WeakReference<MacroKeyMappingEditorComponent> self (this);
    juce::MessageManager::callAsync ([self, id, keyIndex, key, message]
    {
        if (self != nullptr
             && fervaline_engine::ApplicationServices::get().showOkCancelBox (TRANS ("Change key-mapping"), message,
                                                                             TRANS ("Re-assign"), TRANS ("Cancel")))
            self->assignKey (id, keyIndex, key);
    });
}

void MacroKeyMappingEditorComponent::assignKey (juce::CommandID id, int keyIndex, const juce::KeyPress& key)
{
    mappings.removeKeyPress (key);

    if (keyIndex >= 0)
    {
        mappings.removeKeyPress (id, keyIndex);
    }

    mappings.addKeyPress (id, key, keyIndex);
}

//==============================================================================
FervalineKeyMappingEditorComponent::FervalineKeyMappingEditorComponent (juce::KeyPressMappingSet& set)
    : MacroKeyMappingEditorComponent (set)
{
    rebuild();      // the base built its rows before these rules were there
}

bool FervalineKeyMappingEditorComponent::shouldCommandBeIncluded (juce::CommandID id)
{
    constexpr juce::CommandID pageBack = (juce::CommandID) 0x62e72968, pageForward = 0x3c5aeb6a;
    return id != pageBack && id != pageForward;
}

bool FervalineKeyMappingEditorComponent::isCommandReadOnly (juce::CommandID id)
{
    for (auto fixed : { 0x18242u, 0x2eaf75u, 0x6581e93u, 0x8268b050u, 0xb06685abu })
        if (id == (juce::CommandID) fixed)
            return true;

    return false;
}

juce::String FervalineKeyMappingEditorComponent::getDescriptionForKeyPress (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();

    if (code == 0x123001 || code == 0x123002)
        return "MCU " + TRANS ("User Switch") + (code == 0x123001 ? " A" : " B");

    if (code >= 0x123003 && code <= 0x123009)
        return "AlphaTrack F" + juce::String (code - 0x123002);

    if (code == 0x123010)
        return "AlphaTrack F8";

    if (code == 0x123011)
        return "AlphaTrack " + TRANS ("Footswitch");

    return TRANS (key.getTextDescription());
}
