#pragma once

#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class Edit;
    class RackFilterType;
    class Track;
}

namespace RackEditorClasses
{

class ConnectorCompBase;

//==============================================================================
/**
    One pin of the rack editor: a rack pin (filterID invalid) on the canvas's edge, or a pin of a
    plug-in box. A drag from it of 6 pixels or more draws a temporary connection, highlights the
    pin under the mouse when the rack would take the wire, and makes the wire on release.

    isInput means the pin is a destination of wires: plug-in inputs and the rack's outputs.
    Message thread only.
*/
class ConnectionNodule  : public juce::Component,
                          public juce::TooltipClient
{
public:
    ConnectionNodule (fervaline_engine::RackFilterType&, const juce::String& name, int pin, bool isInput,
                      bool isMidi, bool isTrackConnection, fervaline_engine::ProjectItemID filterID);
    ~ConnectionNodule() override;

    /** Pin centre and lead end, in the parent's coordinates. */
    void setPinPosition (int pinX, int pinY, int leadX, int leadY);

    /** The pin's centre in the coordinates of the component that holds the connections. */
    juce::Point<int> getCentreInContainer() const;

    /** The canvas for a rack pin, the box's parent for a pin of a box. */
    juce::Component* getContainer() const;

    /** Whether a wire between this pin and the other may be made (opposite sides, same kind,
        and the rack agrees). */
    bool canConnectTo (const ConnectionNodule*) const;

    /** A temporary connection for a drag from this pin, drawn highlighted. */
    std::unique_ptr<ConnectorCompBase> createConnectorComp();

    /** The same for a pin of an input or output panel: a track's routing to the rack. */
    std::unique_ptr<ConnectorCompBase> createTrackConnectorComp();

    /** Highlighted as a drag's target: shows the pin's name while it lasts. */
    void setHighlighted (bool);

    /** The pin's name beside it (RackTooltip), replacing any it shows. */
    void showTooltip();

    /** A rack pin's one-item menu: "Remove this input" or "Remove this output". */
    void showRemovePinMenu();

    /** An input pin of a box: takes a side-chain from a track's left, right or both channels. */
    void showSidechainMenu();

    /** Audio tracks, and folder tracks with a plug-in other than VCA and text ones, in order. */
    static juce::Array<fervaline_engine::Track*> getSidechainSources (const fervaline_engine::Edit&);

    //==============================================================================
    juce::String getTooltip() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    //==============================================================================
    fervaline_engine::RackFilterType& rack;
    const fervaline_engine::ProjectItemID filterID;
    static constexpr int radius = 4;
    const int pin;
    const bool isInput, isMidi, isTrackConnection;
    int pinX = 0, pinY = 0, leadX = 0, leadY = 0;
    juce::Path pinPath, pinOutlinePath, leadPath, leadOutlinePath, hitPath;
    std::unique_ptr<ConnectorCompBase> dragConnector;
    juce::Component::SafePointer<ConnectionNodule> dragTarget;
    bool highlighted = false;

    /** Pixels the mouse must move from the press before a connection is dragged out. */
    static constexpr int dragThreshold = 6;

private:
    void buildPaths();

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConnectionNodule)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionNodule)
};

//==============================================================================
/**
    One drawn connection: a horizontal S-curve from its source end to its destination end with
    an arrow in the middle, its ends kept as fractions (0..1) of the parent's size so that it can
    be drawn even when a pin it names is missing. Dragging an end 5 pixels or more moves it to
    another pin, or off any pin to disconnect.
*/
class ConnectorCompBase  : public juce::Component
{
public:
    explicit ConnectorCompBase (bool drawHighlighted);
    ~ConnectorCompBase() override;

    virtual ConnectionNodule* getSourceNodule() = 0;
    virtual ConnectionNodule* getDestinationNodule() = 0;
    virtual bool acceptsEnds (ConnectionNodule*, ConnectionNodule*)             { return false; }
    virtual void endDragged (bool destinationEnd, ConnectionNodule* newPin) = 0;
    virtual void connectNodules (ConnectionNodule& from, ConnectionNodule& to) = 0;
    virtual bool isReversed() const                                             { return false; }

