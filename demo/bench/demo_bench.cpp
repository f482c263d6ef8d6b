/*
 * Opens the offscreen GL screen once through the demonstration's start-up, keeps it until process
 * exit, and puts font 1's styles back between benchmarks.
 */
#include "demo_bench.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "startup.h"

namespace {

// Null until the first BenchScreen call; every later call returns this demonstration's screen
// without starting it again.
std::unique_ptr<Demonstration> demo;

}  // namespace

Screen& BenchScreen() {
    if (demo) return *demo->screen;
    std::string error;
    demo = StartDemonstration(StartupOptions{VideoMode::Offscreen, ScreenBackend::Gl}, &error);
    // No benchmark can run without a screen, so the start-up error is printed and the whole
    // process stops.
    if (!demo) {
        std::fprintf(stderr, "spritefont_demo_bench: %s\n", error.c_str());
        std::exit(1);
    }
    // The screen outlives main's benchmarks; SDL is closed at exit.
    std::atexit([] {
        SetSpritePlatform(nullptr);
        demo.reset();
    });
    return *demo->screen;
}

void ResetFontStyles() {
    for (const auto& [kind, value] : {std::pair{StyleTransparency, 255.0f}, {StyleSize, 1.0f}, {StyleRotation, 0.0f},
                                      {StyleArc, 0.0f}, {StyleAlignX, 0.0f}, {StyleAlignY, 0.0f},
                                      {StyleMaxLength, 0.0f}})
        SetSpriteFontStyle(1, kind, value);
}
