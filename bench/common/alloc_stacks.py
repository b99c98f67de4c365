#!/usr/bin/env python3
"""Sums up the stacks bench_play writes with BENCH_ALLOC_STACKS=FILE.

    BENCH_ALLOC_STACKS=/tmp/stacks.txt build/release/bench/play/bench_play
    bench/common/alloc_stacks.py /tmp/stacks.txt build/release/bench/play/bench_play

Prints the allocations per calling function: the first frame on each stack
that is not the allocator, the standard library or the engine's copying and
registry code, so that what is counted is the game's reason to allocate.
"""
import collections
import re
import subprocess
import sys

GENERIC = ('std::', 'operator', 'malloc', 'calloc', 'realloc', '__gnu_cxx::', 'velmora::GameObject::',
           'velmora::Instantiate', 'velmora::TypeRegistry', 'velmora::TypeBuilder', 'velmora::TypeInfo',
           'velmora::Object', 'velmora::Component', 'velmora::CloneMap', 'velmora::Transform::',
           'velmora::Engine::', 'velmora::GameRunner', 'velmora::ObjectRegistry')


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: alloc_stacks.py STACKS BINARY')
    path, binary = sys.argv[1], sys.argv[2]
    name = re.escape(binary.rsplit('/', 1)[-1])
    stacks, offsets = [], set()
    for stack in open(path).read().split('--\n'):
        frames = [int(m.group(1), 16) - 1 for m in re.finditer(name + r'\(\+0x([0-9a-f]+)\)', stack)]
        stacks.append(frames)
        offsets.update(frames)
    offsets = sorted(offsets)
    lines = subprocess.run(['addr2line', '-f', '-C', '-e', binary] + [hex(o) for o in offsets],
                           capture_output=True, text=True, check=True).stdout.split('\n')
    function = {o: lines[2 * i] for i, o in enumerate(offsets)}
    counts = collections.Counter()
    for frames in stacks:
        names = [function[o] for o in frames]
        caller = next((n for n in names if n != '??' and not n.startswith(GENERIC)), None)
        counts[(caller or ' / '.join(names[:3]) or '(outside the binary)')[:120]] += 1
    print(sum(counts.values()), 'allocations')
    for caller, n in counts.most_common(30):
        print(f'{n:7d}  {caller}')


if __name__ == '__main__':
    main()
