#pragma once

#include "ui/edit/DragFocusKeeper.h"

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    What every plug-in drag carries: a counted object in the drag's description that drop
    targets recognise by its class and ask for the plug-in to add. A drag of a plug-in block
    hands over that block's plug-in (or a copy); a drag of a plug-in type makes a new one.

    Message thread only. The description keeps the object alive for the drag's length.
*/
class FilterDragSource  : public juce::ReferenceCountedObject
{
public:
    ~FilterDragSource() override = default;

    /** The plug-in a drop adds, or null. kind is what the place of the drop accepts (0 every
        type, 1 only the text plug-in, 2 effects only). With allowCopy false the source only
        answers the plug-in it carries and makes none (targets that only look ask so). */
    virtual fervaline_engine::AudioFilter::Ptr getFilter (fervaline_engine::Edit&, int kind, bool allowCopy) = 0;

    /** True when a drop adds a new plug-in rather than moving one. */
    virtual bool isCopying() = 0;

    /** True when getFilter asks the user which plug-in to make (a menu). */
    virtual bool asksWhichPlugin() const                    { return false; }

    /** Runs a drop's insertion: at once, or, when the source asks the user, on a later message
        (a menu run inside the toolkit's drop can close itself on the drop's own mouse-up), and
        then only while the target still exists. */
    static void runDrop (juce::Component& target, FilterDragSource&, std::function<void()> insert);

    /** Starts a drag from the component through its drag-and-drop container, with this
        object as the description, through the component's keeper (which gives the focus back
        at the release); false without a component or a container. */
    bool startDragging (DragFocusKeeper&, juce::Component* from);

    /** The source a drag description holds, or null. */
    static FilterDragSource* fromDescription (const juce::var& description);
};
