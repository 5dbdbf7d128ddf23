#!/usr/bin/env python3
"""Adds to dusk/translations/en_US.ts every text key the interface's code names but the file
lacks, with the English text the code gives beside it. Keys already in the file are left as they
are. Usage: scripts/sync-translations.py [--check]  (--check lists the missing keys, exit 1 if any)."""
import re
import sys
from pathlib import Path
from xml.sax.saxutils import escape, unescape

root = Path(__file__).resolve().parent.parent
ts_path = root / "dusk/translations/en_US.ts"

string = r'"(?:[^"\\]|\\.)*"'
call = re.compile(r'\b(?:translate|translated)\(\s*"([^"]+)"\s*,\s*"(TXT_[^"]+)"\s*,\s*((?:' + string + r'\s*)+)\)')
camera = re.compile(r'\bcameraText\(\s*"(TXT_[^"]+)"\s*,\s*((?:' + string + r'\s*)+)\)')


def c_text(literals):
    parts = re.findall(string, literals)
    text = "".join(p[1:-1] for p in parts)
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}

    def unescape(match):
        code = match.group(1)
        if code[0] in "uU":
            return chr(int(code[1:], 16))
        if code[0] == "x":
            return chr(int(code[1:], 16))
        return escapes.get(code, code)

    return re.sub(r"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{2}|.)", unescape, text)


def used_keys():
    keys = {}
    for path in sorted((root / "dusk").rglob("*.cpp")) + sorted((root / "dusk").rglob("*.h")):
        source = path.read_text(encoding="utf-8")
        for context, key, english in call.findall(source):
            keys.setdefault((context, key), c_text(english))
        for key, english in camera.findall(source):
            keys.setdefault(("Camera", key), c_text(english))
    return keys


def shown(english):
    """The English text less a trailing hint for translators, " (to render)"."""
    return re.sub(r" \(to [^()]*\)$", "", english)


def main():
    text = ts_path.read_text(encoding="utf-8")
    present = set()
    for block in re.finditer(r"<context>\s*<name>([^<]+)</name>(.*?)</context>", text, re.S):
        for source in re.findall(r"<source>([^<]+)</source>", block.group(2)):
            present.add((unescape(block.group(1)), unescape(source)))
    missing = {k: v for k, v in used_keys().items() if k not in present}
    if "--check" in sys.argv:
        for context, key in sorted(missing):
            print(f"{context} {key}")
        return 1 if missing else 0
    by_context = {}
    for (context, key), english in sorted(missing.items()):
        by_context.setdefault(context, []).append((key, english))
    for context, messages in by_context.items():
        entries = "".join(
            f"    <message>\n        <source>{escape(key)}</source>\n        <comment>{escape(english)}</comment>\n"
            f"        <translation>{escape(shown(english))}</translation>\n    </message>\n"
            for key, english in messages)
        opening = re.search(r"<context>\s*<name>" + re.escape(context) + r"</name>\n", text)
        if opening:
            text = text[:opening.end()] + entries + text[opening.end():]
        else:
            text = text.replace("</TS>", f"<context>\n    <name>{escape(context)}</name>\n{entries}</context>\n</TS>")
    ts_path.write_text(text, encoding="utf-8")
    print(f"{sum(len(m) for m in by_context.values())} keys added")
    return 0


if __name__ == "__main__":
    sys.exit(main())
