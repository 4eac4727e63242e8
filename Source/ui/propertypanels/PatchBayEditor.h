#pragma once

#include "PropertyComp.h"
#include "ui/BracketedCaption.h"

#include <fervaline_engine/plugins/fervaline_PatchBayFilter.h>

#include <memory>
#include <optional>

//==============================================================================
/**
    The audio patch bay's wiring editor: input channels as boxes on the left, output channels on
    the right, every wire an arrow between them. A drag from a box onto a box of the other side
    connects the pair at 0 dB; dragging an end of the selected wire moves it (keeping its gain)
    or, let go elsewhere, disconnects it; Delete removes the selected wire and the slider sets
    its gain. Every change goes through the patch bay's state with the Edit's undo manager.

    Wires are read afresh at every paint. Holds the patch bay weakly; message thread.
*/
namespace PatchBayEditor
{
class EditorComp;
class IOCompList;

//==============================================================================
/** The arrow drawn over the main window while a connection is dragged. */
class DraggingArrowComp  : public juce::Component
{
public:
    DraggingArrowComp();

    /** From the input side to the output side, in this component's coordinates. */
    void setEnds (juce::Point<float> from, juce::Point<float> to);
    juce::Line<float> getLine() const noexcept              { return { from, to }; }

    void paint (juce::Graphics&) override;

private:
    juce::Point<float> from, to;
};

//==============================================================================
/** One channel box: "<n>. <name>", a tab pointing right for an input, notched on the left for
    an output. Drags from it make a new wire to a box of the other side. */
class IOComp  : public juce::Component,
                public juce::TooltipClient
{
public:
    IOComp (EditorComp&, bool isInput, int channel, const juce::String& channelName);
    ~IOComp() override;

    const bool isInput;
    const int channel;

    /** Where a wire meets this box, in its own coordinates. */
    juce::Point<float> getConnectionPoint() const;

    /** The gain a wire made from this box gets (0 dB for a fresh drag). */
    float pendingGainDb = 0.0f;

    bool isHighlighted() const noexcept                     { return highlighted; }
    DraggingArrowComp* getArrow() const noexcept            { return arrow.get(); }
    IOComp* getDropTarget() const noexcept                  { return dropTarget.getComponent(); }

    juce::String getTooltip() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    EditorComp& editor;
    juce::Path outline, hitArea;
    bool highlighted = false;
    juce::Component::SafePointer<IOComp> dropTarget;
    std::unique_ptr<DraggingArrowComp> arrow;

    void setHighlighted (bool);
    IOComp* findBoxOfTheOtherSideAt (juce::Point<int> screenPosition) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOComp)
};

//==============================================================================
/** The boxes of one side, in channel order. */
class IOCompList  : public juce::Component
{
public:
    /** Deletes boxes beyond the names and adds the missing ones; existing boxes keep their names. */
    void update (EditorComp&, bool isInput, const juce::StringArray& names);

    /** Stacks the boxes from the top, each rowHeight high and width wide. */
    void layOut (int width, int rowHeight);

    int getNumBoxes() const noexcept                        { return boxes.size(); }
    IOComp* getBox (int channel) const noexcept             { return boxes[channel]; }

private:
    juce::OwnedArray<IOComp> boxes;
};

//==============================================================================
/** "Input Channels" or "Output Channels" with its bracket, drawn along a viewport. */
using IOLabelComp = BracketedCaption;

//==============================================================================
/** The selected wire's gain, -90 .. +12 dB. */
class DbSlider  : public juce::Slider
{
public:
    DbSlider();
    juce::String getTextFromValue (double) override;
};

//==============================================================================
/** Lies over the whole editor and takes the mouse only where a wire is, for the editor. */
class OverlayComp  : public juce::Component
{
public:
    explicit OverlayComp (EditorComp&);

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    EditorComp& editor;
};

//==============================================================================
class EditorComp  : public PropertyComp,
                    private juce::ScrollBar::Listener,
                    private juce::Slider::Listener
{
public:
    EditorComp (fervaline_engine::PatchBayFilter&, const fervaline_engine::SelectableList&);
    ~EditorComp() override;

    fervaline_engine::PatchBayFilter* getPatchBay() const     { return patchBay.get(); }

    /** Reads the channel names again and lays the boxes out. */
    void refresh() override;

    IOCompList& getInputs() noexcept                        { return inputs; }
    IOCompList& getOutputs() noexcept                       { return outputs; }
    DbSlider& getSlider() noexcept                          { return slider; }
    OverlayComp& getOverlay() noexcept                      { return overlay; }
    int getSelectedWire() const noexcept                    { return selectedWire; }

    /** The wire under a point of the editor, -1 for none. */
    int findWireAt (juce::Point<float>) const;

    /** The line a wire is drawn along in editor coordinates; none when a box is missing. */
    std::optional<juce::Line<float>> getWireLine (const fervaline_engine::PatchBayFilter::Wire&) const;

    /** A drag from a box ended over a box of the other side: connects the pair. */
    void connect (const IOComp& from, const IOComp& to, float gainDb);

    void handleMouseDown (const juce::MouseEvent&);
    void handleMouseDrag (const juce::MouseEvent&);
    void handleMouseUp (const juce::MouseEvent&);

    juce::String getTooltip() override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    fervaline_engine::SafeSelectable<fervaline_engine::PatchBayFilter> patchBay;
    juce::Viewport inputView, outputView;
    IOCompList inputs, outputs;
    int selectedWire = -1;
    juce::Component::SafePointer<IOComp> endDragBox;     // the box an end of the selected wire is dragged through
    DbSlider slider;
    OverlayComp overlay { *this };
    IOLabelComp inputLabel, outputLabel;

    void selectWire (int);
    void scrollBarMoved (juce::ScrollBar*, double) override;
    void sliderValueChanged (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorComp)
};
} // namespace PatchBayEditor
