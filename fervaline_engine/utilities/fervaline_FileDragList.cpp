/*
 * Wraps dragged files in a reference-counted object inside a juce::var and finds that object again
 * from the drag description.
 */
#include "fervaline_FileDragList.h"

namespace fervaline_engine
{

juce::var FileDragList::toVar (const juce::Array<juce::File>& files, int tag)
{
    Ptr list (new FileDragList());
    list->tag = tag;
    list->files = files;
    return juce::var (list.get());
}

juce::var FileDragList::toVar (const juce::File& file, int tag)
{
    return toVar (juce::Array<juce::File> { file }, tag);
}

FileDragList::Ptr FileDragList::getFromVar (const juce::var& v)
{
    // A var without an object, or with one of another class, fails the cast and gives null.
    return dynamic_cast<FileDragList*> (v.getObject());
}

FileDragList::Ptr FileDragList::getFromDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return getFromVar (details.description);
}

} // namespace fervaline_engine
