#include "MacroKeyMappingEditorComponent.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeel.h"

//==============================================================================
class MacroKeyMappingEditorComponent::MappingItem  : public juce::TreeViewItem
{
public:
    MappingItem (MacroKeyMappingEditorComponent& e, juce::CommandID id)  : owner (e), commandID (id) {}

    juce::String getUniqueName() const override             { return juce::String (commandID) + "_id"; }
    bool mightContainSubItems() override                    { return false; }
    int getItemHeight() const override                      { return 20; }
    void itemSelectionChanged (bool) override               { owner.sendChangeMessage(); }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        if (isSelected())
            g.fillAll (mediaListHighlight);

        g.setColour (textColour);
        g.setFont ((float) height * 0.7f);
        g.drawFittedText (TRANS (owner.mappings.getCommandManager().getNameOfCommand (commandID)),
                          4, 0, juce::jmax (40, width - 4), height, juce::Justification::centredLeft, 1);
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
        g.setFont (juce::Font ((float) height * 0.7f, juce::Font::bold));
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
    : mappings (set)
{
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
    tree.setBounds (getLocalBounds());
}

void MacroKeyMappingEditorComponent::parentHierarchyChanged()
{
    root->rebuild();
}
