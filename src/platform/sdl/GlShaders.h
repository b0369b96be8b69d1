#pragma once
// Shader text for the fixed-function emulation.
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>

// Every vertex arrives in clip space; the stage inputs pass through.
extern const char* const kGlVertexShader;

// The present: the back buffer's picture over the whole viewport, from four
// vertices of a fan made from their index (no vertex data). Mesa's software
// rasteriser takes a four-corner fan for the rectangle it is, and fills it on
// its fast path; a strip it draws as two triangles.
extern const char* const kGlPresentVertexShader;
extern const char* const kGlPresentFragmentShader;

// The fragment shader of one stage set-up: key[s * 6 + i] holds stage s's
// colour op, arg1, arg2, alpha op, arg1, arg2; key[12 + s] is 1 when stage s
// has a texture bound.
std::string GlFragmentShader(const std::array<std::uint32_t, 14>& key);

// A compiled shader, or 0 after logging why it failed.
GLuint GlCompileShader(GLenum kind, const char* source);
