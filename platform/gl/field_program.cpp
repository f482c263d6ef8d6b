/*
 * Builds the distance-field glyph program from fixed GLSL sources and sets its uniforms for each
 * run. BuildFieldProgram copies the geometry and fragment sources, rewrites the fragment stage's
 * inputs on WebGL2 so they come straight from the vertex stage, and, for array textures, patches
 * both sources by exact text substitution. It then links them with the backend's vertex shader.
 * Build looks up every uniform location once and sets the sampler unit and projection.
 * SetProjection and Use only set uniforms on the stored program, and do nothing until a Build has
 * succeeded.
 */
#include "field_program.h"

#include <algorithm>
#include <cstring>

#include "gl_program.h"

namespace {

// Passes each triangle on with the texture rectangle its corners span.
[[maybe_unused]] constexpr const char* kGeometryShader = R"(#version 330 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in vec4 v_colour[];
in vec2 v_texCoord[];
out vec4 g_colour;
out vec2 g_texCoord;
flat out vec4 g_cell;
void main() {
    vec2 lo = min(min(v_texCoord[0], v_texCoord[1]), v_texCoord[2]);
    vec2 hi = max(max(v_texCoord[0], v_texCoord[1]), v_texCoord[2]);
    for (int i = 0; i < 3; ++i) {
        gl_Position = gl_in[i].gl_Position;
        g_colour = v_colour[i];
        g_texCoord = v_texCoord[i];
        g_cell = vec4(lo, hi);
        EmitVertex();
    }
    EndPrimitive();
}
)";

// d: distance to the edge in texels, positive inside. pixels: screen pixels
// per texel. Coverage ramps over one screen pixel centred on the edge.
// Every ramp outside the edge ends one byte step short of reach, where the
// field's value is 0: a texel of the padding around a glyph (0, or 1 where
// an atlas keeps no texel fully transparent) covers nothing.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 g_colour;
in vec2 g_texCoord;
flat in vec4 g_cell;
uniform sampler2D u_texture;
uniform int u_kind;
uniform float u_range;
uniform vec2 u_textureSize;
uniform float u_outline;
uniform vec3 u_outlineColour;
uniform vec2 u_shadowOffset;
uniform float u_shadowSoftness;
uniform vec4 u_shadowColour;
out vec4 o_colour;

float median(vec3 c) { return max(min(c.r, c.g), min(max(c.r, c.g), c.b)); }

void main() {
    vec4 t = texture(u_texture, g_texCoord);
    float shape = u_kind == 2 ? median(t.rgb) : t.a;
    vec2 texel = g_texCoord * u_textureSize;
    vec2 dx = dFdx(texel);
    vec2 dy = dFdy(texel);
    float texelsPerPixel = sqrt(max(abs(dx.x * dy.y - dx.y * dy.x), 1e-8));
    float pixels = 1.0 / texelsPerPixel;
    float reach = 0.5 * u_range;
    float ends = reach - u_range / 255.0;
    float d = (shape - 0.5) * u_range;
    float fill = clamp(d * pixels + 0.5, 0.0, 1.0);
    vec3 colour = g_colour.rgb;
    float alpha = fill;
    float edge = 0.0;
    if (u_outline > 0.0) {
        // Outside the fill the true distance (alpha) carries the ring.
        edge = min(u_outline, ends - 0.5 * max(texelsPerPixel, 1.0));
        float ring = clamp(((t.a - 0.5) * u_range + edge) * pixels + 0.5, 0.0, 1.0);
        alpha = max(fill, ring);
        colour = mix(u_outlineColour, g_colour.rgb, alpha > 0.0 ? fill / alpha : 0.0);
    }
    if (u_shadowColour.a > 0.0) {
        vec2 offset = u_shadowOffset;
        float away = length(offset);
        if (away > reach) offset *= reach / away;
        // Only the glyph's own texels cast its shadow; past its rectangle
        // (less the half texel a bilinear read borrows) lie other glyphs.
        vec2 at = g_texCoord - offset / u_textureSize;
        vec2 inset = 0.5 / u_textureSize;
        bool own = all(greaterThanEqual(at, g_cell.xy + inset)) && all(lessThanEqual(at, g_cell.zw - inset));
        float s = own ? (texture(u_texture, at).a - 0.5) * u_range : -reach;
        float width = max(min(u_shadowSoftness, reach), texelsPerPixel);
        float grow = min(edge, ends - 0.5 * width);
        float shadow = clamp((s + grow) / width + 0.5, 0.0, 1.0) * u_shadowColour.a;
        float a = alpha + shadow * (1.0 - alpha);
        colour = a > 0.0 ? (colour * alpha + u_shadowColour.rgb * shadow * (1.0 - alpha)) / a : colour;
        alpha = a;
    }
    o_colour = vec4(colour, alpha * g_colour.a);
}
)";

