#!/usr/bin/env python3
"""Judges the benchmark's targets from Google Benchmark's JSON output.

    targets.py BENCH_JSON [BENCH_JSON ...] [PERF_TESTS_JSON]

Each figure is the median of the repetitions (the spread, lowest to highest,
beside it when there are several). Every target is printed with its two
figures, their ratio, the bound and ok or MISS; a target whose benchmarks did
not run is printed as "no data". A MISS is reported, not failed: the exit
status is 0 whenever the JSON could be read.

Each BENCH_JSON is one benchmark program's output: the library's (bench/)
and the demonstration's (demo/bench); their benchmarks are judged together.
PERF_TESTS_JSON is googletest's JSON report of the demonstration's
steady-frame tests (allocations and draw calls), when they were built and
run. Files are told apart by what they hold, not by their place.
"""
import json
import math
import re
import statistics
import sys

GLYPHS = ("160", "10000", "100000")
# Rows that double their input (bench/doubling.h): family -> (sizes, what a size counts).
# Each step's time over the step before is judged against DOUBLING_BOUND.
DOUBLING = {
    "marks_draw": (("1000", "2000", "4000", "8000"), "marks"),
    "marks_measure": (("1000", "2000", "4000", "8000"), "marks"),
    "kept_latin": (("1", "2", "4", "8"), "MB"),
}
DOUBLING_BOUND = 2.2
PER_ITEM = ("per_glyph", "per_hit", "per_char")  # counters of seconds per item (kInvert rates)
UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
DECORATION = re.compile(r"^(iterations:\d+|repeats:\d+|min_time:[\d.]+|manual_time|real_time|process_time)$")


def base_name(run_name):
    """draw/straight/batched/160/160/manual_time -> draw/straight/batched/160"""
    parts = [p for p in run_name.split("/") if not DECORATION.match(p)]
    if len(parts) >= 2 and parts[-1] == parts[-2] and parts[-1].isdigit():
        parts.pop()  # the argument repeated after a name that already ends in it
    return "/".join(parts)


class Runs:
    def __init__(self, reports):
        self.reps = {}      # name -> list of runs, one per repetition
        self.medians = {}   # name -> the median aggregate, when only aggregates were kept
        self.errors = {}
        for run in (run for report in reports for run in report.get("benchmarks", [])):
            name = base_name(run.get("run_name", run.get("name", "")))
            if run.get("error_occurred"):
                self.errors[name] = run.get("error_message", "error")
                continue
            if run.get("run_type") == "aggregate":
                if run.get("aggregate_name") == "median":
                    self.medians[name] = run
            else:
                self.reps.setdefault(name, []).append(run)

    def values(self, name, field):
        """Every repetition's value of field; field 'ns' is the time per iteration
        in ns, 'per_glyph' and 'per_hit' the counter (seconds) in ns, any other
        a counter as it is."""
        runs = self.reps.get(name) or ([self.medians[name]] if name in self.medians else [])
        out = []
        for run in runs:
            if field == "ns":
                value = run["real_time"] * UNIT_NS.get(run.get("time_unit", "ns"), 1.0)
            elif field in PER_ITEM:
                value = run.get(field, math.nan) * 1e9
            else:
                value = run.get(field, math.nan)
            if not math.isnan(value):
                out.append(value)
        return out

    def median(self, name, field):
        values = self.values(name, field)
        return statistics.median(values) if values else None

    def spread(self, name, field):
        values = self.values(name, field)
        return (min(values), max(values)) if len(values) > 1 else None


