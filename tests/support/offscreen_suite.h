// offscreen_suite.h - a test fixture whose suite starts one offscreen
// platform and whose tests open screens of any backend on it (PNG decoding
// on), skipping with the reason where no offscreen platform starts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform.h"

namespace test_support {

class OffscreenSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PlatformStatus status;
        platform_ = Platform::Start(VideoMode::Offscreen, &status);
        if (!platform_) error_ = status.detail;
        InitSpriteFonts();
    }
    static void TearDownTestSuite() { platform_.reset(); }
    void SetUp() override {
        if (!platform_) GTEST_SKIP() << "no offscreen platform: " << error_;
    }

    static std::unique_ptr<Screen> Open(ScreenBackend backend) {
        PlatformStatus status;
        std::unique_ptr<Screen> screen = platform_->OpenOffscreenScreen(&status, backend);
        if (screen) screen->EnablePngDecoder();
        return screen;
    }

    static inline std::unique_ptr<Platform> platform_;
    static inline std::string error_;
};

}  // namespace test_support
