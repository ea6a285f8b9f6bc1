#!/usr/bin/env python3
"""Lists the functions in src/ longer than the house allows (signature to closing brace).

Usage: function_lengths.py [SRC_DIR] [LIMIT]. Exits 1 when any function is longer.
A rough reader, not a compiler: comments and literals are blanked, then a brace whose head
(the text since the last ';', '{' or '}') holds ')' outside any function opens a function.
"""
import os
import re
import sys


def blank(text):
    """The text with comments and literals emptied, line breaks kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
            continue
        if text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
            continue
        raw = re.match(r'R"([^(\s]*)\(', text[i:i + 20]) if (i == 0 or not text[i - 1].isalnum()) else None
        if raw:
            end = ')' + raw.group(1) + '"'
            j = text.find(end, i)
            j = n if j < 0 else j + len(end)
            out.append('""' + '\n' * text.count('\n', i, j))
            i = j
            continue
        if c == "'" and i > 0 and text[i - 1].isalnum():
            out.append(c)  # a digit separator (600'000), or a prefix like u8'x' closing below
            i += 1
            continue
        if c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def long_functions(path, limit):
    lines = blank(open(path, encoding='utf-8').read()).split('\n')
    scopes = []  # (opens a function, first line of its signature)
    for number, line in enumerate(lines, 1):
        for column, ch in enumerate(line):
            if ch == '{':
                head = ' '.join(lines[max(0, number - 6):number - 1]) + ' ' + line[:column]
                head = re.split(r'[;{}]', head)[-1]
                inside = any(fn for fn, _ in scopes)
                is_fn = (not inside and ')' in head
                         and not re.search(r'\b(namespace|class|struct|enum|union)\b', head)
                         and not head.strip().endswith('='))
                start = number
                if is_fn:
                    while start > 1 and '(' not in lines[start - 1]:
                        start -= 1
                scopes.append((is_fn, start))
            elif ch == '}' and scopes:
                is_fn, start = scopes.pop()
                if is_fn and number - start + 1 > limit:
                    yield start, number - start + 1


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'src')
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    found = False
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if name.endswith(('.cpp', '.h')):
                path = os.path.join(folder, name)
                for start, length in long_functions(path, limit):
                    print(f'{os.path.relpath(path, root)}:{start}: {length} lines')
                    found = True
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
