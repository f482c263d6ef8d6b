// arabic_table: writes engine/arabic_table.inc, every code point's
// joining type and the presentation forms a bitmap font joins Arabic with,
// from the Unicode Character Database as Debian's unicode-data installs it:
//
//   arabic_table UCD_DIR OUT.inc
//
// The engine's build never runs it: the table is committed, and the target
// regenerate-arabic-table rewrites it. The work is in generate.h, which the
// engine's test shares to check the committed table.
#include <cstdio>
#include <fstream>
#include <string>

#include "generate.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: arabic_table UCD_DIR OUT.inc\n");
        return 2;
    }
    arabic_table::Table table;
    std::string error;
    if (!arabic_table::Generate(argv[1], table, error)) {
        std::fprintf(stderr, "arabic_table: %s\n", error.c_str());
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << table.text;
    if (!file.flush()) {
        std::fprintf(stderr, "arabic_table: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("arabic_table: Unicode %s, %zu bytes\n", table.version.c_str(), table.bytes);
    return 0;
}