// Takes one byte of a colour with red in the low byte (shift 0), green at 8 and blue at 16, scaled
// to 0..1; e.g. 0x0000FF80 at shift 8 gives 0xFF, so 1.0.
float Channel(std::uint32_t bgr, int shift) { return static_cast<float>((bgr >> shift) & 0xFF) / 255.0f; }

#ifdef __EMSCRIPTEN__
// WebGL2 has no geometry stage: the fragment stage reads the vertex stage's
// outputs directly and knows no glyph rectangle, so a shadow may pick up the
// edge of a neighbour in the atlas (the fill and the outline are unchanged).
constexpr const char* kGeometryInputs = "in vec4 g_colour;\nin vec2 g_texCoord;\nflat in vec4 g_cell;\n";
// The macros give the vertex stage's outputs the geometry stage's names. g_cell spans the whole
// texture, so the shadow's own-rectangle test passes everywhere.
constexpr const char* kVertexInputs =
    "in vec4 v_colour;\nin vec2 v_texCoord;\n#define g_colour v_colour\n#define g_texCoord v_texCoord\n"
    "const vec4 g_cell = vec4(0.0, 0.0, 1.0, 1.0);\n";

// Without a geometry stage, the fragment stage reads the vertex stage's flat layer under the name
// the patched sources use.
constexpr const char* kLayerInput = "flat in float v_layer;\n#define g_layer v_layer\n";
#else
// The geometry stage's flat layer, which Layered's geometry patch writes.
constexpr const char* kLayerInput = "flat in float g_layer;\n";
#endif

// Replaces every from in text by to; false when there is none.
bool ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    bool any = false;
    // The search resumes past the inserted text, so a replacement that contains from (as each of
    // Layered's does) is not matched again and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        any = true;
    }
    return any;
}

// The sources read a layer of a 2D array: the geometry stage passes the
// vertex stage's layer on, the fragment stage reads its texels there.
bool Layered(std::string& geometry, std::string& fragment) {
    // Each substitution must find its exact text; && stops at the first miss, and the build then
    // fails rather than linking half-patched sources.
    return ReplaceAll(geometry, "in vec2 v_texCoord[];\n", "in vec2 v_texCoord[];\nflat in float v_layer[];\nflat out float g_layer;\n") &&
           ReplaceAll(geometry, "g_texCoord = v_texCoord[i];\n", "g_texCoord = v_texCoord[i];\n        g_layer = v_layer[i];\n") &&
           ReplaceAll(fragment, "uniform sampler2D u_texture;\n", std::string("uniform sampler2DArray u_texture;\n") + kLayerInput) &&
           ReplaceAll(fragment, "texture(u_texture, g_texCoord)", "texture(u_texture, vec3(g_texCoord, g_layer))") &&
           ReplaceAll(fragment, "texture(u_texture, at)", "texture(u_texture, vec3(at, g_layer))");
}

// Returns 0 without touching log when the sources cannot be rewritten or copying them throws;
// otherwise it returns BuildGlProgram's result and log.
GLuint BuildFieldProgram(const GlFunctions& gl, const char* vertexShader, bool layers, std::string* log) noexcept {
    std::string geometry, fragment;
    try {
        geometry = kGeometryShader;
        fragment = kFragmentShader;
#ifdef __EMSCRIPTEN__
        // Swaps the fragment stage's three geometry inputs for the vertex-stage declarations; if
        // that text is absent, the build gives up.
        const std::size_t at = fragment.find(kGeometryInputs);
        if (at == std::string::npos) return 0;
        fragment.replace(at, std::strlen(kGeometryInputs), kVertexInputs);
#endif
        // This runs after the WebGL swap and still finds its text, since g_texCoord stays a macro
        // name there. The geometry source is patched even where it is not used.
        if (layers && !Layered(geometry, fragment)) return 0;
    } catch (...) {
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // No geometry stage here, so null is passed in its place.
    return BuildGlProgram(gl, vertexShader, nullptr, fragment.c_str(), log);
#else
    return BuildGlProgram(gl, vertexShader, geometry.c_str(), fragment.c_str(), log);
#endif
}

}  // namespace

