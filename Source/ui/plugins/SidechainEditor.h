#pragma once

#include "../BracketedCaption.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class AudioFilter; }

/** Opens the side-chain editor of the plug-in (450 x 130) in a call-out box pointing at the
    button; the box owns the editor. */
void showSidechainEditor (fervaline_engine::AudioFilter&, juce::Component& button);

//==============================================================================
/**
    Which channels feed which inputs of a plug-in that takes a side-chain: the four source
    channels (the own track's pair, then the side-chain track's) at the left, the plug-in's inputs
    at the right, and each wire of the plug-in as an arrow between them. Dragging from a box onto
    a box of the other column adds a wire; dragging an end of a wire moves it (dropped elsewhere,
    it is gone); Delete or Backspace removes the selected one. Every change goes through the
    plug-in's wires with the Edit's undo manager.

    The boxes are built once; the wires are read afresh at each paint and press. Message thread.
*/
namespace SidechainEditor
{
    class EditorComp;

    /** An arrow following the mouse while a new wire is dragged. */
    class DraggingArrowComp  : public juce::Component
    {
    public:
        DraggingArrowComp();

        /** The end points in the parent's coordinates; the bounds follow them. */
        void setLine (juce::Point<int> start, juce::Point<int> end);
        void paint (juce::Graphics&) override;

        juce::Point<int> start, end;
    };

    //==============================================================================
    /** One channel box; its name is the text it shows. */
    class IOComp  : public juce::Component,
                    public juce::TooltipClient
    {
    public:
        IOComp (fervaline_engine::AudioFilter&, bool isSource, int index, const juce::String& name);
        ~IOComp() override;

        /** Where wires meet the box, in the given component's coordinates. */
        juce::Point<int> getConnectionPoint (juce::Component& relativeTo) const;

        /** The box at a point of the editor (the component there or its nearest box parent). */
        static IOComp* findIOCompAt (EditorComp&, juce::Point<int> editorPosition);

        juce::String getTooltip() override;
        bool hitTest (int x, int y) override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        fervaline_engine::AudioFilter& filter;
        const bool isSource;
        const int index;
        bool highlighted = false;
        std::unique_ptr<DraggingArrowComp> arrow;
        juce::Component::SafePointer<IOComp> dropTarget;

    private:
        juce::Path outline;

        EditorComp* getEditor() const;
        void setHighlighted (bool);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOComp)
    };

    //==============================================================================
    /** One column of boxes. */
    class IOCompList  : public juce::Component
    {
    public:
        /** Keeps the boxes already there (and their names), drops those past the names and adds
            "n. name" boxes for the rest. */
        void update (fervaline_engine::AudioFilter&, const juce::StringArray& names, bool isSource);

        /** Stacks the boxes at the row height; the source column leaves half a row between its
            own track's pair and the side-chain's. */
        void layout (int width, int rowHeight);

        juce::OwnedArray<IOComp> boxes;
        bool isSourceList = false;
    };

    //==============================================================================
    /** A column's caption with a bracket, drawn along the side of its column. */
    using IOLabelComp = BracketedCaption;

    //==============================================================================
    /** Over the editor; it takes the mouse only over wires, so elsewhere the boxes get it. */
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
    class EditorComp  : public juce::Component,
                        public juce::TooltipClient,
                        private juce::ScrollBar::Listener
    {
    public:
        explicit EditorComp (fervaline_engine::AudioFilter&);
        ~EditorComp() override;

        /** The line of a wire between its boxes, in editor coordinates; empty when a box is missing. */
        juce::Line<float> getWireLine (int wireIndex) const;

        /** The index of the first wire whose arrow holds the point, or -1. */
        int findWireAt (juce::Point<float>) const;

        juce::String getTooltip() override;
        void paintOverChildren (juce::Graphics&) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress&) override;

        /** The overlay's mouse: select a wire, drag one of its ends. */
        void wireMouseDown (const juce::MouseEvent&);
        void wireMouseDrag (const juce::MouseEvent&);
        void wireMouseUp (const juce::MouseEvent&);

        fervaline_engine::AudioFilter& filter;
        juce::Viewport sourceViewport, inputViewport;
        IOCompList sourceList, inputList;
        int selectedWire = -1;
        juce::Component::SafePointer<IOComp> endDragBox;
        OverlayComp overlay { *this };
        IOLabelComp sourceLabel, inputLabel;

        static constexpr int defaultWidth = 450, defaultHeight = 130;

    private:
        void buildLists();
        void scrollBarMoved (juce::ScrollBar*, double) override     { repaint(); }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorComp)
    };
}
