/*
  ==============================================================================

   Based on the JavaScript interpreter of the JUCE library (juce_Javascript.cpp),
   with the bounds described in ScriptEngine.h.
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

#include "ScriptEngine.h"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

using namespace juce;

// Each entry gives a token's C++ name and its text. The order matters: matchNextToken takes the
// first entry that fits, so an operator must stand before its own prefixes. With "=" ahead of
// "===", the text "a === b" would be read as three assignments.
#define JUCE_JS_OPERATORS(X) \
    X(semicolon,     ";")        X(dot,          ".")       X(comma,        ",") \
    X(openParen,     "(")        X(closeParen,   ")")       X(openBrace,    "{")    X(closeBrace, "}") \
    X(openBracket,   "[")        X(closeBracket, "]")       X(colon,        ":")    X(question,   "?") \
    X(typeEquals,    "===")      X(equals,       "==")      X(assign,       "=") \
    X(typeNotEquals, "!==")      X(notEquals,    "!=")      X(logicalNot,   "!") \
    X(plusEquals,    "+=")       X(plusplus,     "++")      X(plus,         "+") \
    X(minusEquals,   "-=")       X(minusminus,   "--")      X(minus,        "-") \
    X(timesEquals,   "*=")       X(times,        "*")       X(divideEquals, "/=")   X(divide,     "/") \
    X(moduloEquals,  "%=")       X(modulo,       "%")       X(xorEquals,    "^=")   X(bitwiseXor, "^") \
    X(andEquals,     "&=")       X(logicalAnd,   "&&")      X(bitwiseAnd,   "&") \
    X(orEquals,      "|=")       X(logicalOr,    "||")      X(bitwiseOr,    "|") \
    X(leftShiftEquals,    "<<=") X(lessThanOrEqual,  "<=")  X(leftShift,    "<<")   X(lessThan,   "<") \
    X(rightShiftUnsigned, ">>>") X(rightShiftEquals, ">>=") X(rightShift,   ">>")   X(greaterThanOrEqual, ">=")  X(greaterThan,  ">")

// Some names end in an underscore because the bare word is reserved in C++. Keywords are compared
// by their full length, so their order is free and "format" is not mistaken for "for".
#define JUCE_JS_KEYWORDS(X) \
    X(var,      "var")      X(if_,     "if")     X(else_,  "else")   X(do_,       "do")       X(null_,     "null") \
    X(while_,   "while")    X(for_,    "for")    X(break_, "break")  X(continue_, "continue") X(undefined, "undefined") \
    X(function, "function") X(return_, "return") X(true_,  "true")   X(false_,    "false")    X(new_,      "new") \
    X(typeof_,  "typeof")

namespace
{
namespace TokenTypes
{
    // A token type is the pointer to its text. Types are compared by address, and the text itself
    // serves the error messages.
    #define JUCE_DECLARE_JS_TOKEN(name, str)  static const char* const name = str;
    // The kinds declared by hand after the two lists start with "$", which no operator or keyword
    // does; getTokenName uses that to tell them apart.
    JUCE_JS_KEYWORDS  (JUCE_DECLARE_JS_TOKEN)
    JUCE_JS_OPERATORS (JUCE_DECLARE_JS_TOKEN)
    JUCE_DECLARE_JS_TOKEN (eof,        "$eof")
    JUCE_DECLARE_JS_TOKEN (literal,    "$literal")
    JUCE_DECLARE_JS_TOKEN (identifier, "$identifier")
}

} // namespace

// Silences MSVC's warning about unreachable code, such as the returns that follow a call to
// throwError.
JUCE_BEGIN_IGNORE_WARNINGS_MSVC (4702)

//==============================================================================
struct ScriptEngine::RootObject   : public DynamicObject
{
    // This object is the script's global scope as well as the interpreter's state. The functions
    // are plain properties, so a script finds them by the same name lookup as its variables.
    RootObject()
    {
        setMethod ("exec",       exec);
        setMethod ("eval",       eval);
        setMethod ("trace",      trace);
        setMethod ("charToInt",  charToInt);
        setMethod ("parseInt",   IntegerClass::parseInt);
        // "typeof" is a keyword, so a script cannot name this function itself; parseTypeof builds
        // the call to it.
        setMethod ("typeof",     typeof_internal);
        setMethod ("parseFloat", parseFloat);
    }

    // The moment at which the run must end, set by prepareTimeout for the outermost run and
    // compared in checkLimits.
    Time timeout;

    using Args = const var::NativeFunctionArgs&;
    using TokenType = const char*;

    // The whole text is parsed before its first statement runs, so a syntax error leaves the
    // script's variables untouched.
    void execute (const String& code)
    {
        ExpressionTreeBuilder tb (code);
        std::unique_ptr<BlockStatement> (tb.parseStatementList())->perform (Scope ({}, *this, *this), nullptr);
    }

    // Reads a single expression and returns its value. "1 + 2" gives 3.
    var evaluate (const String& code)
    {
        ExpressionTreeBuilder tb (code);
        return ExpPtr (tb.parseExpression())->getResult (Scope ({}, *this, *this));
    }

    //==============================================================================
    static bool areTypeEqual (const var& a, const var& b)
    {
        // The types must match before the values are compared, so 1 === 1.0 is false although 1 ==
        // 1.0 is true. Functions and plain objects are both objects to var, hence the separate
        // test for functions.
        return a.hasSameTypeAs (b) && isFunction (a) == isFunction (b)
                && (((a.isUndefined() || a.isVoid()) && (b.isUndefined() || b.isVoid())) || a == b);
    }

    // Turns "$identifier" into "identifier" and puts operators and keywords in quotes, as in
    // "Found ')' when expecting ';'".
    static String getTokenName (TokenType t)                  { return t[0] == '$' ? String (t + 1) : ("'" + String (t) + "'"); }
    // True for functions written in the script. A native function is held as a method, not as an
    // object, and gives false here.
    static bool isFunction (const var& v) noexcept            { return dynamic_cast<FunctionObject*> (v.getObject()) != nullptr; }
    // Booleans take part in arithmetic as 0 and 1.
    static bool isNumeric (const var& v) noexcept             { return v.isInt() || v.isDouble() || v.isInt64() || v.isBool(); }
    // Undefined is let through so that it can meet a number in an operator, where it converts to
    // 0: undefined + 5 gives 5.
    static bool isNumericOrUndefined (const var& v) noexcept  { return isNumeric (v) || v.isUndefined(); }
    // Stops at the first character that is not an octal digit. "017" gives 1 * 8 + 7 = 15.
    static int64 getOctalValue (const String& s)              { BigInteger b; b.parseString (s.initialSectionContainingOnly ("01234567"), 8); return b.toInt64(); }
    // NewOperator stores an object's prototype under this name, and findFunctionCall follows it
    // when looking for a method.
    static Identifier getPrototypeIdentifier()                { static const Identifier i ("prototype"); return i; }
    // Null means that the property does not exist, which a value of undefined could not tell. The
    // pointer leads into the object's own property set, so it must not be kept across a change of
    // that set.
    static var* getPropertyPointer (DynamicObject& o, const Identifier& i) noexcept   { return o.getProperties().getVarPointer (i); }

    //==============================================================================
    struct CodeLocation
    {
        // The location points into the text held by program. Copies of a String share their text,
        // so every copy of a CodeLocation keeps the text alive for its own pointer.
        CodeLocation (const String& code) noexcept        : program (code), location (program.getCharPointer()) {}
        CodeLocation (const CodeLocation& other) noexcept : program (other.program), location (other.location) {}

        // Does not return: it throws a String, which the engine's public methods catch and turn
        // into a failed Result.
        void throwError (const String& message) const
        {
            int col = 1, line = 1;

            // Line and column are counted from the start of the text when an error occurs, so
            // tokens need not carry them. For the "b" in "a" newline "b", the newline resets the
            // column to 1 and raises the line to 2.
            for (auto i = program.getCharPointer(); i < location && ! i.isEmpty(); ++i)
            {
                ++col;
                if (*i == '\n')  { col = 1; ++line; }
            }

            throw "Line " + String (line) + ", column " + String (col) + " : " + message;
        }

        String program;
        String::CharPointerType location;
    };

    //==============================================================================
    // The bounds of the run in progress (ScriptEngine.h).
    std::atomic<bool> stopRequested { false };
    // Points at the engine's own function object and is set at the start of each run; null before
    // the first one.
    std::function<void()>* whileRunning = nullptr;
    const char* stackBase = nullptr;        // the frame that started the run
    // Runs inside runs, script calls in progress, and cheap checks since the last costly one.
    int runDepth = 0, callDepth = 0, checksSinceLook = 0;
    // The memory limit is about growth since the run began, not about the size of the process.
    int64 residentBytesAtStart = 0;
    uint32 lastLookMs = 0, lastWhileRunningMs = 0;

    // The address of the current stack frame, from a GCC and Clang builtin. It is compared with
    // stackBase to estimate how much stack the run has used.
    static const char* currentFrame() noexcept     { return static_cast<const char*> (__builtin_frame_address (0)); }

    size_t getStackBytesUsed() const noexcept
    {
        // Outside a run there is no base to measure from.
        if (stackBase == nullptr)
            return 0;

        // The distance is taken in whichever direction is positive, so it does not matter which
        // way the stack grows.
        auto here = (uintptr_t) currentFrame(), base = (uintptr_t) stackBase;
        return here < base ? (size_t) (base - here) : (size_t) (here - base);
    }

    /** The process's resident memory, from the kernel's own count. */
    static int64 getResidentBytes() noexcept
    {
        // The buffer is zeroed and one byte less than its size is read, so the text is terminated
        // for sscanf.
        char text[128] = {};
        const int fd = ::open ("/proc/self/statm", O_RDONLY | O_CLOEXEC);

        // When the file cannot be read the count is 0 at the start and later alike, so the growth
        // is 0 and the memory limit does not act.
        if (fd < 0)
            return 0;

        const auto numRead = ::read (fd, text, sizeof (text) - 1);
        ::close (fd);

        long long pages = 0, residentPages = 0;

        // The second number in the file is the resident part; the first, the total size, is read
        // just to get past it.
        if (numRead <= 0 || std::sscanf (text, "%lld %lld", &pages, &residentPages) != 2)
            return 0;

        // The kernel counts in pages. With pages of 4096 bytes, 1000 resident pages make 4,096,000
        // bytes.
        return (int64) residentPages * (int64) ::sysconf (_SC_PAGESIZE);
    }

    /** Called at every statement and call: the time, a stop, and every few milliseconds the
        memory and the caller's function. */
    void checkLimits (const CodeLocation& location)
    {
        // The flag may be set from another thread. Relaxed order is enough, since no other data is
        // handed over with it.
        if (stopRequested.load (std::memory_order_relaxed))
            location.throwError ("Interrupted");

        // This and the stop flag are cheap enough to be looked at on every check; the rest below
        // is rationed.
        if (Time::getCurrentTime() > timeout)
            location.throwError ("Execution timed-out");

        // The first 63 checks end here and the 64th goes on, so a tight loop does not pay for the
        // costly look on each pass.
        if (++checksSinceLook < 64)
            return;

        checksSinceLook = 0;
        const auto now = Time::getMillisecondCounter();

        // A second brake for fast loops: if the 64 checks took less than 2 ms, the look is skipped
        // and another 64 are counted. The counter is unsigned, so the difference stays right when
        // it wraps.
        if (now - lastLookMs < 2)
            return;

        lastLookMs = now;

        // Counts the whole process, so memory taken by other threads during the run is included.
        if (getResidentBytes() - residentBytesAtStart > ScriptEngine::maxMemoryGrowthBytes)
            location.throwError ("The script used more memory than the " + String (ScriptEngine::maxMemoryGrowthBytes / (1024 * 1024))
                                 + " MB a script may use");

        // Runs on the script's own thread, between two steps of the script. An empty function is
        // passed over.
        if (whileRunning != nullptr && *whileRunning && now - lastWhileRunningMs >= (uint32) ScriptEngine::whileRunningIntervalMs)
        {
            // Noted before the call, so that a run started inside the function does not call it
            // again at once.
            lastWhileRunningMs = now;
            (*whileRunning)();

            // The function may itself have asked for a stop, which then takes effect without
            // waiting for the next check.
            if (stopRequested.load (std::memory_order_relaxed))
                location.throwError ("Interrupted");
        }
    }

    /** Held by every call a script makes to a script function. */
    struct CallGuard
    {
        CallGuard (RootObject& r, const CodeLocation& location)  : root (r)
        {
            // Both limits are needed. The count bounds plain recursion, while the stack measure
            // catches calls nested inside deep expressions, which use far more stack for each
            // call.
            if (++root.callDepth > ScriptEngine::maxCallDepth || root.getStackBytesUsed() > ScriptEngine::maxStackBytes)
            {
                // A constructor that throws gets no destructor call, so the count is put back
                // here.
                --root.callDepth;
                location.throwError ("Too much recursion: the calls nest deeper than a script may go");
            }
        }

        // Runs on a normal return and when an error is thrown through the call, so the count stays
        // balanced.
        ~CallGuard()    { --root.callDepth; }

        RootObject& root;
        JUCE_DECLARE_NON_COPYABLE (CallGuard)
    };

    /** Held for the whole of a run started from outside (not by exec or eval inside one). */
    struct RunScope
    {
        explicit RunScope (RootObject& r)  : root (r)
        {
            // A run inside another one raises the depth and changes nothing else, so the outer
            // run's stack base, call count and memory start keep applying to both.
            if (root.runDepth++ > 0)
                return;

            // The base is this constructor's frame, close to that of the engine method which
            // started the run.
            root.stackBase = currentFrame();
            root.callDepth = 0;
            root.checksSinceLook = 0;
            root.lastLookMs = root.lastWhileRunningMs = Time::getMillisecondCounter();
            // Taken last, as the starting point for checkLimits.
            root.residentBytesAtStart = getResidentBytes();
        }

        ~RunScope()
        {
            // Only the end of the outermost run clears the base; getStackBytesUsed then gives 0.
            if (--root.runDepth == 0)
                root.stackBase = nullptr;
        }

        RootObject& root;
        JUCE_DECLARE_NON_COPYABLE (RunScope)
    };


    //==============================================================================
    struct Scope
    {
        // A scope is a light view made on the C++ stack for one call or run. The variables
        // themselves live in the object it refers to.
        Scope (const Scope* p, ReferenceCountedObjectPtr<RootObject> rt, DynamicObject::Ptr scp) noexcept
            : parent (p), root (std::move (rt)),
              scope (std::move (scp)) {}

        // The scope to search next, null for the outermost one. It is not owned, so it must
        // outlive this scope, which holds because a call's scope is made inside the caller's.
        const Scope* const parent;
        // Counted references keep the root and the variables alive for as long as the scope is in
        // use.
        ReferenceCountedObjectPtr<RootObject> root;
        DynamicObject::Ptr scope;

        // Finds what a call such as a.f() should invoke. The object's own property comes first,
        // then its prototypes, then a native hasMethod, then the String or Array functions, and
        // finally those of Object, which fit any value.
        var findFunctionCall (const CodeLocation& location, const var& targetObject, const Identifier& functionName) const
        {
            if (auto* o = targetObject.getDynamicObject())
            {
                if (auto* prop = getPropertyPointer (*o, functionName))
                    return *prop;

                // Follows the prototypes from object to object until one has none. The nearest
                // match wins, so an object can replace a method of its prototype.
                for (auto* p = o->getProperty (getPrototypeIdentifier()).getDynamicObject(); p != nullptr;
                     p = p->getProperty (getPrototypeIdentifier()).getDynamicObject())
                {
                    if (auto* prop = getPropertyPointer (*p, functionName))
                        return *prop;
                }

                // if there's a class with an overridden DynamicObject::hasMethod, this avoids an error
                if (o->hasMethod (functionName))
                    return {};
            }

            // Strings and arrays are not dynamic objects and have no properties. Their methods are
            // kept in the root's "String" and "Array" objects and get the value as their this.
            if (targetObject.isString())
                if (auto* m = findRootClassProperty (StringClass::getClassName(), functionName))
                    return *m;

            if (targetObject.isArray())
                if (auto* m = findRootClassProperty (ArrayClass::getClassName(), functionName))
                    return *m;

            // Last, so that a property, prototype or type-specific function of the same name takes
            // precedence over "dump" and "clone".
            if (auto* m = findRootClassProperty (ObjectClass::getClassName(), functionName))
                return *m;

            location.throwError ("Unknown function '" + functionName.toString() + "'");
            // Not reached, since throwError throws; it satisfies the compiler.
            return {};
        }

        var* findRootClassProperty (const Identifier& className, const Identifier& propName) const
        {
            // The class is looked up by name in the root for each call, so what counts is the
            // object registered there at that moment.
            if (auto* cls = root->getProperty (className).getDynamicObject())
                return getPropertyPointer (*cls, propName);

            return nullptr;
        }

        var findSymbolInParentScopes (const Identifier& name) const
        {
            // The innermost scope that has the name wins, even if the value there is undefined.
            if (auto v = getPropertyPointer (*scope, name))
                return *v;

            // A name found nowhere reads as undefined instead of raising an error.
            return parent != nullptr ? parent->findSymbolInParentScopes (name)
                                     : var::undefined();
        }

        // Looks for a script function by name and calls it, first in this scope and then in the
        // objects it contains. The result is written only when a function was found and called.
        bool findAndInvokeMethod (const Identifier& function, const var::NativeFunctionArgs& args, var& result) const
        {
            auto* target = args.thisObject.getDynamicObject();

            // Without a target any scope will do. With one, the function must belong to that very
            // object, so the search passes over functions of the same name elsewhere.
            if (target == nullptr || target == scope.get())
            {
                if (auto* m = getPropertyPointer (*scope, function))
                {
                    // Native functions and plain values of that name are not taken, and the search
                    // goes on.
                    if (auto fo = dynamic_cast<FunctionObject*> (m->getObject()))
                    {
                        result = fo->invoke (*this, args);
                        return true;
                    }
                }
            }

            const auto& props = scope->getProperties();

            // Depth first, in the order in which the properties are stored; the first match ends
            // the search. The nested scope has this one as parent, so the function can still read
            // the outer names.
            for (int i = 0; i < props.size(); ++i)
                if (auto* o = props.getValueAt (i).getDynamicObject())
                    if (Scope (this, *root, *o).findAndInvokeMethod (function, args, result))
                        return true;

            return false;
        }

        bool invokeMethod (const var& m, const var::NativeFunctionArgs& args, var& result) const
        {
            if (isFunction (m))
            {
                auto* target = args.thisObject.getDynamicObject();

                if (target == nullptr || target == scope.get())
                {
                    if (auto fo = dynamic_cast<FunctionObject*> (m.getObject()))
                    {
                        result = fo->invoke (*this, args);
                        return true;
                    }
                }
            }

            return false;
        }

        void checkTimeOut (const CodeLocation& location) const
        {
            root->checkLimits (location);
        }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Scope)
    };

    //==============================================================================
    struct Statement
    {
        // A plain Statement does nothing and returns ok. The parser uses it for ";", for a missing
        // else and for the parts of a loop that are left out, so those pointers are not null.
        Statement (const CodeLocation& l) noexcept : location (l) {}
        virtual ~Statement() {}

        // The codes carry return, break and continue up through the tree without exceptions. ok
        // must stay 0, because BlockStatement treats any other value as a reason to stop.
        enum ResultCode  { ok = 0, returnWasHit, breakWasHit, continueWasHit };
        virtual ResultCode perform (const Scope&, var*) const  { return ok; }

        // Where errors raised while this node runs are reported.
        CodeLocation location;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Statement)
    };

    struct Expression  : public Statement
    {
        // A plain Expression stands for the value undefined: the parser makes one for "undefined",
        // for "return;" and for a variable without an initialiser.
        Expression (const CodeLocation& l) noexcept : Statement (l) {}

        /** The levels of expressions this one evaluates through (1 for a leaf). */
        int depth = 1;

        virtual var getResult (const Scope&) const            { return var::undefined(); }
        // The default for things that cannot be written to. "1 = 2" therefore parses and fails
        // when it runs.
        virtual void assign (const Scope&, const var&) const  { location.throwError ("Cannot assign to this expression!"); }

        // An expression used as a statement: it is evaluated for its effects and its value is
        // dropped.
        ResultCode perform (const Scope& s, var*) const override  { getResult (s); return ok; }
    };

    using ExpPtr = std::unique_ptr<Expression>;

    struct BlockStatement  : public Statement
    {
        BlockStatement (const CodeLocation& l) noexcept : Statement (l) {}

        // The first statement that does not return ok ends the block, and its code goes up to the
        // enclosing loop or function. A block makes no scope of its own, so a variable declared
        // inside it stays visible after it.
        ResultCode perform (const Scope& s, var* returnedValue) const override
        {
            for (auto* statement : statements)
                if (auto r = statement->perform (s, returnedValue))
                    return r;

            return ok;
        }

        OwnedArray<Statement> statements;
    };

    struct IfStatement  : public Statement
    {
        IfStatement (const CodeLocation& l) noexcept : Statement (l) {}

        ResultCode perform (const Scope& s, var* returnedValue) const override
        {
            // Neither branch is null: parseIf puts an empty statement in place of a missing else.
            return (condition->getResult(s) ? trueBranch : falseBranch)->perform (s, returnedValue);
        }

        ExpPtr condition;
        std::unique_ptr<Statement> trueBranch, falseBranch;
    };

    struct VarStatement  : public Statement
    {
        VarStatement (const CodeLocation& l) noexcept : Statement (l) {}

        ResultCode perform (const Scope& s, var*) const override
        {
            // Writes to the current scope, whatever the outer ones hold. The initialiser is
            // evaluated first, so it still sees an older value of the name, and declaring a name
            // twice replaces its value.
            s.scope->setProperty (name, initialiser->getResult (s));
            return ok;
        }

        Identifier name;
        ExpPtr initialiser;
    };

    struct LoopStatement  : public Statement
    {
        LoopStatement (const CodeLocation& l, bool isDo) noexcept : Statement (l), isDoLoop (isDo) {}

        // One node serves for, while and do loops. A while or do loop has empty statements as
        // initialiser and iterator.
        ResultCode perform (const Scope& s, var* returnedValue) const override
        {
            initialiser->perform (s, nullptr);

            // A do loop enters without testing its condition, so its body runs at least once.
            while (isDoLoop || condition->getResult (s))
            {
                // Checked on each pass, so even a loop with an empty body can be stopped and times
                // out.
                s.checkTimeOut (location);
                auto r = body->perform (s, returnedValue);

                // A return has to leave the function, so it is handed on. A break is used up here
                // and ends the innermost loop alone.
                if (r == returnWasHit)   return r;
                if (r == breakWasHit)    break;

                // Also reached after a continue, so a for loop still counts on.
                iterator->perform (s, nullptr);

                if (isDoLoop && r != continueWasHit && ! condition->getResult (s))
                    break;
            }

            return ok;
        }

        std::unique_ptr<Statement> initialiser, iterator, body;
        ExpPtr condition;
        bool isDoLoop;
    };

    struct ReturnStatement  : public Statement
    {
        ReturnStatement (const CodeLocation& l, Expression* v) noexcept : Statement (l), returnValue (v) {}

        ResultCode perform (const Scope& s, var* ret) const override
        {
            // At the top level of a script there is nowhere to put a value, so the expression is
            // not even evaluated; the return still ends the script.
            if (ret != nullptr)  *ret = returnValue->getResult (s);
            return returnWasHit;
        }

        ExpPtr returnValue;
    };

    struct BreakStatement  : public Statement
    {
        BreakStatement (const CodeLocation& l) noexcept : Statement (l) {}
        // Outside a loop the code passes through the enclosing blocks and ends the function or
        // script.
        ResultCode perform (const Scope&, var*) const override  { return breakWasHit; }
    };

    struct ContinueStatement  : public Statement
    {
        ContinueStatement (const CodeLocation& l) noexcept : Statement (l) {}
        ResultCode perform (const Scope&, var*) const override  { return continueWasHit; }
    };

    struct LiteralValue  : public Expression
    {
        LiteralValue (const CodeLocation& l, const var& v) noexcept : Expression (l), value (v) {}
        // For a function written in the script the value refers to one FunctionObject, shared by
        // every evaluation of this node.
        var getResult (const Scope&) const override   { return value; }
        var value;
    };

    struct UnqualifiedName  : public Expression
    {
        UnqualifiedName (const CodeLocation& l, const Identifier& n) noexcept : Expression (l), name (n) {}

        // Reads search all scopes outwards, unlike assign, which looks at the innermost one and
        // the root.
        var getResult (const Scope& s) const override  { return s.findSymbolInParentScopes (name); }

        void assign (const Scope& s, const var& newValue) const override
        {
            // A name that the current scope does not have is written to the root, so assigning
            // without "var" inside a function makes or changes a global variable.
            if (auto* v = getPropertyPointer (*s.scope, name))
                *v = newValue;
            else
                s.root->setProperty (name, newValue);
        }

        Identifier name;
    };

    struct DotOperator  : public Expression
    {
        // Takes the parent out of the caller's pointer, which is empty afterwards. A caller that
        // needs the parent's address has to read it beforehand.
        DotOperator (const CodeLocation& l, ExpPtr& p, const Identifier& c) noexcept : Expression (l), parent (p.release()), child (c) {}

        var getResult (const Scope& s) const override
        {
            auto p = parent->getResult (s);
            static const Identifier lengthID ("length");

            // Arrays and strings have no property of this name, so it is computed from the value.
            // An object falls through and may have a "length" of its own.
            if (child == lengthID)
            {
                if (auto* array = p.getArray())   return array->size();
                if (p.isString())                 return p.toString().length();
            }

            // Reads the object's own properties. Prototypes are searched for calls, not here.
            if (auto* o = p.getDynamicObject())
                if (auto* v = getPropertyPointer (*o, child))
                    return *v;

            // A missing member, or a member of something that is not an object, is undefined
            // rather than an error.
            return var::undefined();
        }

        void assign (const Scope& s, const var& newValue) const override
        {
            // The parent is evaluated and then changed in place. Objects are held by reference, so
            // the change is seen through every variable that refers to the object.
            if (auto* o = parent->getResult (s).getDynamicObject())
                o->setProperty (child, newValue);
            else
                Expression::assign (s, newValue);
        }

        ExpPtr parent;
        Identifier child;
    };

    struct ArraySubscript  : public Expression
    {
        ArraySubscript (const CodeLocation& l) noexcept : Expression (l) {}

        var getResult (const Scope& s) const override
        {
            auto arrayVar = object->getResult (s); // must stay alive for the scope of this method
            auto key = index->getResult (s);

            // A fractional index is cut off, so 1.9 reads element 1. An index outside the array
            // gives an empty value.
            if (const auto* array = arrayVar.getArray())
                if (key.isInt() || key.isInt64() || key.isDouble())
                    return (*array) [static_cast<int> (key)];

            // Objects are read by text, so o["a"] and o.a are the same property.
            if (auto* o = arrayVar.getDynamicObject())
                if (key.isString())
                    if (auto* v = getPropertyPointer (*o, Identifier (key)))
                        return *v;

            return var::undefined();
        }

        void assign (const Scope& s, const var& newValue) const override
        {
            auto arrayVar = object->getResult (s); // must stay alive for the scope of this method
            auto key = index->getResult (s);

            if (auto* array = arrayVar.getArray())
            {
                if (key.isInt() || key.isInt64() || key.isDouble())
                {
                    const int i = key;

                    // Checked before the gap below is filled; otherwise one assignment to a huge
                    // index would add that many elements.
                    if (i < 0 || i >= ScriptEngine::maxArrayLength)
                        location.throwError ("An array index of " + String (i) + " is beyond what a script may use");

                    // Fills the gap up to the index. With two elements, a[5] = x adds three
                    // undefined ones and then appends x as the sixth.
                    while (array->size() < i)
                        array->add (var::undefined());

                    array->set (i, newValue);
                    return;
                }
            }

            if (auto* o = arrayVar.getDynamicObject())
            {
                if (key.isString())
                {
                    o->setProperty (Identifier (key), newValue);
                    return;
                }
            }

            // What is left, such as an array with a text as key, gives the general assignment
            // error.
            Expression::assign (s, newValue);
        }

        ExpPtr object, index;
    };

    struct BinaryOperatorBase  : public Expression
    {
        // Both operands are taken over, leaving the caller's pointers empty. The parser relies on
        // this when it replaces an operand by the operator built from it.
        BinaryOperatorBase (const CodeLocation& l, ExpPtr& a, ExpPtr& b, TokenType op) noexcept
            : Expression (l), lhs (a.release()), rhs (b.release()), operation (op)
        {
            // The members are read here, because a and b are already empty. A leaf has 1, so a + b
            // has 2 and a + b + c has 3.
            depth = 1 + jmax (lhs->depth, rhs->depth);
        }

        ExpPtr lhs, rhs;
        TokenType operation;
    };

    struct BinaryOperator  : public BinaryOperatorBase
    {
        BinaryOperator (const CodeLocation& l, ExpPtr& a, ExpPtr& b, TokenType op) noexcept
            : BinaryOperatorBase (l, a, b, op) {}

        // The defaults below raise an error, so an operator overrides just the types it supports.
        // Two undefined operands are the exception and give undefined.
        virtual var getWithUndefinedArg() const                           { return var::undefined(); }
        virtual var getWithDoubles (double, double) const                 { return throwError ("Double"); }
        virtual var getWithInts (int64, int64) const                      { return throwError ("Integer"); }
        virtual var getWithArrayOrObject (const var& a, const var&) const { return throwError (a.isArray() ? "Array" : "Object"); }
        virtual var getWithStrings (const String&, const String&) const   { return throwError ("String"); }

        var getResult (const Scope& s) const override
        {
            // Both sides are evaluated, the left one first. Operators that may skip the right side
            // derive from BinaryOperatorBase instead.
            var a (lhs->getResult (s)), b (rhs->getResult (s));

            // Null counts like undefined here, in any combination of the two.
            if ((a.isUndefined() || a.isVoid()) && (b.isUndefined() || b.isVoid()))
                return getWithUndefinedArg();

            // One double is enough to make the operation a floating-point one: 1 + 2.5 is 3.5,
            // while 1 + 2 stays an integer.
            if (isNumericOrUndefined (a) && isNumericOrUndefined (b))
                return (a.isDouble() || b.isDouble()) ? getWithDoubles (a, b) : getWithInts (a, b);

            // The left operand alone decides this case. An array or object on the right of a
            // number or text goes on to the text case.
            if (a.isArray() || a.isObject())
                return getWithArrayOrObject (a, b);

            // Any other mixture is treated as text, so 1 + "2" gives "12".
            return getWithStrings (a.toString(), b.toString());
        }

        // The message names the operator and the type, for instance "'-' is not allowed on the
        // String type".
        var throwError (const char* typeName) const
            { location.throwError (getTokenName (operation) + " is not allowed on the " + typeName + " type"); return {}; }
    };

    struct EqualsOp  : public BinaryOperator
    {
        EqualsOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::equals) {}
        // null == undefined is true, as in JavaScript; both reach this function rather than a
        // comparison of values.
        var getWithUndefinedArg() const override                               { return true; }
        var getWithDoubles (double a, double b) const override                 { return a == b; }
        var getWithInts (int64 a, int64 b) const override                      { return a == b; }
        var getWithStrings (const String& a, const String& b) const override   { return a == b; }
        // Arrays and objects are compared by var's own operator.
        var getWithArrayOrObject (const var& a, const var& b) const override   { return a == b; }
    };

    struct NotEqualsOp  : public BinaryOperator
    {
        NotEqualsOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::notEquals) {}
        var getWithUndefinedArg() const override                               { return false; }
        var getWithDoubles (double a, double b) const override                 { return a != b; }
        var getWithInts (int64 a, int64 b) const override                      { return a != b; }
        var getWithStrings (const String& a, const String& b) const override   { return a != b; }
        var getWithArrayOrObject (const var& a, const var& b) const override   { return a != b; }
    };

    struct LessThanOp  : public BinaryOperator
    {
        LessThanOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::lessThan) {}
        // Two undefined operands give the inherited undefined, which counts as false in a
        // condition.
        var getWithDoubles (double a, double b) const override                 { return a < b; }
        var getWithInts (int64 a, int64 b) const override                      { return a < b; }
        // Compared as text, so "10" < "9" is true although 10 < 9 is false.
        var getWithStrings (const String& a, const String& b) const override   { return a < b; }
    };

    struct LessThanOrEqualOp  : public BinaryOperator
    {
        LessThanOrEqualOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::lessThanOrEqual) {}
        var getWithDoubles (double a, double b) const override                 { return a <= b; }
        var getWithInts (int64 a, int64 b) const override                      { return a <= b; }
        var getWithStrings (const String& a, const String& b) const override   { return a <= b; }
    };

    struct GreaterThanOp  : public BinaryOperator
    {
        GreaterThanOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::greaterThan) {}
        var getWithDoubles (double a, double b) const override                 { return a > b; }
        var getWithInts (int64 a, int64 b) const override                      { return a > b; }
        var getWithStrings (const String& a, const String& b) const override   { return a > b; }
    };

    struct GreaterThanOrEqualOp  : public BinaryOperator
    {
        GreaterThanOrEqualOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::greaterThanOrEqual) {}
        var getWithDoubles (double a, double b) const override                 { return a >= b; }
        var getWithInts (int64 a, int64 b) const override                      { return a >= b; }
        var getWithStrings (const String& a, const String& b) const override   { return a >= b; }
    };

    struct AdditionOp  : public BinaryOperator
    {
        AdditionOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::plus) {}
        var getWithDoubles (double a, double b) const override                 { return a + b; }
        var getWithInts (int64 a, int64 b) const override                      { return a + b; }
        var getWithStrings (const String& a, const String& b) const override
        {
            // Checked before the joined text is made, since a loop with s = s + s doubles the
            // length on each pass. The sum is taken in 64 bits so that two long texts cannot
            // overflow an int.
            if ((int64) a.length() + b.length() > ScriptEngine::maxStringLength)
                location.throwError ("A text longer than a script may make");

            return a + b;
        }
    };

    struct SubtractionOp  : public BinaryOperator
    {
        SubtractionOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::minus) {}
        // There is no version for texts, so "5" - 2 raises an error instead of converting the text
        // to a number.
        var getWithDoubles (double a, double b) const override { return a - b; }
        var getWithInts (int64 a, int64 b) const override      { return a - b; }
    };

    struct MultiplyOp  : public BinaryOperator
    {
        MultiplyOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::times) {}
        var getWithDoubles (double a, double b) const override { return a * b; }
        var getWithInts (int64 a, int64 b) const override      { return a * b; }
    };

    struct DivideOp  : public BinaryOperator
    {
        DivideOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::divide) {}
        // A divisor of zero gives positive infinity, whatever the dividend.
        var getWithDoubles (double a, double b) const override  { return b != 0 ? a / b : std::numeric_limits<double>::infinity(); }
        // Integers are divided as floating-point numbers, so 7 / 2 is 3.5. The result is a double
        // even when it is whole.
        var getWithInts (int64 a, int64 b) const override       { return b != 0 ? var ((double) a / (double) b) : var (std::numeric_limits<double>::infinity()); }
    };

    struct ModuloOp  : public BinaryOperator
    {
        ModuloOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::modulo) {}
        var getWithDoubles (double a, double b) const override  { return b != 0 ? fmod (a, b) : std::numeric_limits<double>::infinity(); }
        // Stays an integer and takes the sign of the left operand: 7 % 3 is 1 and -7 % 3 is -1.
        // Zero is caught first because C++ leaves an integer modulo by zero undefined.
        var getWithInts (int64 a, int64 b) const override       { return b != 0 ? var (a % b) : var (std::numeric_limits<double>::infinity()); }
    };

    struct BitwiseOrOp  : public BinaryOperator
    {
        BitwiseOrOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::bitwiseOr) {}
        // The bitwise and shift operators accept integers alone; a double on either side raises an
        // error. 6 | 3 is 7.
        var getWithInts (int64 a, int64 b) const override   { return a | b; }
    };

    struct BitwiseAndOp  : public BinaryOperator
    {
        BitwiseAndOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::bitwiseAnd) {}
        var getWithInts (int64 a, int64 b) const override   { return a & b; }
    };

    struct BitwiseXorOp  : public BinaryOperator
    {
        BitwiseXorOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::bitwiseXor) {}
        var getWithInts (int64 a, int64 b) const override   { return a ^ b; }
    };

    struct LeftShiftOp  : public BinaryOperator
    {
        LeftShiftOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::leftShift) {}
        // The left operand is cut to 32 bits before the shift, and the result is a 32-bit integer
        // as well: 1 << 4 is 16.
        var getWithInts (int64 a, int64 b) const override   { return ((int) a) << (int) b; }
    };

    struct RightShiftOp  : public BinaryOperator
    {
        RightShiftOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::rightShift) {}
        // Keeps the sign: -8 >> 1 is -4.
        var getWithInts (int64 a, int64 b) const override   { return ((int) a) >> (int) b; }
    };

    struct RightShiftUnsignedOp  : public BinaryOperator
    {
        RightShiftUnsignedOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperator (l, a, b, TokenTypes::rightShiftUnsigned) {}
        // The bits are shifted as an unsigned number, so zeros come in from the left: -1 >>> 28 is
        // 15.
        var getWithInts (int64 a, int64 b) const override   { return (int) (((uint32) a) >> (int) b); }
    };

    struct LogicalAndOp  : public BinaryOperatorBase
    {
        LogicalAndOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperatorBase (l, a, b, TokenTypes::logicalAnd) {}
        // The right side is not evaluated when the left one is false. The result is a boolean and
        // not one of the operands, so 2 && 3 gives true.
        var getResult (const Scope& s) const override       { return lhs->getResult (s) && rhs->getResult (s); }
    };

    struct LogicalOrOp  : public BinaryOperatorBase
    {
        LogicalOrOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperatorBase (l, a, b, TokenTypes::logicalOr) {}
        // The right side is skipped when the left one is true. Since the result is a boolean, x ||
        // 5 cannot serve to supply a default of 5.
        var getResult (const Scope& s) const override       { return lhs->getResult (s) || rhs->getResult (s); }
    };

    struct TypeEqualsOp  : public BinaryOperatorBase
    {
        TypeEqualsOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperatorBase (l, a, b, TokenTypes::typeEquals) {}
        var getResult (const Scope& s) const override       { return areTypeEqual (lhs->getResult (s), rhs->getResult (s)); }
    };

    struct TypeNotEqualsOp  : public BinaryOperatorBase
    {
        TypeNotEqualsOp (const CodeLocation& l, ExpPtr& a, ExpPtr& b) noexcept : BinaryOperatorBase (l, a, b, TokenTypes::typeNotEquals) {}
        var getResult (const Scope& s) const override       { return ! areTypeEqual (lhs->getResult (s), rhs->getResult (s)); }
    };

    struct ConditionalOp  : public Expression
    {
        ConditionalOp (const CodeLocation& l) noexcept : Expression (l) {}

        // Just the chosen branch is evaluated.
        var getResult (const Scope& s) const override              { return (condition->getResult (s) ? trueBranch : falseBranch)->getResult (s); }
        // A conditional in brackets can be assigned to: (c ? a : b) = 1 writes to a or b.
        void assign (const Scope& s, const var& v) const override  { (condition->getResult (s) ? trueBranch : falseBranch)->assign (s, v); }

        ExpPtr condition, trueBranch, falseBranch;
    };

    struct Assignment  : public Expression
    {
        Assignment (const CodeLocation& l, ExpPtr& dest, ExpPtr& source) noexcept : Expression (l), target (dest.release()), newValue (source.release()) {}

        var getResult (const Scope& s) const override
        {
            // The value comes before the target, so in a[f()] = g() the call to g runs first.
            // Returning the value is what makes a = b = 3 work.
            auto value = newValue->getResult (s);
            target->assign (s, value);
            return value;
        }

        ExpPtr target, newValue;
    };

    struct SelfAssignment  : public Expression
    {
        SelfAssignment (const CodeLocation& l, Expression* dest, Expression* source) noexcept
            : Expression (l), target (dest), newValue (source) {}

        var getResult (const Scope& s) const override
        {
            // newValue is the whole operation. For x += 2 it is the node x + 2, and target is the
            // x inside it.
            auto value = newValue->getResult (s);
            target->assign (s, value);
            return value;
        }

        Expression* target; // Careful! this pointer aliases a sub-term of newValue!
        // Owns the operation and through it the target, so both live and go together.
        ExpPtr newValue;
        TokenType op;
    };

    struct PostAssignment  : public SelfAssignment
    {
        PostAssignment (const CodeLocation& l, Expression* dest, Expression* source) noexcept : SelfAssignment (l, dest, source) {}

        var getResult (const Scope& s) const override
        {
            // The old value is read before the assignment. With x at 5, x++ returns 5 and leaves
            // 6.
            auto oldValue = target->getResult (s);
            target->assign (s, newValue->getResult (s));
            return oldValue;
        }
    };

    struct FunctionCall  : public Expression
    {
        FunctionCall (const CodeLocation& l) noexcept : Expression (l) {}

        var getResult (const Scope& s) const override
        {
            if (auto* dot = dynamic_cast<DotOperator*> (object.get()))
            {
                // In a.f() the part before the dot is evaluated once and then used both to find
                // the function and as its this.
                auto thisObject = dot->parent->getResult (s);
                return invokeFunction (s, s.findFunctionCall (location, thisObject, dot->child), thisObject);
            }

            auto function = object->getResult (s);
            // A plain call passes the object holding the current scope's variables as this.
            return invokeFunction (s, function, var (s.scope.get()));
        }

        var invokeFunction (const Scope& s, const var& function, const var& thisObject) const
        {
            // Together with the check in loops this puts a check on every way a script can go on
            // for long.
            s.checkTimeOut (location);
            // Taken before the arguments are evaluated, so in f (f (f (1))) the inner calls count
            // as nested. It is released on return and on an error alike.
            const RootObject::CallGuard guard (*s.root, location);
            Array<var> argVars;

            for (auto* a : arguments)
                argVars.add (a->getResult (s));

            // Refers to the elements of argVars without copying them, so the array has to stay
            // until the call returns.
            const var::NativeFunctionArgs args (thisObject, argVars.begin(), argVars.size());

            // Native functions are tried first, then functions written in the script.
            if (var::NativeFunction nativeFunction = function.getNativeFunction())
                return nativeFunction (args);

            if (auto* fo = dynamic_cast<FunctionObject*> (function.getObject()))
                return fo->invoke (s, args);

            // findFunctionCall gives an empty value when just the object's hasMethod knows the
            // name; the call is then passed to the object itself.
            if (auto* dot = dynamic_cast<DotOperator*> (object.get()))
                if (auto* o = thisObject.getDynamicObject())
                    if (o->hasMethod (dot->child)) // allow an overridden DynamicObject::invokeMethod to accept a method call.
                        return o->invokeMethod (dot->child, args);

            // Reached for instance when the name was found nowhere and read as undefined.
            location.throwError ("This expression is not a function!"); return {};
        }

        ExpPtr object;
        OwnedArray<Expression> arguments;
    };

    struct NewOperator  : public FunctionCall
    {
        NewOperator (const CodeLocation& l) noexcept : FunctionCall (l) {}

        var getResult (const Scope& s) const override
        {
            var classOrFunc = object->getResult (s);
            const bool isFunc = isFunction (classOrFunc);

            // Neither a function nor an object: the result is undefined and no error is raised.
            if (! (isFunc || classOrFunc.getDynamicObject() != nullptr))
                return var::undefined();

            DynamicObject::Ptr newObject (new DynamicObject());

            // A function acts as a constructor: it fills the new object through this, and what it
            // returns is dropped. A plain object becomes the prototype instead, so the new object
            // can call its methods.
            if (isFunc)
                invokeFunction (s, classOrFunc, newObject.get());
            else
                newObject->setProperty (getPrototypeIdentifier(), classOrFunc);

            return newObject.get();
        }
    };

    struct ObjectDeclaration  : public Expression
    {
        ObjectDeclaration (const CodeLocation& l) noexcept : Expression (l) {}

        var getResult (const Scope& s) const override
        {
            DynamicObject::Ptr newObject (new DynamicObject());

            // The two lists run in parallel. Values are evaluated in the order written, and a name
            // given twice keeps the last one. Each evaluation makes a new object.
            for (int i = 0; i < names.size(); ++i)
                newObject->setProperty (names.getUnchecked(i), initialisers.getUnchecked(i)->getResult (s));

            return newObject.get();
        }

        Array<Identifier> names;
        OwnedArray<Expression> initialisers;
    };

    struct ArrayDeclaration  : public Expression
    {
        ArrayDeclaration (const CodeLocation& l) noexcept : Expression (l) {}

        var getResult (const Scope& s) const override
        {
            Array<var> a;

            // A new array for each evaluation, so a literal inside a loop is not shared between
            // passes.
            for (int i = 0; i < values.size(); ++i)
                a.add (values.getUnchecked(i)->getResult (s));

            // std::move() needed here for older compilers
            JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wredundant-move")
            return std::move (a);
            JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        }

        OwnedArray<Expression> values;
    };

    //==============================================================================
    struct FunctionObject  : public DynamicObject
    {
        FunctionObject() noexcept {}

        // The statement tree cannot be copied, so the copy builds its own by parsing the source
        // text again.
        FunctionObject (const FunctionObject& other)  : DynamicObject(), functionCode (other.functionCode)
        {
            ExpressionTreeBuilder tb (functionCode);
            tb.parseFunctionParamsAndBody (*this);
        }

        DynamicObject::Ptr clone() override    { return *new FunctionObject (*this); }

        void writeAsJSON (OutputStream& out, int /*indentLevel*/, bool /*allOnOneLine*/, int /*maximumDecimalPlaces*/) override
        {
            // Writes the function's source text, so this is what a function looks like inside
            // dumped or stringified objects.
            out << "function " << functionCode;
        }

        var invoke (const Scope& s, const var::NativeFunctionArgs& args) const
        {
            // New for each call, so a function that calls itself has its own variables at each
            // level.
            DynamicObject::Ptr functionRoot (new DynamicObject());

            static const Identifier thisIdent ("this");
            // this is an ordinary variable of the call's scope and is found by the usual lookup.
            functionRoot->setProperty (thisIdent, args.thisObject);

            // Missing arguments are set to undefined, which also hides outer variables of the same
            // name. Surplus arguments are not visible to the function.
            for (int i = 0; i < parameters.size(); ++i)
                functionRoot->setProperty (parameters.getReference(i),
                                           i < args.numArguments ? args.arguments[i] : var::undefined());

            // Stays empty when the body ends without a return; typeof then reports "void".
            var result;
            // The parent is the scope of the caller, not the place where the function was written.
            // Names that are not local are therefore looked up through the chain of callers and
            // end at the root.
            body->perform (Scope (&s, s.root, functionRoot), &result);
            return result;
        }

        // Kept for cloning and for writing the function out as text.
        String functionCode;
        Array<Identifier> parameters;
        std::unique_ptr<Statement> body;
    };

    //==============================================================================
    struct TokenIterator
    {
        // Reads the first token at once, so currentType is valid as soon as the object exists. The
        // parser works with this one token of lookahead.
        TokenIterator (const String& code) : location (code), p (code.getCharPointer()) { skip(); }

        void skip()
        {
            skipWhitespaceAndComments();
            // Set after the white space, so that errors point at the token itself.
            location.location = p;
            currentType = matchNextToken();
        }

        void match (TokenType expected)
        {
            // The usual source of syntax errors: the message names the token found and the one
            // expected.
            if (currentType != expected)
                location.throwError ("Found " + getTokenName (currentType) + " when expecting " + getTokenName (expected));

            skip();
        }

        bool matchIf (TokenType expected)                                 { if (currentType == expected)  { skip(); return true; } return false; }
        bool matchesAny (TokenType t1, TokenType t2) const                { return currentType == t1 || currentType == t2; }
        bool matchesAny (TokenType t1, TokenType t2, TokenType t3) const  { return matchesAny (t1, t2) || currentType == t3; }

        CodeLocation location;
        TokenType currentType;
        // Set for literals and identifiers and left as it was for other tokens. It has to be read
        // before skip or match moves on.
        var currentValue;

    private:
        // The position just after the current token, while location.location is at its start.
        String::CharPointerType p;

        // Identifiers begin with a letter or underscore and may go on with digits.
        static bool isIdentifierStart (juce_wchar c) noexcept   { return CharacterFunctions::isLetter (c)        || c == '_'; }
        static bool isIdentifierBody  (juce_wchar c) noexcept   { return CharacterFunctions::isLetterOrDigit (c) || c == '_'; }

        TokenType matchNextToken()
        {
            if (isIdentifierStart (*p))
            {
                auto end = p;
                // Finds the end of the whole word before keywords are compared, so "iffy" is an
                // identifier and not "if" followed by "fy".
                while (isIdentifierBody (*++end)) {}

                auto len = (size_t) (end - p);
                // The lengths are compared first; sizeof counts the terminating zero, hence the 1
                // taken off.
                #define JUCE_JS_COMPARE_KEYWORD(name, str) if (len == sizeof (str) - 1 && matchToken (TokenTypes::name, len)) return TokenTypes::name;
                JUCE_JS_KEYWORDS (JUCE_JS_COMPARE_KEYWORD)

                currentValue = String (p, end); p = end;
                return TokenTypes::identifier;
            }

            if (p.isDigit())
            {
                // The order decides between forms that share a start. Hexadecimal comes first
                // because of its leading 0, and floating point before octal so that "0.5" is not
                // cut at the point. "017" and a lone "0" are octal, and "12" reaches the decimal
                // case.
                if (parseHexLiteral() || parseFloatLiteral() || parseOctalLiteral() || parseDecimalLiteral())
                    return TokenTypes::literal;

                location.throwError ("Syntax error in numeric constant");
            }

            // A point is tried as a number before it is tried as an operator: ".5" is a literal,
            // while the point in "a.b" has no digits and stays the dot operator.
            if (parseStringLiteral (*p) || (*p == '.' && parseFloatLiteral()))
                return TokenTypes::literal;

            // Goes through the operators in the order of the list at the top and returns at the
            // first match.
            #define JUCE_JS_COMPARE_OPERATOR(name, str) if (matchToken (TokenTypes::name, sizeof (str) - 1)) return TokenTypes::name;
            JUCE_JS_OPERATORS (JUCE_JS_COMPARE_OPERATOR)

            if (! p.isEmpty())
                location.throwError ("Unexpected character '" + String::charToString (*p) + "' in source");

            return TokenTypes::eof;
        }

        bool matchToken (TokenType name, size_t len) noexcept
        {
            // Nothing is consumed unless the whole token fits, so the next candidate starts from
            // the same place.
            if (p.compareUpTo (CharPointer_ASCII (name), (int) len) != 0) return false;
            p += (int) len;  return true;
        }

        void skipWhitespaceAndComments()
        {
            // Goes round again after each comment, because more white space or another comment may
            // follow.
            for (;;)
            {
                p.incrementToEndOfWhitespace();

                if (*p == '/')
                {
                    auto c2 = p[1];

                    // Stops at the line's end, which the next round skips as white space. A
                    // comment on the last line runs to the end of the text.
                    if (c2 == '/')  { p = CharacterFunctions::find (p, (juce_wchar) '\n'); continue; }

                    if (c2 == '*')
                    {
                        // Moved to the comment's start so that the error for an unterminated
                        // comment points there and not at the previous token.
                        location.location = p;
                        p = CharacterFunctions::find (p + 2, CharPointer_ASCII ("*/"));
                        if (p.isEmpty()) location.throwError ("Unterminated '/*' comment");
                        p += 2; continue;
                    }
                }

                // A single "/" is left in place for the divide operator.
                break;
            }
        }

        bool parseStringLiteral (juce_wchar quoteType)
        {
            if (quoteType != '"' && quoteType != '\'')
                return false;

            // Handles the escapes, moves p past the closing quote and stores the text in
            // currentValue.
            auto r = JSON::parseQuotedString (p, currentValue);
            if (r.failed()) location.throwError (r.getErrorMessage());
            return true;
        }

        bool parseHexLiteral()
        {
            if (*p != '0' || (p[1] != 'x' && p[1] != 'X')) return false;

            auto t = ++p;
            const auto first = CharacterFunctions::getHexDigitValue (*++t);
            if (first < 0) return false;

            // Unsigned, so that a literal of more than 16 digits wraps instead of overflowing.
            auto v = (uint64) first;

            for (;;)
            {
                auto digit = CharacterFunctions::getHexDigitValue (*++t);
                if (digit < 0) break;
                // For "0x1F" the first digit gives 1 and the next 1 * 16 + 15 = 31.
                v = v * 16 + (uint64) digit;
            }

            currentValue = (int64) v; p = t;
            return true;
        }

        bool parseFloatLiteral()
        {
            int numDigits = 0;
            // Works on a copy, so when this turns out not to be a floating-point number, p is
            // still at the start for the next attempt.
            auto t = p;
            while (t.isDigit())  { ++t; ++numDigits; }

            const bool hasPoint = (*t == '.');

            if (hasPoint)
                while ((++t).isDigit())  ++numDigits;

            // Digits on one side of the point are enough: "5." and ".5" are numbers, a lone "." is
            // not.
            if (numDigits == 0)
                return false;

            auto c = *t;
            const bool hasExponent = (c == 'e' || c == 'E');

            if (hasExponent)
            {
                c = *++t;
                if (c == '+' || c == '-')  ++t;
                // An "e" without digits after it does not make an exponent, so the text is not
                // taken as floating point.
                if (! t.isDigit()) return false;
                while ((++t).isDigit()) {}
            }

            // Whole numbers without a point or exponent are left to the octal and decimal readers,
            // which keep them as integers.
            if (! (hasExponent || hasPoint)) return false;

            currentValue = CharacterFunctions::getDoubleValue (p);  p = t;
            return true;
        }

        bool parseOctalLiteral()
        {
            auto t = p;
            if (*t != '0') return false;  // first digit of octal must be 0
            uint64 v = 0;                 // unsigned: a long literal wraps instead of overflowing

            for (;;)
            {
                auto digit = (int) (*++t - '0');
                // "017" gives 1 * 8 + 7 = 15. An 8 or 9 is an error rather than the end of the
                // number, so "019" is not split in two.
                if (isPositiveAndBelow (digit, 8))        v = v * 8 + (uint64) digit;
                else if (isPositiveAndBelow (digit, 10))  location.throwError ("Decimal digit in octal constant");
                else break;
            }

            currentValue = (int64) v;  p = t;
            return true;
        }

        bool parseDecimalLiteral()
        {
            auto start = p;
            int64 v = 0;
            bool tooLarge = false;

            for (;; ++p)
            {
                auto digit = (int) (*p - '0');

                if (! isPositiveAndBelow (digit, 10))
                    break;

                // Tests for overflow before it can happen. At v = 922337203685477580 a further 7
                // still fits and gives the largest 64-bit value, while an 8 sets the flag. The
                // loop reads on in either case, so that the whole literal is consumed.
                if (v > (std::numeric_limits<int64>::max() - digit) / 10)
                    tooLarge = true;
                else
                    v = v * 10 + digit;
            }

            // An integer past 64 bits is a floating-point number, as in JavaScript.
            if (tooLarge)
                currentValue = String (start, p).getDoubleValue();
            else
                currentValue = v;

            return true;
        }
    };

    //==============================================================================
    struct ExpressionTreeBuilder  : private TokenIterator
    {
        // Each builder reads its own text from the start; the tokens come from the private base
        // class.
        ExpressionTreeBuilder (const String code)  : TokenIterator (code) {}

        /** Held by each parse function that can recurse: a text nested deeper than a script may
            be is refused before the recursion can exhaust the stack. */
        struct NestingGuard
        {
            explicit NestingGuard (ExpressionTreeBuilder& b)  : builder (b)
            {
                if (++builder.nesting > ScriptEngine::maxNestingDepth)
                {
                    // The destructor does not run when the constructor throws, so the level is
                    // taken back here.
                    --builder.nesting;
                    builder.throwError ("The script is nested too deeply");
                }
            }

            ~NestingGuard()     { --builder.nesting; }

            ExpressionTreeBuilder& builder;
            JUCE_DECLARE_NON_COPYABLE (NestingGuard)
        };

        // Counts the parse functions now open, which is not the same as Expression::depth. A long
        // chain such as a + b + c is parsed in a loop without nesting, yet builds a tree that is
        // evaluated through many levels; so both are limited.
        int nesting = 0;

        /** An expression made of others evaluates through one level more than the deepest. */
        Expression* withDepth (Expression* e, std::initializer_list<const Expression*> parts)
        {
            // Takes ownership before anything can throw, so an expression that is too deep is
            // deleted with all its parts.
            ExpPtr owned (e);

            for (auto* part : parts)
                if (part != nullptr)
                    owned->depth = jmax (owned->depth, part->depth + 1);

            // The depth set earlier is kept if it is larger; parseFunctionCall has already counted
            // the arguments by then.
            checkDepth (*owned);
            return owned.release();
        }

        void checkDepth (const Expression& e) const
        {
            if (e.depth > ScriptEngine::maxNestingDepth)
                throwError ("The script is nested too deeply");
        }

        // For the binary operators, which work out their depth in their constructor. The
        // expression is deleted if it is too deep.
        Expression* checkedDepth (Expression* e)
        {
            ExpPtr owned (e);
            checkDepth (*owned);
            return owned.release();
        }

        BlockStatement* parseStatementList()
        {
            // The parse functions return a pointer that the caller must own. While they work they
            // hold the node in a smart pointer, so a syntax error deletes the half-built tree.
            std::unique_ptr<BlockStatement> b (new BlockStatement (location));

            // The closing brace is left for parseBlock, which expects it next.
            while (currentType != TokenTypes::closeBrace && currentType != TokenTypes::eof)
                b->statements.add (parseStatement());

            return b.release();
        }

        void parseFunctionParamsAndBody (FunctionObject& fo)
        {
            match (TokenTypes::openParen);

            while (currentType != TokenTypes::closeParen)
            {
                // Read before match, which replaces currentValue by the next token's. If the token
                // was no identifier, match throws and the name is not used.
                auto paramName = currentValue.toString();
                match (TokenTypes::identifier);
                fo.parameters.add (paramName);

                if (currentType != TokenTypes::closeParen)
                    match (TokenTypes::comma);
            }

            match (TokenTypes::closeParen);
            fo.body.reset (parseBlock());
        }

        Expression* parseExpression()
        {
            // Brackets, arguments, array elements and right-hand sides all come back through here,
            // so this guard counts most kinds of nesting.
            const NestingGuard guard (*this);
            ExpPtr lhs (parseLogicOperator());

            if (matchIf (TokenTypes::question))          return parseTernaryOperator (lhs);
            if (matchIf (TokenTypes::assign))
            {
                // Parsing the right side as a full expression makes assignments group from the
                // right: a = b = 3 is a = (b = 3). Whether the left side can be assigned to is
                // found out when it runs.
                ExpPtr rhs (parseExpression());
                // The addresses are taken now because the constructor of Assignment empties both
                // pointers.
                auto* target = lhs.get();
                auto* value = rhs.get();
                return withDepth (new Assignment (location, lhs, rhs), { target, value });
            }
            if (matchIf (TokenTypes::plusEquals))        return parseInPlaceOpExpression<AdditionOp> (lhs);
            if (matchIf (TokenTypes::minusEquals))       return parseInPlaceOpExpression<SubtractionOp> (lhs);
            if (matchIf (TokenTypes::timesEquals))       return parseInPlaceOpExpression<MultiplyOp> (lhs);
            if (matchIf (TokenTypes::divideEquals))      return parseInPlaceOpExpression<DivideOp> (lhs);
            if (matchIf (TokenTypes::moduloEquals))      return parseInPlaceOpExpression<ModuloOp> (lhs);
            if (matchIf (TokenTypes::leftShiftEquals))   return parseInPlaceOpExpression<LeftShiftOp> (lhs);
            if (matchIf (TokenTypes::rightShiftEquals))  return parseInPlaceOpExpression<RightShiftOp> (lhs);

            return lhs.release();
        }

    private:
        void throwError (const String& err) const  { location.throwError (err); }

        template <typename OpType>
        Expression* parseInPlaceOpExpression (ExpPtr& lhs)
        {
            ExpPtr rhs (parseExpression());
            // Must be read before the operator takes lhs over. For x += 2 the operator owns x and
            // 2, and the assignment refers to that same x as its target.
            Expression* bareLHS = lhs.get(); // careful - bare pointer is deliberately aliased
            auto* op = checkedDepth (new OpType (location, lhs, rhs));
            // The operator is the one part named, since the target lies inside it.
            return withDepth (new SelfAssignment (location, bareLHS, op), { op });
        }

        BlockStatement* parseBlock()
        {
            match (TokenTypes::openBrace);
            std::unique_ptr<BlockStatement> b (parseStatementList());
            match (TokenTypes::closeBrace);
            return b.release();
        }

        Statement* parseStatement()
        {
            // Nested blocks, branches and loop bodies come back here, so their depth is bounded as
            // well.
            const NestingGuard guard (*this);

            // A brace at the start of a statement opens a block, not an object literal.
            if (currentType == TokenTypes::openBrace)   return parseBlock();
            if (matchIf (TokenTypes::var))              return parseVar();
            if (matchIf (TokenTypes::if_))              return parseIf();
            if (matchIf (TokenTypes::while_))           return parseDoOrWhileLoop (false);
            if (matchIf (TokenTypes::do_))              return parseDoOrWhileLoop (true);
            if (matchIf (TokenTypes::for_))             return parseForLoop();
            if (matchIf (TokenTypes::return_))          return parseReturn();
            // The semicolon is not read here or by continue; it is then parsed as an empty
            // statement of its own.
            if (matchIf (TokenTypes::break_))           return new BreakStatement (location);
            if (matchIf (TokenTypes::continue_))        return new ContinueStatement (location);
            // What follows "function" here is a named definition; one without a name is accepted
            // inside expressions alone.
            if (matchIf (TokenTypes::function))         return parseFunction();
            if (matchIf (TokenTypes::semicolon))        return new Statement (location);
            if (matchIf (TokenTypes::plusplus))         return parsePreIncDec<AdditionOp>();
            if (matchIf (TokenTypes::minusminus))       return parsePreIncDec<SubtractionOp>();

            // A statement that opens with a bracket is read as one factor with its suffixes, such
            // as [1, 2].push (3).
            if (matchesAny (TokenTypes::openParen, TokenTypes::openBracket))
                return matchEndOfStatement (parseFactor());

            if (matchesAny (TokenTypes::identifier, TokenTypes::literal, TokenTypes::minus))
                return matchEndOfStatement (parseExpression());

            throwError ("Found " + getTokenName (currentType) + " when expecting a statement");
            return nullptr;
        }

        // The semicolon may be missing at the very end of the text but not before a closing brace.
        // The expression is owned meanwhile, because match can throw.
        Expression* matchEndOfStatement (Expression* ex)  { ExpPtr e (ex); if (currentType != TokenTypes::eof) match (TokenTypes::semicolon); return e.release(); }
        Expression* matchCloseParen (Expression* ex)      { ExpPtr e (ex); match (TokenTypes::closeParen); return e.release(); }

        Statement* parseIf()
        {
            std::unique_ptr<IfStatement> s (new IfStatement (location));
            match (TokenTypes::openParen);
            s->condition.reset (parseExpression());
            match (TokenTypes::closeParen);
            // The inner statement reads a following else itself, so an else belongs to the nearest
            // if.
            s->trueBranch.reset (parseStatement());
            s->falseBranch.reset (matchIf (TokenTypes::else_) ? parseStatement() : new Statement (location));
            return s.release();
        }

        Statement* parseReturn()
        {
            // Without a value the function returns undefined, the value of a plain Expression.
            if (matchIf (TokenTypes::semicolon))
                return new ReturnStatement (location, new Expression (location));

            // Owned while the next token is read: a bad token after the ';' throws.
            std::unique_ptr<ReturnStatement> r (new ReturnStatement (location, parseExpression()));
            // Optional, so "return 1 }" is accepted.
            matchIf (TokenTypes::semicolon);
            return r.release();
        }

        Statement* parseVar()
        {
            std::unique_ptr<VarStatement> s (new VarStatement (location));
            s->name = parseIdentifier();
            s->initialiser.reset (matchIf (TokenTypes::assign) ? parseExpression() : new Expression (location));

            if (matchIf (TokenTypes::comma))
            {
                // "var a = 1, b = 2;" becomes a block of two statements. Blocks have no scope of
                // their own, so both names land in the surrounding one. The last call of the chain
                // reads the semicolon.
                std::unique_ptr<BlockStatement> block (new BlockStatement (location));
                block->statements.add (std::move (s));
                block->statements.add (parseVar());
                return block.release();
            }

            match (TokenTypes::semicolon);
            return s.release();
        }

        Statement* parseFunction()
        {
            Identifier name;
            auto fn = parseFunctionDefinition (name);

            if (name.isNull())
                throwError ("Functions defined at statement-level must have a name");

            // A function statement is an assignment of the function to its name. The function
            // therefore exists from the moment this statement runs, not before, and follows the
            // same rule as other assignments as to where the name is stored.
            ExpPtr nm (new UnqualifiedName (location, name)), value (new LiteralValue (location, fn));
            return new Assignment (location, nm, value);
        }

        Statement* parseForLoop()
        {
            std::unique_ptr<LoopStatement> s (new LoopStatement (location, false));
            match (TokenTypes::openParen);
            // Read as a full statement, which also consumes the first semicolon; "for (;" gives an
            // empty statement.
            s->initialiser.reset (parseStatement());

            // A missing condition counts as true, so the loop runs until a break, a return or one
            // of the limits.
            if (matchIf (TokenTypes::semicolon))
                s->condition.reset (new LiteralValue (location, true));
            else
            {
                s->condition.reset (parseExpression());
                match (TokenTypes::semicolon);
            }

            if (matchIf (TokenTypes::closeParen))
                s->iterator.reset (new Statement (location));
            else
            {
                s->iterator.reset (parseExpression());
                match (TokenTypes::closeParen);
            }

            s->body.reset (parseStatement());
            return s.release();
        }

        Statement* parseDoOrWhileLoop (bool isDoLoop)
        {
            std::unique_ptr<LoopStatement> s (new LoopStatement (location, isDoLoop));
            s->initialiser.reset (new Statement (location));
            s->iterator.reset (new Statement (location));

            if (isDoLoop)
            {
                // The body of a do loop has to be a block in braces, while a while loop takes any
                // statement.
                s->body.reset (parseBlock());
                match (TokenTypes::while_);
            }

            match (TokenTypes::openParen);
            s->condition.reset (parseExpression());
            match (TokenTypes::closeParen);

            if (! isDoLoop)
                s->body.reset (parseStatement());

            return s.release();
        }

        Identifier parseIdentifier()
        {
            Identifier i;
            // The name is read before match moves on. If the token is something else, match
            // throws, so a returned name is never null.
            if (currentType == TokenTypes::identifier)
                i = currentValue.toString();

            match (TokenTypes::identifier);
            return i;
        }

        var parseFunctionDefinition (Identifier& functionName)
        {
            // The start of the current token, which is the name if there is one and otherwise the
            // opening bracket.
            auto functionStart = location.location;

            // The name stays null when there is none; each caller decides whether that is allowed.
            if (currentType == TokenTypes::identifier)
                functionName = parseIdentifier();

            std::unique_ptr<FunctionObject> fo (new FunctionObject());
            parseFunctionParamsAndBody (*fo);
            // After the body the location is at the token that follows, so the text reaches from
            // the start saved above up to there.
            fo->functionCode = String (functionStart, location.location);
            return var (fo.release());
        }

        Expression* parseFunctionCall (FunctionCall* call, ExpPtr& function)
        {
            // Shared by plain calls and "new": the caller passes the kind of node to fill, and it
            // is owned from the first line on.
            std::unique_ptr<FunctionCall> s (call);
            s->object = std::move (function);
            match (TokenTypes::openParen);

            while (currentType != TokenTypes::closeParen)
            {
                s->arguments.add (parseExpression());
                // Updated for each argument here, because withDepth further down is told about the
                // called object alone.
                s->depth = jmax (s->depth, s->arguments.getLast()->depth + 1);

                if (currentType != TokenTypes::closeParen)
                    match (TokenTypes::comma);
            }

            // Read before s is released in the next line.
            auto* object = s->object.get();
            return matchCloseParen (withDepth (s.release(), { object }));
        }

        Expression* parseSuffixes (Expression* e)
        {
            ExpPtr input (e);
            // Each suffix calls this function again, so a long chain such as a.b.c.d uses up
            // nesting levels.
            const NestingGuard guard (*this);

            if (matchIf (TokenTypes::dot))
            {
                // Each suffix wraps what came before: a.b[0] becomes a subscript whose object is
                // the dot expression a.b. The address is read before the new node takes input
                // over.
                auto* parent = input.get();
                return parseSuffixes (withDepth (new DotOperator (location, input, parseIdentifier()), { parent }));
            }

            if (currentType == TokenTypes::openParen)
                return parseSuffixes (parseFunctionCall (new FunctionCall (location), input));

            if (matchIf (TokenTypes::openBracket))
            {
                std::unique_ptr<ArraySubscript> s (new ArraySubscript (location));
                s->object = std::move (input);
                s->index.reset (parseExpression());
                match (TokenTypes::closeBracket);
                auto* object = s->object.get();
                auto* index = s->index.get();
                return parseSuffixes (withDepth (s.release(), { object, index }));
            }

            // Ends the chain: after x++ no further suffix is read.
            if (matchIf (TokenTypes::plusplus))   return parsePostIncDec<AdditionOp> (input);
            if (matchIf (TokenTypes::minusminus)) return parsePostIncDec<SubtractionOp> (input);

            return input.release();
        }

        Expression* parseFactor()
        {
            if (currentType == TokenTypes::identifier)  return parseSuffixes (new UnqualifiedName (location, parseIdentifier()));
            // The brackets leave no node behind; they matter only for the grouping, and suffixes
            // may follow them.
            if (matchIf (TokenTypes::openParen))        return parseSuffixes (matchCloseParen (parseExpression()));
            // true and false are the integers 1 and 0, so typeof reports "number" for them.
            if (matchIf (TokenTypes::true_))            return parseSuffixes (new LiteralValue (location, (int) 1));
            if (matchIf (TokenTypes::false_))           return parseSuffixes (new LiteralValue (location, (int) 0));
            // null is an empty var, which typeof reports as "void", whereas undefined has its own
            // kind of value.
            if (matchIf (TokenTypes::null_))            return parseSuffixes (new LiteralValue (location, var()));
            if (matchIf (TokenTypes::undefined))        return parseSuffixes (new Expression (location));

            if (currentType == TokenTypes::literal)
            {
                // Copied before skip, which may overwrite currentValue with the next token.
                var v (currentValue); skip();
                return parseSuffixes (new LiteralValue (location, v));
            }

            if (matchIf (TokenTypes::openBrace))
            {
                std::unique_ptr<ObjectDeclaration> e (new ObjectDeclaration (location));

                while (currentType != TokenTypes::closeBrace)
                {
                    auto memberName = currentValue.toString();
                    // A member name may be written with or without quotes. A number in its place
                    // does not pass the test and fails as a missing identifier.
                    match ((currentType == TokenTypes::literal && currentValue.isString())
                             ? TokenTypes::literal : TokenTypes::identifier);
                    match (TokenTypes::colon);

                    e->names.add (memberName);
                    e->initialisers.add (parseExpression());
                    // An object evaluates through one level more than its deepest member. A comma
                    // before the closing brace is accepted.
                    e->depth = jmax (e->depth, e->initialisers.getLast()->depth + 1);

                    if (currentType != TokenTypes::closeBrace)
                        match (TokenTypes::comma);
                }

                match (TokenTypes::closeBrace);
                return parseSuffixes (e.release());
            }

            if (matchIf (TokenTypes::openBracket))
            {
                std::unique_ptr<ArrayDeclaration> e (new ArrayDeclaration (location));

                while (currentType != TokenTypes::closeBracket)
                {
                    // Works like the object literal above, comma before the closing bracket
                    // included.
                    e->values.add (parseExpression());
                    e->depth = jmax (e->depth, e->values.getLast()->depth + 1);

                    if (currentType != TokenTypes::closeBracket)
                        match (TokenTypes::comma);
                }

                match (TokenTypes::closeBracket);
                return parseSuffixes (e.release());
            }

            if (matchIf (TokenTypes::function))
            {
                Identifier name;
                var fn = parseFunctionDefinition (name);

                if (name.isValid())
                    throwError ("Inline functions definitions cannot have a name");

                // No suffixes are read here, so a function that is to be called on the spot has to
                // be put in brackets first.
                return new LiteralValue (location, fn);
            }

            if (matchIf (TokenTypes::new_))
            {
                ExpPtr name (new UnqualifiedName (location, parseIdentifier()));

                // "new" takes a name or a dotted path, not any expression. The path is built up
                // from the left and must be followed by an argument list.
                while (matchIf (TokenTypes::dot))
                    name.reset (new DotOperator (location, name, parseIdentifier()));

                return parseFunctionCall (new NewOperator (location), name);
            }

            throwError ("Found " + getTokenName (currentType) + " when expecting an expression");
            return nullptr;
        }

        template <typename OpType>
        Expression* parsePreIncDec()
        {
            // ++x is built as x = x + 1. The factor belongs to lhs and then to the operator, while
            // the assignment keeps its bare address as target. With x at 5 the result is 6.
            Expression* e = parseFactor(); // careful - bare pointer is deliberately aliased
            ExpPtr lhs (e), one (new LiteralValue (location, (int) 1));
            auto* op = checkedDepth (new OpType (location, lhs, one));
            return withDepth (new SelfAssignment (location, e, op), { op });
        }

        template <typename OpType>
        Expression* parsePostIncDec (ExpPtr& lhs)
        {
            // Built like the form in front of a name, but PostAssignment returns the old value.
            Expression* e = lhs.release(); // careful - bare pointer is deliberately aliased
            ExpPtr lhs2 (e), one (new LiteralValue (location, (int) 1));
            auto* op = checkedDepth (new OpType (location, lhs2, one));
            return withDepth (new PostAssignment (location, e, op), { op });
        }

        Expression* parseTypeof()
        {
            const NestingGuard guard (*this);
            std::unique_ptr<FunctionCall> f (new FunctionCall (location));
            // typeof x becomes a call of the root's native function of that name.
            f->object.reset (new UnqualifiedName (location, "typeof"));
            // Reads a unary expression and no more, so typeof a + b is (typeof a) + b.
            f->arguments.add (parseUnary());
            auto* argument = f->arguments.getLast();
            return withDepth (f.release(), { argument });
        }

        Expression* parseUnary()
        {
            // -x is built as 0 - x and !x as 0 == x, so no separate nodes are needed: !5 is 0 ==
            // 5, which is false. The guards count a row of signs, since each one calls this
            // function again.
            if (matchIf (TokenTypes::minus))       { const NestingGuard guard (*this); ExpPtr a (new LiteralValue (location, (int) 0)), b (parseUnary()); return checkedDepth (new SubtractionOp (location, a, b)); }
            if (matchIf (TokenTypes::logicalNot))  { const NestingGuard guard (*this); ExpPtr a (new LiteralValue (location, (int) 0)), b (parseUnary()); return checkedDepth (new EqualsOp      (location, a, b)); }
            if (matchIf (TokenTypes::plusplus))    return parsePreIncDec<AdditionOp>();
            if (matchIf (TokenTypes::minusminus))  return parsePreIncDec<SubtractionOp>();
            if (matchIf (TokenTypes::typeof_))     return parseTypeof();

            return parseFactor();
        }

        Expression* parseMultiplyDivide()
        {
            // The levels call each other from loose to tight binding: logic, comparison, shift,
            // sum, product, unary. Each one reads its operands through the tighter one.
            ExpPtr a (parseUnary());

            for (;;)
            {
                // The constructor takes a and b over and a then gets the new node, so operators
                // group from the left: 8 / 4 / 2 is (8 / 4) / 2 = 1. The check on each pass bounds
                // chains that need no nesting to parse.
                if (matchIf (TokenTypes::times))        { ExpPtr b (parseUnary()); a.reset (new MultiplyOp (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::divide))  { ExpPtr b (parseUnary()); a.reset (new DivideOp   (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::modulo))  { ExpPtr b (parseUnary()); a.reset (new ModuloOp   (location, a, b)); checkDepth (*a); }
                else break;
            }

            return a.release();
        }

        Expression* parseAdditionSubtraction()
        {
            // Products are read whole before the sum sees them, so 2 + 3 * 4 gives 14.
            ExpPtr a (parseMultiplyDivide());

            for (;;)
            {
                if (matchIf (TokenTypes::plus))            { ExpPtr b (parseMultiplyDivide()); a.reset (new AdditionOp    (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::minus))      { ExpPtr b (parseMultiplyDivide()); a.reset (new SubtractionOp (location, a, b)); checkDepth (*a); }
                else break;
            }

            return a.release();
        }

        Expression* parseShiftOperator()
        {
            ExpPtr a (parseAdditionSubtraction());

            for (;;)
            {
                if (matchIf (TokenTypes::leftShift))                { ExpPtr b (parseExpression()); a.reset (new LeftShiftOp          (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::rightShift))          { ExpPtr b (parseExpression()); a.reset (new RightShiftOp         (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::rightShiftUnsigned))  { ExpPtr b (parseExpression()); a.reset (new RightShiftUnsignedOp (location, a, b)); checkDepth (*a); }
                else break;
            }

            return a.release();
        }

        Expression* parseComparator()
        {
            // Equality and order comparisons share this level and group from the left: a < b == c
            // is (a < b) == c.
            ExpPtr a (parseShiftOperator());

            for (;;)
            {
                if (matchIf (TokenTypes::equals))                  { ExpPtr b (parseShiftOperator()); a.reset (new EqualsOp             (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::notEquals))          { ExpPtr b (parseShiftOperator()); a.reset (new NotEqualsOp          (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::typeEquals))         { ExpPtr b (parseShiftOperator()); a.reset (new TypeEqualsOp         (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::typeNotEquals))      { ExpPtr b (parseShiftOperator()); a.reset (new TypeNotEqualsOp      (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::lessThan))           { ExpPtr b (parseShiftOperator()); a.reset (new LessThanOp           (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::lessThanOrEqual))    { ExpPtr b (parseShiftOperator()); a.reset (new LessThanOrEqualOp    (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::greaterThan))        { ExpPtr b (parseShiftOperator()); a.reset (new GreaterThanOp        (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::greaterThanOrEqual)) { ExpPtr b (parseShiftOperator()); a.reset (new GreaterThanOrEqualOp (location, a, b)); checkDepth (*a); }
                else break;
            }

            return a.release();
        }

        Expression* parseLogicOperator()
        {
            // The logical and bitwise operators share this level and group from the left; scripts
            // use brackets for any other grouping.
            ExpPtr a (parseComparator());

            for (;;)
            {
                if (matchIf (TokenTypes::logicalAnd))       { ExpPtr b (parseComparator()); a.reset (new LogicalAndOp (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::logicalOr))   { ExpPtr b (parseComparator()); a.reset (new LogicalOrOp  (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::bitwiseAnd))  { ExpPtr b (parseComparator()); a.reset (new BitwiseAndOp (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::bitwiseOr))   { ExpPtr b (parseComparator()); a.reset (new BitwiseOrOp  (location, a, b)); checkDepth (*a); }
                else if (matchIf (TokenTypes::bitwiseXor))  { ExpPtr b (parseComparator()); a.reset (new BitwiseXorOp (location, a, b)); checkDepth (*a); }
                else break;
            }

            return a.release();
        }

        Expression* parseTernaryOperator (ExpPtr& condition)
        {
            std::unique_ptr<ConditionalOp> e (new ConditionalOp (location));
            e->condition = std::move (condition);
            // Both branches are full expressions, so a ? 1 : b ? 2 : 3 puts the second conditional
            // into the false branch.
            e->trueBranch.reset (parseExpression());
            match (TokenTypes::colon);
            e->falseBranch.reset (parseExpression());
            // Keeps the address, because e is released in the same call that reads its three
            // parts.
            auto* parts = e.get();
            return withDepth (e.release(), { parts->condition.get(), parts->trueBranch.get(), parts->falseBranch.get() });
        }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpressionTreeBuilder)
    };

    //==============================================================================
    static var get (Args a, int index) noexcept            { return index < a.numArguments ? a.arguments[index] : var(); }
    // An argument that was not given reads as an empty var, so it is no integer here. getInt and
    // getDouble turn it into 0 and getString into an empty text, which lets the native functions
    // do without counting their arguments.
    static bool isInt (Args a, int index) noexcept         { return get (a, index).isInt() || get (a, index).isInt64(); }
    static int getInt (Args a, int index) noexcept         { return get (a, index); }
    static double getDouble (Args a, int index) noexcept   { return get (a, index); }
    static String getString (Args a, int index) noexcept   { return get (a, index).toString(); }

    //==============================================================================
    struct ObjectClass  : public DynamicObject
    {
        ObjectClass()
        {
            // These serve as a last resort for calls on any value, as findFunctionCall looks here
            // when nothing else has the name.
            setMethod ("dump",  dump);
            setMethod ("clone", cloneFn);
        }

        static Identifier getClassName()            { static const Identifier i ("Object"); return i; }
        // DBG writes in debug builds only, which is why the argument may go unused.
        static var dump  ([[maybe_unused]] Args a)  { DBG (JSON::toString (a.thisObject)); return var::undefined(); }
        static var cloneFn (Args a)                 { return a.thisObject.clone(); }
    };

    //==============================================================================
    struct ArrayClass  : public DynamicObject
    {
        ArrayClass()
        {
            // The functions get the array as this. They test it first, since a script can also
            // call them on the "Array" object itself, which is no array.
            setMethod ("contains", contains);
            setMethod ("remove",   remove);
            setMethod ("join",     join);
            setMethod ("push",     push);
            setMethod ("splice",   splice);
            setMethod ("indexOf",  indexOf);
        }

        static Identifier getClassName()   { static const Identifier i ("Array"); return i; }

        static var contains (Args a)
        {
            if (auto* array = a.thisObject.getArray())
                return array->contains (get (a, 0));

            return false;
        }

        static var remove (Args a)
        {
            // Removes every element equal to the argument, not just the first.
            if (auto* array = a.thisObject.getArray())
                array->removeAllInstancesOf (get (a, 0));

            return var::undefined();
        }

        static var join (Args a)
        {
            StringArray strings;

            if (auto* array = a.thisObject.getArray())
                for (auto& v : *array)
                    strings.add (v.toString());

            // Without an argument the separator is empty: ["a", "b"].join() gives "ab".
            return strings.joinIntoString (getString (a, 0));
        }

        static var push (Args a)
        {
            if (auto* array = a.thisObject.getArray())
            {
                // Takes any number of values, in order, and returns the new length.
                for (int i = 0; i < a.numArguments; ++i)
                    array->add (a.arguments[i]);

                return array->size();
            }

            return var::undefined();
        }

        static var splice (Args a)
        {
            if (auto* array = a.thisObject.getArray())
            {
                auto arraySize = array->size();
                int start = get (a, 0);

                // A negative start counts from the end: with 5 elements -2 becomes 3, and -9 is
                // raised to 0. A start past the end becomes the end.
                if (start < 0)
                    start = jmax (0, arraySize + start);
                else if (start > arraySize)
                    start = arraySize;

                // Without a count everything from start on is taken. A count is limited to what is
                // there, so the loop and removeRange below stay inside the array.
                const int num = a.numArguments > 1 ? jlimit (0, arraySize - start, getInt (a, 1))
                                                   : arraySize - start;

                Array<var> itemsRemoved;
                itemsRemoved.ensureStorageAllocated (num);

                // Copied before the range is removed, because these elements are the result.
                for (int i = 0; i < num; ++i)
                    itemsRemoved.add (array->getReference (start + i));

                array->removeRange (start, num);

                // Further arguments go in where the removed ones were, in their order. [1, 2, 3,
                // 4].splice (1, 2, 9) returns [2, 3] and leaves [1, 9, 4].
                for (int i = 2; i < a.numArguments; ++i)
                    array->insert (start++, get (a, i));

                // std::move() needed here for older compilers
                JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wredundant-move")
                return std::move (itemsRemoved);
                JUCE_END_IGNORE_WARNINGS_GCC_LIKE
            }

            return var::undefined();
        }

        static var indexOf (Args a)
        {
            if (auto* array = a.thisObject.getArray())
            {
                auto target = get (a, 0);

                // An optional second argument gives the place to start from; without a match the
                // result is -1.
                for (int i = (a.numArguments > 1 ? getInt (a, 1) : 0); i < array->size(); ++i)
                    if (array->getReference(i) == target)
                        return i;
            }

            return -1;
        }
    };

    //==============================================================================
    struct StringClass  : public DynamicObject
    {
        StringClass()
        {
            setMethod ("substring",     substring);
            setMethod ("indexOf",       indexOf);
            setMethod ("charAt",        charAt);
            setMethod ("charCodeAt",    charCodeAt);
            setMethod ("fromCharCode",  fromCharCode);
            setMethod ("split",         split);
        }

        static Identifier getClassName()  { static const Identifier i ("String"); return i; }

        static var fromCharCode (Args a)  { return String::charToString (static_cast<juce_wchar> (getInt (a, 0))); }
        static var substring (Args a)     { return a.thisObject.toString().substring (getInt (a, 0), getInt (a, 1)); }
        // Gives -1 when the text does not occur.
        static var indexOf (Args a)       { return a.thisObject.toString().indexOf (getString (a, 0)); }
        static var charCodeAt (Args a)    { return (int) a.thisObject.toString() [getInt (a, 0)]; }
        // One character as a text; past the end the text is empty.
        static var charAt (Args a)        { int p = getInt (a, 0); return a.thisObject.toString().substring (p, p + 1); }

        static var split (Args a)
        {
            auto str = a.thisObject.toString();
            auto sep = getString (a, 0);
            StringArray strings;

            // The first character of the separator is the one that splits: "a,b" with "," gives
            // "a" and "b".
            if (sep.isNotEmpty())
                strings.addTokens (str, sep.substring (0, 1), {});
            else // special-case for empty separator: split all chars separately
                for (auto pos = str.getCharPointer(); ! pos.isEmpty(); ++pos)
                    strings.add (String::charToString (*pos));

            var array;

            // append turns the empty var into an array when the first element arrives.
            for (auto& s : strings)
                array.append (s);

            return array;
        }
    };

    //==============================================================================
    struct MathClass  : public DynamicObject
    {
        MathClass()
        {
            // Where a function has an integer and a floating-point form, the type of its arguments
            // picks one, so integers stay integers.
            setMethod ("abs",       Math_abs);              setMethod ("round",     Math_round);
            setMethod ("random",    Math_random);           setMethod ("randInt",   Math_randInt);
            setMethod ("min",       Math_min);              setMethod ("max",       Math_max);
            setMethod ("range",     Math_range);            setMethod ("sign",      Math_sign);
            setMethod ("toDegrees", Math_toDegrees);        setMethod ("toRadians", Math_toRadians);
            setMethod ("sin",       Math_sin);              setMethod ("asin",      Math_asin);
            setMethod ("sinh",      Math_sinh);             setMethod ("asinh",     Math_asinh);
            setMethod ("cos",       Math_cos);              setMethod ("acos",      Math_acos);
            setMethod ("cosh",      Math_cosh);             setMethod ("acosh",     Math_acosh);
            setMethod ("tan",       Math_tan);              setMethod ("atan",      Math_atan);
            setMethod ("tanh",      Math_tanh);             setMethod ("atanh",     Math_atanh);
            setMethod ("log",       Math_log);              setMethod ("log10",     Math_log10);
            setMethod ("exp",       Math_exp);              setMethod ("pow",       Math_pow);
            setMethod ("sqr",       Math_sqr);              setMethod ("sqrt",      Math_sqrt);
            setMethod ("ceil",      Math_ceil);             setMethod ("floor",     Math_floor);

            setProperty ("PI",      MathConstants<double>::pi);
            setProperty ("E",       MathConstants<double>::euler);
            setProperty ("SQRT2",   MathConstants<double>::sqrt2);
            setProperty ("SQRT1_2", std::sqrt (0.5));
            setProperty ("LN2",     std::log (2.0));
            setProperty ("LN10",    std::log (10.0));
            // The logarithm of e to base 2, from the change of base: 1 / 0.6931 is about 1.4427.
            setProperty ("LOG2E",   std::log (MathConstants<double>::euler) / std::log (2.0));
            setProperty ("LOG10E",  std::log (MathConstants<double>::euler) / std::log (10.0));
        }

        // At least 0 and below 1.
        static var Math_random    (Args)   { return Random::getSystemRandom().nextDouble(); }
        // The upper end is excluded: randInt (1, 7) gives 1 to 6.
        static var Math_randInt   (Args a) { return Random::getSystemRandom().nextInt (Range<int> (getInt (a, 0), getInt (a, 1))); }
        static var Math_abs       (Args a) { return isInt (a, 0) ? var (std::abs   (getInt (a, 0))) : var (std::abs   (getDouble (a, 0))); }
        // Gives an integer for a floating-point argument too.
        static var Math_round     (Args a) { return isInt (a, 0) ? var (roundToInt (getInt (a, 0))) : var (roundToInt (getDouble (a, 0))); }
        static var Math_sign      (Args a) { return isInt (a, 0) ? var (sign       (getInt (a, 0))) : var (sign       (getDouble (a, 0))); }
        // The value comes first and then the limits: range (12, 0, 10) gives 10. The type of the
        // value alone picks the form, so with an integer value fractional limits are cut to
        // integers.
        static var Math_range     (Args a) { return isInt (a, 0) ? var (jlimit (getInt (a, 1), getInt (a, 2), getInt (a, 0))) : var (jlimit (getDouble (a, 1), getDouble (a, 2), getDouble (a, 0))); }
        // Both arguments have to be integers for an integer result; min (1, 2.5) is the
        // floating-point 1.
        static var Math_min       (Args a) { return (isInt (a, 0) && isInt (a, 1)) ? var (jmin (getInt (a, 0), getInt (a, 1))) : var (jmin (getDouble (a, 0), getDouble (a, 1))); }
        static var Math_max       (Args a) { return (isInt (a, 0) && isInt (a, 1)) ? var (jmax (getInt (a, 0), getInt (a, 1))) : var (jmax (getDouble (a, 0), getDouble (a, 1))); }
        static var Math_toDegrees (Args a) { return radiansToDegrees (getDouble (a, 0)); }
        static var Math_toRadians (Args a) { return degreesToRadians (getDouble (a, 0)); }
        static var Math_sin       (Args a) { return std::sin   (getDouble (a, 0)); }
        static var Math_asin      (Args a) { return std::asin  (getDouble (a, 0)); }
        static var Math_cos       (Args a) { return std::cos   (getDouble (a, 0)); }
        static var Math_acos      (Args a) { return std::acos  (getDouble (a, 0)); }
        static var Math_sinh      (Args a) { return std::sinh  (getDouble (a, 0)); }
        static var Math_cosh      (Args a) { return std::cosh  (getDouble (a, 0)); }
        static var Math_tan       (Args a) { return std::tan   (getDouble (a, 0)); }
        static var Math_tanh      (Args a) { return std::tanh  (getDouble (a, 0)); }
        static var Math_atan      (Args a) { return std::atan  (getDouble (a, 0)); }
        static var Math_log       (Args a) { return std::log   (getDouble (a, 0)); }
        static var Math_log10     (Args a) { return std::log10 (getDouble (a, 0)); }
        static var Math_exp       (Args a) { return std::exp   (getDouble (a, 0)); }
        static var Math_pow       (Args a) { return std::pow   (getDouble (a, 0), getDouble (a, 1)); }
        static var Math_sqr       (Args a) { return square (getDouble (a, 0)); }
        static var Math_sqrt      (Args a) { return std::sqrt  (getDouble (a, 0)); }
        static var Math_ceil      (Args a) { return std::ceil  (getDouble (a, 0)); }
        static var Math_floor     (Args a) { return std::floor (getDouble (a, 0)); }

        // We can't use the std namespace equivalents of these functions without breaking
        // compatibility with older versions of OS X.
        static var Math_asinh     (Args a) { return asinh (getDouble (a, 0)); }
        static var Math_acosh     (Args a) { return acosh (getDouble (a, 0)); }
        static var Math_atanh     (Args a) { return atanh (getDouble (a, 0)); }

        static Identifier getClassName()   { static const Identifier i ("Math"); return i; }
        // 1, 0 or -1 in the type of the argument.
        template <typename Type> static Type sign (Type n) noexcept  { return n > 0 ? (Type) 1 : (n < 0 ? (Type) -1 : 0); }
    };

    //==============================================================================
    struct JSONClass  : public DynamicObject
    {
        // Turns values into JSON text; a function inside them is written as its source.
        JSONClass()                        { setMethod ("stringify", stringify); }
        static Identifier getClassName()   { static const Identifier i ("JSON"); return i; }
        static var stringify (Args a)      { return JSON::toString (get (a, 0)); }
    };

    //==============================================================================
    struct IntegerClass  : public DynamicObject
    {
        // The same function is also registered in the root, so parseInt works with and without the
        // prefix.
        IntegerClass()                     { setMethod ("parseInt",  parseInt); }
        static Identifier getClassName()   { static const Identifier i ("Integer"); return i; }

        static var parseInt (Args a)
        {
            auto s = getString (a, 0).trim();

            // The start of the text selects the base: "0x1F" gives 31, "017" gives 15 and "42"
            // gives 42. A lone "0" goes through the octal case and gives 0.
            return s[0] == '0' ? (s[1] == 'x' ? s.substring(2).getHexValue64() : getOctalValue (s))
                               : s.getLargeIntValue();
        }
    };

    //==============================================================================
    static var trace (Args a)        { Logger::outputDebugString (JSON::toString (a.thisObject)); return var::undefined(); }
    // The code of the first character: "A" gives 65 and an empty text 0.
    static var charToInt (Args a)    { return (int) (getString (a, 0)[0]); }
    // Relies on var's own conversion of text to a number: "3.5" gives 3.5.
    static var parseFloat (Args a)   { return getDouble (a, 0); }

    static var typeof_internal (Args a)
    {
        var v (get (a, 0));

        // null and a missing argument end here.
        if (v.isVoid())                      return "void";
        if (v.isString())                    return "string";
        if (isNumeric (v))                   return "number";
        // Has to come before the test for objects, because a script's function is an object too.
        if (isFunction (v) || v.isMethod())  return "function";
        if (v.isObject())                    return "object";

        return "undefined";
    }

    static var exec (Args a)
    {
        // The code runs when this is the root, as it is in a plain call at the top level of a
        // script. It goes straight to the root's execute, so the time, memory and call limits of
        // the run in progress go on counting.
        if (auto* root = dynamic_cast<RootObject*> (a.thisObject.getObject()))
            root->execute (getString (a, 0));

        return var::undefined();
    }

    static var eval (Args a)
    {
        // Like exec, but for one expression, whose value is returned.
        if (auto* root = dynamic_cast<RootObject*> (a.thisObject.getObject()))
            return root->evaluate (getString (a, 0));

        return var::undefined();
    }
};

//==============================================================================
ScriptEngine::ScriptEngine()  : maximumExecutionTime (15.0), root (new RootObject())
{
    // The names must be those that findRootClassProperty asks for; this is how texts, arrays and
    // other values get their methods.
    registerNativeObject (RootObject::ObjectClass  ::getClassName(),  new RootObject::ObjectClass());
    registerNativeObject (RootObject::ArrayClass   ::getClassName(),  new RootObject::ArrayClass());
    registerNativeObject (RootObject::StringClass  ::getClassName(),  new RootObject::StringClass());
    registerNativeObject (RootObject::MathClass    ::getClassName(),  new RootObject::MathClass());
    registerNativeObject (RootObject::JSONClass    ::getClassName(),  new RootObject::JSONClass());
    registerNativeObject (RootObject::IntegerClass ::getClassName(),  new RootObject::IntegerClass());
}

ScriptEngine::~ScriptEngine() {}

void ScriptEngine::prepareTimeout() const noexcept
{
    // A run started inside another, for instance by whileRunning, keeps the outer deadline and
    // does not wipe out a stop meant for the outer run.
    if (root->runDepth > 0)
        return;

    root->timeout = Time::getCurrentTime() + maximumExecutionTime;
    // A stop left over from an earlier run must not end this one. For the same reason a stop asked
    // for before the run starts has no effect.
    root->stopRequested = false;
}

// Sets the flag and returns at once; the script ends with the error "Interrupted" at its next
// check.
void ScriptEngine::stop() noexcept                   { root->stopRequested = true; }
bool ScriptEngine::isRunning() const noexcept        { return root->runDepth > 0; }

void ScriptEngine::registerNativeObject (const Identifier& name, DynamicObject* object)
{
    // The property holds a counted reference to the object, so it lives as long as the root or a
    // script refers to it. A name used before is replaced.
    root->setProperty (name, object);
}

Result ScriptEngine::execute (const String& code)
{
    try
    {
        // Must come before the RunScope, which raises runDepth; in the other order prepareTimeout
        // would take this run for a nested one and set no deadline.
        prepareTimeout();
        const RootObject::RunScope run (*root);
        // Set on each run and read by checkLimits, so the engine's function can be changed between
        // runs.
        root->whileRunning = &whileRunning;
        root->execute (code);
    }
    catch (String& error)
    {
        // Script errors are thrown as String. The RunScope has been left by now, so the depth is
        // right again for the next run. What the script changed before the error stays changed.
        return Result::fail (error);
    }

    return Result::ok();
}

Result ScriptEngine::checkSyntax (const String& code)
{
    try
    {
        // Parses and runs nothing, so neither a deadline nor a RunScope is needed. Function bodies
        // are parsed along with the rest, so errors in them are found too.
        RootObject::ExpressionTreeBuilder tb (code);
        // The finished tree is deleted at once.
        std::unique_ptr<RootObject::BlockStatement> (tb.parseStatementList());
    }
    catch (String& error)
    {
        return Result::fail (error);
    }

    return Result::ok();
}

var ScriptEngine::evaluate (const String& code, Result* result)
{
    try
    {
        prepareTimeout();
        const RootObject::RunScope run (*root);
        root->whileRunning = &whileRunning;
        // Set to ok first, because the next line returns directly; an error overwrites it in the
        // handler.
        if (result != nullptr) *result = Result::ok();
        return root->evaluate (code);
    }
    catch (String& error)
    {
        if (result != nullptr) *result = Result::fail (error);
    }

    // Reached after an error. A caller that must tell this from an expression whose value is
    // undefined has to pass a result.
    return var::undefined();
}

var ScriptEngine::callFunction (const Identifier& function, const var::NativeFunctionArgs& args, Result* result)
{
    auto returnVal = var::undefined();

    try
    {
        prepareTimeout();
        const RootObject::RunScope run (*root);
        root->whileRunning = &whileRunning;
        if (result != nullptr) *result = Result::ok();
        // Starts at the root and goes on into the objects it holds. A function that is not found
        // is no error: the result stays ok and undefined is returned.
        RootObject::Scope ({}, *root, *root).findAndInvokeMethod (function, args, returnVal);
    }
    catch (String& error)
    {
        if (result != nullptr) *result = Result::fail (error);
    }

    return returnVal;
}

const NamedValueSet& ScriptEngine::getRootObjectProperties() const noexcept
{
    // The live set, not a copy. Besides the script's variables it contains the native functions
    // and class objects, and it changes with later runs.
    return root->getProperties();
}

JUCE_END_IGNORE_WARNINGS_MSVC