void FieldProgram::Release() noexcept {
    // Deletes only after a successful Build has set gl_. program_ is cleared either way, so a
    // second call does nothing.
    if (gl_ != nullptr && program_ != 0) gl_->DeleteProgram(program_);
    program_ = 0;
}

bool FieldProgram::Build(const GlFunctions& gl, const char* vertexShader, const float projection[16],
                         std::string* log, bool layers) noexcept {
    // A failed build leaves program_ at 0, which makes SetProjection, Use and Release do nothing.
    program_ = BuildFieldProgram(gl, vertexShader, layers, log);
    if (program_ == 0) return false;
    gl_ = &gl;
    // glUniform calls act on the current program, so it is made current first and left current;
    // the backend rebinds its own program afterwards.
    gl.UseProgram(program_);
    // The sampler is fixed to unit 0 once. Uniforms persist in the program, so Use never sets it
    // again.
    gl.Uniform1i(gl.GetUniformLocation(program_, "u_texture"), 0);
    // A location of -1, for a uniform that is absent or optimised out, makes later glUniform calls
    // on it silently ignored by GL.
    projection_ = gl.GetUniformLocation(program_, "u_projection");
    gl.UniformMatrix4fv(projection_, 1, GL_FALSE, projection);
    kind_ = gl.GetUniformLocation(program_, "u_kind");
    range_ = gl.GetUniformLocation(program_, "u_range");
    textureSize_ = gl.GetUniformLocation(program_, "u_textureSize");
    outline_ = gl.GetUniformLocation(program_, "u_outline");
    outlineColour_ = gl.GetUniformLocation(program_, "u_outlineColour");
    shadowOffset_ = gl.GetUniformLocation(program_, "u_shadowOffset");
    shadowSoftness_ = gl.GetUniformLocation(program_, "u_shadowSoftness");
    shadowColour_ = gl.GetUniformLocation(program_, "u_shadowColour");
    return true;
}

void FieldProgram::SetProjection(const float projection[16]) noexcept {
    if (gl_ == nullptr || program_ == 0) return;
    // Made current because glUniformMatrix4fv writes to the current program only.
    gl_->UseProgram(program_);
    gl_->UniformMatrix4fv(projection_, 1, GL_FALSE, projection);
}

void FieldProgram::Use(const FieldState& s, std::int32_t textureWidth, std::int32_t textureHeight) noexcept {
    if (gl_ == nullptr || program_ == 0) return;
    const GlFunctions& gl = *gl_;
    const SpriteFontFieldEffects& e = s.effects;
    gl.UseProgram(program_);
    gl.Uniform1i(kind_, s.kind);
    // A zero or negative range becomes 1, so the shader's ramps and its range/255 step keep a
    // width.
    gl.Uniform1f(range_, std::max(s.range, 1.0f));
    // Sizes below 1 become 1 because the shader divides by u_textureSize for the shadow offset and
    // the half-texel inset.
    gl.Uniform2f(textureSize_, static_cast<float>(std::max(textureWidth, 1)),
                 static_cast<float>(std::max(textureHeight, 1)));
    gl.Uniform1f(outline_, e.outlineWidth);
    gl.Uniform3f(outlineColour_, Channel(e.outlineColor, 0), Channel(e.outlineColor, 8), Channel(e.outlineColor, 16));
    gl.Uniform2f(shadowOffset_, e.shadowOffsetX, e.shadowOffsetY);
    gl.Uniform1f(shadowSoftness_, e.shadowSoftness);
    // Opacity is clamped to 0..255 and then scaled; e.g. 300 gives 1.0 and 128 about 0.502. At 0,
    // the shader's u_shadowColour.a > 0 test skips the shadow entirely.
    gl.Uniform4f(shadowColour_, Channel(e.shadowColor, 0), Channel(e.shadowColor, 8), Channel(e.shadowColor, 16),
                 static_cast<float>(std::clamp(e.shadowOpacity, 0, 255)) / 255.0f);
}
