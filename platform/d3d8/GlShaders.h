// The two OpenGL programs of the OpenGL backend: one that emulates the fixed-function pipeline the
// game uses, and one that presents the frame through the gamma ramp.
#pragma once

#include <epoxy/gl.h>

namespace d3d8
{
// Vertex attribute locations of the fixed-function program.
enum GlAttribute : GLuint
{
    kAttributePosition = 0,
    kAttributeNormal = 1,
    kAttributeDiffuse = 2,
    kAttributeSpecular = 3,
    kAttributeTexcoord = 4,
};

// Compiles and links a program; 0 (with the log on stderr) when it fails.
GLuint BuildGlProgram(const char* vertexSource, const char* fragmentSource);

extern const char* const kFixedFunctionVertexShader;
extern const char* const kFixedFunctionFragmentShader;
extern const char* const kPresentVertexShader;
extern const char* const kPresentFragmentShader;
} // namespace d3d8
