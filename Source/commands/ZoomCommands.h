#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The zooming rows of the application's command table: zoom in and out, zoom to fit the Edit,
    and the vertical track zooms and fit. Each acts on the current Edit's view; the track fit
    uses the track area of the edit window that shows it.

    Registered with the command manager at start-up and reached after the application object in
    the command target chain. Message thread.
*/
class ZoomCommands  : public juce::ApplicationCommandTarget
{
public:
    ZoomCommands();
    ~ZoomCommands() override;

    /** The command ids of the table. */
    enum IDs : juce::CommandID
    {
        zoomIn          = (juce::CommandID) 0xf9706c92,
        zoomOut         = (juce::CommandID) 0x349d3d81,
        zoomToFit       = (juce::CommandID) 0x3f10080f,
        zoomTracksIn    = (juce::CommandID) 0xe386cab5,
        zoomTracksOut   = (juce::CommandID) 0x8d52a3be,
        zoomToFitTracks = (juce::CommandID) 0x5078a356
    };

    juce::ApplicationCommandTarget* getNextCommandTarget() override     { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomCommands)
};
