#pragma once

#include "CommandListComponent.h"

namespace fervaline_engine { class Edit; }
class TabWithMenu;

//==============================================================================
/**
    The main menu of the transport bar's Menu button: the Edit tab's grid of menu buttons, 210 x 200,
    shown in a call-out box. A pressed button goes to the tab that shows the Edit (its menu
    handler); the tab is held weakly, so once it has closed the buttons do nothing.

    Owned by its call-out box. Message thread only.
*/
class PopupMainMenu  : public CommandListComponent,
                       private juce::ActionListener
{
public:
    /** For the tab that shows the Edit in one of the main windows (none: the buttons do nothing). */
    explicit PopupMainMenu (fervaline_engine::Edit&);

    /** For that tab (may be null). */
    PopupMainMenu (fervaline_engine::Edit&, TabWithMenu* tab);

    ~PopupMainMenu() override;

    /** The tab the buttons go to; null once it has gone. */
    TabWithMenu* getTab() const noexcept;

    /** The tab showing the Edit in any main window, or null. */
    static TabWithMenu* findTabFor (const fervaline_engine::Edit&);

    /** @internal */
    bool keyPressed (const juce::KeyPress&) override;
    /** @internal */
    bool keyStateChanged (bool isKeyDown) override;

private:
    juce::Component::SafePointer<TabWithMenu> tab;

    void actionListenerCallback (const juce::String& message) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMainMenu)
};
