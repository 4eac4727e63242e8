#pragma once

#include "../StandardButton.h"

//==============================================================================
/**
    A grid of menu buttons under the title "MENU": two columns and eight rows below the title
    row. A pressed button's name is broadcast as an action message; names ending in "<p>" mark
    buttons that open a menu.

    Owned by the tab or panel that shows it, which listens to its messages. Message thread only.
*/
class CommandListComponent  : public juce::Component,
                              public juce::ActionBroadcaster
{
public:
    CommandListComponent();
    ~CommandListComponent() override;

    //==============================================================================
    /** One button of the grid; its name is its command. */
    class MenuButton  : public StandardButton
    {
    public:
        MenuButton (CommandListComponent& owner, const juce::String& name, int style,
                    const juce::String& tooltip, int column, int gridRow, int widthUnits);

        /** Places the button in its cell of the owner's grid. */
        void updatePosition();

        int getColumn() const noexcept      { return column; }
        int getGridRow() const noexcept     { return gridRow; }
        int getStyle() const noexcept       { return style; }
        int getWidthUnits() const noexcept  { return widthUnits; }

        /** @internal */
        void clicked() override;

    private:
        CommandListComponent& owner;
        const int style, column, gridRow, widthUnits;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuButton)
    };

    //==============================================================================
    /** Adds a button: columnUnit 0 (left) or 4 (right), row 0 to 7 (under the title), widthUnit 4. */
    MenuButton* createMenuButton (const juce::String& name, int style, const juce::String& tooltip,
                                  int columnUnit, int row, int widthUnit);

    /** A row of a tab's table of buttons: the column (0 left, 1 right), the grid row (1 to 8,
        under the title), the tooltip and the help page it names (or null). */
    struct TableRow
    {
        const char* name;
        int style, column, row;
        const char* tooltip;
        const char* helpId;
    };

    /** Adds a table row's button under the name it shows, the tooltip translated and followed
        by "$" and the help page. */
    MenuButton* createMenuButton (const TableRow&, const juce::String& shownName);

    /** The first button of that name, or null. */
    MenuButton* findButton (const juce::String& name) const;

    const juce::OwnedArray<MenuButton>& getButtons() const noexcept     { return buttons; }
    void clearButtons();

    /** The title's font; resized sets its height from the row height. */
    const juce::Font& getFont() const noexcept                          { return font; }

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    juce::Font font;
    juce::OwnedArray<MenuButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandListComponent)
};
