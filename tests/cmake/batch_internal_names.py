#!/usr/bin/env python3
"""Finds internal function names that two files of one compile batch share.

A batch is one source the build writes that includes several files, so the files' anonymous
namespaces and static functions meet in one translation unit. Two such functions of one name and
the same signature fail the compile; of one name and different signatures they quietly become
overloads, and a call in one file may pick the other file's function. This reports every function
name that one member keeps internal (an anonymous namespace or `static`) and another member
declares as a free function in the same named namespace.

Usage: batch_internal_names.py [--root CHECKOUT] PATH...
PATH is a batch file, a folder of batch files, or a build folder (searched for
batches/<target>/*.cpp at any depth). Members are read from the batch's `#include "..."` lines, relative to the
checkout. Prints one line per clash; exits 1 on any clash, 0 on none, 2 on a usage or read error.
"""

import argparse
import pathlib
import re
import sys

BATCH_MARK = "// Made by the build"
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)

TOKEN = re.compile(
    r"""(?P<skip>//[^\n]*|/\*.*?\*/|^[ \t]*\#(?:\\\n|[^\n])*)
      | (?P<literal>(?:u8|u|U|L)?R"(?P<delimiter>[^()\\\s]{0,16})\(.*?\)(?P=delimiter)"
                  | (?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"
                  | (?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'
                  | \.?[0-9](?:[eEpP][+-]|[0-9a-zA-Z_.]|'(?=[0-9a-zA-Z]))*)
      | (?P<name>[A-Za-z_]\w*)
      | (?P<punct>::|->|>>|[^\s\w])""",
    re.VERBOSE | re.DOTALL | re.MULTILINE)

# A literal's text does not matter: every literal is one token, so that a string never looks like
# code.
LITERAL = "<literal>"

KEYWORDS = frozenset("""
    alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class co_await
    co_return co_yield concept const consteval constexpr constinit const_cast continue decltype
    default delete do double dynamic_cast else enum explicit export extern false float for friend
    goto if inline int long mutable namespace new noexcept not nullptr operator or private protected
    public register reinterpret_cast requires return short signed sizeof static static_assert
    static_cast struct switch template this thread_local throw true try typedef typeid typename union
    unsigned using virtual void volatile wchar_t while __attribute__ __declspec __extension__
""".split())

CLASS_KEYS = frozenset(("class", "struct", "union", "enum"))
NAME = re.compile(r"[A-Za-z_]\w*$")
CLOSING = {"(": ")", "[": "]", "{": "}"}


def tokens_of(text):
    """The code's tokens, without comments and preprocessor lines; literals as LITERAL."""
    result = []
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        if kind == "skip":
            continue
        result.append(LITERAL if kind in ("literal", "delimiter") else match.group())
    return result


def end_of_group(tokens, start):
    """The index after the bracket that closes the one at start."""
    opening, closing = tokens[start], CLOSING[tokens[start]]
    depth = 0
    for index in range(start, len(tokens)):
        if tokens[index] == opening:
            depth += 1
        elif tokens[index] == closing:
            depth -= 1
            if depth == 0:
                return index + 1
    raise ValueError(f"no '{closing}' closes the '{opening}'")


def end_of_template_parameters(tokens, start):
    """The index after the '>' that closes the '<' at start; brackets inside are skipped whole."""
    depth, index = 0, start
    while index < len(tokens):
        token = tokens[index]
        if token in CLOSING:
            index = end_of_group(tokens, index)
            continue
        depth += {"<": 1, ">": -1, ">>": -2}.get(token, 0)
        index += 1
        if depth <= 0:
            return index
    raise ValueError("no '>' closes a template's parameters")


class Statement:
    """What has been seen of one declaration at namespace scope."""

    def __init__(self):
        self.head = []               # its tokens, bracketed groups and template parameters left out
        self.has_declarator = False  # a function's parameter list has been seen
        self.in_initializer = False  # after a '=' that is not part of a function declaration
        self.angle_depth = 0

    def opens_namespace(self):
        return self.head[:1] == ["namespace"] or self.head[:2] == ["inline", "namespace"]

    def namespace_name(self):
        return tuple(t for t in self.head if t not in ("inline", "namespace", "::"))

    def opens_linkage_block(self):
        return self.head == ["extern", LITERAL]

    def is_type_definition(self):
        return any(t in CLASS_KEYS for t in self.head)

    def ends_with_block(self):
        """Whether a '{' here ends the declaration (a function's or a macro's block), rather than
        holding a class's body or an initial value the declaration goes on after."""
        return self.has_declarator or not (self.in_initializer or self.is_type_definition())

    def is_macro_call(self):
        """A lone name before a '(': a macro's call opening a line (TEST (...), a warning guard)."""
        return len(self.head) == 1 and NAME.match(self.head[0]) and self.head[0] not in KEYWORDS

    def opens_parameters(self):
        """Whether a '(' here opens the parameter list of the declaration's first declarator."""
        if self.has_declarator or self.angle_depth > 0 or not self.head:
            return False
        last = self.head[-1]
        return last == ">" or (NAME.match(last) and last not in KEYWORDS)

    def function_name(self):
        """The name before the parameter list, unless it is qualified (a member's or another
        namespace's definition), a template's specialization or no function's."""
        name = self.head[-1]
        qualified = len(self.head) > 1 and self.head[-2] in ("::", "~", ".", "->")
        if not NAME.match(name) or qualified or any(t in ("typedef", "using", "friend") for t in self.head):
            return None
        # A variable with a parenthesized initial value is taken for a function too: a function
        # or variable of its name in another member fails the compile anyway.
        return name


