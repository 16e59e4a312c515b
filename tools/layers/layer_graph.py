#!/usr/bin/env python3
"""layer_graph.py -- the include and call graph of a source folder, and its arrows against a layering.

A node is a module: a header and the sources of the same stem (a source ending in _posix or
_win32 counts as its stem's). An arrow runs from module A to module B when a file of A includes
a file of B, or when an object of A refers to a symbol (a function or data) that an object of B
defines. The objects are compiled here, one per source, from the sources as they stand, so the
graph needs no build: sources that include windows.h with the mingw-w64 compiler, the others
with the native one.

The layering is a list of folders below the root, lowest first (--layers a b c); each module
belongs to the layer of its folder; files directly in the root (the build's own) are left out.
Without --layers, --assign FILE maps modules to layer
numbers ("module layer" lines) so that an old flat tree can be measured against a new cut.

Prints the modules by layer, the largest cycle (strongly connected set of modules), and every
arrow that runs up. With --check the exit code is 1 when any arrow runs up or any modules form
a cycle.
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_EXT = ('.cpp', '.cc', '.c')
HEADER_EXT = ('.h', '.hpp')


def module_of(rel):
    stem = os.path.splitext(rel)[0]
    for suffix in ('_posix', '_win32'):
        if stem.endswith(suffix):
            stem = stem[:-len(suffix)]
    return stem


def list_files(root, folders_only):
    files = []
    for dirpath, _, names in os.walk(root):
        for n in names:
            rel = os.path.relpath(os.path.join(dirpath, n), root)
            if n.endswith(SOURCE_EXT + HEADER_EXT) and not (folders_only and os.sep not in rel):
                files.append(rel)
    return sorted(files)


def compile_symbols(project, root, rel, tmp, extra_includes):
    """(defined, referenced) symbol sets of one source, compiled to an object."""
    path = os.path.join(root, rel)
    text = open(path, encoding='latin-1').read()
    win = '<windows.h>' in text
    cxx = 'i686-w64-mingw32-g++' if win else 'clang++'
    obj = os.path.join(tmp, rel.replace(os.sep, '_') + '.o')
    cmd = [cxx, '-std=c++17', '-O0', '-c', path, '-o', obj, '-I', project]
    for inc in extra_includes:
        cmd += ['-I', inc]
    if win:
        cmd += ['-DWIN32_LEAN_AND_MEAN']
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit('cannot compile ' + rel)
    out = subprocess.run(['nm', obj], capture_output=True, text=True, check=True).stdout
    defined, referenced = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == 'U':
            kind, name = 'U', parts[1]
        elif len(parts) == 3:
            kind, name = parts[1], parts[2]
        else:
            continue
        if win and name.startswith('_'):
            name = name[1:]  # i686 symbols carry one leading underscore more
        if kind == 'U':
            referenced.add(name)
        elif kind in 'TDBRtdbrVW' and kind.isupper():
            # Weak definitions (inline functions, vtables without a key function) are in every
            # object that uses them: the include already draws that arrow.
            if kind not in 'VW':
                defined.add(name)
    return defined, referenced


def graph(project, root, extra_includes, folders_only, calls):
    files = list_files(root, folders_only)
    rel_root = os.path.relpath(root, project)
    modules = collections.OrderedDict()
    for f in files:
        modules.setdefault(module_of(f), []).append(f)
    by_path = {os.path.normpath(os.path.join(rel_root, f)): module_of(f) for f in files}
    edges = collections.defaultdict(set)  # (a, b) -> {'include', 'call'}
    for f in files:
        text = open(os.path.join(root, f), encoding='latin-1').read()
        for inc in INCLUDE.findall(text):
            for cand in (os.path.normpath(inc), os.path.normpath(os.path.join(rel_root, os.path.dirname(f), inc))):
                if cand in by_path and by_path[cand] != module_of(f):
                    edges[(module_of(f), by_path[cand])].add('include')
                    break
    symbols = {}
    with tempfile.TemporaryDirectory() as tmp:
        for f in files:
            if calls and f.endswith(SOURCE_EXT):
                symbols[f] = compile_symbols(project, root, f, tmp, extra_includes)
    owner = collections.defaultdict(set)
    for f, (defined, _) in symbols.items():
        for s in defined:
            owner[s].add(module_of(f))
    for f, (_, referenced) in symbols.items():
        a = module_of(f)
        for s in referenced:
            for b in owner.get(s, ()):
                if b != a:
                    edges[(a, b)].add('call')
    return modules, edges


def strongly_connected(nodes, edges):
    succ = collections.defaultdict(list)
    for a, b in edges:
        succ[a].append(b)
    index, low, on, stack, out = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in succ[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in nodes:
        if v not in index:
            visit(v)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('root', help='the folder to draw')
    ap.add_argument('--project', default=None, help='the include root (default: two levels above root)')
    ap.add_argument('--include', action='append', default=[], help='a further include folder')
    ap.add_argument('--layers', nargs='*', help='layer folders below root, lowest first')
    ap.add_argument('--assign', help='file of "module layer" lines')
    ap.add_argument('--check', action='store_true', help='fail on an upward arrow or a cycle')
    ap.add_argument('--edges', action='store_true', help='print every arrow')
    ap.add_argument('--no-calls', action='store_true', help='includes only (no compiling): the build checks calls')
    args = ap.parse_args()

    root = os.path.abspath(args.root)
    project = os.path.abspath(args.project or os.path.join(root, '..', '..'))
    modules, edges = graph(project, root, args.include, bool(args.layers), not args.no_calls)

    layer = {}
    names = []
    if args.layers:
        names = list(args.layers)
        for m in modules:
            top = m.split(os.sep)[0]
            layer[m] = names.index(top) if top in names else -1
    elif args.assign:
        for line in open(args.assign):
            parts = line.split()
            if len(parts) == 2 and not line.startswith('#'):
                layer[parts[0]] = int(parts[1])
        names = [str(i) for i in range(max(layer.values()) + 1)] if layer else []
    unknown = [m for m in modules if layer.get(m, -1) < 0]
    if (args.layers or args.assign) and unknown:
        raise SystemExit('modules outside every layer: ' + ' '.join(unknown))

    lines = collections.Counter()
    for m, fs in modules.items():
        for f in fs:
            with open(os.path.join(root, f), encoding='latin-1') as fh:
                lines[m] += sum(1 for _ in fh)

    includes = sum(1 for k in edges.values() if 'include' in k)
    calls = sum(1 for k in edges.values() if 'call' in k)
    print(f'{len(modules)} modules, {sum(lines.values())} lines; {len(edges)} arrows '
          f'({includes} with an include, {calls} with a call)')
    if names:
        for i, n in enumerate(names):
            ms = [m for m in modules if layer.get(m) == i]
            print(f'layer {i} {n}: {len(ms)} modules, {sum(lines[m] for m in ms)} lines: ' + ' '.join(ms))

    comps = strongly_connected(list(modules), list(edges))
    biggest = max(comps, key=len)
    print(f'largest cycle: {len(biggest)} modules' + (': ' + ' '.join(biggest) if len(biggest) > 1 else ''))
    cycles = [c for c in comps if len(c) > 1]

    up_inc = up_call = 0
    up = []
    for (a, b), kinds in sorted(edges.items()):
        if args.edges:
            print(f'  {a} -> {b} ({", ".join(sorted(kinds))})')
        if names and layer[b] > layer[a]:
            up.append((a, b, kinds))
            up_inc += 'include' in kinds
            up_call += 'call' in kinds
    if names:
        print(f'upward arrows: {len(up)} of {len(edges)} ({up_inc} with an include, {up_call} with a call)')
        for a, b, kinds in up:
            print(f'  up: {a} ({layer[a]}) -> {b} ({layer[b]}) {", ".join(sorted(kinds))}')
    for c in cycles:
        print('  cycle: ' + ' '.join(c))
    if args.check and (up or cycles):
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
