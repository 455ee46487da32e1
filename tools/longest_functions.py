#!/usr/bin/env python3
"""Lists the longest functions of the tracked C++ sources, by brace matching.

Usage: tools/longest_functions.py [COUNT]   (from the repository's root)

A function is a '{' at namespace or class scope whose text before it ends
with ')' and the usual qualifiers (const, noexcept, override, a trailing
return type, a constructor's initialiser list). Comments, strings and
character literals are blanked first, so braces inside them do not count.
Lambdas count as part of the function that holds them; a class counts
method by method. Each line printed: the length in lines, FILE:LINE, name.
"""
import re
import subprocess
import sys

SCOPE = re.compile(r'(namespace\b[^;{]*|(class|struct|union|enum)\b[^;{()]*|extern\s*$)$')
FUNCTION = re.compile(
    r'([~\w:<>]+)\s*\((?:[^()]|\([^()]*\))*\)\s*'
    r'(?:const|noexcept|override|final|mutable|&|\s|->\s*[\w:<>,\s*&]+)*(?::[^{]*)?$', re.S)
CONTROL = re.compile(r'(if|for|while|switch|catch)\b')


def blanked(src):
    """The source with comments and literals replaced by blanks (newlines kept)."""
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith('//', i):
            j = src.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif src.startswith('/*', i):
            j = src.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', src[i:j]))
            i = j
        elif src.startswith('R"', i) and re.match(r'R"([^(]*)\(', src[i:]):
            delimiter = re.match(r'R"([^(]*)\(', src[i:]).group(1)
            end = src.find(')' + delimiter + '"', i)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append(re.sub(r'[^\n]', ' ', src[i:end]))
            i = end
        elif c in '"\'':
            if c == "'" and i > 0 and src[i - 1].isalnum() and src[i - 1] not in 'uLU8':
                out.append(' ')  # a digit separator, 1'000
                i += 1
                continue
            j = i + 1
            while j < n and src[j] != c:
                if src[j] == '\\':
                    j += 1
                if j < n and src[j] == '\n':
                    break
                j += 1
            out.append(' ' * (j + 1 - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def functions(path):
    """(length, path, first line, name) of every function in the file."""
    text = blanked(open(path, encoding='latin-1').read())
    found, stack, line, last = [], [], 1, 0
    for i, c in enumerate(text):
        if c == '\n':
            line += 1
        if c == '{':
            head = text[last:i].strip().split(';')[-1].strip()
            last = i + 1
            kind, name = 'other', ''
            if all(k == 'scope' for k, _, _ in stack):
                if SCOPE.search(head) or head.endswith('extern "C"'):
                    kind = 'scope'
                else:
                    m = FUNCTION.search(head)
                    if m and not CONTROL.match(m.group(1)):
                        kind, name = 'function', m.group(1)
            stack.append((kind, line, name))
        elif c == '}':
            last = i + 1
            if stack:
                kind, start, name = stack.pop()
                if kind == 'function':
                    found.append((line - start + 1, path, start, name))
        elif c == ';' and all(k == 'scope' for k, _, _ in stack):
            last = i + 1
    return found


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    files = subprocess.run(['git', 'ls-files', '*.cpp', '*.h'], capture_output=True, text=True,
                           check=True).stdout.split()
    every = [f for path in files for f in functions(path)]
    every.sort(reverse=True)
    for length, path, start, name in every[:count]:
        print(f'{length:5d}  {path}:{start}  {name}')


if __name__ == '__main__':
    main()
