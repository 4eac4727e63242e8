#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The files of a drag, carried inside a drag description as a juce::var that holds this
    object, together with a tag chosen by the drag source.

    Reference-counted: the var and whoever reads it share it. Message thread.
*/
class FileDragList  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FileDragList>;

    FileDragList() = default;

    /** A var holding a new list of these files. */
    static juce::var toVar (const juce::Array<juce::File>& files, int tag);
    static juce::var toVar (const juce::File& file, int tag);

    /** The list a drag description carries, or null when it holds none. */
    static Ptr getFromDragSource (const juce::DragAndDropTarget::SourceDetails&);
    static Ptr getFromVar (const juce::var&);

    int tag = 0;
    juce::Array<juce::File> files;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileDragList)
};

} // namespace fervaline_engine
