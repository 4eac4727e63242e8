#pragma once

#include "ui/plugins/PluginWindowBase.h"

#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace RackEditorClasses
{

class RackEditorContentComp;

//==============================================================================
/**
    The floating window of one rack: the canvas with its inputs, outputs and property panels
    (RackEditorContentComp), titled "Plugin Rack: <name>", at most one per rack. Two buttons in
    its title bar show and hide the side panels and the property panel; their states are user
    settings that every rack window reads when it is built.

    Its place and size go into the rack's window state whenever it moves or resizes, so the
    next opening starts there. Closing it tells the state that the user closed it and deletes
    the window.

    Owned by the rack's window state (through its connection), which deletes it before the rack
    goes. Message thread only.
*/
class RackEditorWindow  : public PluginWindowBase
{
public:
    /** Placed at those bounds (kept on screen). */
    RackEditorWindow (fervaline_engine::RackFilterType&, juce::Rectangle<int> bounds);
    ~RackEditorWindow() override;

    /** "Plugin Rack: " and the rack's name. */
    juce::String getWindowTitle() const override;
    void userTriedToCloseWindow() override;

    /** Follow their buttons' toggle states: store the setting, show or hide the panels and pick
        the filled (shown) or outlined (hidden) icon. */
    void updateDetailPanelVisibility();
    void updateIOPanelsVisibility();

    RackEditorContentComp* getRackContent() const;

    /** The window of a rack's window state, in the connection that owns it and that the state
        keeps as its window: deleting the connection deletes the window. The state's remembered
        bounds are used when they are on screen, else the default place and size. */
    static std::unique_ptr<fervaline_engine::PluginWindowConnection::Master> create (fervaline_engine::RackFilterType::WindowState&);

    static inline const fervaline_engine::UserSetting detailPanelVisibleSetting { "rackDetailPanelVisible", true };
    static inline const fervaline_engine::UserSetting ioPanelsVisibleSetting { "rackIOPanelsVisible", true };

    static constexpr int minimumWidth = 500, minimumHeight = 400;

    //==============================================================================
    void lookAndFeelChanged() override;
    void resized() override;
    void moved() override;
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    fervaline_engine::RackFilterType* rack;
    juce::ShapeButton detailPanelButton { {}, juce::Colours::black, juce::Colours::black, juce::Colours::black },
                      ioPanelsButton { {}, juce::Colours::black, juce::Colours::black, juce::Colours::black };

private:
    void rememberBounds();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackEditorWindow)
};

} // namespace RackEditorClasses
