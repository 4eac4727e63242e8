/*
 * Stands in for the application's user interface without opening a window. Notices, boxes, menus
 * and file dialogues are appended as text to a list of shown items, and replies come from queues
 * of numbers, files and texts that the caller must fill before the call that asks. Each reply is
 * used once, in the order added, and an empty queue reads as a cancelled dialogue. User settings,
 * key states and the active objects are plain values in memory, set through one method and read
 * back through another. One lock guards this state, because tasks run on a thread of their own
 * while other threads may record items or ask for a stop.
 */
#include "fervaline_HeadlessApplicationServices.h"
#include "fervaline_ThreadPoolJobWithProgress.h"
#include "fervaline_OutsideXml.h"
#include "../plugins/fervaline_AudioFilter.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{

HeadlessApplicationServices::HeadlessApplicationServices() = default;
HeadlessApplicationServices::~HeadlessApplicationServices() = default;

//==============================================================================
std::vector<HeadlessApplicationServices::ShownItem> HeadlessApplicationServices::getShownItems() const
{
    // The list is copied while locked, so a caller can walk through it while other threads go on
    // recording.
    const juce::ScopedLock sl (lock);
    return shownItems;
}

void HeadlessApplicationServices::clearShownItems()
{
    const juce::ScopedLock sl (lock);
    // Only the record of what was shown goes; replies still waiting in the queues stay there for
    // the next question.
    shownItems.clear();
}

void HeadlessApplicationServices::addAnswer (int answer)
{
    const juce::ScopedLock sl (lock);
    answers.push_back (answer);
}

void HeadlessApplicationServices::addFileAnswer (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    fileAnswers.push_back (file);
}

void HeadlessApplicationServices::setMouseButtonDown (bool isDown)
{
    const juce::ScopedLock sl (lock);
    mouseButtonDown = isDown;
}

void HeadlessApplicationServices::setApplicationInitialising (bool isInitialising)
{
    const juce::ScopedLock sl (lock);
    initialising = isInitialising;
}

void HeadlessApplicationServices::setChildProcessOrSecondInstance (bool isChild)
{
    const juce::ScopedLock sl (lock);
    childProcess = isChild;
}

void HeadlessApplicationServices::clearUserSettings()
{
    const juce::ScopedLock sl (lock);
    userSettings.clear();
}

//==============================================================================
juce::var HeadlessApplicationServices::getUserSetting (const juce::String& name, const juce::var& defaultValue)
{
    const juce::ScopedLock sl (lock);

    // A key stored with empty text counts as stored and gives that empty text; the default is used
    // only when the key is absent.
    if (userSettings.containsKey (name))
        return userSettings[name];

    return defaultValue;
}

void HeadlessApplicationServices::setUserSetting (const juce::String& name, const juce::var& value)
{
    if (name.isEmpty())
        return;

    const juce::ScopedLock sl (lock);
    // Only the text of the value is kept, so true is stored as "1" and a caller reading it back
    // must convert from text.
    userSettings.set (name, value.toString());
}

std::unique_ptr<juce::XmlElement> HeadlessApplicationServices::getUserSettingNode (const juce::String& name)
{
    juce::String text;

    {
        // The text is copied out under the lock and parsed after its release, so a long parse does
        // not hold up other threads.
        const juce::ScopedLock sl (lock);

        if (! userSettings.containsKey (name))
            return {};

        text = userSettings[name];
    }

    return OutsideXml::parseXml (text, "the user setting \"" + name + "\"");
}