class Summary:
    def __init__(self, runs):
        self.runs = runs
        self.rows = []      # (group, line) for printing
        self.verdicts = []  # (target, ok or None for no data)

    def figure(self, name, field, scale=1.0):
        value = self.runs.median(name, field)
        return None if value is None else value * scale

    def cell(self, name, field, scale, unit):
        value = self.figure(name, field, scale)
        if value is None:
            return "no data" + (f" ({self.runs.errors[name]})" if name in self.runs.errors else "")
        text = f"{value:.1f} {unit}" if value >= 10 else f"{value:.2f} {unit}"
        spread = self.runs.spread(name, field)
        if spread is not None:
            low, high = spread[0] * scale, spread[1] * scale
            text += f" [{low:.3g}..{high:.3g}]"
        return text

    def ratio(self, target, ours, peer, bound, field="per_glyph", unit="ns/glyph", scale=1.0):
        """ours/peer <= bound; ours and peer are benchmark names, or lists
        of names whose medians add up."""
        ours_names = ours if isinstance(ours, list) else [ours]
        peer_names = peer if isinstance(peer, list) else [peer]
        a = [self.figure(n, field, scale) for n in ours_names]
        b = [self.figure(n, field, scale) for n in peer_names]
        ok = None
        if None not in a and None not in b and sum(b) > 0:
            value = sum(a) / sum(b)
            ok = value <= bound if bound is not None else "shown"
            ratio_text = f"{value:.2f}"
        else:
            ratio_text = "-"
        ours_text = " + ".join(self.cell(n, field, scale, unit) for n in ours_names)
        peer_text = " + ".join(self.cell(n, field, scale, unit) for n in peer_names)
        # A bound of None shows the ratio beside a reference and judges nothing.
        if bound is None:
            self.rows.append((target, ours_text, peer_text, ratio_text, "-", "-" if ok is None else "shown"))
            return
        self.add(target, ours_text, peer_text, ratio_text, f"<= {bound:g}", ok)

    def doubling(self, family, sizes, what):
        """Each step of a family of doubling rows: the larger size's time over the smaller's."""
        for small, large in zip(sizes, sizes[1:]):
            self.ratio(f"{family}, {large} / {small} {what}", f"doubling/{family}/{large}",
                       f"doubling/{family}/{small}", DOUBLING_BOUND, field="ns", unit="ms", scale=1e-6)

    def bound(self, target, name, field, bound, unit, scale=1.0, exact=False):
        """One figure against a fixed bound (== bound when exact)."""
        value = self.figure(name, field, scale)
        ok = None if value is None else (abs(value - bound) < 1e-9 if exact else value <= bound)
        self.add(target, self.cell(name, field, scale, unit), f"{bound:g} {unit}", "-",
                 ("== " if exact else "<= ") + f"{bound:g}", ok)

    def add(self, target, ours, peer, ratio, bound, ok):
        self.rows.append((target, ours, peer, ratio, bound, "no data" if ok is None else ("ok" if ok else "MISS")))
        self.verdicts.append((target, ok))

    def heading(self, text):
        self.rows.append((None, text))

    def print(self, out=sys.stdout):
        table = [row for row in self.rows if row[0] is not None]
        widths = [max(len(row[i]) for row in table) for i in range(5)]
        for row in self.rows:
            if row[0] is None:
                print(f"\n{row[1]}", file=out)
                continue
            cells = [f"{cell:<{width}}" if i == 0 else f"{cell:>{width}}"
                     for i, (cell, width) in enumerate(zip(row[:5], widths))]
            print("  " + "  ".join(cells) + f"  {row[5]}", file=out)
        missed = [t for t, ok in self.verdicts if ok is False]
        absent = [t for t, ok in self.verdicts if ok is None]
        met = sum(1 for _, ok in self.verdicts if ok)
        print(f"\n{met} of {len(self.verdicts)} targets met, {len(missed)} missed, {len(absent)} without data.",
              file=out)
        if missed:
            print("MISSED:", file=out)
            for target in missed:
                print(f"  - {target}", file=out)
        if absent:
            print("Not measured in this run (filtered out, skipped or failed): " + ", ".join(absent), file=out)


