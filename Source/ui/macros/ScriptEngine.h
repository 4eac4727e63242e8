/*
  ==============================================================================

   Based on the JavaScript interpreter of the JUCE library (juce_Javascript.h).
   Copyright (c) 2022 - Raw Material Software Limited

   The code included in this file is provided under the terms of the ISC license
   http://www.isc.org/downloads/software-support-policy/isc-license. Permission
   To use, copy, modify, and/or distribute this software for any purpose with or
   without fee is hereby granted provided that the above copyright notice and
   this permission notice appear in all copies.

   JUCE IS PROVIDED "AS IS" WITHOUT ANY WARRANTY, AND ALL WARRANTIES, WHETHER
   EXPRESSED OR IMPLIED, INCLUDING MERCHANTABILITY AND FITNESS FOR PURPOSE, ARE
   DISCLAIMED.

  ==============================================================================
*/

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

//==============================================================================
/**
    The toolkit's small JavaScript interpreter (juce::JavascriptEngine), with the bounds a
    script typed by a user needs, since its text and its run come from outside:

    - Nesting: a script nested deeper than maxNestingDepth (brackets, operators, statements, a
      chain of operators) is refused when it is read. The toolkit's reader recursed once per
      level and ended the process on a stack overflow (100,000 parentheses).
    - Recursion: a call is refused once the script's calls hold more than maxStackBytes of the
      calling thread's stack, or maxCallDepth calls, so a function that calls itself without end
      stops with an error instead of overflowing the stack.
    - Memory: a run stops when the process holds maxMemoryGrowthBytes more than when the run
      began (looked at every few milliseconds of running), and at once for an array index or
      a text beyond maxArrayLength / maxStringLength.
    - Time: maximumExecutionTime as before; and every whileRunningIntervalMs of a run the
      whileRunning function is called (the message loop is served there), and stop() ends the
      run at its next statement.

    Every limit fails the run with a message, as a syntax error does. Anything else is the
    toolkit's interpreter as it is: scripts that ran before run the same.
*/
class ScriptEngine  final
{
public:
    ScriptEngine();
    ~ScriptEngine();

    /** Runs the code; a parse or execution error (a limit reached, the time out) fails with
        its description. */
    juce::Result execute (const juce::String& javascriptCode);

    /** Reads the code without running it: the parse error, or a nesting beyond the limits. */
    static juce::Result checkSyntax (const juce::String& javascriptCode);

    /** Evaluates an expression; undefined and a failure on error. */
    juce::var evaluate (const juce::String& javascriptCode, juce::Result* errorMessage = nullptr);

    /** Calls a function of the root object. */
    juce::var callFunction (const juce::Identifier& function, const juce::var::NativeFunctionArgs& args,
                            juce::Result* errorMessage = nullptr);

    /** Adds an object to the root namespace (retained until the engine goes). */
    void registerNativeObject (const juce::Identifier& objectName, juce::DynamicObject* object);

    /** How long a run may take before it fails. */
    juce::RelativeTime maximumExecutionTime;

    /** Called on the running thread every whileRunningIntervalMs of a run (none by default). */
    std::function<void()> whileRunning;
    static constexpr int whileRunningIntervalMs = 20;

    static constexpr int maxNestingDepth = 256;
    static constexpr int maxCallDepth = 2000;
    static constexpr size_t maxStackBytes = 1024 * 1024;
    static constexpr juce::int64 maxMemoryGrowthBytes = (juce::int64) 512 * 1024 * 1024;
    static constexpr int maxArrayLength = 1 << 22;
    static constexpr int maxStringLength = 1 << 26;

    /** Stops the run at its next statement (from the running thread, or any other). */
    void stop() noexcept;

    /** True while a run is in progress. */
    bool isRunning() const noexcept;

    const juce::NamedValueSet& getRootObjectProperties() const noexcept;

private:
    struct RootObject;
    const juce::ReferenceCountedObjectPtr<RootObject> root;

    void prepareTimeout() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptEngine)
};
