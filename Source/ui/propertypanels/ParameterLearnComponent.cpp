/*
 * Collects parameters as the user moves them and hands them to a callback when OK is clicked. The
 * Edit's change handler sends a message, the component fetches the pending parameter, filters it
 * and adds a list row. Closing by any route deletes the window, which deletes the component and so
 * ends the listening. Code that closes the window therefore must not touch a member afterwards,
 * and work that outlives a click is either posted with a SafePointer or done on local copies.
 */
#include "ParameterLearnComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/PredefinedGraphics.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableEditElement.h>
#include <fervaline_engine/model/automation/fervaline_ParameterChangeHandler.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    /** Where the window was last closed, as "x y". */
    constexpr const char* positionSetting = "parameterLearnEditorPos";

    /** The window: remembers where it was closed, closes on Escape. */
    class ParameterLearnWindow  : public juce::DocumentWindow
    {
    public:
        explicit ParameterLearnWindow (ParameterLearnComponent* content)
            : juce::DocumentWindow (TRANS ("Parameter Learn"), containerBackground, juce::DocumentWindow::closeButton)
        {
            // The shared instances are used only if they already exist; otherwise the window keeps
            // the default look.
            if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
                if (auto* lookAndFeel = instances->getRoles().lookAndFeel)
                    setLookAndFeel (lookAndFeel);

            setUsingNativeTitleBar (false);
            // Passing true sizes the window to its content. This comes before the positioning
            // below, since centring uses the window's width and height.
            setContentOwned (content, true);
            setAlwaysOnTop (true);

            auto position = juce::StringArray::fromTokens (
                ApplicationServices::get().getUserSetting (positionSetting, {}).toString(), " ", {});

            // A saved "120 80" gives two tokens and puts the top left corner at (120, 80). Any
            // other number of tokens centres the window.
            if (position.size() == 2)
                setTopLeftPosition (position[0].getIntValue(), position[1].getIntValue());
            else
                centreWithSize (getWidth(), getHeight());
        }

        ~ParameterLearnWindow() override
        {
            // Saving in the destructor covers the close button, Escape, OK and Cancel alike, as
            // each of them ends in deleting the window.
            ApplicationServices::get().setUserSetting (positionSetting, juce::String (getX()) + " " + juce::String (getY()));
            // Deletes the component while the window is still whole, then lets go of the shared
            // look, which this window does not own.
            clearContentComponent();
            setLookAndFeel (nullptr);
        }

        void closeButtonPressed() override       { delete this; }

        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key == juce::KeyPress::escapeKey)
            {
                // The window is gone after this, so only a constant may be returned.
                delete this;
                return true;
            }

            return juce::DocumentWindow::keyPressed (key);
        }
    };
}

//==============================================================================
class ParameterLearnComponent::RowComponent  : public juce::Component
{
public:
    explicit RowComponent (ParameterLearnComponent& o)
        : owner (o), deleteButton (PredefinedGraphics::getInstance().crossShape, StandardButton::plainButton,
                                   TRANS ("Delete parameter"), 0.4f)
    {
        deleteButton.setName (TRANS ("Delete"));
        deleteButton.onClick = [this] { owner.removeParameter (row); };
        addAndMakeVisible (deleteButton);
        // The row itself takes no clicks but its button does; a click elsewhere on the row falls
        // through to the list and selects it.
        setInterceptsMouseClicks (false, true);
    }

    // The list reuses row components, so everything that depends on the row is replaced here. The
    // delete button reads the row number when it is clicked and thus acts on the current one.
    void update (int newRow, bool selected, AutomatableParameter* p)
    {
        row = newRow;
        isSelected = selected;
        parameter = p;
        repaint();
    }

    void resized() override
    {
        // A square at the right end: in a row 22 high the button is 14 by 14.
        deleteButton.setBounds (getLocalBounds().removeFromRight (getHeight()).reduced (4));
    }

    void paint (juce::Graphics& g) override
    {
        if (isSelected)
            g.fillAll (glowMedium);
        else
        {
            g.setColour (textColour.withAlpha (0.1f));
            g.fillRect (0, getHeight() - 1, getWidth(), 1);
        }

        // The counted pointer keeps the parameter alive but not its owner, so the path name is
        // asked for only while there is an owner.
        if (parameter != nullptr && parameter->hasOwner())
        {
            g.setColour (textColour);
            g.setFont (14.0f);
            g.drawText (parameter->getFullPathName(), 4, 0, getWidth() - getHeight() - 8, getHeight(),
                        juce::Justification::centredLeft, true);
        }
    }

    ParameterLearnComponent& owner;
    StandardButton deleteButton;
    AutomatableParameter::Ptr parameter;
    int row = 0;
    bool isSelected = false;
};

//==============================================================================
ParameterLearnComponent::ParameterLearnComponent (AutomatableEditElement* o, Edit& edit, AssignFunction f)
    : owner (o), onAssign (std::move (f)), changeHandler (edit.getParameterChangeHandler()),
      okButton (PredefinedGraphics::getInstance().tickShape, StandardButton::plainButton, TRANS ("Assign parameter"), 0.4f),
      cancelButton (PredefinedGraphics::getInstance().crossShape, StandardButton::plainButton,
                    TRANS ("Cancel parameter assignment"), 0.4f)
{
    okButton.setName (TRANS ("OK"));
    cancelButton.setName (TRANS ("Cancel"));
    // OK stays disabled until the first parameter has been accepted.
    okButton.setEnabled (false);
    okButton.onClick = [this] { assignAndClose(); };
    cancelButton.onClick = [this] { closeWindow(); };

    messageLabel.setFont (16.0f);
    messageLabel.setText (TRANS ("Move a parameter to assign for automation"), juce::dontSendNotification);
    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setEditable (false);
    messageLabel.setInterceptsMouseClicks (false, false);

    parameterList.setModel (this);

    for (auto* c : std::initializer_list<juce::Component*> { &messageLabel, &okButton, &cancelButton, &parameterList })
        addAndMakeVisible (c);

    setWantsKeyboardFocus (true);
    setSize (defaultWidth, defaultHeight);
    lookAndFeelChanged();

    // The listener is in place before learning is switched on. The direct call then picks up a
    // parameter that was already pending, for which no new message need come.
    changeHandler.addChangeListener (this);
    changeHandler.setListening (true);
    takePendingParameter();
}

