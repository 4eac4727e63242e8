#pragma once

#include "PropertyComp.h"
#include "ui/StandardButton.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>

//==============================================================================
/**
    The LFO panel's list of the parameters the first selected LFO drives, in the Edit's order,
    each with a button that disconnects it; clicking a row selects the parameter's plug-in (or
    its track). It follows the Edit's AUTOMATIONSOURCE entries: a burst of changes there gives
    one rebuild, on a later message. The LFO going (deleted, or its creation undone) empties it.

    Holds the shown parameters counted and the LFO weakly; rows are made by its list box.
    Message thread.
*/
class ParameterListComponent  : public PropertyComp,
                                public juce::ListBoxModel,
                                private juce::ValueTree::Listener
{
public:
    explicit ParameterListComponent (const fervaline_engine::SelectableList& selection);
    ~ParameterListComponent() override;

    const juce::ReferenceCountedArray<fervaline_engine::AutomatableParameter>& getParameters() const noexcept   { return parameters; }
    juce::ListBox& getListBox() noexcept                { return list; }

    /** Reads the LFO's parameters again now (what the coalesced update does later). */
    void rebuild();

    //==============================================================================
    /** One row's component: lets clicks through to the list except on its disconnect button. */
    class RowComponent  : public juce::Component
    {
    public:
        explicit RowComponent (ParameterListComponent&);

        void setRow (int row)                           { rowNumber = row; }
        StandardButton& getDisconnectButton() noexcept  { return disconnect; }

        /** @internal */
        void resized() override;
        /** @internal */
        bool hitTest (int x, int y) override;

    private:
        ParameterListComponent& owner;
        StandardButton disconnect;
        int rowNumber = -1;
    };

    /** The hint shown while no parameter follows the LFO. */
    static juce::String getEmptyListHint();

    //==============================================================================
    /** @internal */
    int getNumRows() override;
    /** @internal */
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    /** @internal */
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    /** @internal */
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void refresh() override                             { rebuild(); }

private:
    //==============================================================================
    struct CoalescedRebuild  : public juce::AsyncUpdater
    {
        explicit CoalescedRebuild (ParameterListComponent& o) : owner (o) {}
        void handleAsyncUpdate() override               { owner.rebuild(); }
        ParameterListComponent& owner;
    };

    juce::WeakReference<fervaline_engine::LFO> lfo;
    juce::ValueTree editState;
    juce::ReferenceCountedArray<fervaline_engine::AutomatableParameter> parameters;
    juce::ListBox list;
    CoalescedRebuild pendingRebuild { *this };

    void disconnectRow (int row);
    void changedIfAutomationSource (const juce::ValueTree&);
    void changedIfHoldsAutomationSource (const juce::ValueTree&);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterListComponent)
};
