// Reading the GL backend's frame back, and showing it.
#include <cstring>

#include "gl_renderer.h"

namespace gl_renderer {

bool GlBackend::ReadPixels(std::span<std::uint32_t> out) noexcept {
    MakeCurrent();
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (out.size() < count || Gone()) return false;
    if (!borrowed_) {
#ifdef __EMSCRIPTEN__
        // WebGL2 reads RGBA bytes only: red and blue trade places afterwards.
        gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        for (std::uint32_t& pixel : out.first(count))
            pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
#else
        gl.ReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
#endif
        return true;
    }
    // The application's draw framebuffer, read as GLES reads too (RGBA
    // bytes), rows turned to run from the top.
    {
        const GlStateGuard guard(gl, true, DrawState());
        GLint drawn = 0;
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
        gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    const std::size_t w = static_cast<std::size_t>(width_);
    const auto argb = [](std::uint32_t rgba) {
        std::uint8_t b[4];
        std::memcpy(b, &rgba, 4);
        return static_cast<std::uint32_t>(b[3]) << 24 | static_cast<std::uint32_t>(b[0]) << 16 |
               static_cast<std::uint32_t>(b[1]) << 8 | b[2];
    };
    for (std::size_t top = 0, bottom = static_cast<std::size_t>(height_) - 1; top <= bottom; ++top, --bottom) {
        std::uint32_t* a = out.data() + top * w;
        std::uint32_t* b = out.data() + bottom * w;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t upper = argb(a[x]);
            a[x] = argb(b[x]);
            b[x] = upper;
        }
        if (bottom == 0) break;
    }
    return true;
}

void GlBackend::Present() noexcept {
    if (borrowed_) return;  // the application presents its own framebuffer
    MakeCurrent();
    if (Gone()) return;
    // The window's rows run bottom first: the copy turns the frame over.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, width_, height_, 0, height_, width_, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    host_->Swap();
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

}  // namespace gl_renderer
