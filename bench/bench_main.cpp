// Runs every benchmark interleaved in random order over several repetitions
// (so that a noisy stretch of the machine hits all of them alike), then
// prints the ratios against the baselines from the medians and whether each
// target holds. Arguments given on the command line override the defaults.
// The demonstration's own frame and start-up are measured in demo/bench.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The median of one benchmark as kept in medians_: both fields are nanoseconds, converted from the
// report's own time unit and from the per_glyph counter's seconds per glyph.
struct Median {
    double ns = 0.0;         // real (or manual) time per iteration
    double perGlyphNs = 0.0; // the per_glyph counter, where there is one
};

// Prints the usual console table and, as runs arrive, keeps each benchmark's median so that
// PrintSummary can set them against each other once every benchmark has run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that saved runs stay plain text.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    // The base class prints the runs first; then each median aggregate, or the lone iteration run
    // of a single repetition, goes into medians_. Runs with errors are skipped and leave no entry,
    // which the lookups below return as 0.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A single repetition has no aggregates: its one run stands in.
            if (!median && (run.run_type != Run::RT_Iteration || run.repetitions > 1)) continue;
            // Keyed by the function name, which leaves out the Arg suffix: block/plain/160
            // registered with Arg(160) is found as block/plain/160, not as block/plain/160/160.
            Median& m = medians_[run.run_name.function_name];
            // The adjusted real time is in run.time_unit, and manual time is used where a
            // benchmark sets it. Dividing by the unit's multiplier gives seconds, and times 1e9
            // gives nanoseconds: 250 in microseconds is 250 / 1e6 s, or 250,000 ns.
            m.ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            const auto glyph = run.counters.find("per_glyph");
            // per_glyph is an inverted iteration-invariant rate, that is seconds per glyph, so 1e9
            // turns it into ns per glyph; a benchmark without the counter keeps perGlyphNs at 0.
            if (glyph != run.counters.end()) m.perGlyphNs = glyph->second.value * 1e9;
        }
    }

    // Reads only medians_, so it must follow RunSpecifiedBenchmarks. A row or line is printed only
    // when every median it needs is above 0, so filtered-out or failed benchmarks simply drop
    // their rows.
    void PrintSummary() const {
        std::printf("\nRatios from the medians (targets in brackets):\n");
        std::printf("%-9s %7s %10s %10s %10s %16s %19s\n", "layout", "glyphs", "batched", "floor",
                    "per-call", "batched/floor", "per-call/batched");
        for (const char* layout : {"straight", "rotated", "arced"}) {
            const bool straight = std::string(layout) == "straight";
            for (const char* glyphs : {"160", "10000", "100000"}) {
                const double batched = Glyph(layout, "batched", glyphs);
                const double floor = Glyph(layout, "vertex_floor", glyphs);
                const double perCall = Glyph(layout, "per_glyph_call", glyphs);
                if (batched <= 0.0 || floor <= 0.0 || perCall <= 0.0) continue;
                const double overFloor = batched / floor, speedUp = perCall / batched;
                // Straight text must stay within twice the vertex floor, and rotated and arced
                // text within three times. Only straight text also carries the per-call speed-up
                // target of at least 3. Example: batched 5.0 ns against a floor of 2.0 ns gives
                // 2.50, a MISS when straight but ok when rotated.
                const double floorTarget = straight ? 2.0 : 3.0;
                // 32 bytes hold cells such as 123.45 [<=3] MISS; snprintf cuts anything longer
                // rather than overrunning.
                char floorCell[32], callCell[32];
                std::snprintf(floorCell, sizeof floorCell, "%.2f [<=%.0f] %s", overFloor, floorTarget,
                              overFloor <= floorTarget ? "ok" : "MISS");
                if (straight)
                    std::snprintf(callCell, sizeof callCell, "%.2f [>=3] %s", speedUp, speedUp >= 3.0 ? "ok" : "MISS");
                else
                    std::snprintf(callCell, sizeof callCell, "%.2f", speedUp);
                std::printf("%-9s %7s %8.1fns %8.1fns %8.1fns %16s %19s\n", layout, glyphs, batched, floor,
                            perCall, floorCell, callCell);
            }
        }
        std::printf("\nWhole way of a glyph, engine call to the driver's return (ns/glyph, targets in brackets):\n");
        std::printf("%-9s %7s %10s %10s %16s\n", "layout", "glyphs", "our GL", "SDL", "GL/SDL");
        for (const char* layout : {"straight", "rotated", "arced"})
            for (const char* glyphs : {"160", "10000", "100000"}) {
                const double gl = Glyph(layout, "gl_whole_way", glyphs), sdl = Glyph(layout, "sdl_whole_way", glyphs);
                if (gl <= 0.0 || sdl <= 0.0) continue;
                // The 160-glyph rows are printed with their ratio but are not judged against the
                // 0.5 target.
                const bool judged = std::string(glyphs) != "160";
                std::printf("%-9s %7s %8.1fns %8.1fns %9.2f%s\n", layout, glyphs, gl, sdl, gl / sdl,
                            judged ? (gl / sdl <= 0.5 ? " [<=0.5] ok" : " [<=0.5] MISS") : "");
            }
        if (Glyph("straight", "gl_whole_way", "100000") > 0.0) {
            // ns per glyph times 100,000 glyphs, divided by 1e6, gives milliseconds per frame: 30
            // ns a glyph gives 3.00 ms, within the 4 ms target.
            const double ms = Glyph("straight", "gl_whole_way", "100000") * 100000.0 / 1e6;
            std::printf("100,000 straight glyphs a frame: %.2f ms [<=4] %s (SDL: %.2f ms)\n", ms,
                        ms <= 4.0 ? "ok" : "MISS", Glyph("straight", "sdl_whole_way", "100000") * 100000.0 / 1e6);
        }
        // For each size that has both medians, prints sdl_share per glyph and as a multiple of the
        // straight vertex floor. The line feed below ends the line even when no size printed.
        std::printf("SDL_RenderGeometry's own share of one batched call (straight quads):");
        for (const char* glyphs : {"160", "10000", "100000"})
            if (Glyph("straight", "vertex_floor", glyphs) > 0.0 && Glyph("straight", "sdl_share", glyphs) > 0.0)
                std::printf(" %s: %.1f ns/glyph (%.2f x floor)", glyphs, Glyph("straight", "sdl_share", glyphs),
                        Glyph("straight", "sdl_share", glyphs) / Glyph("straight", "vertex_floor", glyphs));
        std::printf("\n");
        // Text on a path against arced drawing, the quads query against drawing, per glyph.
        for (const char* glyphs : {"160", "10000", "100000"}) {
            const double arced = Glyph("arced", "batched", glyphs);
            const double straight = Glyph("straight", "batched", glyphs);
            // Without both batched drawings neither ratio has a denominator, so the whole size is
            // skipped.
            if (arced <= 0.0 || straight <= 0.0) continue;
            std::printf("%6s glyphs: on a path / arced drawing [<=3]:", glyphs);
            for (const char* kind : {"circle", "polyline", "bezier"}) {
                const double path = PathGlyph(kind, glyphs);
                if (path > 0.0)
                    std::printf(" %s %.1f ns %.2f %s", kind, path, path / arced, path / arced <= 3.0 ? "ok" : "MISS");
            }
            std::printf("; quads / drawing [<=1.5]:");
            // The quads queries are looked up as paths/quads_straight/<glyphs> and
            // paths/quads_arced/<glyphs>. Each is divided by the batched drawing of its own layout
            // and judged against 1.5.
            const std::pair<const char*, double> quadKinds[] = {{"straight", straight}, {"arced", arced}};
            for (const auto& [layout, drawn] : quadKinds) {
                const double quads = PathGlyph(std::string("quads_") + layout, glyphs);
                if (quads > 0.0)
                    std::printf(" %s %.1f ns %.2f %s", layout, quads, quads / drawn, quads / drawn <= 1.5 ? "ok" : "MISS");
            }
            std::printf("\n");
        }
        PrintBlockRatios();
        // Load rows are whole-call medians in ns (Ns), not per glyph. LoadSpriteFont must stay
        // within 1.15 times the bare libpng decode.
        const double load = Ns("load/load_sprite_font"), bare = Ns("load/bare_libpng_decode");
        if (load > 0.0 && bare > 0.0)
            std::printf("load: LoadSpriteFont %.2f ms, bare libpng %.2f ms, platform decode %.2f ms: "
                        "%.3f x bare [<=1.15] %s\n",
                        load / 1e6, bare / 1e6, Ns("load/platform_decode") / 1e6, load / bare,
                        load / bare <= 1.15 ? "ok" : "MISS");
        const double texImage = Ns("load/bare_tex_image");
        // The GL comparison adds the bare glTexImage2D upload to the bare decode: a 9 ms decode
        // plus a 1 ms upload allows at most 11 ms of LoadSpriteFont under the 1.1 target.
        if (load > 0.0 && bare > 0.0 && texImage > 0.0)
            std::printf("load on our GL: %.2f ms against bare libpng + bare glTexImage2D %.2f + %.2f ms: "
                        "%.3f x [<=1.1] %s; through SDL's renderer %.2f ms\n",
                        load / 1e6, bare / 1e6, texImage / 1e6, load / (bare + texImage),
                        load / (bare + texImage) <= 1.1 ? "ok" : "MISS", Ns("load/load_sprite_font_sdl") / 1e6);
        // records_only is shown in microseconds (ns / 1e3) and create_sprite in milliseconds.
        if (Ns("load/records_only") > 0.0)
            std::printf("load parts: glyph records alone %.1f us, decode into a texture %.2f ms\n",
                        Ns("load/records_only") / 1e3, Ns("load/create_sprite") / 1e6);
    }

