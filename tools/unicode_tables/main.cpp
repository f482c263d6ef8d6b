// unicode_tables: writes the engine's Unicode property tables from the
// Unicode Character Database as Debian's unicode-data installs it:
//
//   unicode_tables UCD_DIR OUT_DIR [PROPERTY...]
//
// writes OUT_DIR/line_break_table.inc, bidi_table.inc, grapheme_table.inc,
// script_table.inc, arabic_table.inc and vertical_table.inc, or those of the
// properties named (line-break, bidi, grapheme, script, arabic, vertical). The engine's build never runs
// it: the tables are committed, and the target regenerate-unicode-tables
// rewrites them (regenerate-PROPERTY-table one of them). The work is in the
// library beside it, which the engine's tests share to check the committed
// tables.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "properties.h"

int main(int argc, char** argv) {
    using unicode_tables::kProperties;
    if (argc < 3) {
        std::fprintf(stderr, "usage: unicode_tables UCD_DIR OUT_DIR [PROPERTY...]\nproperties:");
        for (const auto& p : kProperties) std::fprintf(stderr, " %s", p.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        bool known = false;
        for (const auto& p : kProperties) known = known || std::strcmp(argv[i], p.name) == 0;
        if (!known) {
            std::fprintf(stderr, "unicode_tables: no property %s\n", argv[i]);
            return 2;
        }
    }
    for (const auto& p : kProperties) {
        bool wanted = argc == 3;
        for (int i = 3; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], p.name) == 0;
        if (!wanted) continue;
        unicode_tables::Table table;
        std::string error;
        if (!p.generate(argv[1], table, error)) {
            std::fprintf(stderr, "unicode_tables: %s: %s\n", p.name, error.c_str());
            return 1;
        }
        const std::string path = std::string(argv[2]) + "/" + p.file;
        std::ofstream file(path, std::ios::binary);
        file << table.text;
        if (!file.flush()) {
            std::fprintf(stderr, "unicode_tables: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("unicode_tables: %s, Unicode %s, %zu bytes\n", p.file, table.version.c_str(), table.bytes);
    }
    return 0;
}