class Scope:
    """A namespace (or linkage block) the walk is in: its named path and whether it is anonymous."""

    def __init__(self, path, anonymous):
        self.path, self.anonymous = path, anonymous


def end_of_operator(tokens, start):
    """The index after an operator's name (the '(' of its parameters) from its keyword at start."""
    index = start + 1
    if index < len(tokens) and tokens[index] == "(":
        index = end_of_group(tokens, index)
    while index < len(tokens) and tokens[index] != "(":
        index += 1
    return index


def free_functions(tokens):
    """(namespace path, name, internal) of each function declared at namespace scope."""
    scopes = [Scope((), False)]
    statement = Statement()
    found = []
    index = 0
    while index < len(tokens):
        token = tokens[index]
        if token == ";":
            statement = Statement()
        elif token == "}":
            if len(scopes) == 1:
                raise ValueError("a '}' closes no namespace")
            scopes.pop()
            statement = Statement()
        elif token == "{" and statement.opens_namespace() and not statement.in_initializer:
            name = statement.namespace_name()
            outer = scopes[-1]
            scopes.append(Scope(outer.path + name, outer.anonymous or not name))
            statement = Statement()
        elif token == "{" and statement.opens_linkage_block():
            scopes.append(Scope(scopes[-1].path, scopes[-1].anonymous))
            statement = Statement()
        elif token == "{":
            # A function's body, a class's, an initializer's or a macro's block: nothing in it is
            # at namespace scope. After a class or an initializer the declaration goes on.
            index = end_of_group(tokens, index)
            if statement.ends_with_block():
                statement = Statement()
            continue
        elif token == "[":
            index = end_of_group(tokens, index)
            continue
        elif token == "template" and index + 1 < len(tokens) and tokens[index + 1] == "<":
            index = end_of_template_parameters(tokens, index + 1)
            continue
        elif statement.in_initializer:
            if token == "(":
                index = end_of_group(tokens, index)
                continue
            # An initial value's tokens tell nothing of functions.
        elif token == "operator" and not statement.has_declarator:
            # An operator is not a name another file's call can pick by mistake.
            statement.has_declarator = True
            index = end_of_operator(tokens, index)
            continue
        elif token == "(":
            if statement.is_macro_call():
                # What follows the macro is a declaration of its own.
                statement = Statement()
            elif statement.opens_parameters():
                statement.has_declarator = True
                name = statement.function_name()
                if name:
                    internal = scopes[-1].anonymous or "static" in statement.head
                    found.append((scopes[-1].path, name, internal))
            index = end_of_group(tokens, index)
            continue
        elif token == "=" and statement.angle_depth == 0 and not statement.has_declarator:
            statement.in_initializer = True
        else:
            if token == "<" and not statement.has_declarator:
                statement.angle_depth += 1
            elif token in (">", ">>") and not statement.has_declarator:
                statement.angle_depth = max(0, statement.angle_depth - len(token))
            statement.head.append(token)
        index += 1
    if len(scopes) != 1:
        raise ValueError("a namespace is not closed")
    return found


def names_in(text):
    """{(namespace path, name): internal} of a file's free functions; internal if any is."""
    names = {}
    for path, name, internal in free_functions(tokens_of(text)):
        names[(path, name)] = names.get((path, name), False) or internal
    return names


def read_text(path, batch_file, shown):
    try:
        return path.read_text(encoding="utf-8", errors="replace")
    except OSError as error:
        raise ReadError(f"{batch_file}: cannot read {shown}: {error.strerror}") from error


def clashes_in(batch_file, root):
    """Lines naming each function name two members share where one keeps it internal."""
    members = []
    for member in INCLUDE_LINE.findall(read_text(batch_file, batch_file, batch_file)):
        try:
            members.append((member, names_in(read_text(root / member, batch_file, member))))
        except ValueError as error:
            # Brackets that do not pair up (a brace in only one branch of an #if) would make the
            # walk miss names: the check says so instead of passing.
            raise ReadError(f"{batch_file}: cannot follow {member}: {error}") from error
    lines = []
    for a, (member_a, names_a) in enumerate(members):
        for member_b, names_b in members[a + 1:]:
            for key in sorted(names_a.keys() & names_b.keys()):
                if names_a[key] or names_b[key]:
                    path, name = key
                    lines.append(f"{batch_file}: {'::'.join(path + (name,))} in {member_a} and {member_b}")
    return lines


class ReadError(Exception):
    pass


def is_batch(path):
    try:
        with path.open(encoding="utf-8", errors="replace") as file:
            return file.readline().startswith(BATCH_MARK)
    except OSError:
        return False


def batches_in(path):
    """The batch files a command-line path names: itself, those in its folder, or a build's."""
    if path.is_file():
        if not is_batch(path):
            raise ReadError(f"{path}: is no batch file (its first line is not \"{BATCH_MARK} ...\")")
        return [path]
    if not path.is_dir():
        raise ReadError(f"{path}: no such file or folder")
    # A folder that holds no batches would pass every check: that is an error, not a clean result.
    batches = ([p for p in sorted(path.glob("*.cpp")) if is_batch(p)]
               or [p for p in sorted(path.glob("**/batches/*/*.cpp")) if is_batch(p)])
    if not batches:
        raise ReadError(f"{path}: holds no batch files")
    return batches


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path.cwd(),
                        help="the checkout the batches' members are relative to (default: here)")
    parser.add_argument("paths", nargs="+", type=pathlib.Path, metavar="PATH")
    options = parser.parse_args(arguments)
    try:
        lines = []
        for path in options.paths:
            for batch in batches_in(path):
                lines += clashes_in(batch, options.root)
    except ReadError as error:
        print(f"*** ERROR: {error}", file=sys.stderr)
        return 2
    for line in lines:
        print(line)
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
