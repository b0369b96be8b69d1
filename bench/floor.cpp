// The least a screensaver showing a moving picture pays on this stack, to
// hold the real program's frames against: an SDL window with an OpenGL 3.3
// core context, and every frame one textured rectangle over the whole window,
// its picture scrolled a texel a frame so that nothing drawn can be kept from
// one frame to the next, then a swap, paced to 60 Hz as the program paces
// (the swap interval, or a wait of our own where the driver refuses one).
//
//   hm_floor WIDTH HEIGHT [SECONDS]
//
// Runs for SECONDS (default: until SIGTERM or SIGINT), then prints the frames
// it showed and the seconds it ran. Needs an X server (xvfb-run works).
#include <SDL.h>
#include <epoxy/gl.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

volatile std::sig_atomic_t stopAsked = 0;

void AskStop(int) { stopAsked = 1; }

const char* const kVertex = R"(#version 330 core
uniform float uScroll;
out vec2 vTex;
void main() {
    vec2 corner = vec2(float(((gl_VertexID + 1) >> 1) & 1), float(gl_VertexID >> 1));
    vTex = corner + vec2(uScroll, 0.0);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 330 core
in vec2 vTex;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() {
    fragColor = texture(uPicture, vTex);
}
)";

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "hm_floor: shader: %s\n", log);
        return 0;
    }
    return shader;
}

// Something of the window's size with detail in every texel, stored as the
// real program stores its pictures (eight bits a channel, blue first).
std::vector<std::uint32_t> Picture(int w, int h) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::uint32_t noise = 0x2545F491u;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const std::uint32_t r = static_cast<std::uint32_t>(x * 255 / w);
            const std::uint32_t g = static_cast<std::uint32_t>(y * 255 / h);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                0xFF000000u | r << 16 | g << 8 | (noise & 0xFF);
        }
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: hm_floor WIDTH HEIGHT [SECONDS]\n");
        return 2;
    }
    const int w = std::atoi(argv[1]);
    const int h = std::atoi(argv[2]);
    const double seconds = argc == 4 ? std::atof(argv[3]) : 0.0;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || seconds < 0.0) {
        std::fprintf(stderr, "hm_floor: no window of %s x %s for %s seconds\n", argv[1], argv[2],
                     argc == 4 ? argv[3] : "unlimited");
        return 2;
    }
    std::signal(SIGTERM, AskStop);
    std::signal(SIGINT, AskStop);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "hm_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Nothing here is 3-D: a window without depth, as the program's is.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("hm_floor", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr || epoxy_gl_version() < 33) {
        std::fprintf(stderr, "hm_floor: no OpenGL 3.3 core window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }

    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    if (vs == 0 || fs == 0) return 1;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uPicture"), 0);
    const GLint scroll = glGetUniformLocation(program, "uScroll");

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    {
        const std::vector<std::uint32_t> pixels = Picture(w, h);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    }
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glViewport(0, 0, w, h);

    const bool selfPacing = SDL_GL_SetSwapInterval(1) != 0;
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t period = frequency / 60;
    const std::uint64_t start = SDL_GetPerformanceCounter();
    const std::uint64_t end = seconds > 0.0 ? start + static_cast<std::uint64_t>(seconds * frequency) : 0;
    std::uint64_t due = start + period;
    std::uint64_t frames = 0;
    while (!stopAsked) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) stopAsked = 1;
        glUniform1f(scroll, static_cast<float>(frames % static_cast<std::uint64_t>(w)) / static_cast<float>(w));
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        SDL_GL_SwapWindow(window);
        ++frames;
        std::uint64_t now = SDL_GetPerformanceCounter();
        if (selfPacing) {
            if (now > due + period) due = now;
            while (now < due) {
                const std::uint64_t ms = (due - now) * 1000 / frequency;
                SDL_Delay(static_cast<Uint32>(ms > 0 ? ms : 1));
                now = SDL_GetPerformanceCounter();
            }
            due += period;
        }
        if (end != 0 && now >= end) break;
    }
    const double ran = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
    std::printf("frames %llu seconds %.3f\n", static_cast<unsigned long long>(frames), ran);

    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
