// The suite's editor kit in real windows, for the end-to-end checks under an X server:
//   effect_editor_window readout    a window "Readout check" with one value read-out (a parameter
//                                   of -10 to 10 in steps of 0.5, at 3) at (20, 20, 120 x 24) of
//                                   its content, which Ctrl+W closes (also while typing), and a
//                                   window "Elsewhere"
//   effect_editor_window editor     a window "Editor check" with a suite editor (title bar, three
//                                   knobs) in the resizable wrapper, and a window "Elsewhere" with
//                                   the buttons "Reopen" (the editor made again on the same
//                                   processor) and "Reload" (a fresh processor given the first
//                                   one's saved state, and its editor)
// Standard output, one line each: "value <plain>" when the read-out's parameter changes;
// "editor <x> <y> <w> <h> <dark|light>" (the editor's screen bounds) whenever an editor opens or
// is resized; "clicked" for every click in the window "Elsewhere".

#include "../effects/support/fervaline_CopyTestEffect.h"

#include <effects/editor/fervaline_DarkPluginLookAndFeel.h>
#include <effects/editor/fervaline_ParamReadout.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>
#include <effects/editor/fervaline_ResizableAudioProcessorEditor.h>

#include <iostream>

namespace
{
    using fervaline_test::CopyTestEffect;

    std::unique_ptr<CopyTestEffect> makeEffect()
    {
        return std::make_unique<CopyTestEffect> (std::vector<CopyTestEffect::ExtraParameter> {
            { "ranged", -10.0f, 10.0f, 0.5f, 1.0f, 3.0f } });
    }

    constexpr int rangedIndex = 2;

    struct KnobsEditor  : public fervaline::FervalineAudioProcessorEditor
    {
        explicit KnobsEditor (fervaline::FervalineAudioProcessor& p)  : FervalineAudioProcessorEditor (p)
        {
            createTitlebar();

            for (int i = 0; i < 3; ++i)
                addRotarySlider (i);

            setSize (700, 300);
        }

        void resized() override
        {
            FervalineAudioProcessorEditor::resized();
            auto area = getContentArea();

            for (int i = 0; i < 3; ++i)
                setBoundsForParameterControl (getParameterComponent (i), 120, area);
        }
    };

    class Window  : public juce::DocumentWindow
    {
    public:
        Window (const juce::String& title, juce::Component* content, std::function<void()> onClose = {})
            : juce::DocumentWindow (title, juce::Colours::darkgrey, juce::DocumentWindow::closeButton),
              closed (std::move (onClose))
        {
            setUsingNativeTitleBar (false);
            setContentNonOwned (content, true);
            setTopLeftPosition (50, 50);
            setVisible (true);
        }

        void closeButtonPressed() override
        {
            if (closed)
                closed();
        }

    private:
        std::function<void()> closed;
    };

    /** Holds the read-out; Ctrl+W (which the typing box passes on) closes its window, later. */
    class ReadoutHolder  : public juce::Component
    {
    public:
        std::function<void()> onClose;

        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key != juce::KeyPress ('w', juce::ModifierKeys::ctrlModifier, 0))
                return false;

