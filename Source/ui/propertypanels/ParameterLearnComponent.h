#pragma once

#include "ui/StandardButton.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>

#include <functional>

namespace fervaline_engine
{
    class AutomatableEditElement;
    class Edit;
    class ParameterChangeHandler;
}

//==============================================================================
/**
    The body of the "Parameter Learn" window: it lists each parameter the user moves (once, in
    the order they were moved; only the owner's when an owner is given), lets rows be deleted,
    and on OK hands every listed parameter to onAssign in list order. Cancel, the close button
    and Escape hand none.

    While it exists the Edit's change handler knows that a learn window listens, so that every
    moved parameter becomes its pending one. Owned by its window; message thread only.
*/
class ParameterLearnComponent  : public juce::Component,
                                 public juce::ListBoxModel,
                                 private juce::ChangeListener
{
public:
    using AssignFunction = std::function<void (fervaline_engine::AutomatableParameter&)>;

    ParameterLearnComponent (fervaline_engine::AutomatableEditElement* owner, fervaline_engine::Edit&, AssignFunction onAssign);
    ~ParameterLearnComponent() override;

    static constexpr int defaultWidth = 250, defaultHeight = 160;

    const juce::ReferenceCountedArray<fervaline_engine::AutomatableParameter>& getParameters() const noexcept { return parameters; }
    void removeParameter (int row);

    juce::Button& getOKButton() noexcept                    { return okButton; }
    juce::Button& getCancelButton() noexcept                { return cancelButton; }
    juce::ListBox& getList() noexcept                       { return parameterList; }

    /** Takes the handler's last moved parameter (as every change message from it does). */
    void takePendingParameter();

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    int getNumRows() override                               { return parameters.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;

private:
    class RowComponent;

    const fervaline_engine::AutomatableEditElement* const owner;   // compared with, never used
    AssignFunction onAssign;
    fervaline_engine::ParameterChangeHandler& changeHandler;
    juce::Label messageLabel;
    StandardButton okButton, cancelButton;
    juce::ListBox parameterList;
    juce::ReferenceCountedArray<fervaline_engine::AutomatableParameter> parameters;
    juce::ComponentDragger dragger;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void assignAndClose();
    void closeWindow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLearnComponent)
};

/** Opens the "Parameter Learn" window (always on top, where it was last closed) and returns
    it; the window owns the component and deletes itself when closed. owner may be null (every
    parameter is taken). Message thread. */
juce::Component* showParameterLearnWindow (fervaline_engine::Edit&, fervaline_engine::AutomatableEditElement* owner,
                                           ParameterLearnComponent::AssignFunction onAssign);
