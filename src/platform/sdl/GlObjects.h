#pragma once
// How the GL display's objects find each other; private to the backend.
#include <epoxy/gl.h>

#include <memory>

#include "platform/Display.h"

class GlRenderer;

std::unique_ptr<Device3D> NewGlDevice3D(std::shared_ptr<GlRenderer> renderer);
std::unique_ptr<Viewport> NewGlViewport(std::shared_ptr<GlRenderer> renderer);
// The GL texture of a texture surface this backend made; 0 for anything else.
GLuint GlTextureOf(Surface* surface);
