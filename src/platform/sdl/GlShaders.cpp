// Checklist of the stage emulation:
// - stages 0 and 1; a disabled colour op ends the chain (stage 0 disabled
//   shows the diffuse colour), a disabled alpha op passes the current alpha;
// - ops: SELECTARG1/2, MODULATE (2X, 4X), ADD, BLENDDIFFUSEALPHA,
//   BLENDTEXTUREALPHA, BLENDFACTORALPHA, BLENDCURRENTALPHA; any other op
//   behaves as SELECTARG1;
// - args: DIFFUSE, CURRENT (diffuse at stage 0), TEXTURE (white without a
//   texture), TFACTOR, with COMPLEMENT and ALPHAREPLICATE; SPECULAR reads black.
#include "platform/sdl/GlShaders.h"

#include <SDL.h>

#include "platform/Display.h"

// Holds the GLSL sources and the helpers that turn a 14-word stage key into fragment shader text
// and compile it. GlFragmentShader nests Arg inside Op for each stage, and every generated stage
// hands its result on through the GLSL variable current. The vertex shader passes its inputs
// through unchanged, so positions must already be in clip space.
const char* const kGlVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTex0;
layout(location = 3) in vec2 aTex1;
out vec4 vColor;
out vec2 vTex0;
out vec2 vTex1;
void main() {
    gl_Position = aPosition;
    vColor = aColor;
    vTex0 = aTex0;
    vTex1 = aTex1;
}
)";

// Needs no vertex attributes: gl_VertexID 0 to 3 yields the corners (0,0), (1,0), (1,1), (0,1).
// That runs round the edge, so it must be drawn as a four-vertex fan; a strip would leave part of
// the square uncovered.
const char* const kGlPresentVertexShader = R"(#version 330 core
out vec2 vTex;
void main() {
    vec2 corner = vec2(float(((gl_VertexID + 1) >> 1) & 1), float(gl_VertexID >> 1));
    vTex = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kGlPresentFragmentShader = R"(#version 330 core
in vec2 vTex;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() {
    fragColor = texture(uPicture, vTex);
}
)";

namespace {

std::string Arg(std::uint32_t arg, int stage) {
    std::string base;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: base = "diffuse"; break;
        case D3DTA_CURRENT: base = "current"; break;
        case D3DTA_TEXTURE: base = stage == 0 ? "tex0" : "tex1"; break;
        case D3DTA_TFACTOR: base = "uFactor"; break;
        default: base = "vec4(0.0)"; break;
    }
    // Complement comes before the alpha replicate, so both flags together give 1 - alpha in all
    // four channels. The outer brackets make the later swizzle apply to the whole difference.
    if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
    if (arg & D3DTA_ALPHAREPLICATE) base = base + ".aaaa";
    return base;
}

// The expression of one op on the .rgb or .a part of its arguments.
std::string Op(std::uint32_t op, const std::string& a1, const std::string& a2, int stage, const char* part) {
    const std::string x = "(" + a1 + ")" + part;
    const std::string y = "(" + a2 + ")" + part;
    const std::string tex = stage == 0 ? "tex0.a" : "tex1.a";
    switch (op) {
        case D3DTOP_SELECTARG2: return y;
        case D3DTOP_MODULATE: return x + " * " + y;
        // Clamped here because a later stage may read the result: 0.8 * 0.9 * 2 is 1.44 and must
        // go on as 1.0.
        case D3DTOP_MODULATE2X: return "min(" + x + " * " + y + " * 2.0, 1.0)";
        case D3DTOP_MODULATE4X: return "min(" + x + " * " + y + " * 4.0, 1.0)";
        case D3DTOP_ADD: return "min(" + x + " + " + y + ", 1.0)";
        // mix weights its second value by the alpha, hence y before x: with alpha 0.25, arg1 1.0
        // and arg2 0.2 the result is 0.4.
        case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + y + ", " + x + ", diffuse.a)";
        case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + y + ", " + x + ", " + tex + ")";
        case D3DTOP_BLENDFACTORALPHA: return "mix(" + y + ", " + x + ", uFactor.a)";
        case D3DTOP_BLENDCURRENTALPHA: return "mix(" + y + ", " + x + ", current.a)";
        default: return x;
    }
}

}  // namespace

// Key words 0-5 describe stage 0 and 6-11 stage 1, each as colour op, arg1, arg2, alpha op, arg1,
// arg2; words 12 and 13 are nonzero when that stage samples a texture.
std::string GlFragmentShader(const std::array<std::uint32_t, 14>& key) {
    std::string s =
        "#version 330 core\n"
        "in vec4 vColor;\nin vec2 vTex0;\nin vec2 vTex1;\n"
        "uniform sampler2D uTex0;\nuniform sampler2D uTex1;\nuniform vec4 uFactor;\n"
        "out vec4 fragColor;\n"
        "void main() {\n"
        "    vec4 diffuse = vColor;\n"
        "    vec4 current = diffuse;\n";
    s += key[12] != 0 ? "    vec4 tex0 = texture(uTex0, vTex0);\n" : "    vec4 tex0 = vec4(1.0);\n";
    s += key[13] != 0 ? "    vec4 tex1 = texture(uTex1, vTex1);\n" : "    vec4 tex1 = vec4(1.0);\n";
    for (int stage = 0; stage < 2; ++stage) {
        const std::uint32_t* k = &key[static_cast<std::size_t>(stage) * 6];
        // An op of 0, as in an unused stage, also ends the chain; if stage 0 stops here, current
        // still holds diffuse.
        if (k[0] == D3DTOP_DISABLE || k[0] == 0) break;
        // The braces give each stage its own scope, so both can declare c and a.
        s += "    {\n";
        s += "        vec3 c = " + Op(k[0], Arg(k[1], stage), Arg(k[2], stage), stage, ".rgb") + ";\n";
        if (k[3] == D3DTOP_DISABLE || k[3] == 0)
            s += "        float a = current.a;\n";
        else
            s += "        float a = " + Op(k[3], Arg(k[4], stage), Arg(k[5], stage), stage, ".a") + ";\n";
        // Assigned only after c and a are both computed, so the alpha expression still reads the
        // previous stage's current, not the new colour.
        s += "        current = vec4(c, a);\n    }\n";
    }
    s += "    fragColor = current;\n}\n";
    return s;
}

// Returns 0 after logging when compilation fails, with the shader object already deleted;
// otherwise the caller owns the shader. The source must be null-terminated, as no length is
// passed.
GLuint GlCompileShader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "shader: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
