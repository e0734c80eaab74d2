#!/usr/bin/env python3
"""Finds include cycles that cross folders.

A unit is a header and its source (foo.h with foo.cpp); unit A depends on unit B when a file of A includes
B's header. Files of one folder may depend on each other in a circle (a cell and its die do), but a circle
through two folders means neither can be read, built or tested without the other, which the layers forbid.
The compiler's include roots already refuse a lower folder that names a higher one; this catches what they
cannot see, such as a circle through a folder that is allowed both ways.

Usage: include_cycles.py ROOT [FOLDER...]   (folders default to src server bench)
Prints every cross-folder cycle and exits 1 if there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit_of(root, path):
    rel = os.path.relpath(path, root)
    if rel.startswith('src' + os.sep):
        rel = rel[4:]
    return os.path.splitext(rel)[0]


def main():
    root = sys.argv[1]
    folders = sys.argv[2:] or ['src', 'server', 'bench']
    files = []
    for top in folders:
        for d, _, names in os.walk(os.path.join(root, top)):
            files += [os.path.join(d, n) for n in names if n.endswith(('.h', '.cpp'))]
    units = {unit_of(root, f) for f in files}
    edges = {u: set() for u in units}
    for f in files:
        u = unit_of(root, f)
        with open(f, errors='replace') as text:
            for line in text:
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = os.path.splitext(m.group(1))[0]
                if target not in units:  # written relative to the including file (server/, bench/)
                    target = unit_of(root, os.path.join(os.path.dirname(f), m.group(1)))
                    target = os.path.splitext(target)[0]
                if target in units and target != u:
                    edges[u].add(target)

    # Tarjan's strongly connected components, without recursion (the engine alone is deep enough).
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            v, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter
                    counter += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(edges[w]))))
                    advanced = True
                    break
                if w in on_stack:
                    low[v] = min(low[v], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == v:
                        break
                if len({os.path.dirname(u) for u in component}) > 1:
                    found.append(sorted(component))
    for component in found:
        print('cycle across folders: ' + ' -> '.join(component))
    if not found:
        print('no include cycle crosses a folder (%d units)' % len(units))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
