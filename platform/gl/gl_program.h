// gl_program.h - one GL program from its shader stages: compile, link, and
// the driver's own words when either fails.
#pragma once

#include <string>

#include "gl_functions.h"

// The stages' sources (geometry may be null: no such stage). Returns the
// linked program, or 0 with *log naming the stage and the driver's reason;
// the shaders themselves are deleted either way.
GLuint BuildGlProgram(const GlFunctions& gl, const char* vertex, const char* geometry, const char* fragment,
                      std::string* log) noexcept;
