#!/usr/bin/env python3
"""Checks that the generator writes the shipped levels byte for byte: every level template and
record, and Main's level list, written into a copy of the asset folder, compared with the
folder's own. Exits 1 naming each file that differs (or is missing, or is shipped but not
written)."""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def written_files(assets):
    """The files the generator owns, relative to the asset folder."""
    out = ['scenes/Main.scene.json']
    for folder, prefix in (('prefabs/levels', 'level'), ('levels', 'level')):
        for name in sorted(os.listdir(os.path.join(assets, folder))):
            if name.startswith(prefix) and name.endswith('.json'):
                out.append(f'{folder}/{name}')
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('assets', help='the shipped asset folder')
    a = ap.parse_args()
    assets = os.path.abspath(a.assets)
    if not os.path.isfile(os.path.join(assets, 'scenes', 'Main.scene.json')):
        sys.exit(f"levelgen check: {assets}: not an asset folder (no scenes/Main.scene.json)")
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, 'assets')
        shutil.copytree(assets, copy, ignore=shutil.ignore_patterns('replays'))
        for folder in ('prefabs/levels', 'levels'):
            for name in os.listdir(os.path.join(copy, folder)):
                if name.startswith('level') and name.endswith('.json'):
                    os.remove(os.path.join(copy, folder, name))
        r = subprocess.run([sys.executable, os.path.join(HERE, 'build.py'), copy], capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit(f"levelgen check: build.py failed: {r.stderr.strip() or r.stdout.strip()}")
        shipped, written = set(written_files(assets)), set(written_files(copy))
        bad = []
        for f in sorted(shipped | written):
            if f not in written:
                bad.append(f"{f}: shipped, but the generator does not write it")
            elif f not in shipped:
                bad.append(f"{f}: written by the generator, but not shipped")
            elif not filecmp.cmp(os.path.join(assets, f), os.path.join(copy, f), shallow=False):
                bad.append(f"{f}: differs from what the generator writes")
        for line in bad:
            print(f"levelgen check: {line}")
        if bad:
            print("levelgen check: write the levels again: python3 tools/levelgen/build.py assets")
            sys.exit(1)
        print(f"levelgen check: the generator writes all {len(shipped)} files as shipped")


if __name__ == '__main__':
    main()
