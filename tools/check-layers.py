#!/usr/bin/env python3
"""Fails when a lower layer reaches into a higher one: a file that includes a header of a
module above its own, or a module target that links one above it.

    usage: tools/check-layers.py [SOURCE_DIR]

Each layer may use only what lies below it; tests and fuzz targets may use testsupport too, and
the tests of one engine's reader may read their fixtures with the other engine's reader.
"""
import pathlib
import re
import sys

# Bottom first. A module may include and link only modules of a lower rank, and itself. The
# library's public header (records and result codes, nothing else) sits below everything.
RANKS = {
    "engine/api/include": -1,
    "platform": 0,
    "engine/reader": 1,
    "htmlengine/reader": 1,
    "engine/page": 2,
    "htmlengine/writers": 2,
    "engine/layout": 3,
    "engine/rtf": 4,
    "engine/html": 5,
    "engine/api": 6,
    "frontend": 7,
    "frontend/controls": 7.1,
    "frontend/pages": 7.2,
    "frontend/dialog": 7.3,
    "frontend/app": 7.4,
    "standins": 8,
    "testsupport": 9,
    "tools": 10,
}
TARGETS = {"tide_platform": "platform", "tide_reader": "engine/reader", "tide_page": "engine/page",
           "tide_layout": "engine/layout", "tide_rtf": "engine/rtf", "tide_rtf_measure": "engine/rtf",
           "tide_rtf_loader": "engine/rtf", "tide_rtf_words": "engine/rtf", "tide_rtf_fitting": "engine/rtf",
           "tide_rtf_zones": "engine/rtf", "tide_rtf_prologue": "engine/rtf", "tide_rtf_runs": "engine/rtf",
           "tide_rtf_text": "engine/rtf", "tide_rtf_pageprep": "engine/rtf", "tide_rtf_render": "engine/rtf", "tide_rtf_page": "engine/rtf",
           "tide_html": "engine/html",
           "tide_api": "engine/api",
           "tide_dynlib": "platform", "tide_shell": "platform", "tide_http": "platform",
           "tide_xdg": "platform", "tide_syslang": "platform", "tide_settings": "frontend",
           "tide_converters": "frontend", "tide_run": "frontend", "tide_news": "frontend",
           "tide_controls": "frontend/controls", "tide_pages": "frontend/pages", "tide_dialog": "frontend/dialog",
           "tide_testsupport": "testsupport", "tideconvlib_public": "engine/api/include"}
READERS = {"engine/reader", "htmlengine/reader"}
# The front end's core decides everything with no window: none of its folders may use Qt.
NO_TOOLKIT = ("frontend/settings", "frontend/converters", "frontend/run", "frontend/news")
TOOLKIT = re.compile(r"\bQt\d*::|find_package\(\s*Qt|^\s*#\s*include\s*<Q[A-Za-z]*(/[^>]*)?>", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
MODULE_CALL = re.compile(r"(?:tide_module|quillbox_widgets)\(\s*NAME\s+(\S+)((?:\s+[^)]*)?)\)", re.S)


def module_of(relative):
    """The longest known module that holds `relative`."""
    best = None
    for module in RANKS:
        if relative == module or relative.startswith(module + "/"):
            if best is None or len(module) > len(best):
                best = module
    return best


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".c", ".txt") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if relative.startswith("build") or "/build" in relative.split("/")[0]:
            continue
        own = module_of(relative)
        if own is None:
            continue
        testing = "/tests/" in relative or "/fuzz/" in relative
        text = path.read_text(errors="replace")
        if any(relative.startswith(folder + "/") for folder in NO_TOOLKIT) and TOOLKIT.search(text):
            problems.append(f"{relative}: uses Qt (the front end's core runs with no toolkit)")
        used = []
        if path.suffix == ".txt":
            for name, args in MODULE_CALL.findall(text):
                libs, test_libs = (args.split("TEST_LIBS") + [""])[:2]
                used += [(TARGETS[lib], f"links {lib}", False) for lib in libs.split() if lib in TARGETS]
                used += [(TARGETS[lib], f"links {lib} to its tests", True) for lib in test_libs.split() if lib in TARGETS]
        else:
            used = [(module_of(header), f'includes "{header}"', testing) for header in INCLUDE.findall(text)]
        for other, what, for_tests in used:
            if other is None or other == own:
                continue
            if for_tests and other == "testsupport":
                continue
            if for_tests and other in READERS and own in READERS:
                continue
            if RANKS[other] >= RANKS[own]:
                problems.append(f"{relative}: {what} ({other} is not below {own})")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