    /** In the parent's pixels. */
    void setStartPosition (int x, int y);
    void setEndPosition (int x, int y);

    /** With followPins, the ends are taken from the pins found, when found. */
    void updatePosition (bool followPins);

    /** 1 when the local point is strictly nearer the start than the end, else 2. */
    int getNearestEnd (int x, int y) const;

    //==============================================================================
    void parentSizeChanged() override                                           { updatePosition (true); }
    void resized() override;
    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    float startX = 0.0f, startY = 0.0f, endX = 0.0f, endY = 0.0f;
    juce::Path curvePath, outlinePath, hitPath, arrowPath, arrowOutlinePath;
    int dragEnd = 0;
    const bool drawHighlighted;
    bool isMidi = false;
    juce::Component::SafePointer<ConnectionNodule> dragTarget;

    static constexpr int endDragThreshold = 5;

private:
    juce::Point<int> getParentSize() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConnectorCompBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectorCompBase)
};

//==============================================================================
/** The connection of one FILTERCONNECTION of the rack (an invalid state: a temporary one). */
class ConnectorComp  : public ConnectorCompBase
{
public:
    ConnectorComp (fervaline_engine::RackFilterType&, const juce::ValueTree& state, bool drawHighlighted);

    ConnectionNodule* getSourceNodule() override;
    ConnectionNodule* getDestinationNodule() override;
    void endDragged (bool destinationEnd, ConnectionNodule* newPin) override;
    void connectNodules (ConnectionNodule& from, ConnectionNodule& to) override;

    fervaline_engine::RackFilterType& rack;
    juce::ValueTree state;
};

//==============================================================================
/**
    What a panel of track connections (the rack window's inputs or outputs panel) offers its
    connections: the pins of its boxes of rack plug-in instances and its own rack pins.
*/
class TrackConnectionPanel
{
public:
    virtual ~TrackConnectionPanel() = default;

    /** The Left (channel 0) or Right pin of the box of that rack plug-in, for the routing
        property ("leftTo", "rightTo", "leftFrom" or "rightFrom"); null when it has no box. */
    virtual ConnectionNodule* findTrackNodule (const juce::Identifier& channelProperty,
                                               fervaline_engine::ProjectItemID instanceID) = 0;

    /** The panel's rack pin of that number, or null. */
    virtual ConnectionNodule* findRackNodule (int pin) = 0;
};

/**
    The connection of one channel of a rack plug-in on a track to one of the rack's pins: its
    "leftTo", "rightTo", "leftFrom" or "rightFrom". It lives in a TrackConnectionPanel; its source
    is the instance's pin, its destination the rack pin, and for the two "From" properties the
    arrow points back from the rack pin. A temporary one has no instance.
*/
class TrackConnectorComp  : public ConnectorCompBase
{
public:
    TrackConnectorComp (fervaline_engine::RackFilterType&, fervaline_engine::ProjectItemID instanceID,
                        const juce::Identifier& channelProperty, bool drawHighlighted);

    /** 0 for "leftTo" and "leftFrom", 1 for "rightTo" and "rightFrom", else -1. */
    int getChannelIndex() const;

    ConnectionNodule* getSourceNodule() override;
    ConnectionNodule* getDestinationNodule() override;
    bool acceptsEnds (ConnectionNodule*, ConnectionNodule*) override;
    void endDragged (bool destinationEnd, ConnectionNodule* newPin) override;
    void connectNodules (ConnectionNodule& from, ConnectionNodule& to) override;
    bool isReversed() const override;

    fervaline_engine::RackFilterType& rack;
    const fervaline_engine::ProjectItemID instanceID;
    const juce::Identifier channelProperty;
};

} // namespace RackEditorClasses
