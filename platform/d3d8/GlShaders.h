// The two OpenGL programs of the OpenGL backend: one that emulates the fixed-function pipeline the
// game uses, and one that presents the frame through the gamma ramp.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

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

// What one fixed-function fragment program is built for: stage 0's operations and arguments
// (Direct3D's values; an operation the program does not know passes the diffuse colour on), the
// fog switch and the alpha test.
struct FragmentVariant
{
    bool textured = false;
    int colorOp = 0, colorArg1 = 0, colorArg2 = 0;
    int alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
    bool fog = false;
    bool alphaTest = false;
    int alphaFunc = 0;

    // The variants the program tells apart, one number each.
    std::uint64_t Key() const;
};
// The source of the fixed-function fragment program for that variant.
std::string FixedFunctionFragmentSource(const FragmentVariant& variant);

extern const char* const kFixedFunctionVertexShader;
// The body of the fragment program, after the definitions of a variant.
extern const char* const kFixedFunctionFragmentShader;
extern const char* const kPresentVertexShader;
extern const char* const kPresentFragmentShader;
} // namespace d3d8