void HeadlessApplicationServices::setUserSettingNode (const juce::String& name, const juce::XmlElement& xml)
{
    // The element shares the store of the plain settings as one line of XML text, which
    // getUserSettingNode parses again. An empty name is dropped by setUserSetting.
    setUserSetting (name, xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

//==============================================================================
void HeadlessApplicationServices::showNotice (const Notice& notice)
{
    switch (notice.kind)
    {
        case Notice::Kind::bubble:              record ("bubble", {}, notice.text); break;
        case Notice::Kind::editWindowBubble:    record ("editWindowBubble", {}, notice.text); break;
        case Notice::Kind::infoBox:             record ("info", notice.title, notice.text); break;
        case Notice::Kind::warningBox:          record ("warning", notice.title, notice.text); break;
        // The one kind that also leaves the list: the line goes to the application's logger as
        // well.
        case Notice::Kind::logLine:             record ("log", {}, notice.text); juce::Logger::writeToLog (notice.text); break;
    }
}

bool HeadlessApplicationServices::showOkCancelBox (const juce::String& title, const juce::String& message,
                                                   const juce::String&, const juce::String&)
{
    // The button texts are not recorded. Any reply but 0 counts as OK, so an empty queue means
    // cancel.
    record ("okCancel", title, message);
    return takeAnswer() != 0;
}

bool HeadlessApplicationServices::showQuestionWithTickBox (const juce::String& title, const juce::String& message,
                                                           const juce::String&, const juce::String&,
                                                           const juce::String&, bool& tickState, bool)
{
    record ("tickBox", title, message);
    auto answer = takeAnswer();
    // The reply carries button and tick together: 1 accepts unticked, 2 accepts ticked, 3 refuses
    // with the tick set, and 0 refuses without it. The caller's tick state is overwritten in each
    // case.
    tickState = answer >= 2;
    return answer == 1 || answer == 2;
}

void HeadlessApplicationServices::setActiveSelectionManager (SelectionManager* sm)
{
    const juce::ScopedLock sl (lock);
    activeSelectionManager = sm;
}

void HeadlessApplicationServices::setShownProject (Project* p)
{
    const juce::ScopedLock sl (lock);
    shownProject = p;
}

SelectionManager* HeadlessApplicationServices::getActiveSelectionManager()
{
    const juce::ScopedLock sl (lock);
    return activeSelectionManager;
}

Project* HeadlessApplicationServices::getShownProject()
{
    const juce::ScopedLock sl (lock);
    return shownProject;
}

bool HeadlessApplicationServices::showOkCancelBoxWithToggle (const juce::String& title, const juce::String& message,
                                                             const juce::String&, const juce::String&, bool& toggleState)
{
    record ("okCancelToggle", title, message);
    auto answer = takeAnswer();

    // Here a cancel leaves the caller's toggle as it was. A reply of 1 accepts with the toggle
    // off, 2 accepts with it on.
    if (answer != 0)
        toggleState = answer == 2;

    return answer != 0;
}

int HeadlessApplicationServices::showYesNoCancelBox (const juce::String& title, const juce::String& message,
                                                     const juce::String&, const juce::String&, const juce::String&)
{
    record ("yesNoCancel", title, message);
    auto answer = takeAnswer();
    // Just 0, 1 and 2 name a button; a reply outside that range becomes 0.
    return juce::isPositiveAndBelow (answer, 3) ? answer : 0;
}

int HeadlessApplicationServices::showYesNoCancelBoxWithToggles (const juce::String& title, const juce::String& message,
                                                                const juce::String&, const juce::String&, const juce::String&,
                                                                const juce::StringArray& toggleTexts, juce::Array<bool>& toggleStates)
{
    record ("yesNoCancelToggles", title, message);
    // One number holds the button in its last digit and the toggles as bits in the rest. A reply
    // of 31 splits into button 1 and ticks 3, binary 11, which turns on the first two toggles. A
    // negative reply is raised to 0 first, so it gives button 0 and no ticks.
    auto answer = juce::jmax (0, takeAnswer());
    auto ticks = answer / 10;

    for (int i = 0; i < toggleTexts.size(); ++i)
    {
        // The caller's array may be shorter than the list of toggles, so it is grown until index i
        // exists.
        while (toggleStates.size() <= i)
            toggleStates.add (false);

        toggleStates.set (i, (ticks & (1 << i)) != 0);
    }

    answer %= 10;
    return juce::isPositiveAndBelow (answer, 3) ? answer : 0;
}

namespace
{
    /** The thread a modal task runs on: a juce::Thread, so that the task's waits for the message
        thread are served in slices and end when it is asked to stop. */
    struct ModalTaskThread  : public juce::Thread
    {
        ModalTaskThread (ThreadPoolJobWithProgress& j, std::function<void (ThreadPoolJobWithProgress&)> r)
            : juce::Thread ("Modal task"), job (j), runner (std::move (r)) {}

        // A negative timeout waits without limit. The wait must happen here, while the runner
        // still exists and before the caller can let go of the job that run() is using.
        ~ModalTaskThread() override     { stopThread (-1); }

        void run() override             { runner (job); }

        // Held by reference and not owned: the job has to outlive this thread.
        ThreadPoolJobWithProgress& job;
        std::function<void (ThreadPoolJobWithProgress&)> runner;
    };
}

bool HeadlessApplicationServices::runTaskWithProgressBar (ThreadPoolJobWithProgress& job)
{
    record ("progress", {}, job.getJobName());

    {
        // The job is published before its thread starts, so that stopRunningTasks can reach it
        // from the first moment.
        const juce::ScopedLock sl (lock);
        runningJob = &job;
    }

    {
        // The thread lives in this inner block so that it has been joined before runningJob is
        // cleared below.
        ModalTaskThread thread (job, [] (ThreadPoolJobWithProgress& j) { runJobToItsEnd (j); });
        thread.startThread();

        // Asks without creating one, so that running a task in a process that has no message
        // manager does not bring one into being.
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        const bool onMessageThread = mm != nullptr && mm->isThisTheMessageThread();

        while (thread.isThreadRunning())
        {
            // On the message thread the wait has to keep dispatching messages in 10 ms slices. A
            // job that waits for something to be done on the message thread would otherwise never
            // finish, and neither would this loop. Other threads simply sleep in slices of the
            // same length.
            if (onMessageThread)
                mm->runDispatchLoopUntil (10);
            else
                thread.waitForThreadToExit (10);
        }
    }

    // Clearing the pointer under the lock means stopRunningTasks cannot signal a job that the
    // caller destroys after this returns. The result is false when the job was asked to stop.
    const juce::ScopedLock sl (lock);
    runningJob = nullptr;
    return ! job.shouldExit();
}

void HeadlessApplicationServices::stopRunningTasks()
{
    const juce::ScopedLock sl (lock);

    // The signal is sent with the lock held, which keeps runTaskWithProgressBar from returning,
    // and its job from going away, in the middle of the call. The job ends when it next notices
    // the request.
    if (runningJob != nullptr)
        runningJob->signalJobShouldExit();
}

namespace
{
    // Copies one level of the menu and calls itself for each sub-menu, so the nesting is kept. A
    // section header becomes a disabled item, which lets namesDisabledItem reject a reply that
    // names it.
    MenuModel toMenuModel (const juce::PopupMenu& menu)
    {
        MenuModel model;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.isSeparator)
                model.addSeparator();
            else if (item.subMenu != nullptr)
                model.addSubMenu (item.text, toMenuModel (*item.subMenu), item.isEnabled);
            else
                model.addItem (item.itemID, item.text, item.isEnabled && ! item.isSectionHeader, item.isTicked);
        }

        return model;
    }

    /** Whether the id is an item the menu greys out, or one inside a greyed-out sub-menu. */
    bool namesDisabledItem (const std::vector<MenuModel::Item>& items, int itemID, bool insideDisabled = false)
    {
        for (auto& i : items)
        {
            if (i.isSubMenu)
            {
                // A greyed-out sub-menu disables everything beneath it, however deep, so the state
                // is passed down. The sub-menu's own id is not compared.
                if (namesDisabledItem (i.subMenu, itemID, insideDisabled || ! i.isEnabled))
                    return true;
            }
            else if (! i.isSeparator && i.itemID == itemID && (insideDisabled || ! i.isEnabled))
            {
                return true;
            }
        }

        return false;
    }
}