def perf_tests(summary, report):
    """The steady-frame tests' verdicts: steady frames allocate nothing, one draw call per texture run."""
    summary.heading("Held by the steady-frame tests (tests/demo, googletest, this build)")
    if not report.get("testsuites"):
        summary.add("steady frames allocate nothing (perf_allocation_tests)", "not run", "-", "-", "pass", None)
        summary.add("one draw call per texture run (perf_draw_call_tests)", "not run", "-", "-", "pass", None)
        return
    for suite in report.get("testsuites", []):
        for test in suite.get("testsuite", []):
            name = f"{suite.get('name')}.{test.get('name')}"
            if test.get("result") == "SKIPPED":
                summary.add(name, "skipped", "-", "-", "pass", None)
                continue
            failed = bool(test.get("failures")) or test.get("result") not in (None, "COMPLETED")
            summary.add(name, "failed" if failed else "passed", "-", "-", "pass", not failed)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    benches, bench_paths, perf = [], [], {}
    for index, path in enumerate(argv[1:]):
        try:
            with open(path) as f:
                report = json.load(f)
        except (OSError, ValueError) as error:
            print(f"targets: cannot read {path}: {error}", file=sys.stderr)
            if index == 0:
                return 2
            continue
        if "testsuites" in report:
            perf = report
        else:
            benches.append(report)
            bench_paths.append(path)
    if not benches:
        print("targets: no benchmark output among the files", file=sys.stderr)
        return 2
    runs = Runs(benches)
    s = Summary(runs)
    reps = max((len(v) for v in runs.reps.values()), default=1)
    context = benches[0].get("context", {})
    print(f"\nTargets, from {', '.join(bench_paths)}: medians of {reps} interleaved repetition(s) "
          f"[lowest..highest], load average {context.get('load_avg', '?')}")
    print("  columns: target, ours, the peer or reference, ours / peer, the bound, the verdict")

    s.heading("Engine + platform share before the GL draw, straight, against ImGui's AddText (per glyph of text)")
    for n in GLYPHS:
        s.ratio(f"batched straight / ImGui AddText, {n} glyphs", f"draw/straight/batched/{n}", f"imgui/add_text/{n}", 0.6)

    s.heading("Kept texts (laid out once by CreateSpriteText) against ImGui's AddText (per glyph of text)")
    for n in GLYPHS:
        s.ratio(f"kept straight line / ImGui AddText, {n} glyphs", f"draw/straight/kept/{n}", f"imgui/add_text/{n}", 0.4)
    s.ratio("kept 12-line wrapped block / ImGui AddText wrapped, UTF-8 Latin", "kept/wrapped/12",
            "imgui/add_text_wrapped/12", 1.0)
    s.bound("SpriteTextHitTest on a kept 2,000-character block", "kept/hit_test/2000", "per_hit", 2.0, "us",
            scale=1e-3)

    s.heading("The floors beside the straight row: decode, look up and advance alone; the same writing "
              "six or four vertices (per glyph of text)")
    for n in GLYPHS:
        for floor in ("floor_walk", "vertex_floor", "floor_four"):
            s.ratio(f"batched straight / {floor}, {n} glyphs", f"draw/straight/batched/{n}",
                    f"draw/straight/{floor}/{n}", None)

    s.heading("Short lines: a 40-character line per glyph against one 10,000-glyph line, kerning on")
    s.ratio("40-character lines / one 10,000-glyph line, drawn", "draw/straight/batched/10000",
            "draw/straight/one_line/10000", 1.2)
    s.ratio("40-character lines / one 10,000-glyph line, measured", "text/width/10000",
            "text/width_one_line/10000", 1.2)

    s.heading("Turned drawing against the six-vertex floor of the same layout")
    for layout, bound in (("rotated", 2.0), ("arced", 3.0)):
        for n in GLYPHS:
            s.ratio(f"batched {layout} / vertex floor, {n} glyphs", f"draw/{layout}/batched/{n}",
                    f"draw/{layout}/vertex_floor/{n}", bound)

    s.heading("Queries against ImGui (per glyph of text)")
    for n in GLYPHS:
        s.ratio(f"SpriteFontTextQuads / ImGui AddText, {n} glyphs", f"text/quads/{n}", f"imgui/add_text/{n}", 0.8)
    for n in GLYPHS:
        s.ratio(f"SpriteFontTextWidth / ImGui CalcTextSizeA, {n} glyphs", f"text/width/{n}",
                f"imgui/calc_text_size/{n}", 1.0)

    s.heading("Whole way of a glyph, engine call to the driver's return: our GL against SDL's renderer")
    for layout in ("straight", "rotated", "arced"):
        for n in GLYPHS[1:]:  # at 160 the frame's fixed cost is most of it
            s.ratio(f"GL / SDL whole way, {layout}, {n} glyphs", f"draw/{layout}/gl_whole_way/{n}",
                    f"draw/{layout}/sdl_whole_way/{n}", 0.5)
    s.bound("100,000 straight glyphs a frame, CPU with llvmpipe's vertex stage", "draw/straight/gl_whole_way/100000",
            "ns", 3.0, "ms", scale=1e-6)

    s.heading("Our renderer in an application's GL context against our own screen (same rows)")
    for layout in ("straight", "rotated", "arced"):
        for n in GLYPHS:
            if n != GLYPHS[0]:  # at 160 the frame's fixed cost is most of it
                s.ratio(f"GL context / own screen whole way, {layout}, {n} glyphs",
                        f"draw/{layout}/gl_context_whole_way/{n}", f"draw/{layout}/gl_whole_way/{n}", 1.1)
            s.bound(f"draw calls a frame in a GL context, {layout}, {n} glyphs",
                    f"draw/{layout}/gl_context_whole_way/{n}", "calls_per_frame", 1, "call", exact=True)
    s.bound("state save, set and restore in an application's GL context", "gl_context/state_save_restore",
            "ns", 50.0, "us", scale=1e-3)

    s.heading("Still held")
    for layout in ("straight", "rotated", "arced"):
        for n in GLYPHS:
            s.bound(f"draw calls a frame, batched {layout}, {n} glyphs", f"draw/{layout}/batched/{n}",
                    "calls_per_frame", 1, "call", exact=True)
    for name in ("showcase", "straight_100000"):
        s.bound(f"draw calls a steady frame, {name}", f"steady/{name}", "calls_per_frame", 1, "call", exact=True)
        s.bound(f"fresh pages while a steady frame is drawn, {name}", f"steady/{name}", "fresh_pages", 0, "pages")
    s.ratio("LoadSpriteFont / (bare libpng decode + bare glTexImage2D)", "load/load_sprite_font",
            ["load/bare_libpng_decode", "load/bare_tex_image"], 1.1, field="ns", unit="ms", scale=1e-6)
    for n in GLYPHS:
        for block, single in (("plain", "single_straight"), ("wrapped", "single_straight"),
                              ("centered", "single_straight"), ("turned", "single_turned")):
            s.ratio(f"block {block} / single lines, {n} glyphs", f"block/{block}/{n}", f"block/{single}/{n}", 1.3)

    s.heading("Fonts of code points (per glyph of text; one font of 7,000 ideographs on four pages)")
    for n in GLYPHS[:2]:
        s.ratio(f"UTF-8 Latin / byte drawing, same font, {n} glyphs", f"unicode/latin_utf8/{n}",
                f"unicode/latin_bytes/{n}", 1.1)
        s.ratio(f"ideographs / Latin, UTF-8, same font, {n} glyphs", f"unicode/cjk_utf8/{n}",
                f"unicode/latin_utf8/{n}", 1.1)
        s.ratio(f"glyph from a chain's second font / its first, {n} glyphs", f"unicode/chain_second/{n}",
                f"unicode/chain_first/{n}", 1.3)
        s.ratio(f"right-to-left Hebrew line / left-to-right Latin line, same font, {n} glyphs",
                f"unicode/rtl_hebrew/{n}", f"unicode/ltr_latin/{n}", 1.5)
        s.bound(f"draw calls a frame, ideographs over four pages, {n} glyphs", f"unicode/cjk_utf8/{n}",
                "calls_per_frame", 1, "call", exact=True)
        for row in ("latin_utf8", "cjk_utf8", "chain_second", "rtl_hebrew"):
            s.bound(f"heap allocations per call, {row}, {n} glyphs", f"unicode/{row}/{n}", "allocs_per_call", 0,
                    "allocs", exact=True)
    s.ratio("LoadSpriteFont of the 7,000-ideograph font / bare decode + upload of its pages", "unicode/load_cjk",
            "unicode/bare_pages", 1.1, field="ns", unit="ms", scale=1e-6)
    s.bound("code-point tables, bytes per glyph (7,095 glyphs)", "unicode/load_cjk", "table_bytes_per_glyph", 128, "B")

    s.heading("spritefont_make, default compression (wall time of the whole bake)")
    s.bound("7,696 CJK ideographs (U+4E00..U+6C0F) of Noto Sans CJK at 24 px", "make/cjk_7696", "ns", 10.0, "s",
            scale=1e-9)

    s.heading("Glyphs made at run time: Noto Sans CJK at 24 px through a face font (SpriteFont::face)")
    s.ratio("200 new glyphs: first frame minus the resident frame / bare FreeType load + render",
            "face_cjk/first_200", "face_cjk/bare_freetype_200", 1.5, unit="us/glyph", scale=1e-3)
    s.bound("bytes uploaded by the resident frame of those 200 (our GL)", "face_cjk/first_200",
            "resident_uploaded_bytes", 0, "B", exact=True)
    s.bound("bytes uploaded by steady frames of the 2,000-glyph screen (our GL)", "face_cjk/screen/ours_gl/steady",
            "steady_uploaded_bytes", 0, "B", exact=True)
    s.bound("bytes uploaded for 200 new glyphs / 4 x their rectangles' texels", "face_cjk/first_200",
            "uploaded_over_rects", 1.0, "x")
    for frame, bound in (("first", 0.3), ("steady", 0.05)):
        for ours, where in (("ours_software", "on the same software renderer"), ("ours_gl", "on our GL screen")):
            s.ratio(f"2,000-glyph screen, {frame} frame, {where} / SDL_ttf", f"face_cjk/screen/{ours}/{frame}",
                    f"face_cjk/screen/sdl_ttf/{frame}", bound, field="ns", unit="ms", scale=1e-6)
        s.ratio(f"2,000-glyph screen, {frame} frame, calling thread only, our GL / SDL_ttf",
                f"face_cjk/screen/ours_gl/{frame}", f"face_cjk/screen/sdl_ttf/{frame}", bound, field="thread_ms",
                unit="ms")
    s.bound("draw calls a frame, baked Latin font falling back on the face font (our GL)", "face_cjk/mixed_chain",
            "calls_per_frame", 1, "call", exact=True)
    s.bound("page memory / budget, 1 MiB budget growing to at most 4x, 5,000 new glyphs a frame", "face_cjk/storm",
            "page_bytes_over_budget", 4.0, "x")
    s.ratio("first frame of 94 glyphs: a variable face's instance (wght=700) / a static face", "face_cjk/first_frame/variable",
            "face_cjk/first_frame/static", 1.2, field="ns", unit="ms", scale=1e-6)
    s.ratio("750 ideographs in columns (TextDirectionTtb) / the same block in lines", "face_cjk/block/columns",
            "face_cjk/block/lines", 1.3, field="ns", unit="ms", scale=1e-6)
    s.ratio("750-glyph frame, 1 MiB budget (grows) / the same frame with room (8 MiB)", "face_cjk/budget/tight",
            "face_cjk/budget/room", 1.5, field="ns", unit="ms", scale=1e-6)
    s.bound("glyphs rasterised again within a steady 750-glyph frame, 1 MiB budget (grows)",
            "face_cjk/budget/tight", "rasterised_again_per_frame", 0, "glyphs", exact=True)
    s.ratio("750-glyph frame, 1 MiB hard budget / the same frame with room (shown, not judged)",
            "face_cjk/budget/hard", "face_cjk/budget/room", None, field="ns", unit="ms", scale=1e-6)
    s.bound("a second size (40 px) of the 24 px face font: CPU time to make it", "face_cjk/second_size",
            "size_ms", 5, "ms")
    s.bound("a second size (40 px) of the 24 px face font: heap it holds", "face_cjk/second_size",
            "size_bytes", 2, "MB", scale=1e-6)

    s.heading("Markup read as the walk goes: a tagged line against the plain line (per glyph)")
    for n in GLYPHS:
        s.ratio(f"markup on / plain UTF-8 line, {n} glyphs", f"game/markup/{n}", f"game/plain/{n}", 1.15)

    s.heading("Shaping a fresh 2,000-character paragraph (per character): the engine's wrapped block "
              "(bidi, itemisation, HarfBuzz, line breaks) against bare HarfBuzz and libraqm")
    for lang in ("arabic", "devanagari"):
        s.ratio(f"engine block / bare hb_shape of one run, {lang}", f"shaping/engine/{lang}",
                f"shaping/harfbuzz/{lang}", 1.0 if lang == "arabic" else 1.5, field="per_char",
                unit="ns/char")
        s.ratio(f"engine block / libraqm (bidi + shaping), {lang}", f"shaping/engine/{lang}",
                f"shaping/raqm/{lang}", 1.0, field="per_char", unit="ns/char")

    s.heading("Costs linear in the text: each doubling of the input at most doubles the time (and a margin)")
    for family, (sizes, what) in DOUBLING.items():
        s.doubling(family, sizes, what)
    s.heading("Shaping grows with the text: Arabic laid out as a block, each size against half of it (CPU time)")
    for kb in ("32", "64", "128", "256"):
        s.bound(f"{kb} KB / {int(kb) // 2} KB of Arabic", "shaping/doubling/16-256KB", f"x_{kb}KB", 2.2, "x")
    s.heading("200 distinct shaped labels a frame: immediate calls (their shapings and layouts cached) "
              "against kept texts")
    s.ratio("immediate / kept, 200 Arabic labels, calling thread's CPU time", "shaping/labels/immediate/200",
            "shaping/labels/kept/200", 1.2, field="thread_us", unit="us")
    s.heading("A Latin face whose GPOS kerns and GSUB joins (Noto Sans, 20 px) through the shaper "
              "against the same face on the fast path")
    s.ratio("shaper / fast path, a frame of 200 immediate labels, calling thread's CPU time",
            "shaping/latin/shaper/labels", "shaping/latin/fast/labels", 1.3, field="thread_us", unit="us")
    # A text never seen before pays its bidirectional pass, itemisation and
    # word look-ups on top of the walk: reported against a looser bound.
    s.ratio("shaper / fast path, a new 2,000-character paragraph as a block, words cached",
            "shaping/latin/shaper/fresh", "shaping/latin/fast/fresh", 3.0, field="per_char", unit="ns/char")

    perf_tests(s, perf)
    s.print()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
