#!/usr/bin/env python3
"""Python's json.load and json.dumps on a song table, the yardstick for the C++ reader and writer.

usage: compare.py FILE [REPEATS]   (FILE from: bench_database --write-file FILE 100000)
"""
import json
import sys
import time


def best_of(repeats, work):
    """The fastest of several runs as (wall seconds, CPU seconds), and the last result.

    CPU time is the fair figure on a busy machine; Google Benchmark reports both as well.
    """
    wall, cpu, result = float("inf"), float("inf"), None
    for _ in range(repeats):
        start_wall, start_cpu = time.perf_counter(), time.process_time()
        result = work()
        wall = min(wall, time.perf_counter() - start_wall)
        cpu = min(cpu, time.process_time() - start_cpu)
    return (wall, cpu), result


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = argv[1]
    repeats = int(argv[2]) if len(argv) == 3 else 3

    def load():
        with open(path, encoding="utf-8") as f:
            return json.load(f)

    load_s, doc = best_of(repeats, load)
    dumps_s, text = best_of(repeats, lambda: json.dumps(doc, indent=4, ensure_ascii=False))
    with open(path, encoding="utf-8", newline="") as f:
        same = f.read() == text
    print(f"songs: {len(doc['data'])}")
    print(f"json.load: {load_s[0]:.3f} s wall, {load_s[1]:.3f} s CPU")
    print(f"json.dumps(indent=4, ensure_ascii=False): {dumps_s[0]:.3f} s wall, {dumps_s[1]:.3f} s CPU")
    print(f"dumps reproduces the file: {'yes' if same else 'no'}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
