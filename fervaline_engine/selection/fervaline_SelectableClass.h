#pragma once

#include <juce_core/juce_core.h>

#include "fervaline_Selectable.h"

#include <memory>

namespace fervaline_engine
{

class Edit;
class EditViewState;
class SelectionManager;

//==============================================================================
/**
    What can be done with a selection of one kind of object: describe, copy, cut, paste,
    delete, move to a neighbour, keep on screen. One class is registered per selectable type;
    the selection manager asks the class of its first selected object.

    The base behaves as "nothing to do". Concrete classes live with the code that owns their
    objects and are registered explicitly at start-up (see Registrations). Message thread.
*/
class SelectableClass
{
public:
    SelectableClass() = default;
    virtual ~SelectableClass() = default;

    //==============================================================================
    /** The header of a properties panel: one object's description, "3 Objects of Type: Clip"
        or "3 Objects". */
    virtual juce::String getSelectionDescription (const SelectableList& items);

    /** Whether objects of the other class may join a selection of this one's (base: same class only). */
    virtual bool isCompatibleWith (const SelectableClass& other)   { return &other == this; }

    virtual bool canBeSelectedTogether (Selectable* alreadySelected, Selectable* newObject);

    struct AddClipboardEntryParams
    {
        SelectableList items;
        Edit* edit = nullptr;
        EditViewState* editViewState = nullptr;

        /** Filled by the class: one element per clipboard entry, in clipboard order. */
        juce::OwnedArray<juce::XmlElement> list;
    };

    virtual void addClipboardEntriesFor (AddClipboardEntryParams&);
    virtual void deleteSelected (const SelectableList& items, bool partOfCutOperation);

    /** Returns whether anything was pasted. */
    virtual bool pasteClipboard (const SelectableList& items, EditViewState* viewState);

    virtual bool canCutSelected (const SelectableList& items);

    struct SelectOtherObjectsParams
    {
        SelectionManager* selectionManager = nullptr;
        SelectableList items;

        /** The direction of the keyboard's selection commands: 0 up, 1 down, 2 left, 3 right,
            4 top (the start), 5 bottom (the end), 6 all; each class reads them for its objects. */
        int relationship = 0;
        bool addToSelection = false;
        EditViewState* editViewState = nullptr;
    };

    virtual void selectOtherObjects (const SelectOtherObjectsParams&);
    virtual void keepSelectedObjectOnScreen (const SelectableList& items);

    //==============================================================================
    /** A registration: answers the class for the objects it covers. Constructing one enters it
        in the registry, destroying it takes it out. */
    struct ClassInstanceBase
    {
        ClassInstanceBase();
        virtual ~ClassInstanceBase();

        virtual SelectableClass* getClassForObject (const Selectable*) = 0;

        JUCE_DECLARE_NON_COPYABLE (ClassInstanceBase)
    };

    /** Registers ClassType for ObjectType and every class derived from it. */
    template <typename ClassType, typename ObjectType>
    struct ClassInstance  : public ClassInstanceBase
    {
        SelectableClass* getClassForObject (const Selectable* s) override
        {
            return dynamic_cast<const ObjectType*> (s) != nullptr ? &classObject : nullptr;
        }

        ClassType classObject;
    };

    /** The registrations made at start-up, owned for the life of the program (or of a test).
        Register a subclass before its base class: the first registration that answers wins. */
    class Registrations
    {
    public:
        Registrations() = default;
        ~Registrations();

        template <typename ClassType, typename ObjectType>
        ClassType& add()
        {
            auto* instance = new ClassInstance<ClassType, ObjectType>();
            instances.emplace_back (instance);
            return instance->classObject;
        }

    private:
        std::vector<std::unique_ptr<ClassInstanceBase>> instances;

        JUCE_DECLARE_NON_COPYABLE (Registrations)
    };

    //==============================================================================
    /** The class of the first registration that answers for the object; null for null or an
        unregistered type. */
    static SelectableClass* findClassFor (const Selectable*);

    /** Every registration, in registration order. */
    static juce::Array<ClassInstanceBase*>& getClassInstances();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectableClass)
};

//==============================================================================
/** True for zero or one object, else whether every object has exactly the first one's dynamic type. */
bool allItemsShareType (const SelectableList&);

} // namespace fervaline_engine
