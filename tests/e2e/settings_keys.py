"""The twelve keys of the settings file, read from the program's own table
(src/settings/SettingsKeys.h), so that the end-to-end expectations and the
README follow the program rather than a copy of it.

    keys()                  -> [Key(section, key, default, linux_default), ...]
    fresh_settings("linux") -> the bytes a first start writes ("linux"/"win32")
    readme_disagreements()  -> the README key-table rows that differ, as text
"""
import re
from collections import namedtuple
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TABLE = ROOT / "src" / "settings" / "SettingsKeys.h"
README = ROOT / "README.md"

Key = namedtuple("Key", "section key default linux_default")

_ROW = re.compile(r'\{\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)"(?:,\s*"([^"]*)")?\s*\}')


def keys():
    """The table's rows in the order the program reads them."""
    text = TABLE.read_text()
    body = text[text.index("SettingsKeys{{"):text.index("}};")]
    rows = []
    for match in _ROW.finditer(body):
        section, key, default, linux = match.groups()
        rows.append(Key(section, key, default, default if linux is None else linux))
    if len(rows) != 12:
        raise ValueError(f"{TABLE}: expected 12 keys, read {len(rows)}")
    return rows


def command2_default(front_end):
    """(FileName2, Param2) that a first start writes on this front end."""
    rows = {row.key: row for row in keys()}
    pick = (lambda r: r.linux_default) if front_end == "linux" else (lambda r: r.default)
    return pick(rows["FileName2"]), pick(rows["Param2"])


def fresh_settings(front_end):
    """What a first start writes into a missing settings file: the keys of a
    section in the order read, the sections in the order first met, CR LF."""
    if front_end not in ("linux", "win32"):
        raise ValueError(f"unknown front end {front_end!r}")
    rows = keys()
    lines = []
    for section in dict.fromkeys(row.section for row in rows):
        lines.append(f"[{section}]")
        lines += [f"{row.key}={row.linux_default if front_end == 'linux' else row.default}"
                  for row in rows if row.section == section]
    return ("\r\n".join(lines) + "\r\n").encode()


def _readme_default(cell):
    """The README's default cell as (default, Linux default)."""
    linux = re.search(r"\(Linux: (?:`([^`]*)`|empty)\)", cell)
    main = re.match(r"\s*`([^`]*)`", cell)
    default = main.group(1) if main else ""  # "(empty)"
    return default, (linux.group(1) or "") if linux else default


def readme_disagreements():
    """Rows of the README's key table that differ from the program's table."""
    documented = {}
    for line in README.read_text().splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) >= 3 and cells[0].startswith("`") and cells[1].startswith("`"):
            documented[(cells[0].strip("`"), cells[1].strip("`"))] = _readme_default(cells[2])
    problems = []
    for row in keys():
        found = documented.pop((row.section, row.key), None)
        if found != (row.default, row.linux_default):
            problems.append(f"{row.section}/{row.key}: README {found}, program "
                            f"{(row.default, row.linux_default)}")
    problems += [f"{section}/{key}: in the README only" for section, key in documented]
    return problems
