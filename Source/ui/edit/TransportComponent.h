#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace fervaline_engine
{
    class EditViewState;
    class SelectionManager;
    class TransportControl;
}

class FramedComponent;
class CurrentTimeDisplay;
class MasterLevelMeter;
class MasterVolumeHolder;
class ModeButtons;
class TempoReadout;
class TransportButtons;

//==============================================================================
/**
    The transport panel of an Edit tab: the time display, the transport and mode buttons and,
    beside them, the master section, laid out on one grid of 9 rows that the children's own
    children share (getTransportGridCell). The tab shows it, or the one-row TransportBar,
    by the view state's "minimalTransportBar".

    A child that is missing (the panel built without transport controls, or a part whose widget
    does not exist yet) keeps its cell empty. Message thread only.
*/
class TransportComponent  : public juce::Component,
                            private juce::AsyncUpdater
{
public:
    TransportComponent (fervaline_engine::EditViewState&, fervaline_engine::TransportControl&,
                        fervaline_engine::SelectionManager* selection = nullptr, bool withTransportControls = true);
    ~TransportComponent() override;

    //==============================================================================
    /** Brings the time display to the Edit's time format ("timecodeFormat" and "fps"); the tab
        calls it when either changes. */
    virtual void updateTimecodeFormat();

    /** With a playback context, replaces the master meter by one on the context's level
        measurer and lays the panel out again; without one it does nothing. */
    void createMasterLevelMeter();

    MasterLevelMeter* getMasterLevelMeter() const noexcept  { return levelMeter.get(); }
    MasterVolumeHolder& getMasterVolume() const noexcept    { return *masterVolume; }
    TempoReadout* getTempoReadout() const noexcept          { return tempoReadout.get(); }

    /** Selects the master volume, replacing the selection, in the manager of the nearest
        component that has one (this or a parent); nothing without one. */
    void selectMasterVolume();

    /** Repaints the master volume (coalesced). */
    void triggerMasterVolumeRepaint()                       { triggerAsyncUpdate(); }

    CurrentTimeDisplay& getTimeDisplay() const noexcept     { return *timeDisplay; }
    TransportButtons* getTransportButtons() const noexcept  { return transportButtons.get(); }

    /** The master plug-in chain (null without a selection manager). */
    juce::Component* getMasterChain() const noexcept        { return masterChain.get(); }

    /** Brings the master chain's blocks in line with the master list. */
    void rebuildMasterChain();
    ModeButtons* getModeButtons() const noexcept            { return modeButtons.get(); }

    fervaline_engine::EditViewState& getViewState() const noexcept        { return viewState; }
    fervaline_engine::TransportControl& getTransport() const noexcept     { return transport; }

    //==============================================================================
    /** A cell range of the panel grid for a child of parent: the transport component is parent
        itself or its nearest such ancestor (none: empty), its bounds less a margin make a grid
        of 9 rows and gridColumns columns, the range is trimmed by the gap (half on either side)
        and the top and bottom trims, and comes back in parent's coordinates. */
    static juce::Rectangle<int> getTransportGridCell (juce::Component& parent, int column, int row,
                                                      int numColumns, int numRows, int gridColumns,
                                                      int gap, int topTrim, int bottomTrim);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    /** Brings one display to a format; lays it out and repaints it when that changed. */
    static void showFormat (CurrentTimeDisplay&, int format);

    fervaline_engine::EditViewState& viewState;
    fervaline_engine::TransportControl& transport;
    fervaline_engine::SelectionManager* selection;

    std::unique_ptr<CurrentTimeDisplay> timeDisplay;
    std::unique_ptr<TransportButtons> transportButtons;
    std::unique_ptr<ModeButtons> modeButtons;

    std::unique_ptr<MasterVolumeHolder> masterVolume;
    std::unique_ptr<TempoReadout> tempoReadout;
    std::unique_ptr<MasterLevelMeter> levelMeter;

    // The frame the level meter sits in (2-pixel border) and the master plug-in chain.
    std::unique_ptr<FramedComponent> meterFrame;
    std::unique_ptr<juce::Component> masterChain;

private:
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportComponent)
};