int HeadlessApplicationServices::showMenu (const juce::PopupMenu& menu)
{
    auto model = toMenuModel (menu);

    {
        const juce::ScopedLock sl (lock);
        lastMenu = model;
    }

    record ("menu", {}, model.describe());
    // A reply naming a greyed-out item becomes 0, as if the menu had been dismissed, while an id
    // found nowhere in the menu is returned unchanged.
    const auto answer = takeAnswer();

    // A user cannot pick what the menu greys out.
    return namesDisabledItem (model.getItems(), answer) ? 0 : answer;
}

juce::File HeadlessApplicationServices::browseForFile (const juce::String& title, const juce::File&,
                                                       const juce::String& patterns, bool)
{
    // The text recorded is the file patterns; the two folder and multi-file dialogues record the
    // starting location instead.
    record ("file", title, patterns);
    return takeFileAnswer();
}

juce::File HeadlessApplicationServices::browseForFolder (const juce::String& title, const juce::File& initialLocation)
{
    record ("folder", title, initialLocation.getFullPathName());
    return takeFileAnswer();
}

juce::Array<juce::File> HeadlessApplicationServices::browseForFilesToOpen (const juce::String& title, const juce::File& initialLocation,
                                                                          const juce::String&, juce::Component*)
{
    record ("files", title, initialLocation.getFullPathName());
    juce::Array<juce::File> files;

    // An empty file ends the selection and is itself used up, so it can separate the replies of
    // two dialogues. With A, B, an empty file and C queued, this call returns A and B and leaves C
    // for the next one.
    for (auto f = takeFileAnswer(); f != juce::File(); f = takeFileAnswer())
        files.add (f);

    return files;
}