ParameterLearnComponent::~ParameterLearnComponent()
{
    changeHandler.setListening (false);
    changeHandler.removeChangeListener (this);
    parameterList.setModel (nullptr);
}

void ParameterLearnComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    takePendingParameter();
}

// Fetches one parameter per call and adds it at the end of the list, unless it is missing, has
// lost its owner or is already listed.
void ParameterLearnComponent::takePendingParameter()
{
    auto p = changeHandler.getPendingParam (true);

    if (p == nullptr || ! p->hasOwner() || parameters.contains (p.get()))
        return;

    // With an owner given, a parameter of any other element is ignored. Only addresses are
    // compared.
    if (owner != nullptr && &p->owner != owner)
        return;

    parameters.add (p);
    okButton.setEnabled (true);
    // The list must learn of the new row before it can scroll to it.
    parameterList.updateContent();
    parameterList.scrollToEnsureRowIsOnscreen (parameters.size() - 1);
}

void ParameterLearnComponent::removeParameter (int row)
{
    // Posted: the row's own button is being clicked, and updating the list may reuse the row.
    juce::Component::SafePointer<ParameterLearnComponent> self (this);
    juce::MessageManager::callAsync ([self, row]
    {
        // By the time this runs the window may have closed or the list may have become shorter, so
        // both are tested again.
        if (self != nullptr && juce::isPositiveAndBelow (row, self->parameters.size()))
        {
            self->parameters.remove (row);
            self->parameterList.updateContent();
            self->repaint();
        }
    });
}

// Closing deletes this component, so the parameters and the callback are copied to locals first.
// The copied array holds counted references, which keep the parameters alive through the loop. The
// callback therefore runs after the window has gone and learning has stopped.
void ParameterLearnComponent::assignAndClose()
{
    auto chosen = parameters;
    auto assign = onAssign;
    closeWindow();

    if (assign)
        for (auto* p : chosen)
            if (p->hasOwner())
                assign (*p);
}

// Deletes this component too when it sits in a window; outside a DocumentWindow it does nothing.
void ParameterLearnComponent::closeWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        delete window;
}

//==============================================================================
void ParameterLearnComponent::resized()
{
    // At the default 250 by 160 the margin leaves 238 by 148; the message takes 20 and the buttons
    // 25, so the list gets 97 after its own 3 above and below.
    auto area = getLocalBounds().reduced (6);
    messageLabel.setBounds (area.removeFromTop (20));
    auto buttons = area.removeFromBottom (25);
    cancelButton.setBounds (buttons.removeFromRight (25));
    buttons.removeFromRight (4);
    okButton.setBounds (buttons.removeFromRight (25));
    parameterList.setBounds (area.reduced (0, 3));
}

void ParameterLearnComponent::paint (juce::Graphics& g)
{
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
    {
        lookAndFeel->drawPanelBox (g, getLocalBounds());
        lookAndFeel->drawInsetBox (g, parameterList.getBounds().expanded (1), true, false);
    }
    else
    {
        g.fillAll (containerBackground);
    }
}

void ParameterLearnComponent::lookAndFeelChanged()
{
    messageLabel.setColour (juce::Label::textColourId, textColour);
}

void ParameterLearnComponent::mouseDown (const juce::MouseEvent& e)
{
    // Dragging the body moves the whole window. The message label lets clicks through, so a press
    // on it arrives here as well. The dragger needs the event in the coordinates of the component
    // it moves.
    if (auto* top = getTopLevelComponent())
        dragger.startDraggingComponent (top, e.getEventRelativeTo (top));
}

void ParameterLearnComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent())
        dragger.dragComponent (top, e.getEventRelativeTo (top), nullptr);
}

bool ParameterLearnComponent::keyPressed (const juce::KeyPress& key)
{
    // Key presses reach the focused component before its parents, so with the focus here Escape is
    // dealt with before the window sees it.
    if (key == juce::KeyPress::escapeKey)
    {
        closeWindow();
        return true;
    }

    return false;
}

// The list hands over its old row component, which must be either returned or deleted. A row past
// the end gets a null parameter and draws no name.
juce::Component* ParameterLearnComponent::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    auto* rowComponent = dynamic_cast<RowComponent*> (existing);

    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new RowComponent (*this);
    }

    rowComponent->update (row, isSelected, parameters[row].get());
    return rowComponent;
}

//==============================================================================
juce::Component* showParameterLearnWindow (Edit& edit, AutomatableEditElement* owner, ParameterLearnComponent::AssignFunction onAssign)
{
    // From here the window owns the content, and the caller must not delete either of them
    // separately while it is open.
    auto* content = new ParameterLearnComponent (owner, edit, std::move (onAssign));
    auto* window = new ParameterLearnWindow (content);
    window->setVisible (true);

    // The focus is asked for on a later message, once the window is up; the SafePointer covers a
    // window closed before that.
    juce::Component::SafePointer<juce::Component> safeContent (content);
    juce::MessageManager::callAsync ([safeContent]
    {
        if (safeContent != nullptr)
            safeContent->grabKeyboardFocus();
    });

    return window;
}