            juce::MessageManager::callAsync ([close = onClose] { close(); });
            return true;
        }
    };

    /** Tells of every click inside it. */
    class Elsewhere  : public juce::Component
    {
    public:
        Elsewhere()
        {
            setSize (300, 200);
        }

        void addButton (const juce::String& name, std::function<void()> action)
        {
            auto* b = buttons.add (new juce::TextButton (name));
            b->onClick = std::move (action);
            b->setBounds (20, 20 + 40 * (buttons.size() - 1), 120, 30);
            addAndMakeVisible (b);
        }

        void mouseDown (const juce::MouseEvent&) override     { std::cout << "clicked" << std::endl; }

    private:
        juce::OwnedArray<juce::TextButton> buttons;
    };

    class EditorWindowApp  : public juce::JUCEApplication,
                             private juce::Value::Listener,
                             private juce::ComponentListener
    {
    public:
        const juce::String getApplicationName() override        { return "Effect editor check"; }
        const juce::String getApplicationVersion() override     { return "1"; }
        bool moreThanOneInstanceAllowed() override              { return true; }

        void initialise (const juce::String& commandLine) override
        {
            effect = makeEffect();
            elsewhere = std::make_unique<Elsewhere>();

            if (commandLine.trim() == "editor")
            {
                elsewhere->addButton ("Reopen", [this] { openEditor (*effect); });
                elsewhere->addButton ("Reload", [this]
                {
                    juce::MemoryBlock state;
                    effect->getStateInformation (state);
                    closeEditor();
                    reloaded = makeEffect();
                    reloaded->setStateInformation (state.getData(), (int) state.getSize());
                    openEditor (*reloaded);
                });
                openEditor (*effect);
            }
            else
            {
                readoutHolder = std::make_unique<ReadoutHolder>();
                readoutHolder->onClose = [this] { closeReadout(); };
                readoutHolder->setLookAndFeel (&fervaline::PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true));
                readoutHolder->setSize (200, 64);
                readout = std::make_unique<fervaline::ParamReadout> (*effect, rangedIndex, juce::Justification::centred);
                readout->setBounds (20, 20, 120, 24);
                readoutHolder->addAndMakeVisible (*readout);
                value = effect->getParameterAsValue (rangedIndex);
                value.addListener (this);
                mainWindow = std::make_unique<Window> ("Readout check", readoutHolder.get(), [this] { closeReadout(); });
            }

            otherWindow = std::make_unique<Window> ("Elsewhere", elsewhere.get());
            otherWindow->setTopLeftPosition (900, 50);
        }

        void shutdown() override
        {
            closeReadout();
            closeEditor();
            otherWindow = nullptr;
            elsewhere = nullptr;
            reloaded = nullptr;
            effect = nullptr;
        }

    private:
        std::unique_ptr<CopyTestEffect> effect, reloaded;
        std::unique_ptr<Elsewhere> elsewhere;
        std::unique_ptr<Window> mainWindow, otherWindow;
        std::unique_ptr<ReadoutHolder> readoutHolder;
        std::unique_ptr<fervaline::ParamReadout> readout;
        std::unique_ptr<fervaline::ResizableAudioProcessorEditor> editor;
        juce::Value value;

        void valueChanged (juce::Value& v) override
        {
            std::cout << "value " << (float) v.getValue() << std::endl;
        }

        /** The read-out goes with its window, whatever it is doing. */
        void closeReadout()
        {
            mainWindow = nullptr;
            readout = nullptr;

            if (readoutHolder != nullptr)
                readoutHolder->setLookAndFeel (nullptr);

            readoutHolder = nullptr;
        }

        void closeEditor()
        {
            if (editor != nullptr)
            {
                editor->removeComponentListener (this);
                editor->getProcessor().editorBeingDeleted (editor.get());
            }

            mainWindow = nullptr;
            editor = nullptr;
        }

        void openEditor (CopyTestEffect& processor)
        {
            closeEditor();
            editor = std::make_unique<fervaline::ResizableAudioProcessorEditor> (new KnobsEditor (processor));
            editor->addComponentListener (this);
            mainWindow = std::make_unique<Window> ("Editor check", editor.get());
            report();
        }

        void componentMovedOrResized (juce::Component&, bool, bool) override    { report(); }

        void report()
        {
            if (editor == nullptr || ! editor->isShowing())
                return;

            const auto area = editor->getScreenBounds();
            const bool dark = dynamic_cast<fervaline::DarkPluginLookAndFeel*> (&editor->getContent().getLookAndFeel()) != nullptr;
            std::cout << "editor " << area.getX() << " " << area.getY() << " " << area.getWidth() << " " << area.getHeight()
                      << (dark ? " dark" : " light") << std::endl;
        }
    };
}

START_JUCE_APPLICATION (EditorWindowApp)