juce::File HeadlessApplicationServices::takeFileAnswer()
{
    const juce::ScopedLock sl (lock);

    // An empty file is what a cancelled dialogue gives, so callers need no separate flag.
    if (fileAnswers.empty())
        return {};

    auto file = fileAnswers.front();
    fileAnswers.pop_front();
    return file;
}

//==============================================================================
juce::ReferenceCountedObjectPtr<AudioFilter> HeadlessApplicationServices::createFallbackFilter (const FilterCreationInfo& info)
{
    // Without a creator installed the result is null, meaning that no fallback filter is
    // available.
    return fallbackFilterCreator ? fallbackFilterCreator (info) : nullptr;
}

bool HeadlessApplicationServices::isMouseButtonDown()
{
    const juce::ScopedLock sl (lock);
    return mouseButtonDown;
}

bool HeadlessApplicationServices::isApplicationInitialising()
{
    const juce::ScopedLock sl (lock);
    return initialising;
}

bool HeadlessApplicationServices::isChildProcessOrSecondInstance()
{
    const juce::ScopedLock sl (lock);
    return childProcess;
}

//==============================================================================
void HeadlessApplicationServices::setCommandKeyDown (bool isDown)
{
    const juce::ScopedLock sl (lock);
    commandKeyDown = isDown;
}

bool HeadlessApplicationServices::areBigInputMetersShown()
{
    const juce::ScopedLock sl (lock);
    return bigInputMeters;
}

void HeadlessApplicationServices::setBigInputMetersShown (bool shown)
{
    const juce::ScopedLock sl (lock);
    bigInputMeters = shown;
}

bool HeadlessApplicationServices::isCommandKeyDown()
{
    const juce::ScopedLock sl (lock);
    return commandKeyDown;
}

void HeadlessApplicationServices::setShiftKeyDown (bool isDown)
{
    const juce::ScopedLock sl (lock);
    shiftKeyDown = isDown;
}

bool HeadlessApplicationServices::isShiftKeyDown()
{
    const juce::ScopedLock sl (lock);
    return shiftKeyDown;
}

//==============================================================================
void HeadlessApplicationServices::record (const juce::String& kind, const juce::String& title, const juce::String& text)
{
    // Takes the lock itself, so methods that need the lock for their own state close that block
    // before recording.
    const juce::ScopedLock sl (lock);
    shownItems.push_back ({ kind, title, text });
}