private:
    // Blocks against the same glyphs drawn as single lines, per glyph.
    void PrintBlockRatios() const {
        // The heading is printed only before the first row that has both medians, so no empty
        // table appears when the block benchmarks did not run.
        bool header = false;
        for (const char* glyphs : {"160", "10000", "100000"}) {
            const double straight = PerGlyph("block/single_straight/" + std::string(glyphs));
            const double turned = PerGlyph("block/single_turned/" + std::string(glyphs));
            // Plain, wrapped and centred blocks are set against the straight single lines, and the
            // turned block against the single lines in the rotated layout.
            const std::pair<const char*, double> blocks[] = {
                {"plain", straight}, {"wrapped", straight}, {"centered", straight}, {"turned", turned}};
            for (const auto& [name, single] : blocks) {
                const double block = PerGlyph("block/" + std::string(name) + "/" + glyphs);
                if (block <= 0.0 || single <= 0.0) continue;
                if (!header) {
                    std::printf("Blocks against single lines of the same glyphs (target in brackets):\n");
                    std::printf("%-9s %7s %10s %10s %16s\n", "block", "glyphs", "block", "lines", "block/lines");
                    header = true;
                }
                // Example: a block at 13 ns per glyph against lines at 10 ns gives 1.30, still ok.
                const double ratio = block / single;
                std::printf("%-9s %7s %8.1fns %8.1fns %9.2f [<=1.3] %s\n", name, glyphs, block, single, ratio,
                            ratio <= 1.3 ? "ok" : "MISS");
            }
        }
    }
    // The four lookups return 0 for a name with no median, and every caller takes 0 as absent.
    double PerGlyph(const std::string& name) const {
        const auto it = medians_.find(name);
        return it == medians_.end() ? 0.0 : it->second.perGlyphNs;
    }
    double Ns(const std::string& name) const {
        const auto it = medians_.find(name);
        return it == medians_.end() ? 0.0 : it->second.ns;
    }
    // Drawing benchmarks are named draw/<layout>/<path>/<glyphs>, for example
    // draw/arced/vertex_floor/10000.
    double Glyph(const std::string& layout, const std::string& path, const std::string& glyphs) const {
        const auto it = medians_.find("draw/" + layout + "/" + path + "/" + glyphs);
        return it == medians_.end() ? 0.0 : it->second.perGlyphNs;
    }
    double PathGlyph(const std::string& kind, const std::string& glyphs) const {
        const auto it = medians_.find("paths/" + kind + "/" + glyphs);
        return it == medians_.end() ? 0.0 : it->second.perGlyphNs;
    }
    // Ordered by function name; a later report under the same name overwrites the earlier one.
    std::map<std::string, Median> medians_;
};

}  // namespace

// The defaults go straight after the program name, before the user's arguments. A flag repeated on
// the command line takes its last value, so the user's arguments win.
int main(int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    // Five repetitions of at least 0.1 s each, randomly interleaved, with only the aggregates
    // reported, which is why ReportRuns looks for the median aggregate.
    char minTime[] = "--benchmark_min_time=0.1";
    args.insert(args.end(), {interleave, repetitions, aggregates, minTime});
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    // Initialize removes the flags it understands from args and lowers count. Anything left
    // besides the program name is unrecognised and ends the run with status 1.
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must come after the run, because medians_ is filled only as the reporter receives results.
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
