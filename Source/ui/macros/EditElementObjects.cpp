#include "EditElementObjects.h"
#include "ActionContext.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

using namespace fervaline_engine;

namespace EditElementObjects
{

namespace
{
    const juce::Identifier stateProperty ("state");

    /** A name the Edit's file can hold as an attribute: anything else would be written into the
        file and make it unreadable. The file's reader takes ASCII names only ("été" is written
        but not read back). */
    bool isStorableName (const juce::String& name)
    {
        return name.isNotEmpty() && juce::XmlElement::isValidXmlName (name)
                && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.:");
    }

    /** A value a file holds as text: an object or array would tie the tree to the script (an
        element stored in its own tree never goes) and saves as nothing that reads back. */
    bool isStorableValue (const juce::var& v)
    {
        return ! (v.isObject() || v.isArray() || v.isMethod() || v.isBinaryData());
    }

    juce::var getProperty (const juce::var::NativeFunctionArgs& args)
    {
        if (args.numArguments != 1)
            return {};

        auto tree = getStateFromDynamicObjectVar (args.thisObject);
        const auto name = args.arguments[0].toString();
        return tree.isValid() && name.isNotEmpty() ? tree.getProperty (name) : juce::var();
    }

    // Any property of any element: a script is trusted as far as the user's own edits are. Only
    // what the Edit's file could not hold is refused, so that a save stays readable.
    juce::var setProperty (const juce::var::NativeFunctionArgs& args)
    {
        ActionContext::restartUndoTimer();

        if (args.numArguments != 2)
            return {};

        auto tree = getStateFromDynamicObjectVar (args.thisObject);
        const auto name = args.arguments[0].toString();

        if (! isStorableName (name))
        {
            logError ("A script set a property named \"" + name + "\", which an Edit file can't hold: left unset");
            return {};
        }

        if (! isStorableValue (args.arguments[1]))
        {
            logError ("A script set the property \"" + name + "\" to an object, which an Edit file can't hold: left unset");
            return {};
        }

        if (tree.isValid())
        {
            auto* edit = ActionContext::getCurrentEdit();
            tree.setProperty (args.arguments[0].toString(), args.arguments[1],
                              edit != nullptr ? &edit->getUndoManager() : nullptr);
        }

        return {};
    }

    template <typename Type>
    juce::var makeElements (const juce::Array<Type*>& items, bool forceArray)
    {
        juce::Array<juce::ValueTree> trees;

        for (auto* item : items)
            if (item != nullptr)
                trees.add (item->state);

        return makeEditElementResult (trees, forceArray);
    }

    template <typename Type, typename Finder>
    juce::Array<Type*> findAll (const juce::var& elements, Finder&& find)
    {
        juce::Array<Type*> found;

        for (auto& element : varToArray (elements))
            if (auto tree = getStateFromDynamicObjectVar (element); tree.isValid())
                if (auto* item = find (tree))
                    found.add (item);

        return found;
    }
}

juce::var makeEditElement (const juce::ValueTree& tree)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (stateProperty, new ReferenceCountedValueTree (tree));
    object->setMethod ("getProperty", getProperty);
    object->setMethod ("setProperty", setProperty);
    return object;
}

juce::Array<juce::var> varToArray (const juce::var& v)
{
    if (auto* array = v.getArray())
        return *array;

    return { v };
}

juce::ValueTree getStateFromDynamicObjectVar (const juce::var& v)
{
    if (auto* object = v.getDynamicObject())
        return ReferenceCountedValueTree::getTreeFromVar (object->getProperty (stateProperty));

    return {};
}

juce::var makeEditElementResult (const juce::Array<juce::ValueTree>& trees, bool forceArray)
{
    if (trees.isEmpty())
        return {};

    if (! forceArray && trees.size() == 1)
        return makeEditElement (trees.getFirst());

    juce::Array<juce::var> objects;

    for (auto& tree : trees)
        objects.add (makeEditElement (tree));

    return objects;
}

juce::var makeTrackElements (const juce::Array<Track*>& tracks, bool forceArray)           { return makeElements (tracks, forceArray); }
juce::var makeClipElements (const juce::Array<Clip*>& clips, bool forceArray)               { return makeElements (clips, forceArray); }
juce::var makeFilterElements (const juce::Array<AudioFilter*>& filters, bool forceArray)    { return makeElements (filters, forceArray); }

juce::Array<Track*> findTracks (const Edit& edit, const juce::var& elements)
{
    return findAll<Track> (elements, [&] (const juce::ValueTree& t) { return edit.findTrackForState (t); });
}

juce::Array<Clip*> findClips (const Edit& edit, const juce::var& elements)
{
    return findAll<Clip> (elements, [&] (const juce::ValueTree& t) { return edit.findClipForState (t); });
}

juce::Array<AudioFilter*> findFilters (const Edit& edit, const juce::var& elements)
{
    return findAll<AudioFilter> (elements, [&] (const juce::ValueTree& t) { return edit.findPluginForState (t).get(); });
}

}