int HeadlessApplicationServices::takeAnswer()
{
    const juce::ScopedLock sl (lock);

    // The value 0 is read by the callers as cancel, no choice or the first button code, so an
    // unprepared question never blocks.
    if (answers.empty())
        return 0;

    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

//==============================================================================
void HeadlessApplicationServices::setActiveEdit (Edit* e)
{
    const juce::ScopedLock sl (lock);
    activeEdit = e;
}

Edit* HeadlessApplicationServices::getActiveEdit()
{
    const juce::ScopedLock sl (lock);
    return activeEdit;
}

void HeadlessApplicationServices::setKeyMapped (int keyCode, bool isMapped)
{
    const juce::ScopedLock sl (lock);

    // A code is kept at most once, so a single removal is enough to unmap it however often it was
    // mapped.
    if (isMapped)
        mappedKeyCodes.addIfNotAlreadyThere (keyCode);
    else
        mappedKeyCodes.removeFirstMatchingValue (keyCode);
}

void HeadlessApplicationServices::setHasFocusedComponent (bool hasOne)
{
    const juce::ScopedLock sl (lock);
    focusedComponent = hasOne;
}

bool HeadlessApplicationServices::invokeCommandForKeyPress (const juce::KeyPress& key)
{
    {
        const juce::ScopedLock sl (lock);

        // Keys are matched by key code alone; modifiers play no part. An unmapped key is refused
        // and leaves no entry in the list.
        if (! mappedKeyCodes.contains (key.getKeyCode()))
            return false;
    }

    // The code is recorded in hexadecimal: key code 65 appears as "41".
    record ("keyCommand", {}, juce::String::toHexString (key.getKeyCode()));
    return true;
}

bool HeadlessApplicationServices::sendKeyPressToFocusedComponent (const juce::KeyPress& key)
{
    {
        const juce::ScopedLock sl (lock);

        // No key is looked up here: with a focused component set, any key press is accepted and
        // recorded.
        if (! focusedComponent)
            return false;
    }

    record ("focusedKey", {}, juce::String::toHexString (key.getKeyCode()));
    return true;
}

void HeadlessApplicationServices::setHasActiveMainWindow (bool hasOne)
{
    const juce::ScopedLock sl (lock);
    mainWindow = hasOne;
}

bool HeadlessApplicationServices::hasActiveMainWindow()
{
    const juce::ScopedLock sl (lock);
    return mainWindow;
}

void HeadlessApplicationServices::addTextAnswer (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    textAnswers.push_back (text);
}

MenuModel HeadlessApplicationServices::getLastMenu() const
{
    const juce::ScopedLock sl (lock);
    // Holds the menu given most recently to either showMenu or runMenu, returned as a copy.
    return lastMenu;
}

int HeadlessApplicationServices::runMenu (const MenuModel& menu)
{
    {
        const juce::ScopedLock sl (lock);
        lastMenu = menu;
    }

    record ("menu", {}, menu.describe());
    // Unlike showMenu, this returns the reply as queued, without comparing it with the menu's
    // items.
    return takeAnswer();
}

bool HeadlessApplicationServices::showTextEntryBox (const juce::String& title, const juce::String& message,
                                                    const juce::String& label, juce::String& text)
{
    // Recorded before the reply is taken, so the entry shows the text that the box was opened
    // with.
    record ("textEntry", title, message + "\n" + label + " " + text);

    const juce::ScopedLock sl (lock);

    // With no reply queued the box counts as cancelled and the caller's text stays untouched. A
    // queued empty text is still an acceptance.
    if (textAnswers.empty())
        return false;

    text = textAnswers.front();
    textAnswers.pop_front();
    return true;
}

int HeadlessApplicationServices::showChoiceBox (const juce::String& title, const juce::String& message,
                                                const juce::StringArray& choices)
{
    record ("choice", title, message + "\n" + choices.joinIntoString ("\n"));
    auto answer = takeAnswer();
    // Replies count from 1 so that 0 can mean cancel, while the result is an index from 0. With
    // three choices, 1 gives 0, 3 gives 2, and both 0 and 4 give -1.
    return answer > 0 && answer <= choices.size() ? answer - 1 : -1;
}

void HeadlessApplicationServices::showMappingsEditor (ParameterControlMappings&)
{
    // No editor runs and the mappings are not touched; the call leaves its entry and returns at
    // once.
    record ("mappingsEditor", "MIDI Controller Mappings", {});
}

} // namespace fervaline_engine
