#!/usr/bin/env python3
"""Circles between units. A unit is a .h with its .cpp of the same stem.
Each folder is checked with its own units, and then all the folders
together, so that two units in different folders (a module's API and its
internal/ side, say) cannot need each other either.

  circles.py includes SOURCE_DIR FOLDER...
      A uses B when A's header or source includes B's header, spelt from the
      top of the tree. Every folder below each FOLDER that holds units.
  circles.py links NM BUILD_DIR OBJECT...
      A uses B when A's object needs a symbol that B's object defines (strong
      definitions only, as nm lists them). The objects are grouped by the
      folder of their source: BUILD_DIR/SUB/CMakeFiles/TARGET.dir/REL/X.cpp.o
      is the object of SUB/REL/X.cpp.

A circle means a reader (or the linker) has to take its units all at once.
Prints each circle with what closes it and exits 1 when there is any."""
import os
import re
import subprocess
import sys


def circles(units, edges):
    """The strongly connected components of more than one unit (Tarjan)."""
    index, low, on, stack, found = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for unit in sorted(units):
        if unit not in index:
            visit(unit)
    return found


def report(folder, units, edges, why, spanning=False):
    """Prints the circles (with spanning, only those of units in more than
    one folder: a unit is then named by its folder and stem)."""
    found = circles(units, edges)
    if spanning:
        found = [c for c in found if len({os.path.dirname(unit) for unit in c}) > 1]
    for component in found:
        print(f'{folder}: circle {" <-> ".join(component)}')
        for a in component:
            for b in sorted(edges.get(a, ())):
                if b in component:
                    print(f'  {a} -> {b}: ' + ', '.join(sorted(why[(a, b)])[:3]))
    return len(found)


def include_circles(source_dir, roots):
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    total, folders = 0, 0
    everywhere, wanted = set(), []  # across the folders: folder/stem, (from, to, file)
    for root in roots:
        for path, _, files in sorted(os.walk(os.path.join(source_dir, root))):
            folder = os.path.relpath(path, source_dir)
            sources = [f for f in files if f.endswith(('.h', '.cpp'))]
            units = {os.path.splitext(f)[0] for f in sources}
            if not units:
                continue
            folders += 1
            everywhere |= {os.path.join(folder, unit) for unit in units}
            edges, why = {}, {}
            for name in sources:
                stem = os.path.splitext(name)[0]
                with open(os.path.join(path, name), errors='replace') as text:
                    for spelt in include.findall(text.read()):
                        where, header = os.path.split(spelt)
                        target, ext = os.path.splitext(header)
                        if ext == '.h':
                            wanted.append((os.path.join(folder, stem), os.path.join(where, target),
                                           os.path.join(folder, name)))
                        if ext == '.h' and where == folder and target in units and target != stem:
                            edges.setdefault(stem, set()).add(target)
                            why.setdefault((stem, target), []).append(name)
            total += report(folder, units, edges, why)
    edges, why = {}, {}
    for a, b, name in wanted:
        if b in everywhere and b != a:
            edges.setdefault(a, set()).add(b)
            why.setdefault((a, b), []).append(name)
    total += report('across folders', everywhere, edges, why, spanning=True)
    print(f'{total} include circles in {folders} folders and across them')
    return total


def symbols(nm, obj, which):
    """(type, name) of each symbol nm lists, names demangled."""
    out = subprocess.run([nm, '-C', which, obj], capture_output=True, text=True,
                         check=True).stdout
    listed = []
    for line in out.splitlines():
        fields = line.split(None, 2) if which == '--defined-only' else [''] + line.split(None, 1)
        if len(fields) == 3:
            listed.append((fields[1], fields[2].strip()))
    return listed


def link_circles(nm, build_dir, objects):
    by_folder = {}
    for obj in objects:
        if not os.path.isfile(obj):
            print(f'{obj} is not built: build the tree first')
            return 1
        if '/CMakeFiles/' not in obj or '.dir/' not in obj:
            continue
        sub = os.path.relpath(obj.split('/CMakeFiles/', 1)[0], build_dir)
        rel = os.path.dirname(obj.split('.dir/', 1)[1])
        folder = os.path.normpath(os.path.join('' if sub == '.' else sub, rel))
        unit = os.path.basename(obj)
        unit = unit[:unit.index('.')]
        by_folder.setdefault(folder, {}).setdefault(unit, obj)
    total = 0
    listed = {}  # object: (defined, needed)
    for folder, units in sorted(by_folder.items()):
        for obj in units.values():
            listed[obj] = (
                [name for kind, name in symbols(nm, obj, '--defined-only')
                 if kind in ('T', 'D', 'B', 'R')],
                {name for kind, name in symbols(nm, obj, '--undefined-only') if kind == 'U'})
        total += report(folder, units, *link_edges(units, listed))
    everywhere = {os.path.join(folder, unit): obj
                  for folder, units in by_folder.items() for unit, obj in units.items()}
    total += report('across folders', everywhere, *link_edges(everywhere, listed), spanning=True)
    print(f'{total} link circles in {len(by_folder)} folders and across them')
    return total


def link_edges(units, listed):
    """Which unit needs which: unit -> units, and (unit, unit) -> symbols."""
    defines = {}
    for unit, obj in units.items():
        for name in listed[obj][0]:
            defines.setdefault(name, unit)
    edges, why = {}, {}
    for a, obj in units.items():
        for symbol in listed[obj][1]:
            b = defines.get(symbol)
            if b is not None and b != a:
                edges.setdefault(a, set()).add(b)
                why.setdefault((a, b), []).append(symbol)
    return edges, why


def main(argv):
    if len(argv) >= 3 and argv[1] == 'includes':
        return 1 if include_circles(argv[2], argv[3:]) else 0
    if len(argv) >= 4 and argv[1] == 'links':
        return 1 if link_circles(argv[2], argv[3], argv[4:]) else 0
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
