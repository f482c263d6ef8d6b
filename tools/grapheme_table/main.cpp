// grapheme_table: writes engine/grapheme_table.inc, every code point's
// grapheme cluster class, from the Unicode Character Database as Debian's
// unicode-data installs it:
//
//   grapheme_table UCD_DIR OUT.inc
//
// The engine's build never runs it: the table is committed, and the target
// regenerate-grapheme-table rewrites it. The work is in generate.h, which
// the engine's test shares to check the committed table.
#include <cstdio>
#include <fstream>
#include <string>

#include "generate.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: grapheme_table UCD_DIR OUT.inc\n");
        return 2;
    }
    grapheme_table::Table table;
    std::string error;
    if (!grapheme_table::Generate(argv[1], table, error)) {
        std::fprintf(stderr, "grapheme_table: %s\n", error.c_str());
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << table.text;
    if (!file.flush()) {
        std::fprintf(stderr, "grapheme_table: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("grapheme_table: Unicode %s, %zu bytes\n", table.version.c_str(), table.bytes);
    return 0;
}
